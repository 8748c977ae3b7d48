/*
 * Runs a character's spell casts as a small state machine driven by the animator and the frame
 * update. Attack watches the cast state's normalised time and raises its event at a threshold;
 * CharacterAttackController subscribes to it through WatchRelease. isCasting spans the whole cast,
 * awaitingRelease_ the part before the release, and resetAnimationCoroutine the tail that update
 * ends. CheckCast has to pass before CastSpell pays, because Release uses the spell's data and
 * view without testing them again.
 */
#include "combat/character_attack_controller.hpp"

// A cast, step by step:
//   CastSpell  checks the spell's content and the target, pays the mana, sets the spell's
//              animator bool and the cast speed (1 / castTime), and waits for the release.
//   Release    (the Attack behaviour's release point) announces the cast, takes a projectile
//              from the spell's pool onto the caster's layer at the casting hand, aims and
//              launches it, lowers the bool, ends the cast AnimationTrailDuration later, and
//              shows the cast flash at the hand when the character has a view for it.

#include <cmath>
#include <string>

#include "combat/spell.hpp"
#include "engine/content/type_registry.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "pooling/pool_manager.hpp"

namespace ReviVar::Engines::RizaDed {

void Attack::describe(engine::FieldSetBuilder<Attack>& type) {
    type.field("attackPersent", &Attack::attackPersent);
}

void Attack::onStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state) {
    (void)animator;
    (void)state;
    // Re-arms the watcher. Without this only the first pass would raise the event, and a later
    // cast would never be released, leaving isCasting set.
    isAttacked = false;
}

void Attack::onStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& state) {
    (void)animator;
    // Frames step over the exact value, hence >=: with 0.8, updates at 0.78 and 0.83 raise on the
    // second. The flag keeps the later updates of the pass silent.
    if (!isAttacked && state.normalizedTime >= attackPersent) {
        isAttacked = true;
        OnAttack.raise();
    }
}

void CharacterAttackController::describe(engine::FieldSetBuilder<CharacterAttackController>& type) {
    type.field("characterAminator", &CharacterAttackController::characterAminator)
        .field("castPosotion", &CharacterAttackController::castPosotion)
        .field("spellAttackView", &CharacterAttackController::spellAttackView)
        .field("manaController", &CharacterAttackController::manaController);
}

void CharacterAttackController::onCreated() {
    // Looked up unconditionally, as the selector is not among the described fields; manaController
    // is looked up only when left empty.
    spellSelector = getComponent<SpellSelector>();
    if (!manaController) {
        manaController = getComponent<ManaController>();
    }
    WatchRelease();
}

void CharacterAttackController::onDestroyed() {
    // The behaviour lives only as long as its animator.
    if (characterAminator && attackBehaviour &&
        characterAminator->getBehaviour<Attack>() == attackBehaviour) {
        // attackBehaviour is a raw pointer, so it is dereferenced only after the animator has
        // returned the same address.
        attackBehaviour->OnAttack.unsubscribe(releaseSubscription_);
    }
    attackBehaviour = nullptr;
}

Attack* CharacterAttackController::WatchRelease() {
    Attack* behaviour = characterAminator ? characterAminator->getBehaviour<Attack>() : nullptr;
    // CastSpell calls this ahead of its checks, so subscribing only on a change keeps listeners
    // from piling up.
    if (behaviour != attackBehaviour) {
        attackBehaviour = behaviour;
        // One lasting listener; the release step runs only while a cast awaits it.
        releaseSubscription_ = behaviour ? behaviour->OnAttack.subscribe([this] { Release(); }) : 0;
    }
    return behaviour;
}

engine::Result<void> CharacterAttackController::CheckCast(const SpellConfig& spell,
                                                          const Target* target) const {
    const SpellData* data = spell.Data();
    if (!data) {
        return engine::Error{"it has no numbers"};
    }
    // Negated so that NaN fails too. CastSpell divides by this value, so zero must not get
    // through.
    if (!(data->castTime > 0.0f) || !std::isfinite(data->castTime)) {
        return engine::Error{"its cast time is not positive"};
    }
    if (!(data->explosionRaduis > 0.0f) || !std::isfinite(data->explosionRaduis)) {
        return engine::Error{"its explosion radius is not positive"};
    }
    if (!std::isfinite(data->force) || !std::isfinite(data->baseDamage) ||
        !std::isfinite(data->manaCost)) {
        return engine::Error{"its numbers are not finite"};
    }
    const SpellView* view = spell.View();
    if (!view || !view->spell || !view->spell->poolingObject) {
        return engine::Error{"it has no projectile"};
    }
    if (!characterAminator) {
        return engine::Error{"the caster has no animator"};
    }
    // CastSpell writes both the spell's bool and the shared speed, so both must exist before mana
    // is spent.
    for (const char* parameter : {data->animation.c_str(), ANIMATION_TIME}) {
        if (!characterAminator->hasParameter(parameter)) {
            return engine::Error{std::string("the caster's animator has no parameter \"") +
                                 parameter + "\""};
        }
    }
    // Without the behaviour nothing would call Release, and isCasting would stay set after the
    // mana was paid.
    if (!attackBehaviour) {
        return engine::Error{"the caster's animator has no release point"};
    }
    if (!manaController || !manaController->Mana()) {
        return engine::Error{"the caster has no mana"};
    }
    if (!target) {
        return engine::Error{"it has no target"};
    }
    // The target's own verdict is the result, so its error text ends up in the line CastSpell
    // logs.
    return target->CanAim();
}

