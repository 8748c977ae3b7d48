// The HUD's combat views under a steady stream of their notifications: the player hit and
// spending mana every few frames, the damage flash restarted while it runs, the view swinging so
// that the enemy bar gains and loses its focus, and the spell selection cycling the aura at the
// hand. Measured once warm: the cost of a frame and heap allocations per frame (every malloc and
// operator new counted), which must be none.

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>

#include "../allocation_counter.hpp"
#include "ai/target_checker.hpp"
#include "battle/lobby.hpp"
#include "combat/character.hpp"
#include "combat/health.hpp"
#include "combat/mana.hpp"
#include "combat/spell_config.hpp"
#include "combat/spell_selector.hpp"
#include "engine/content/object_template.hpp"
#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/physics/physics_system.hpp"
#include "engine/ui/image.hpp"
#include "game/game_setup.hpp"
#include "hud/aura_view.hpp"
#include "hud/enemy_health_bar.hpp"
#include "hud/health_view.hpp"
#include "hud/mana_view.hpp"
#include "hud/vignette.hpp"
#include "pooling/pool_object.hpp"

namespace {

using namespace ReviVar::Engines::RizaDed;

constexpr float FRAME = 1.0f / 60.0f;
// Ten seconds at 60 frames a second, enough for 150 hits, 20 spell changes and 30 turns of the
// player before anything is measured.
constexpr int WARM_FRAMES = 600;

// Builds a small world by hand and drives it. The constructor makes two fighters, a lobby, the
// views and a caster with two spells; frame() then feeds them hits, mana changes, turns and spell
// changes, runs the runtime once, and notes whether the enemy bar changed.
class Hud {
  public:
    Hud() {
        engine::Log::clearSinks();
        setUpGame();
        physics_.emplace(runtime_);
        runtime_.createScene("Game", 1);

        player_ = &fighter<Player>("Player", 10, {0.0f, 0.0f, 0.0f});
        enemy_ = &fighter<Character>("Enemy", 11, {0.0f, 0.0f, 10.0f});
        auto& lobby = runtime_.createObject("Lobby").addComponent<Lobby>();
        lobby.AddCharacter(*player_);
        lobby.AddCharacter(*enemy_);
        player_->object().addComponent<TargetChecker>();
        player_->object().addComponent<EnemyHealthBar>();

        bar<HealthPlayerView>("Health");
        bar<ManaPlayerView>("Mana");
        enemyBar_ = &runtime_.createObject("Enemy bar");
        // Starts hidden, in step with shown_ being false, so the first time the bar appears counts
        // as a flip.
        enemyBar_->setActive(false);
        // The right side of an assignment is evaluated first, so the image is added before the
        // view that points to it.
        enemyBar_->addComponent<EnemyHealthBarView>().healthFill =
            &enemyBar_->addComponent<engine::Image>();

        engine::SceneObject& flash = runtime_.createObject("Vignette");
        auto& vignette = flash.addComponent<DamageVignette>();
        vignette.vignetteImage = &flash.addComponent<engine::Image>();
        // A tenth of a second is six frames, while hits come four frames apart, so each new hit
        // lands before the last flash has run out.
        vignette.duration = 0.1f;
        runtime_.createObject("Vignettes").addComponent<VignetteController>().vignettes = {
            &vignette};

        // The player's spells, each with a pooled aura.
        engine::Scene& prototypes = runtime_.createScene("Prototypes", -1, false);
        engine::SceneObject& caster = runtime_.createObject("Caster");
        // Held inactive until its spells and the view's links are filled in, so that activation at
        // the end finds them set.
        caster.setActive(false);
        selector_ = &caster.addComponent<SpellSelector>();
        for (const char* id : {"Fire", "Ice"}) {
            // Each spell is a chain of objects made here: config, view, pool entry, template,
            // prototype. Every reference pairs a path with an object already built; for "Fire" the
            // paths are "Spells/Fire", "Spells/FireView", "Pools/Fire" and "Templates/Fire", and
            // the pool group is "FireAura".
            auto pooled = std::make_shared<ManagerPooling::PoolObject>();
            pooled->poolingObject = {std::string("Templates/") + id,
                                     std::make_shared<engine::ObjectTemplate>(
                                         id, prototypes.createObject(std::string(id) + "Aura"))};
            pooled->idGroup = std::string(id) + "Aura";
            auto view = std::make_shared<SpellView>();
            view->idleParticle = {std::string("Pools/") + id, pooled};
            auto config = std::make_shared<SpellConfig>();
            config->id = id;
            config->view = {std::string("Spells/") + id + "View", view};
            selector_->spells.emplace_back(std::string("Spells/") + id, config);
        }
        auto& aura = runtime_.createObject("Hand", &caster).addComponent<AuraView>();
        auto& selected = caster.addComponent<SpellSelectedView>();
        selected.spellSelector = selector_;
        selected.auraView = &aura;
        caster.setActive(true);
    }

