/*
 * Ties one set of physics worlds to a runtime: the constructor hooks into its physics phase, and
 * each call of that hook runs one fixed step. A system becomes current, and gets an
 * implementation, only if no other is current when it is built; otherwise it stays inert, which is
 * why step() and worldCount() test impl_ first.
 */
#include "engine/physics/physics_system.hpp"

#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/detail/physics_impl.hpp"
#include "engine/physics/rigidbody.hpp"

namespace engine {

namespace {
PhysicsSystem* currentSystem = nullptr;
}

PhysicsSystem::PhysicsSystem(Runtime& runtime) : runtime_(&runtime) {
    if (currentSystem) {
        Log::error(
            "physics: only one physics system may exist at a time; the new one does nothing and "
            "the current one stays");
        return;
    }
    impl_ = std::make_unique<detail::PhysicsImpl>();
    currentSystem = this;
    hook_ = runtime.addHook(FramePhase::PhysicsStep, [this] { step(); });
    // Components enabled before the system existed join it now.
    for (Rigidbody* rigidbody : runtime.findObjectsOfType<Rigidbody>()) {
        if (rigidbody->isActiveAndEnabled()) {
            impl_->addRigidbody(*rigidbody);
        }
    }
    for (Collider* collider : runtime.findObjectsOfType<Collider>()) {
        if (collider->isActiveAndEnabled()) {
            impl_->addCollider(*collider);
        }
    }
}

PhysicsSystem::~PhysicsSystem() {
    // A refused system added no hook and must leave the current one in place.
    if (currentSystem != this) {
        return;
    }
    // The runtime may already be gone or replaced, so the stored pointer is only compared until it
    // proves to be the current one.
    if (Runtime::exists() && &Runtime::current() == runtime_) {
        runtime_->removeHook(hook_);
    }
    impl_.reset();
    currentSystem = nullptr;
}

PhysicsSystem* PhysicsSystem::current() {
    return currentSystem;
}

void PhysicsSystem::step() {
    if (impl_) {
        impl_->step(Time::fixedDeltaTime());
    }
}

std::size_t PhysicsSystem::worldCount() const {
    return impl_ ? impl_->worlds().size() : 0;
}

}  // namespace engine
