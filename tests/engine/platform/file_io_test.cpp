/*
 * Checks reading files under a size limit and replacing them atomically. Reading must accept
 * regular files, also through links, and refuse other kinds with an error that names the path and
 * the reason. Replacing must create missing folders, leave no temporary files and never show a
 * reader a mixture of two versions, even with several threads writing. The tests work in a scratch
 * folder of their own.
 */
#include "engine/platform/file_io.hpp"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace engine {
namespace {

namespace fs = std::filesystem;

// Writes directly, without the functions under test, so that a fault in those cannot hide in the
// setup.
void writeFile(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class FileIoTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder_ = fs::temp_directory_path() /
                  ("arena-file-io-" + std::string(info->name()) + "-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    fs::path folder_;
};

// The row at the limit spells out 64 letters and the row past it expects "65 bytes", so both
// change with this value.
constexpr std::size_t LIMIT = 64;

// Each row's make puts something at the path, and the read must return content or, if that is
// null, fail with reason. The kind matters before any reading: opening a pipe that has no writer
// blocks, and /dev/zero has no end.
TEST_F(FileIoTest, OnlyRegularFilesWithinTheLimitAreRead) {
    const struct {
        const char* what;
        std::function<void(const fs::path&)> make;
        const char* content;  // null: refused
        const char* reason;
    } cases[] = {
        {"a small file", [](const fs::path& p) { writeFile(p, "{\"a\": 1}"); }, "{\"a\": 1}", ""},
        {"an empty file", [](const fs::path& p) { writeFile(p, ""); }, "", ""},
        {"a file at the limit", [](const fs::path& p) { writeFile(p, std::string(LIMIT, 'x')); },
         "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", ""},
        {"a file past the limit",
         [](const fs::path& p) { writeFile(p, std::string(LIMIT + 1, 'x')); }, nullptr,
         "holds 65 bytes, more than the 64 allowed"},
        {"a link to a file",
         [](const fs::path& p) {
             writeFile(p.string() + ".target", "linked");
             fs::create_symlink(p.string() + ".target", p);
         },
         "linked", ""},
        {"a folder", [](const fs::path& p) { fs::create_directories(p); }, nullptr,
         "it is a folder, not a regular file"},
        {"a named pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
         nullptr, "it is a named pipe"},
        {"a link to an endless device",
         [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, nullptr,
         "it is a character device"},
        {"a socket",
         [](const fs::path& p) {
             const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             // The address was zeroed and one byte is left out of the copy, so the path stays
             // null-terminated.
             std::strncpy(address.sun_path, p.c_str(), sizeof address.sun_path - 1);
             // Binding is what creates the socket's file, and it stays on disk after the
             // descriptor is closed.
             ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
             ::close(fd);
         },
         nullptr, "it is a socket"},
        {"nothing", [](const fs::path&) {}, nullptr, "there is no such file"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new name for each row, so nothing made earlier is in the way.
        const fs::path file = folder_ / ("f" + std::to_string(n++));
        c.make(file);
        const Result<std::string> read = readFile(file, LIMIT);
        if (c.content) {
            ASSERT_TRUE(read) << read.error();
            EXPECT_EQ(*read, c.content);
        } else {
            ASSERT_FALSE(read);
            EXPECT_NE(read.error().find(file.string()), std::string::npos) << read.error();
            EXPECT_NE(read.error().find(c.reason), std::string::npos) << read.error();
        }
    }
}

// Three ways to be missing: no file, no folder, and a plain file where a folder would have to be.
// The system reports the last one with a different error code than the others.
TEST_F(FileIoTest, NoFileIsNoErrorWhenTheFileMayBeMissing) {
    writeFile(folder_ / "plain", "x");
    for (const fs::path& missing :
         {folder_ / "missing", folder_ / "no" / "folder", folder_ / "plain" / "below a file"}) {
        SCOPED_TRACE(missing.string());
        const Result<std::optional<std::string>> read = readFileIfPresent(missing, LIMIT);
        ASSERT_TRUE(read) << read.error();
        // Success with an empty optional, which is not the same as an empty file's empty string.
        EXPECT_FALSE(*read);
    }
}

TEST_F(FileIoTest, ReplacingMakesTheFolderAndLeavesOnlyTheFileAndTheLock) {
    const fs::path file = folder_ / "a" / "b" / "data.json";
    // The second text is longer than the first and the third is empty, so remains of an older
    // version would show.
    for (const char* bytes : {"first", "second, longer", ""}) {
        ASSERT_TRUE(writeFileAtomically(file, bytes));
        EXPECT_EQ(*readFile(file, LIMIT), bytes);
    }
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(file.parent_path())) {
        names.push_back(entry.path().filename().string());
    }
    // Directory order is unspecified, hence the sorting; the expected list relies on the lock's
    // name sorting before data.json.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{std::string(FolderLock::FILE_NAME), "data.json"}));
    // Owner read and write only, whatever the process's umask would otherwise allow.
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

// Writers in several threads and a reader: every read sees one whole version.
TEST_F(FileIoTest, ConcurrentReplacementsNeverShowHalfAFile) {
    const fs::path file = folder_ / "shared.json";
    // A version is one letter repeated, with a length that depends on the writer. Writer 3 in
    // round 6 gives 1000 + 900 + 6 = 1906 times 'd', so a mixture of two writers shows up as a
    // second letter.
    const auto version = [](int writer, int round) {
        return std::string(1000 + static_cast<std::size_t>(writer * 300 + round % 7),
                           static_cast<char>('a' + writer));
    };
    // The file must exist before the reader starts, or its first read would fail and count as
    // torn.
    ASSERT_TRUE(writeFileAtomically(file, version(0, 0)));
    std::atomic<bool> done = false;
    std::atomic<int> failures = 0;
    std::atomic<int> torn = 0;
    std::thread reader([&] {
        while (!done) {
            const Result<std::string> read = readFile(file, 1 << 20);
            if (!read || read->empty() ||
                read->find_first_not_of(read->front()) != std::string::npos) {
                ++torn;
            }
        }
    });
    std::vector<std::thread> writers;
    for (int w = 0; w < 4; ++w) {
        // w is captured by value because the loop changes it while the thread runs.
        writers.emplace_back([&, w] {
            for (int round = 0; round < 50; ++round) {
                failures += writeFileAtomically(file, version(w, round)) ? 0 : 1;
            }
        });
    }
    for (auto& writer : writers) {
        writer.join();
    }
    // Set after the writers have finished, so the reader runs beside them to the end; it is joined
    // before torn is judged.
    done = true;
    reader.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(torn, 0);
    ASSERT_TRUE(removeLeftoverTemporaries(file));
    // The two entries are the data file and the folder lock.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 2);
}

}  // namespace
}  // namespace engine
