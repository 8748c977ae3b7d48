#pragma once

#include "combat/health.hpp"
#include "engine/math/vector.hpp"

namespace ReviVar::Engines::RizaDed {

// The area damage of an explosion.
class Explosion {
  public:
    // Everything that can take damage within the radius takes (radius - distance) / radius of
    // the base damage, its distance measured to its collider's closest point; each target once,
    // through its nearest collider. Main thread only (it reuses its buffers).
    static void DealDamage(engine::Vector3 center, float radius, float baseDamage);
    // The same, each blow coming from `source`.
    static void DealDamage(engine::Vector3 center, float radius, float baseDamage,
                           const DamageSource& source);
};

}  // namespace ReviVar::Engines::RizaDed
