// A steady battle of 8 characters (two teams of 4, 12 m apart, on the arena's floor) from the
// game's own bot template and spells. Each casts at its nearest enemy whenever it can and moves on
// to its next spell. Health and mana are made large so that the battle stays steady. Measured
// once the pools are warm: the cost of a frame, the same battle with no one casting, heap
// allocations per frame (every malloc and operator new, Bullet's own included), and scene objects
// created and destroyed per frame.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "../allocation_counter.hpp"
#include "battle/lobby.hpp"
#include "combat/character.hpp"
#include "combat/character_attack_controller.hpp"
#include "combat/health.hpp"
#include "combat/mana.hpp"
#include "combat/spell_selector.hpp"
#include "combat/target.hpp"
#include "engine/content/object_template.hpp"
#include "engine/content/resources.hpp"
#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_system.hpp"
#include "game/game_setup.hpp"
#include "pooling/pool_manager.hpp"
#include "pooling/pool_object.hpp"

namespace {

using ReviVar::Engines::RizaDed::BotTarget;
using ReviVar::Engines::RizaDed::Character;
using ReviVar::Engines::RizaDed::CharacterAttackController;
using ReviVar::Engines::RizaDed::HealthConfig;
using ReviVar::Engines::RizaDed::HealthController;
using ReviVar::Engines::RizaDed::ManaConfig;
using ReviVar::Engines::RizaDed::ManaController;
using ReviVar::Engines::RizaDed::SpellSelector;

constexpr int PER_TEAM = 4;
constexpr float FRAME = 1.0f / 60.0f;
constexpr int WARM_FRAMES = 900;     // 15 s: every pool has grown to what the battle needs
constexpr int COUNTED_FRAMES = 600;  // object creations and destructions are counted over these

class Battle {
  public:
    explicit Battle(bool casting) : casting_(casting) {
        engine::Log::clearSinks();
        setUpGame();
        physics_.emplace(runtime_);
        resources_.emplace(runtime_, ARENA_CONTENT_DIR);
        runtime_.createScene("Game", 1);

        engine::SceneObject& battle = runtime_.createObject("Battle");
        battle.setActive(false);
        auto& pools = battle.addComponent<ManagerPooling::PoolInitializator>();
        for (const auto& path : resources_->list("Configs/Pools")) {
            pools.poolObjects.emplace_back(
                path, resources_->loadConfig<ManagerPooling::PoolObject>(path));
        }
        auto& lobby = battle.addComponent<Lobby>();
        engine::SceneObject& floor = runtime_.createObject("Floor", &battle);
        floor.transform().setPosition({0.0f, -0.5f, 0.0f});
        floor.addComponent<engine::BoxCollider>().setSize({60.0f, 1.0f, 60.0f});

        // Never gated by mana, never killed: the battle stays as it is.
        auto mana = std::make_shared<ManaConfig>();
        mana->maxValue = 1.0e6f;
        mana->resetTime = 0.1f;
        mana->resetSpeed = 1.0e5f;
        auto health = std::make_shared<HealthConfig>();
        health->maxHealth = 1.0e9f;
        const auto bot = resources_->loadTemplate("Templates/Characters/Bot");
        for (int i = 0; i < 2 * PER_TEAM; ++i) {
            const bool yellow = i < PER_TEAM;
            engine::SceneObject* object = bot->instantiate(&battle);
            object->transform().setLocalPosition(
                {static_cast<float>(i % PER_TEAM) * 3.0f - 4.5f, 0.0f, yellow ? -6.0f : 6.0f});
            object->transform().setLocalEulerAngles({0.0f, yellow ? 0.0f : 180.0f, 0.0f});
            object->setLayer(yellow ? 10 : 11);
            object->getComponent<ManaController>()->config = {"Bench/Mana", mana};
            object->getComponent<HealthController>()->healthConfig = {"Bench/Health", health};
            auto* character = object->getComponent<Character>();
            lobby.AddCharacter(*character);
            fighters_.push_back(
                {character->AttackController(), object->getComponent<SpellSelector>(), nullptr});
        }
        battle.setActive(true);
        for (Fighter& fighter : fighters_) {
            Character* enemy = lobby.GetNearestEnemy(fighter.attack->transform().position(),
                                                     fighter.attack->object().layer());
            fighter.target = std::make_shared<BotTarget>(enemy->object());
        }
        runtime_.reserve(4096, 1024);
        for (int i = 0; i < WARM_FRAMES; ++i) {
            frame();
        }
    }

