/*
 * Stores an asset's binding overrides in a file and brings them back, leaving the JSON to the
 * asset and the disk work to the file helpers. Loading logs its failures and returns only the
 * outcome.
 */
#include "engine/input/binding_overrides.hpp"

#include "engine/core/log.hpp"

namespace engine {

std::filesystem::path bindingOverridesPath(const std::filesystem::path& userDataFolder,
                                           const InputActionAsset& asset) {
    return userDataFolder / "input" / (asset.name() + ".bindings.json");
}

Result<void> saveBindingOverrides(const InputActionAsset& asset, const std::filesystem::path& file,
                                  const WriteFaultHook& faultHook) {
    return writeFileAtomically(file, asset.bindingOverridesToJson(), faultHook);
}

OverridesLoad loadBindingOverrides(InputActionAsset& asset, const std::filesystem::path& file) {
    // Failing to clean up is only a warning, since the file itself may still be readable.
    if (Result<void> cleared = removeLeftoverTemporaries(file); !cleared) {
        Log::warningf("input: {}", cleared.error());
    }
    const Result<std::optional<std::string>> text =
        readFileIfPresent(file, InputActionAsset::MAX_FILE_BYTES);
    if (!text) {
        Log::errorf("input: binding overrides ignored: {}", text.error());
        return OverridesLoad::Rejected;
    }
    // The outer Result says whether reading worked, the optional inside whether there was a file;
    // hence the double dereference below.
    if (!*text) {
        return OverridesLoad::Missing;
    }
    if (Result<void> applied = asset.applyBindingOverridesFromJson(**text); !applied) {
        Log::errorf("input: binding overrides '{}' ignored: {}", file.string(), applied.error());
        return OverridesLoad::Rejected;
    }
    return OverridesLoad::Loaded;
}

}  // namespace engine
