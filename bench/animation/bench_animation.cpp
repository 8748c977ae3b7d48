// Animators in a steady frame: 32 characters on the generated 21-bone rig, walking, turning and
// casting, evaluated once per frame. Steady frames must not allocate.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "../allocation_counter.hpp"
#include "engine/animation/animation_system.hpp"
#include "engine/animation/animation_types.hpp"
#include "engine/animation/animator.hpp"
#include "engine/content/object_template.hpp"
#include "engine/content/resources.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/time.hpp"
#include "engine/render/render_types.hpp"
#include "engine/render/skinned_mesh_renderer.hpp"

namespace {

constexpr int CHARACTERS = 32;
constexpr float FRAME = 1.0f / 60.0f;

// The game's release watcher, as far as the animator is concerned.
class Attack : public engine::StateBehaviour {
  public:
    int released = 0;
    void onStateEnter(engine::Animator&, const engine::AnimatorStateInfo&) override {
        done_ = false;
    }
    void onStateUpdate(engine::Animator&, const engine::AnimatorStateInfo& state) override {
        if (!done_ && state.normalizedTime >= 0.8f) {
            done_ = true;
            ++released;
        }
    }

  private:
    bool done_ = false;
};

// Feeds an animator the way the bots' locomotion does: damped Forward and Turn every frame, and
// now and then a cast, a jump or a hit.
class Driver : public engine::Component {
  public:
    explicit Driver(int seed) : seed_(seed) {}

  protected:
    void update() override {
        auto* animator = getComponent<engine::Animator>();
        const float t = static_cast<float>(engine::Time::time()) + static_cast<float>(seed_);
        const float dt = engine::Time::deltaTime();
        animator->setFloat("Forward", 0.5f + 0.5f * std::sin(t * 0.7f), 0.1f, dt);
        animator->setFloat("Turn", std::sin(t * 1.3f), 0.1f, dt);
        animator->setFloat("AnimationTime", 1.5f);
        const int frame = static_cast<int>(engine::Time::frameCount()) + seed_ * 7;
        animator->setBool("CastFire", frame % 90 < 45);
        animator->setBool("OnGround", frame % 240 > 20);
        animator->setFloat("Jump", 6.0f - static_cast<float>(frame % 240) * 0.6f);
        if (frame % 150 == 0) {
            animator->setTrigger("Damage");
        }
    }

  private:
    int seed_;
};

struct Arena {
    engine::Runtime runtime;
    engine::Resources resources{runtime, ARENA_CONTENT_DIR};
    std::vector<engine::Animator*> animators;

    Arena() {
        engine::registerAnimationTypes();
        engine::registerRenderTypes();
        engine::StateBehaviourRegistry::add<Attack>("Attack");
        runtime.createScene("bench");
        runtime.reserve(1024, 64);
        engine::AnimationSystem::install(runtime);
        engine::AnimationSystem::reserve(CHARACTERS);
        auto model = resources.loadTemplate("Characters/Model");
        if (!model) {
            return;
        }
        for (int i = 0; i < CHARACTERS; ++i) {
            engine::SceneObject* character = model->instantiate(
                {static_cast<float>(i % 8) * 2.0f, 0, static_cast<float>(i / 8) * 2.0f},
                engine::Quaternion::identity());
            character->addComponent<Driver>(i);
            animators.push_back(character->getComponent<engine::Animator>());
        }
        for (int i = 0; i < 600; ++i) {
            runtime.frame(FRAME);  // warm up: every state and transition seen, lists at full size
        }
    }
};

// Only the animation pass, over every animator.
void BM_EvaluateAnimators(benchmark::State& state) {
    Arena arena;
    if (arena.animators.size() != CHARACTERS) {
        state.SkipWithError("the generated character content did not load");
        return;
    }
    bench::runWithoutAllocating(state, "allocations_per_pass",
                                "evaluating animators allocated memory",
                                [] { engine::AnimationSystem::evaluateAll(FRAME); });
    state.SetItemsProcessed(state.iterations() * CHARACTERS);
}
BENCHMARK(BM_EvaluateAnimators);

// Whole frames with the drivers changing parameters, states changing and root motion.
void BM_SteadyAnimatedFrames(benchmark::State& state) {
    Arena arena;
    if (arena.animators.size() != CHARACTERS) {
        state.SkipWithError("the generated character content did not load");
        return;
    }
    bench::runWithoutAllocating(state, "allocations_per_frame",
                                "steady animated frames allocated memory",
                                [&] { arena.runtime.frame(FRAME); });
    state.SetItemsProcessed(state.iterations() * CHARACTERS);
}
BENCHMARK(BM_SteadyAnimatedFrames);

// Skinning one character's body on the CPU, as a renderer without GPU skinning does each frame.
void BM_BakeBodyMesh(benchmark::State& state) {
    Arena arena;
    if (arena.animators.size() != CHARACTERS) {
        state.SkipWithError("the generated character content did not load");
        return;
    }
    const auto* renderer = arena.animators.front()
                               ->object()
                               .findChild("Body")
                               ->getComponent<engine::SkinnedMeshRenderer>();
    engine::Mesh baked;
    renderer->bakeMesh(baked);  // sizes the output once
    if (!bench::countingWorks()) {
        state.SkipWithError("allocations are not being counted");
        return;
    }
    const std::size_t before = bench::allocationCount();
    for (auto _ : state) {
        renderer->bakeMesh(baked);
        benchmark::DoNotOptimize(baked.vertices.data());
    }
    const std::size_t made = bench::allocationCount() - before;
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(baked.vertices.size()));
    state.counters["vertices"] = static_cast<double>(baked.vertices.size());
    if (made != 0) {
        state.SkipWithError("baking into the same mesh allocated memory");
    }
}
BENCHMARK(BM_BakeBodyMesh);

}  // namespace

BENCHMARK_MAIN();
