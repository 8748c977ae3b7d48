// Target choice, at start: the enemies are every character of the arena's lobby on another
// layer; the nearest (the first on a tie) is kept while it lives, however near another comes.
// Visibility, every CHECK_TIME seconds: first, a target that has died or gone is replaced by the
// nearest living enemy. Then one nearest-hit ray from the bot's eyes towards the enemy, no longer
// than the enemy is far, against the "Default" layer only (trigger volumes never block it): the
// enemy is hidden when the hit is not the enemy and its object's origin is nearer to the bot than
// the enemy. What lies beyond the enemy is never between the two, however near a long wall's
// origin may be.
#include "ai/target_checker.hpp"

#include <algorithm>
#include <limits>

#include "battle/lobby.hpp"
#include "engine/content/type_registry.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/physics/physics_layers.hpp"

using engine::Vector3;

void TargetChecker::describe(engine::FieldSetBuilder<TargetChecker>& type) {
    type.field("rayCastDistance", &TargetChecker::rayCastDistance)
        .field("characterOffset", &TargetChecker::characterOffset);
}

void TargetChecker::onStart() {
    ChooseTarget();
    mask_ = engine::PhysicsLayers::getMask({LAYER_MASK});
    if (!checkStarted_) {
        checkStarted_ = true;
        checkCoroutine = startSequence(CheckSequence());
    }
}

void TargetChecker::ChooseTarget() {
    enemies_.clear();
    Lobby* lobby = engine::Runtime::current().findObjectOfType<Lobby>();
    lobby_ = lobby;
    if (lobby) {
        for (Character* enemy : lobby->GetEnemies(object().layer())) {
            enemies_.emplace_back(enemy);
        }
    }
    ChooseNearestLiving();
}

void TargetChecker::ChooseNearestLiving() {
    targetCharacter_ = nullptr;
    const Vector3 me = object().transform().position();
    float nearest = std::numeric_limits<float>::infinity();
    for (const engine::Ref<Character>& ref : enemies_) {
        Character* enemy = ref.get();
        if (!enemy || enemy->IsDead()) {
            continue;
        }
        const float distance = Vector3::distance(me, enemy->transform().position());
        if (distance < nearest) {
            nearest = distance;
            targetCharacter_ = enemy;
        }
    }
}

void TargetChecker::onEnabled() {
    if (checkStarted_ && !checkCoroutine) {
        checkCoroutine = startSequence(CheckSequence());
    }
}

void TargetChecker::onDisabled() {
    checkCoroutine.stop();
}

engine::Sequence TargetChecker::CheckSequence() {
    while (true) {
        CheckVisibility();
        co_await engine::waitSeconds(CHECK_TIME);
    }
}

void TargetChecker::CheckVisibility() {
    const Character* chosen = targetCharacter_.get();
    if (!chosen || chosen->IsDead()) {
        ChooseNearestLiving();
    }
    engine::SceneObject* enemy = TargetEnemy();
    if (!enemy) {
        target_.reset();
        isVisible_ = false;
        return;
    }
    const Vector3 me = object().transform().position();
    const Vector3 them = enemy->transform().position();
    const float d = Vector3::distance(me, them);
    if (!target_ || target_->Enemy.get() != enemy) {
        target_ = std::make_shared<ReviVar::Engines::RizaDed::BotTarget>(*enemy);
    }
    isVisible_ = true;
    const Vector3 direction = them - me;
    if (direction.magnitude() <= 0.0f) {
        return;
    }
    engine::RaycastHit hit;
    if (!engine::Physics::raycast(me + characterOffset, direction, hit,
                                  std::min(d, rayCastDistance), mask_,
                                  engine::QueryTriggerInteraction::Ignore)) {
        return;
    }
    engine::SceneObject* hitObject = hit.object();
    if (!hitObject || hitObject == enemy || hitObject->isDescendantOf(*enemy)) {
        return;
    }
    if (Vector3::distance(me, hitObject->transform().position()) < d) {
        isVisible_ = false;
    }
}
