#include "engine/input/binding_overrides.hpp"

#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/core/log.hpp"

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
    std::error_code error;
    if (!std::filesystem::exists(file, error)) {
        return OverridesLoad::Missing;
    }
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in) {
        Log::errorf("input: binding overrides '{}' ignored: cannot read the file", file.string());
        return OverridesLoad::Rejected;
    }
    if (Result<void> applied = asset.applyBindingOverridesFromJson(text.str()); !applied) {
        Log::errorf("input: binding overrides '{}' ignored: {}", file.string(), applied.error());
        return OverridesLoad::Rejected;
    }
    return OverridesLoad::Loaded;
}

}  // namespace engine