    void frame() {
        ++count_;
        if (count_ % 4 == 0) {
            // A thousandth against 1e9 health leaves the player in effect unhurt however long the
            // benchmark runs.
            player_->Health()->TryApplyDamage(0.001f);
            // The same amount is spent and given back within the frame, so the mana is notified of
            // both changes without its level drifting.
            player_->Mana()->UseMana(0.001f);
            player_->Mana()->AddMana(0.001f);
        }
        if (count_ % 30 == 0) {
            selector_->SelectNextSpell();
        }
        // Swings 20 degrees either side, in and out of the enemy bar's cone.
        const float yaw = (count_ / 20) % 2 == 0 ? 0.0f : 20.0f;
        // Integer division holds each heading for 20 frames: counts 20 to 39 give 20 degrees, 40
        // to 59 give 0 again. It is set before the runtime's frame, so that frame already sees the
        // new heading.
        player_->transform().setRotation(engine::Quaternion::euler({0.0f, yaw, 0.0f}));
        runtime_.frame(FRAME);
        const bool shown = enemyBar_->activeSelf();
        // Showing and hiding each count as one flip, judged by comparing the state after this
        // frame with that after the last.
        flips_ += shown != shown_ ? 1 : 0;
        shown_ = shown;
    }

    // How often the enemy bar has been shown or hidden: the views are at work.
    int flips() const { return flips_; }

  private:
    // C needs healthController and manaController fields. The object stays inactive until its
    // configs and links are in place.
    template <class C>
    C& fighter(const char* name, int layer, engine::Vector3 position) {
        engine::SceneObject& object = runtime_.createObject(name);
        object.setActive(false);
        object.setLayer(layer);
        object.transform().setPosition(position);
        auto health = std::make_shared<HealthConfig>();
        health->maxHealth = 1e9f;
        auto& healthController = object.addComponent<HealthController>();
        healthController.healthConfig = {"Configs/Health", health};
        auto mana = std::make_shared<ManaConfig>();
        mana->resetTime = 1e9f;
        auto& manaController = object.addComponent<ManaController>();
        manaController.config = {"Configs/Mana", mana};
        auto& character = object.addComponent<C>();
        character.healthController = &healthController;
        character.manaController = &manaController;
        object.setActive(true);
        return character;
    }

    template <class View>
    void bar(const char* name) {
        engine::SceneObject& object = runtime_.createObject(name);
        object.setActive(false);
        auto& image = object.addComponent<engine::Image>();
        auto& view = object.addComponent<View>();
        // The branch is chosen at compile time, so a view needs only its own fill field:
        // healthFill if it derives from HealthView, otherwise manaFill.
        if constexpr (std::is_base_of_v<HealthView, View>) {
            view.healthFill = &image;
        } else {
            view.manaFill = &image;
        }
        object.setActive(true);
    }

    // Declared first, so it is destroyed last, after the physics system built on it.
    engine::Runtime runtime_;
    // Optional so that the constructor can create it after setUpGame().
    std::optional<engine::PhysicsSystem> physics_;
    Player* player_ = nullptr;
    Character* enemy_ = nullptr;
    SpellSelector* selector_ = nullptr;
    engine::SceneObject* enemyBar_ = nullptr;
    int count_ = 0;
    int flips_ = 0;
    bool shown_ = false;
};

void BM_HudViews(benchmark::State& state) {
    // The library may call this function several times while it settles on an iteration count;
    // each call builds and warms a fresh world.
    Hud hud;
    for (int i = 0; i < WARM_FRAMES; ++i) {
        hud.frame();
    }
    const int warmFlips = hud.flips();
    // Without this check, views that never react would pass as allocating nothing.
    if (warmFlips == 0) {
        state.SkipWithError("the enemy bar never showed: the views are not at work");
        return;
    }
    bench::runWithoutAllocating(state, "allocs_per_frame", "the warm views allocated memory",
                                [&] { hud.frame(); });
    // Flips from the warm-up are left out. If the bar follows every turn, this comes to about
    // 0.05, one change in 20 frames.
    state.counters["focus_changes_per_frame"] =
        static_cast<double>(hud.flips() - warmFlips) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_HudViews)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
