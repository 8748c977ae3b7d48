#pragma once

#include <filesystem>

#include "engine/input/input_action.hpp"

namespace engine {

// A player's remapped keys and buttons, one file per action asset in the user data folder.

enum class OverridesLoad { Loaded, Missing, Rejected };

// <user data folder>/input/<asset name>.bindings.json
std::filesystem::path bindingOverridesPath(const std::filesystem::path& userDataFolder,
                                           const InputActionAsset& asset);

// Writes the asset's overrides, replacing the file in one step (write, flush, rename) so a crash
// never leaves half of one. False, with an error logged, when it cannot.
bool saveBindingOverrides(const InputActionAsset& asset, const std::filesystem::path& file);

// Replaces the asset's overrides with the file's. No file is the first run: nothing changes. A
// file that cannot be read or fails any check is reported with one error and ignored, and the
// asset keeps the bindings it had.
OverridesLoad loadBindingOverrides(InputActionAsset& asset, const std::filesystem::path& file);

}  // namespace engine
