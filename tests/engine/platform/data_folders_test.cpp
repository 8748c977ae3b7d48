/*
 * Checks where user data and packaged data live: a folder that was set wins, and otherwise a
 * default is worked out, for user data from the environment. The choice is process-wide state, so
 * the fixture resets it before and after a test and gives the test a scratch folder. ScopedEnv
 * swaps environment variables for the length of a scope.
 */
#include "engine/platform/data_folders.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "engine/core/class_state.hpp"
#include "engine/core/log.hpp"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Restores an environment variable when it goes.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // The old value is copied before set runs, since setenv may invalidate the pointer that
        // getenv returned.
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        set(value);
    }
    ~ScopedEnv() { set(old_ ? old_->c_str() : nullptr); }
    // A copy would restore the variable a second time, perhaps after someone else had changed it.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    void set(const char* value) {
        // Null removes the variable while an empty string sets it to nothing; the environment
        // table needs both.
        if (value) {
            ::setenv(name_, value, 1);
        } else {
            ::unsetenv(name_);
        }
    }
    // Only the pointer is kept, so the name must outlive this object; the tests pass literals.
    const char* name_;
    std::optional<std::string> old_;
};

class DataFoldersTest : public ::testing::Test {
  protected:
    void SetUp() override {
        DataFolders::reset();
        // Test name and process id keep parallel runs apart.
        root_ = fs::temp_directory_path() /
                ("arena-data-folders-" +
                 std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                 "-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override {
        DataFolders::reset();
        fs::remove_all(root_);
    }

    fs::path root_;
};

// A null xdg or home means unset, not empty.
struct EnvCase {
    const char* what;
    const char* xdg;
    const char* home;
    fs::path expected;
};

const EnvCase kEnvironments[] = {
    {"XDG_DATA_HOME wins", "/data/home", "/home/player", "/data/home/arena"},
    {"empty XDG_DATA_HOME counts as unset", "", "/home/player", "/home/player/.local/share/arena"},
    {"HOME without XDG_DATA_HOME", nullptr, "/home/player", "/home/player/.local/share/arena"},
    {"neither", nullptr, nullptr, "arena-data"},
};

TEST_F(DataFoldersTest, DefaultUserFolderFollowsTheEnvironment) {
    for (const EnvCase& c : kEnvironments) {
        SCOPED_TRACE(c.what);
        // Declared inside the loop, so both variables are restored before the next row starts.
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(DataFolders::defaultUserData(), c.expected);
    }
}

TEST_F(DataFoldersTest, UserFolderIsCreatedWhenAskedFor) {
    ScopedEnv xdg("XDG_DATA_HOME", (root_ / "xdg").c_str());
    // Asking for the folder is what creates it, missing parents included.
    EXPECT_EQ(DataFolders::userData(), root_ / "xdg" / "arena");
    EXPECT_TRUE(fs::is_directory(root_ / "xdg" / "arena"));

    DataFolders::setUserData(root_ / "given" / "deeper");
    EXPECT_EQ(DataFolders::userData(), root_ / "given" / "deeper");
    EXPECT_TRUE(fs::is_directory(root_ / "given" / "deeper"));

    // An empty path clears the setting and brings the environment's default back.
    DataFolders::setUserData({});
    EXPECT_EQ(DataFolders::userData(), root_ / "xdg" / "arena");
}

TEST_F(DataFoldersTest, FolderThatCannotBeMadeIsReportedOnce) {
    // A plain file stands where a parent folder is needed, so creation must fail. The path is
    // still returned both times, but the error is logged for the first call only.
    std::ofstream(root_ / "file") << "in the way";
    DataFolders::setUserData(root_ / "file" / "arena");
    ScopedLogCapture capture;
    EXPECT_EQ(DataFolders::userData(), root_ / "file" / "arena");
    EXPECT_EQ(DataFolders::userData(), root_ / "file" / "arena");
    EXPECT_EQ(capture.sink().count(LogSeverity::Error), 1u);
    EXPECT_TRUE(capture.sink().contains(LogSeverity::Error, (root_ / "file" / "arena").string()));
}

TEST_F(DataFoldersTest, PackagedFolderDefaultsToTheSourceTreeAndCanBeMoved) {
    // Only the shape of the path is checked, so the source tree may lie anywhere.
    const fs::path packaged = DataFolders::defaultPackagedData();
    EXPECT_TRUE(packaged.is_absolute());
    EXPECT_EQ(packaged.filename(), "packaged");
    EXPECT_EQ(packaged.parent_path().filename(), "content");
    EXPECT_EQ(DataFolders::packagedData(), packaged);

    DataFolders::setPackagedData(root_);
    EXPECT_EQ(DataFolders::packagedData(), root_);
    DataFolders::setUserData(root_ / "user");

    // A fresh process has the defaults back.
    ScopedEnv xdg("XDG_DATA_HOME", (root_ / "xdg").c_str());
    // XDG_DATA_HOME points into the scratch folder first, because the default user folder is
    // created when it is asked for below.
    ClassState::resetAll();
    EXPECT_EQ(DataFolders::packagedData(), packaged);
    EXPECT_EQ(DataFolders::userData(), root_ / "xdg" / "arena");
}

}  // namespace
}  // namespace engine
