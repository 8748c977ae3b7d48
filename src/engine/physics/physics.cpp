/*
 * Keeps one process-wide set of physics settings and answers which object a hit or contact belongs
 * to. The setters only store values: gravity is read again by each fixed step and
 * autoSyncTransforms each time a query is prepared, so a change takes effect at the next one. Hits
 * and contacts share one rule, the attached rigid body's object before the collider's own.
 */
#include "engine/physics/physics.hpp"

#include "engine/core/class_state.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/physics/detail/physics_impl.hpp"
#include "engine/physics/physics_receiver.hpp"
#include "engine/physics/physics_system.hpp"
#include "engine/physics/rigidbody.hpp"

namespace engine {

namespace {

struct Settings {
    Vector3 gravity = Physics::DEFAULT_GRAVITY;
    bool queriesHitTriggers = true;
    bool autoSyncTransforms = false;
};

Settings& settings() {
    // Built on first use, so the settings are ready even for a caller that runs during static
    // initialisation.
    static Settings current;
    return current;
}

const ClassStateRegistration registration{&Physics::reset};

SceneObject& objectOf(Collider& collider) {
    Rigidbody* rigidbody = collider.attachedRigidbody();
    return rigidbody ? rigidbody->object() : collider.object();
}

}  // namespace

void Physics::reset() {
    settings() = Settings{};
}

Vector3 Physics::gravity() {
    return settings().gravity;
}

void Physics::setGravity(Vector3 gravity) {
    settings().gravity = gravity;
}

bool Physics::queriesHitTriggers() {
    return settings().queriesHitTriggers;
}

void Physics::setQueriesHitTriggers(bool hit) {
    settings().queriesHitTriggers = hit;
}

bool Physics::autoSyncTransforms() {
    return settings().autoSyncTransforms;
}

void Physics::setAutoSyncTransforms(bool sync) {
    settings().autoSyncTransforms = sync;
}

void Physics::syncTransforms() {
    // Without a current system there are no worlds to sync, and the call does nothing.
    if (PhysicsSystem* system = PhysicsSystem::current()) {
        system->impl().syncTransforms();
    }
}

Rigidbody* RaycastHit::rigidbody() const {
    // A hit without a collider gives null here, as in object() and transform().
    Collider* hit = collider.get();
    return hit ? hit->attachedRigidbody() : nullptr;
}

SceneObject* RaycastHit::object() const {
    Collider* hit = collider.get();
    return hit ? &objectOf(*hit) : nullptr;
}

Transform* RaycastHit::transform() const {
    SceneObject* hit = object();
    return hit ? &hit->transform() : nullptr;
}

Rigidbody* Collision::rigidbody() const {
    return other_->attachedRigidbody();
}

SceneObject& Collision::object() const {
    return objectOf(*other_);
}

Transform& Collision::transform() const {
    return object().transform();
}

}  // namespace engine
