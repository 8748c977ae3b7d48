#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>

namespace engine::testing {

// What a hostile user puts where the game expects one of its files, and what its refusal says.
struct HostileFile {
    const char* what;
    const char* reason;
    std::function<void(const std::filesystem::path&)> make;
};

// A named pipe (reading one waits for a writer for ever), a link to an endless device, and a
// sparse file one byte over `maxBytes`.
inline std::vector<HostileFile> hostileFiles(std::size_t maxBytes) {
    return {
        {"a named pipe", "named pipe",
         [](const std::filesystem::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
        {"a link to an endless device", "character device",
         [](const std::filesystem::path& path) {
             std::filesystem::create_symlink("/dev/zero", path);
         }},
        {"a file beyond the size limit", "more than",
         [maxBytes](const std::filesystem::path& path) {
             std::ofstream(path, std::ios::binary) << "{}";
             std::filesystem::resize_file(path, maxBytes + 1);
         }},
    };
}

// Runs `load` on a thread of its own and gives its result. A load still waiting after ten seconds
// fails the test; a writer opened and closed on `pipe` then lets it go.
template <class Load>
auto withoutBlocking(const std::filesystem::path& pipe, Load load) {
    auto done = std::async(std::launch::async, std::move(load));
    if (done.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        ::close(::open(pipe.c_str(), O_WRONLY | O_NONBLOCK));
        ADD_FAILURE() << "reading " << pipe << " blocked";
    }
    return done.get();
}

}  // namespace engine::testing
