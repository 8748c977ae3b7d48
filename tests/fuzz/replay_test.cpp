// Replays one fuzz target's regression cases through its entry function: each must run to the
// end without a crash, a sanitizer report or a failed check.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

TEST(FuzzRegressions, EveryCaseReplaysCleanly) {
    const std::filesystem::path folder = ARENA_REGRESSIONS_DIR;
    ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
    std::vector<std::filesystem::path> cases;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        cases.push_back(entry.path());
    }
    std::sort(cases.begin(), cases.end());
    EXPECT_FALSE(cases.empty());
    for (const std::filesystem::path& file : cases) {
        SCOPED_TRACE(file.filename().string());
        std::ifstream in(file, std::ios::binary);
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                              std::istreambuf_iterator<char>());
        EXPECT_EQ(LLVMFuzzerTestOneInput(bytes.data(), bytes.size()), 0);
    }
}

}  // namespace
