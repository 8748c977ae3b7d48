/*
 * Resolves the user and packaged data folders, each from an override or else from a default worked
 * out at the time of the call. The overrides and the record of reported failures sit in one
 * process-wide object behind a mutex. Only the user folder is created on demand.
 */
#include "engine/platform/data_folders.hpp"

#include <cstdlib>
#include <mutex>
#include <set>
#include <system_error>

#include "engine/core/class_state.hpp"
#include "engine/core/log.hpp"

#ifndef ARENA_PACKAGED_DATA_DIR
// Used when the build defines no folder; being relative, it depends on the working directory.
#define ARENA_PACKAGED_DATA_DIR "content/packaged"
#endif

namespace engine {

namespace {

struct Folders {
    std::mutex mutex;
    std::filesystem::path user;
    std::filesystem::path packaged;
    // Folders we failed to create, so a broken one is reported once, not on every call.
    std::set<std::filesystem::path> reported;
};

// Built on first use, so it is ready even for calls made during static initialization.
Folders& folders() {
    static Folders f;
    return f;
}

const ClassStateRegistration registration{&DataFolders::reset};

}  // namespace

// The lock is held throughout, and std::mutex is not recursive, so nothing called from here may
// use a locking DataFolders method; defaultUserData() takes no lock. The path is returned even
// when it could not be created.
std::filesystem::path DataFolders::userData() {
    auto& f = folders();
    std::lock_guard lock(f.mutex);
    const std::filesystem::path folder = f.user.empty() ? defaultUserData() : f.user;
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
        std::filesystem::create_directories(folder, error);
        // insert().second is true only the first time a folder is added, which limits the log to
        // one message for each.
        if (error && f.reported.insert(folder).second) {
            Log::errorf("data folders: cannot create the user data folder \"{}\": {}",
                        folder.string(), error.message());
        }
    }
    return folder;
}

void DataFolders::setUserData(const std::filesystem::path& folder) {
    auto& f = folders();
    std::lock_guard lock(f.mutex);
    f.user = folder;
}

std::filesystem::path DataFolders::defaultUserData() {
    // A variable that is set but empty counts as unset.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        return std::filesystem::path(xdg) / "arena";
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        return std::filesystem::path(home) / ".local" / "share" / "arena";
    }
    return "arena-data";
}

std::filesystem::path DataFolders::packagedData() {
    auto& f = folders();
    std::lock_guard lock(f.mutex);
    return f.packaged.empty() ? defaultPackagedData() : f.packaged;
}

void DataFolders::setPackagedData(const std::filesystem::path& folder) {
    auto& f = folders();
    std::lock_guard lock(f.mutex);
    f.packaged = folder;
}

std::filesystem::path DataFolders::defaultPackagedData() {
    return ARENA_PACKAGED_DATA_DIR;
}

// Forgetting the reported folders lets a failure that persists be logged again.
void DataFolders::reset() {
    auto& f = folders();
    std::lock_guard lock(f.mutex);
    f.user.clear();
    f.packaged.clear();
    f.reported.clear();
}

}  // namespace engine