void CharacterAttackController::CastSpell(std::shared_ptr<const Target> target) {
    if (isCasting) {
        return;
    }
    const SpellSelector* selector = spellSelector.get();
    if (!selector || !selector->CurrentSpell()) {
        return;
    }
    const engine::AssetRef<const SpellConfig>& spell = selector->CurrentSpellRef();
    // Refreshes attackBehaviour before CheckCast reads it, in case the animator's behaviour was
    // replaced since the last cast.
    WatchRelease();
    if (auto checked = CheckCast(*spell, target.get()); !checked) {
        engine::Log::error("the spell \"" + spell->Id() + "\" of \"" + object().name() +
                           "\" cannot be cast: " + checked.error());
        return;
    }
    // The last step that can refuse. Cast state is written only after it, so a refusal leaves the
    // character idle.
    if (!manaController->TryUseMana(spell->Data()->manaCost)) {
        return;
    }
    // Kept for the whole cast, so that choosing another spell midway changes neither what is
    // thrown nor which bool is lowered.
    castingSpell = spell;
    isCasting = true;
    currentTarget = std::move(target);
    characterAminator->setBool(spell->Data()->animation, true);
    // A castTime of 2 gives a speed of 0.5, and one of 0.5 gives 2.
    characterAminator->setFloat(ANIMATION_TIME, 1.0f / spell->Data()->castTime);
    awaitingRelease_ = true;
}

void CharacterAttackController::Release() {
    if (!awaitingRelease_ || !castingSpell) {
        return;
    }
    // Cleared first, so a second release event within the same cast throws nothing.
    awaitingRelease_ = false;
    const SpellConfig& spell = *castingSpell;
    const SpellData& data = *spell.Data();
    OnAttack.raise(data);

    const ManagerPooling::PoolObject& pooled = *spell.View()->spell;
    engine::SceneObject* projectile =
        ManagerPooling::PoolManager::SpawnObject(pooled.poolingObject, pooled.idGroup);
    Spell* flight = projectile ? projectile->getComponent<Spell>() : nullptr;
    if (flight) {
        // The projectile counts as the caster's team.
        projectile->setLayer(object().layer());
        const engine::Transform& hand = castPosotion ? castPosotion->transform() : transform();
        projectile->transform().setPosition(hand.position());
        flight->SetAutoAimSettings(castingSpell);
        flight->SetCaster(&object());
        // Activation follows the layer, position, aim settings and caster, so whatever runs on
        // activation finds this cast's values.
        projectile->setActive(true);
        engine::Vector3 aim =
            currentTarget ? currentTarget->GetTarget() : engine::Vector3{NAN, NAN, NAN};
        // NaN marks a missing target, so a null currentTarget and a target without a finite
        // position take the same path.
        if (!std::isfinite(aim.x) || !std::isfinite(aim.y) || !std::isfinite(aim.z)) {
            // The target went away during the cast: straight ahead.
            aim = hand.position() + hand.forward() * PlayerTarget::MAX_DISTANCE;
        }
        flight->Force(castingSpell, aim);
    } else {
        engine::Log::error("the spell \"" + spell.Id() + "\" has no projectile to throw");
    }

    // Reached even when no projectile was thrown, so a failed throw still ends the cast and frees
    // the caster.
    characterAminator->setBool(data.animation, false);
    if (!resetAnimationCoroutine) {
        resetAnimationCoroutine = true;
        // With attackPersent at 0.8 the tail is 1 - 0.8 = 0.2 seconds: after a release at 10.0,
        // update ends the cast on the first frame from about 10.2 on.
        castEndsAt_ = engine::Time::time() + attackBehaviour->AnimationTrailDuration();
    }
    if (SpellAttackView* view = spellAttackView.get()) {
        view->ViewAttack(*spell.View());
    }
}

void CharacterAttackController::update() {
    if (!resetAnimationCoroutine || engine::Time::time() < castEndsAt_) {
        return;
    }
    resetAnimationCoroutine = false;
    if (castingSpell && characterAminator) {
        characterAminator->setBool(castingSpell->Data()->animation, false);
    }
    // CanCast() is true from here on. castingSpell is kept, so CastingSpell() still returns the
    // last spell cast.
    isCasting = false;
}

}  // namespace ReviVar::Engines::RizaDed
