// Target choice, once at start: the enemies are every character of the arena's lobby on another
// layer; the nearest (the first on a tie) is kept for the whole arena, dead or alive.
// Visibility, every CHECK_TIME seconds: a ray from the bot's eyes towards the enemy's, against
// the "Default" layer only (trigger volumes never block it); the enemy is hidden when a hit that
// is not the enemy lies before it and its object's origin is nearer to the bot than the enemy.
// Hits beyond the enemy are not between the two, however near a long wall's origin may be.
#include "ai/target_checker.hpp"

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
    *mask_ = engine::PhysicsLayers::getMask({LAYER_MASK});
    if (!*checkStarted_) {
        *checkStarted_ = true;
        checkCoroutine = startSequence(CheckSequence());
    }
}

void TargetChecker::ChooseTarget() {
    enemies_->clear();
    *targetEnemy_ = nullptr;
    Lobby* lobby = engine::Runtime::current().findObjectOfType<Lobby>();
    *lobby_ = lobby;
    if (!lobby) {
        return;
    }
    const Vector3 me = object().transform().position();
    float nearest = std::numeric_limits<float>::infinity();
    for (Character* enemy : lobby->GetEnemies(object().layer())) {
        enemies_->emplace_back(enemy);
        const float distance = Vector3::distance(me, enemy->transform().position());
        if (distance < nearest) {
            nearest = distance;
            *targetEnemy_ = &enemy->object();
        }
    }
}

engine::Sequence TargetChecker::CheckSequence() {
    while (true) {
        CheckVisibility();
        co_await engine::waitSeconds(CHECK_TIME);
    }
}

void TargetChecker::CheckVisibility() {
    engine::SceneObject* enemy = targetEnemy_->get();
    if (!enemy) {
        target_->reset();
        *isVisible_ = false;
        return;
    }
    const Vector3 me = object().transform().position();
    const Vector3 them = enemy->transform().position();
    const float d = Vector3::distance(me, them);
    if (!*target_ || (*target_)->Enemy.get() != enemy) {
        *target_ = std::make_shared<ReviVar::Engines::RizaDed::BotTarget>(*enemy);
    }
    *isVisible_ = true;
    const Vector3 direction = them - me;
    if (direction.magnitude() <= 0.0f) {
        return;
    }
    std::vector<engine::RaycastHit>& hits = *hits_;
    engine::Physics::raycastAll(me + characterOffset, direction, hits, rayCastDistance, *mask_,
                                engine::QueryTriggerInteraction::Ignore);
    for (const engine::RaycastHit& hit : hits) {
        engine::SceneObject* hitObject = hit.object();
        if (!hitObject || hitObject == enemy || hitObject->isDescendantOf(*enemy)) {
            continue;
        }
        if (hit.distance > d) {
            continue;
        }
        if (Vector3::distance(me, hitObject->transform().position()) < d) {
            *isVisible_ = false;
            return;
        }
    }
}
