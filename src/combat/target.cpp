/*
 * Turns a cast's aim into a world point: a bot's from its enemy's position, a player's from a ray
 * through the main camera. GetTarget cannot report an error, so it returns a NaN point when there
 * is nothing to aim with or at. The CanAim overrides name the specific cause first, then leave the
 * rest to the base check, which calls GetTarget and refuses a point that is not finite.
 */
#include "combat/target.hpp"

#include <cmath>

#include "engine/core/scene_object.hpp"
#include "engine/physics/physics.hpp"
#include "engine/render/camera.hpp"

namespace ReviVar::Engines::RizaDed {

namespace {
bool finite(engine::Vector3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
}  // namespace

engine::Result<void> Target::CanAim() const {
    if (!finite(GetTarget())) {
        return engine::Error{"the aim is not a finite point"};
    }
    return {};
}

BotTarget::BotTarget(engine::SceneObject& enemy) {
    Enemy = &enemy;
}

engine::Vector3 BotTarget::GetTarget() const {
    const engine::SceneObject* enemy = Enemy.get();
    // The offset is along world axes: an enemy at (2, 0, 3) gives (2, 1, 3) by default.
    return enemy ? enemy->transform().position() + targetOffset : engine::Vector3{NAN, NAN, NAN};
}

engine::Result<void> BotTarget::CanAim() const {
    if (!Enemy) {
        return engine::Error{"the target is gone"};
    }
    return Target::CanAim();
}

engine::Vector3 PlayerTarget::GetTarget() const {
    const engine::Camera* camera = engine::Camera::main();
    if (!camera || !std::isfinite(input.x) || !std::isfinite(input.y)) {
        return {NAN, NAN, NAN};
    }
    const engine::Ray ray = camera->viewportPointToRay(input);
    engine::RaycastHit hit;
    // Trigger volumes are no targets: the aim goes through them.
    if (engine::Physics::raycast(ray.origin, ray.direction, hit, MAX_DISTANCE,
                                 engine::PhysicsLayers::DEFAULT_RAYCAST_LAYERS,
                                 engine::QueryTriggerInteraction::Ignore)) {
        return hit.point;
    }
    return ray.point(MAX_DISTANCE);
}

engine::Result<void> PlayerTarget::CanAim() const {
    if (!engine::Camera::main()) {
        return engine::Error{"there is no main camera to aim through"};
    }
    if (!std::isfinite(input.x) || !std::isfinite(input.y)) {
        return engine::Error{"the aim is not a finite point"};
    }
    // The base check goes through GetTarget, so this costs a raycast of its own.
    return Target::CanAim();
}

}  // namespace ReviVar::Engines::RizaDed
