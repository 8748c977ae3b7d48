// Particle emitters at a steady state: emitters emitting as many as die, stepped frame by frame.
// "Simulate" is a headless frame (no plans wanted, so no meshes); "SimulateAndPlan" adds the
// billboard mesh of every emitter to a kept plan, as a window's frame does. Both fail when a
// steady frame allocates.
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>

#include "../allocation_counter.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/render/render_system.hpp"

namespace {

constexpr float FRAME = 1.0f / 60.0f;
constexpr int WARM_UP_FRAMES = 240;

// `emitters` emitters of `each` live particles: they emit at the rate that keeps them full.
void BM_Particles(benchmark::State& state, bool plans) {
    const int emitters = static_cast<int>(state.range(0));
    const int each = static_cast<int>(state.range(1));
    engine::Runtime runtime;
    runtime.createScene("Bench", 0);
    engine::RenderSystem render(runtime, std::make_unique<engine::NullRenderBackend>(
                                             plans ? engine::NullRenderBackend::Plans::Keep
                                                   : engine::NullRenderBackend::Plans::Skip));
    runtime.createObject("Camera").addComponent<engine::Camera>();
    for (int i = 0; i < emitters; ++i) {
        engine::SceneObject& object = runtime.createObject("Emitter");
        object.transform().setPosition({static_cast<float>(i % 8) - 4.0f, 0.0f, 10.0f});
        object.setActive(false);
        auto& particles = object.addComponent<engine::ParticleSystem>();
        particles.maxParticles = each;
        particles.lifetime = 1.0f;
        particles.rate = static_cast<float>(each) * 1.2f;  // the store stays full
        particles.startSpeed = 2.0f;
        particles.coneAngle = 40.0f;
        particles.gravity = 3.0f;
        particles.startSize = 0.3f;
        particles.endSize = 0.05f;
        object.setActive(true);
    }
    for (int i = 0; i < WARM_UP_FRAMES; ++i) {
        runtime.frame(FRAME);
    }
    bench::runWithoutAllocating(state, "allocs_per_frame", "a steady particle frame allocated",
                                [&] { runtime.frame(FRAME); });
    state.counters["live_particles"] = static_cast<double>(emitters * each);
    state.counters["per_particle"] = benchmark::Counter(
        static_cast<double>(emitters * each),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK_CAPTURE(BM_Particles, Simulate, false)->Args({1, 1000})->Args({10, 100});
BENCHMARK_CAPTURE(BM_Particles, SimulateAndPlan, true)->Args({1, 1000})->Args({10, 100});

BENCHMARK_MAIN();
