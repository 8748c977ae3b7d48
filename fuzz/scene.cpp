// Scene and template files: the input is read as the scene "Fuzz" and as the template
// "Fuzz/Input", built into scenes that never go live, then thrown away.
#include "engine/content/resources.hpp"
#include "engine/content/scene_manager.hpp"
#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "harness.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const arena::fuzz::Harness& harness = arena::fuzz::Harness::get();
    harness.write("scenes/build.json", R"(["Fuzz"])");
    harness.write("scenes/Fuzz.json", data, size);
    harness.write("resources/Fuzz/Input.json", data, size);
    engine::ScopedLogCapture quiet;
    engine::Runtime runtime;
    engine::Resources resources(runtime, harness.root());
    {
        engine::SceneManager scenes(runtime, resources);
        // Read and built, held before activation: what loading does short of running the scene.
        auto load = scenes.loadSceneAsync("Fuzz");
        load->setAllowSceneActivation(false);
        for (int frame = 0; frame < 4 && !load->isDone() && load->progress() < 0.9f; ++frame) {
            runtime.frame(1.0f / 60.0f);
        }
    }
    (void)resources.loadTemplate("Fuzz/Input");
    return 0;
}