    void frame() {
        if (casting_) {
            for (Fighter& fighter : fighters_) {
                if (fighter.attack->CanCast()) {
                    fighter.attack->CastSpell(fighter.target);
                    fighter.selector->SelectNextSpell();
                    ++casts_;
                }
            }
        }
        runtime_.frame(FRAME);
    }

    // Scene objects made and destroyed over `frames` frames, per frame.
    void countObjects(int frames, double& created, double& destroyed) {
        std::vector<engine::Ref<engine::SceneObject>> before;
        std::size_t made = 0;
        std::size_t gone = 0;
        snapshot(before);
        std::vector<engine::Ref<engine::SceneObject>> after;
        for (int i = 0; i < frames; ++i) {
            frame();
            std::size_t lost = 0;
            for (const auto& object : before) {
                lost += object.alive() ? 0 : 1;
            }
            snapshot(after);
            gone += lost;
            made += after.size() - (before.size() - lost);
            std::swap(before, after);
        }
        created = static_cast<double>(made) / frames;
        destroyed = static_cast<double>(gone) / frames;
    }

    long casts() const { return casts_; }

  private:
    struct Fighter {
        CharacterAttackController* attack;
        SpellSelector* selector;
        std::shared_ptr<const BotTarget> target;
    };

    void snapshot(std::vector<engine::Ref<engine::SceneObject>>& objects) {
        objects.clear();
        for (std::size_t i = 0; i < runtime_.sceneCount(); ++i) {
            runtime_.scene(i).forEachObject(
                [&objects](engine::SceneObject& object) { objects.emplace_back(&object); });
        }
    }

    engine::Runtime runtime_;
    std::optional<engine::PhysicsSystem> physics_;
    std::optional<engine::Resources> resources_;
    std::vector<Fighter> fighters_;
    bool casting_;
    long casts_ = 0;
};

// Seconds per frame of a battle over `frames` frames, timed outside the benchmark loop.
double secondsPerFrame(Battle& battle, int frames) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) {
        battle.frame();
    }
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / frames;
}

void BM_SteadyBattle(benchmark::State& state) {
    const bool casting = state.range(0) != 0;
    std::optional<Battle> steady(std::in_place, casting);
    Battle& battle = *steady;
    if (!bench::countingWorks()) {
        state.SkipWithError("allocations are not being counted");
        return;
    }
    const long castsBefore = battle.casts();
    std::size_t frames = 0;
    bench::runWithoutAllocating(state, "allocs_per_frame", "a warm battle allocated memory", [&] {
        battle.frame();
        ++frames;
    });
    state.counters["casts_per_frame"] = static_cast<double>(battle.casts() - castsBefore) /
                                        static_cast<double>(std::max<std::size_t>(frames, 1));
    double created = 0.0;
    double destroyed = 0.0;
    battle.countObjects(COUNTED_FRAMES, created, destroyed);
    state.counters["objects_created_per_frame"] = created;
    state.counters["objects_destroyed_per_frame"] = destroyed;
    steady.reset();  // one runtime at a time
    if (casting) {
        // The same battle with no one casting, timed alike, for the ratio.
        std::optional<Battle> other(std::in_place, false);
        const double idleFrame = secondsPerFrame(*other, COUNTED_FRAMES);
        other.emplace(true);
        const double busyFrame = secondsPerFrame(*other, COUNTED_FRAMES);
        state.counters["frame_cost_vs_idle"] = busyFrame / idleFrame;
    }
}
BENCHMARK(BM_SteadyBattle)->ArgName("casting")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
