// The binding overrides file, applied to the game's own action map. Overrides that apply must
// come back whole through saving and applying again.
#include <cstdlib>

#include "engine/core/log.hpp"
#include "engine/input/input_action.hpp"
#include "harness.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static std::unique_ptr<engine::InputActionAsset> asset = [] {
        auto read = engine::InputActionAsset::fromFile(std::filesystem::path(ARENA_CONTENT_DIR) /
                                                       "input" / "CharacterControl.json");
        if (!read) {
            std::abort();
        }
        return std::move(*read);
    }();
    engine::ScopedLogCapture quiet;
    asset->removeAllBindingOverrides();
    if (!asset->applyBindingOverridesFromJson(arena::fuzz::text(data, size))) {
        return 0;
    }
    const std::string saved = asset->bindingOverridesToJson();
    asset->removeAllBindingOverrides();
    if (!asset->applyBindingOverridesFromJson(saved) || asset->bindingOverridesToJson() != saved) {
        std::abort();
    }
    return 0;
}
