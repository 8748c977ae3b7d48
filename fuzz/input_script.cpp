// Input scripts (--input-script): read from text; what reads is played for a few frames on the
// scripted devices, so every kind of event reaches its device or path.
#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/input/input_system.hpp"
#include "engine/input/scripted_input.hpp"
#include "harness.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    arena::fuzz::Harness::get();
    engine::ScopedLogCapture quiet;
    engine::Result<engine::InputScript> script =
        engine::InputScript::fromJson(arena::fuzz::text(data, size));
    if (!script) {
        return 0;
    }
    engine::Runtime runtime;
    engine::InputSystem input(runtime);
    input.addBackend<engine::ScriptedInput>(std::move(*script));
    for (int frame = 0; frame < 8; ++frame) {
        runtime.frame(0.25f);
    }
    return 0;
}
