#pragma once

#include <filesystem>

#include "engine/settings/settings_store.hpp"

namespace engine {

// The game's one settings store. Open it on the user data folder at start-up, after the Runtime
// exists (constructing a Runtime resets class-level state, this included). Until then, and after
// reset(), it is a memory-only store, so code under test never writes into a real home folder.
class Settings {
  public:
    static SettingsStore& instance();
    // Replaces the instance with the store of `folder`, loading its file.
    static SettingsStore& open(const std::filesystem::path& folder);
    static void reset();
};

}  // namespace engine
