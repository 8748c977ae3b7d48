#pragma once

// Here in combat rather than in portals: the spell projectile is carried through portals, and
// combat sits below portals in the build, so the portals see this header without combat having
// to see them.

#include "engine/core/transform.hpp"
#include "engine/math/vector.hpp"

namespace ReviVar::Engines::Portal {

// Anything a portal can carry: it moves itself to the exit.
class IPortableObject {
  public:
    virtual ~IPortableObject() = default;
    // portPosition is the exit; portOffset is where the object stood from the entry's centre.
    virtual void Teleport(const engine::Transform& portPosition, engine::Vector3 portOffset) = 0;
};

}  // namespace ReviVar::Engines::Portal
