#pragma once

#include <cstddef>
#include <memory>

#include "engine/core/runtime.hpp"

namespace engine {

namespace detail {
class PhysicsImpl;
}

// The physics engine of a runtime: one Bullet dynamics world per scene that has colliders or
// bodies. Each fixed step (FramePhase::PhysicsStep, after the fixed updates) it
//   1. picks up objects moved, re-parented, re-layered or moved to another scene since the last
//      step (a moved body is teleported),
//   2. applies the gathered forces and gravity, steps every world once by Time::FIXED_STEP (a
//      body in free flight then moves exactly as its constant acceleration says),
//   3. writes the dynamic bodies' placements back to their objects,
//   4. and notifies the components of trigger and contact changes.
// One exists at a time; Rigidbody and Collider components join it when enabled (or when it is
// made, for those already enabled) and leave it when disabled or destroyed.
class PhysicsSystem {
  public:
    explicit PhysicsSystem(Runtime& runtime);
    PhysicsSystem(const PhysicsSystem&) = delete;
    PhysicsSystem& operator=(const PhysicsSystem&) = delete;
    ~PhysicsSystem();

    // Null when none exists.
    static PhysicsSystem* current();

    // One fixed step of every world; the runtime's physics-step hook calls it.
    void step();
    std::size_t worldCount() const;

    detail::PhysicsImpl& impl() { return *impl_; }

  private:
    Runtime* runtime_;
    Runtime::HookId hook_ = 0;
    std::unique_ptr<detail::PhysicsImpl> impl_;
};

}  // namespace engine
