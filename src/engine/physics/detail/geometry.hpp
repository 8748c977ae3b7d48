#pragma once

#include "engine/math/quaternion.hpp"
#include "engine/math/vector.hpp"
#include "engine/physics/bounds.hpp"
#include "engine/physics/collider.hpp"

namespace engine::detail {

// Colliders in world space with the object's scale applied, shared by the shapes handed to
// Bullet and by the analytic closest points, so that both agree.
struct BoxGeometry {
    Vector3 center;
    Quaternion rotation;
    Vector3 halfExtents;
};
struct SphereGeometry {
    Vector3 center;
    float radius = 0.0f;
};
// The segment between the caps' centres runs along rotation * up, halfSegment each way.
struct CapsuleGeometry {
    Vector3 center;
    Quaternion rotation;
    float radius = 0.0f;
    float halfSegment = 0.0f;
};
struct MeshPlacement {
    Vector3 position;
    Quaternion rotation;
    Vector3 scale;
};

BoxGeometry worldGeometry(const BoxCollider& box);
SphereGeometry worldGeometry(const SphereCollider& sphere);
CapsuleGeometry worldGeometry(const CapsuleCollider& capsule);
MeshPlacement worldPlacement(const MeshCollider& mesh);

// The world centre of a primitive collider (the object's origin for a mesh).
Vector3 worldCenter(const Collider& collider);

Vector3 closestPointOnBox(const BoxGeometry& box, Vector3 point);
Vector3 closestPointOnSegment(Vector3 a, Vector3 b, Vector3 point);
Vector3 closestPointOnTriangle(Vector3 a, Vector3 b, Vector3 c, Vector3 point);

}  // namespace engine::detail
