// The build list (content/scenes/build.json): read when the scene manager starts, then every
// name it gives is looked up and loaded (no scene file exists, so each load fails cleanly).
#include <cstdlib>

#include "engine/content/resources.hpp"
#include "engine/content/scene_manager.hpp"
#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "harness.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const arena::fuzz::Harness& harness = arena::fuzz::Harness::get();
    harness.freshFolder("scenes");
    harness.write("scenes/build.json", data, size);
    engine::ScopedLogCapture quiet;
    engine::Runtime runtime;
    engine::Resources resources(runtime, harness.root());
    engine::SceneManager scenes(runtime, resources);
    for (int i = 0; i < scenes.sceneCountInBuildSettings(); ++i) {
        const std::string name = scenes.sceneNameAt(i);
        if (scenes.buildIndexOf(name) < 0 || scenes.loadSceneNow(name)) {
            std::abort();  // every listed name is found, and no scene file exists to load
        }
    }
    return 0;
}
