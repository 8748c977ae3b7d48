#pragma once

#include <memory>

#include "combat/mana.hpp"
#include "combat/spell_attack_view.hpp"
#include "combat/spell_config.hpp"
#include "combat/spell_selector.hpp"
#include "combat/target.hpp"
#include "engine/animation/animator.hpp"
#include "engine/animation/state_behaviour.hpp"
#include "engine/content/asset_ref.hpp"
#include "engine/content/field_set_fwd.hpp"
#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/ref.hpp"

namespace ReviVar::Engines::RizaDed {

// The release-point watcher of the characters' cast states: raises OnAttack once per pass through
// a cast state, when its normalised time reaches attackPersent.
class Attack : public engine::StateBehaviour {
  public:
    Attack() = default;
    Attack(const Attack&) = default;

    // Raised once per pass, at the release point.
    engine::Event<> OnAttack;
    float attackPersent = 0.8f;
    bool isAttacked = false;

    // Seconds between the release and the end of the cast.
    float AnimationTrailDuration() const { return 1.0f - attackPersent; }

    void onStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
    void onStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;

    static void describe(engine::FieldSetBuilder<Attack>& type);
};

// Casts the character's current spell: pays its mana, plays its cast animation and, at the
// animation's release point, throws a pooled projectile from the casting hand at the target.
// A character can cast again AnimationTrailDuration seconds after the release.
class CharacterAttackController : public engine::Component {
  public:
    static constexpr const char* ANIMATION_TIME = "AnimationTime";

    CharacterAttackController() = default;

    // Raised when a projectile is released, with the cast spell's numbers.
    engine::Event<const SpellData&> OnAttack;

    engine::Ref<engine::Animator> characterAminator;
    engine::Ref<engine::SceneObject> castPosotion;
    engine::Ref<SpellAttackView> spellAttackView;  // shows the cast flash; optional
    engine::Ref<ManaController> manaController;
    engine::Ref<SpellSelector> spellSelector;

    // Ignored while a cast runs, without a spell, or when the mana does not suffice. A spell
    // whose content cannot be cast (no radius, no cast time, an unknown animation parameter, no
    // projectile), a target that cannot aim, or a missing mana controller or animator refuses
    // the cast before anything is paid, with one error naming the spell.
    void CastSpell(std::shared_ptr<const Target> target);
    bool CanCast() const { return !isCasting; }

    const SpellConfig* CastingSpell() const { return castingSpell.get(); }
    Attack* AttackBehaviour() const { return attackBehaviour; }

    static void describe(engine::FieldSetBuilder<CharacterAttackController>& type);

  protected:
    void onCreated() override;
    void onDestroyed() override;
    void update() override;

  private:
    // Finds the animator's release watcher and listens to it once; again if it was replaced.
    Attack* WatchRelease();
    void Release();
    engine::Result<void> CheckCast(const SpellConfig& spell, const Target* target) const;

    // A copy starts idle, with no cast of its own.
    engine::AssetRef<const SpellConfig> castingSpell;
    std::shared_ptr<const Target> currentTarget;
    Attack* attackBehaviour = nullptr;  // owned by characterAminator
    engine::Subscription releaseSubscription_ = 0;
    bool isCasting = false;
    bool awaitingRelease_ = false;
    // The pending end of the cast: a per-frame check rather than a timed sequence, so that casting
    // allocates nothing.
    bool resetAnimationCoroutine = false;
    double castEndsAt_ = 0.0;
};

}  // namespace ReviVar::Engines::RizaDed
