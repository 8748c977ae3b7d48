/*
 * Builds a temporary content tree on first use, links the game's resources into it and registers
 * the game's types, all once per process. Targets then overwrite files in that tree for each
 * input, so state on disk carries over from one input to the next unless a target replaces or
 * empties it. The tree is deleted at normal exit.
 */
#include "harness.hpp"

#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>

#include "engine/core/runtime.hpp"
#include "game/game_setup.hpp"

namespace arena::fuzz {

// An abort skips static destructors, so a crashing run leaves its folder behind.
Harness& Harness::get() {
    static Harness harness;
    return harness;
}

Harness::Harness() {
    // mkdtemp writes the final name over the six X's in place, so root_ can be set only
    // afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "arena-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        std::abort();
    }
    root_ = pattern;
    const std::filesystem::path content = ARENA_CONTENT_DIR;
    // Fuzz is a real folder, not a link, so inputs are never written into the game's content.
    std::filesystem::create_directories(root_ / "resources" / "Fuzz");
    std::filesystem::create_directories(root_ / "scenes");
    for (const auto& entry : std::filesystem::directory_iterator(content / "resources")) {
        std::filesystem::create_directory_symlink(entry.path(),
                                                  root_ / "resources" / entry.path().filename());
    }
    // Registrations outlive runtimes; layer names do not, but no target needs them.
    engine::Runtime runtime;
    setUpGame();
}

Harness::~Harness() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);  // removes the links, not what they point at
}

void Harness::write(const std::filesystem::path& relative, std::string_view bytes) const {
    // The parent folder must exist. An absolute path replaces root_ in this join.
    std::ofstream out(root_ / relative, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void Harness::write(const std::filesystem::path& relative, const std::uint8_t* data,
                    std::size_t size) const {
    write(relative, text(data, size));
}

std::filesystem::path Harness::freshFolder(const std::filesystem::path& relative) const {
    const std::filesystem::path folder = root_ / relative;
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    std::filesystem::create_directories(folder);
    return folder;
}

}  // namespace arena::fuzz
