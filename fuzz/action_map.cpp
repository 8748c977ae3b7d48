// Action maps (content/input): read from text; what reads is enabled, saved as overrides and
// named as the overrides file, which must stay in the user data folder.
#include <cstdlib>

#include "engine/core/log.hpp"
#include "engine/input/binding_overrides.hpp"
#include "engine/input/input_action.hpp"
#include "harness.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::ScopedLogCapture quiet;
    auto asset = engine::InputActionAsset::fromJson(arena::fuzz::text(data, size));
    if (!asset) {
        return 0;
    }
    const std::filesystem::path folder = arena::fuzz::Harness::get().root() / "user";
    const std::filesystem::path file = engine::bindingOverridesPath(folder, **asset);
    if (file.parent_path() != folder / "input") {
        std::abort();  // the asset's name led the overrides file out of its folder
    }
    (*asset)->enable();
    (void)(*asset)->bindingOverridesToJson();
    (*asset)->disable();
    return 0;
}
