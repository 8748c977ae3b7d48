#include "engine/input/binding_overrides.hpp"

#include <fstream>
#include <system_error>

#include "engine/core/log.hpp"
#include "engine/platform/file_io.hpp"

namespace engine {

std::filesystem::path bindingOverridesPath(const std::filesystem::path& userDataFolder,
                                           const InputActionAsset& asset) {
    return userDataFolder / "input" / (asset.name() + ".bindings.json");
}

bool saveBindingOverrides(const InputActionAsset& asset, const std::filesystem::path& file) {
    std::error_code error;
    if (file.has_parent_path()) {
        std::filesystem::create_directories(file.parent_path(), error);
        if (error) {
            Log::errorf("input: cannot save binding overrides to '{}': {}", file.string(),
                        error.message());
            return false;
        }
    }
    std::filesystem::path temporary = file;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << asset.bindingOverridesToJson();
        out.flush();
        if (!out) {
            Log::errorf("input: cannot write binding overrides to '{}'", temporary.string());
            std::filesystem::remove(temporary, error);
            return false;
        }
    }
    std::filesystem::rename(temporary, file, error);
    if (error) {
        Log::errorf("input: cannot save binding overrides to '{}': {}", file.string(),
                    error.message());
        std::filesystem::remove(temporary, error);
        return false;
    }
    return true;
}

OverridesLoad loadBindingOverrides(InputActionAsset& asset, const std::filesystem::path& file) {
    const Result<std::optional<std::string>> text =
        readFileIfPresent(file, InputActionAsset::MAX_FILE_BYTES);
    if (!text) {
        Log::errorf("input: binding overrides ignored: {}", text.error());
        return OverridesLoad::Rejected;
    }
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
