#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/platform/file_io.hpp"

namespace engine {

enum class SettingKind { Int, Float, String };

// The steps of a save (see writeFileAtomically); a crash logs nothing.
using SaveStep = WriteStep;
using SaveFault = WriteFault;

// Integers, floats and UTF-8 strings by key, kept in one JSON file in a folder. Each key holds one
// kind; setting another kind replaces it. Getters give their default when the key is absent or
// holds another kind. Safe to use from several threads.
//
// A save replaces the file through writeFileAtomically: a temporary file of its own name beside the
// settings file, synced, renamed over the old file, the folder synced, all under the folder's lock,
// so a crash leaves one whole file or the other and other instances of the game saving into the
// same folder never spoil it. Loading first clears the temporary files interrupted saves left. A
// file that cannot be read (not JSON, not a regular file, larger than MAX_FILE_BYTES) is moved
// aside with its bytes kept ("settings.json.corrupt-<n>"), one error is logged and the store
// starts empty.
class SettingsStore {
  public:
    static constexpr std::string_view FILE_NAME = "settings.json";
    static constexpr std::string_view CORRUPT_SUFFIX = ".corrupt-";
    static constexpr std::size_t MAX_FILE_BYTES = 16u << 20;

    using FaultHook = std::function<SaveFault(SaveStep)>;
    // Alternatives in the order of SettingKind.
    using Value = std::variant<int, float, std::string>;
    using Values = std::map<std::string, Value, std::less<>>;

    // Memory only: save() keeps nothing and succeeds.
    SettingsStore();
    // Loads <folder>/settings.json; a missing file or folder means no settings yet.
    explicit SettingsStore(std::filesystem::path folder);
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    bool persistent() const { return !folder_.empty(); }
    const std::filesystem::path& folder() const { return folder_; }
    // Empty for a memory-only store.
    std::filesystem::path filePath() const;

    int getInt(std::string_view key, int defaultValue = 0) const;
    float getFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string getString(std::string_view key, std::string_view defaultValue = {}) const;

    // A key or string that is not valid UTF-8 is refused with an error logged.
    void setInt(std::string_view key, int value);
    void setFloat(std::string_view key, float value);
    void setString(std::string_view key, std::string_view value);

    bool hasKey(std::string_view key) const;
    std::optional<SettingKind> kindOf(std::string_view key) const;
    std::vector<std::string> keys() const;  // sorted
    void deleteKey(std::string_view key);
    void deleteAll();

    // False, with an error logged, when the file could not be replaced; the old file then stays.
    bool save();

    // For tests: asked before each step of every save.
    void setFaultHook(FaultHook hook);

  private:
    void load();
    void set(std::string_view key, Value value);
    bool saveLocked();

    mutable std::mutex mutex_;
    std::filesystem::path folder_;
    Values values_;
    FaultHook faultHook_;
    // Set when an unreadable file could not be moved aside: saving would destroy its bytes.
    bool protectUnreadFile_ = false;
};

}  // namespace engine
