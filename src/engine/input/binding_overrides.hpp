#pragma once

#include <filesystem>

#include "engine/core/result.hpp"
#include "engine/input/input_action.hpp"
#include "engine/platform/file_io.hpp"

namespace engine {

// A player's remapped keys and buttons, one file per action asset in the user data folder.

enum class OverridesLoad { Loaded, Missing, Rejected };

// <user data folder>/input/<asset name>.bindings.json
std::filesystem::path bindingOverridesPath(const std::filesystem::path& userDataFolder,
                                           const InputActionAsset& asset);

// Writes the asset's overrides through writeFileAtomically, so a crash or a power cut never leaves
// half of the file and another instance of the game saving at once never spoils it. The fault hook
// is for tests.
Result<void> saveBindingOverrides(const InputActionAsset& asset, const std::filesystem::path& file,
                                  const WriteFaultHook& faultHook = {});

// Replaces the asset's overrides with the file's, after clearing what interrupted saves left
// beside it. No file is the first run: nothing changes. A file that cannot be read or fails any
// check is reported with one error and ignored, and the asset keeps the bindings it had.
OverridesLoad loadBindingOverrides(InputActionAsset& asset, const std::filesystem::path& file);

}  // namespace engine
