#pragma once

#include <filesystem>

namespace engine {

// Where the application keeps its files: the user's writable data folder (settings, logs) and the
// packaged read-only folder that ships with it (the packaged JSON files such as "app_config.json").
// Process-wide; reset() brings back the defaults.
class DataFolders {
  public:
    // The user data folder, created when missing (a failure is logged once per folder).
    static std::filesystem::path userData();
    // The game passes --data-dir here; an empty path brings back the default.
    static void setUserData(const std::filesystem::path& folder);
    // $XDG_DATA_HOME/arena, else ~/.local/share/arena, else ./arena-data.
    static std::filesystem::path defaultUserData();

    static std::filesystem::path packagedData();
    // An empty path brings back the default.
    static void setPackagedData(const std::filesystem::path& folder);
    // <project>/content/packaged of the source tree the engine was built from.
    static std::filesystem::path defaultPackagedData();

    static void reset();
};

}  // namespace engine
