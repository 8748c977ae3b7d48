#include "engine/physics/physics_system.hpp"

#include <stdexcept>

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
        throw std::logic_error("only one physics system may exist at a time");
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
    impl_->step(Time::fixedDeltaTime());
}

std::size_t PhysicsSystem::worldCount() const {
    return impl_->worlds().size();
}

}  // namespace engine
