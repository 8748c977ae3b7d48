#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/ref.hpp"
#include "engine/math/mathf.hpp"
#include "engine/math/vector.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_layers.hpp"

namespace engine {

class Rigidbody;
class SceneObject;
class Transform;

// Whether a query sees trigger colliders; UseGlobal follows Physics::queriesHitTriggers().
enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

struct RaycastHit {
    Vector3 point;
    // The surface normal at the point, of unit length.
    Vector3 normal;
    // From the query's origin: to the point for a ray, travelled by the sphere for a sphere cast.
    float distance = 0.0f;
    Ref<Collider> collider;

    Rigidbody* rigidbody() const;
    // The hit rigid body's object, or the collider's own object when it has none.
    SceneObject* object() const;
    Transform* transform() const;
};

// Queries over the worlds of all live scenes, and the settings every world shares. Queries see
// colliders as the last fixed step (or syncTransforms) left them; colliders added, removed or
// reshaped since are seen at once, but objects moved since are not, unless autoSyncTransforms is
// on. A query never sees a collider that contains its starting point (or, for a sphere cast,
// overlaps its starting sphere). Hits of a query for all hits come nearest first, one per collider.
class Physics {
  public:
    static constexpr Vector3 DEFAULT_GRAVITY{0.0f, -9.81f, 0.0f};

    static Vector3 gravity();
    static void setGravity(Vector3 gravity);
    // Whether queries that say UseGlobal see triggers; true at start-up.
    static bool queriesHitTriggers();
    static void setQueriesHitTriggers(bool hit);
    // Off at start-up: then queries cost nothing per collider.
    static bool autoSyncTransforms();
    static void setAutoSyncTransforms(bool sync);
    // Brings every world up to date with the objects' transforms now.
    static void syncTransforms();

    static bool raycast(Vector3 origin, Vector3 direction, float maxDistance = mathf::Infinity,
                        std::uint32_t layerMask = PhysicsLayers::DEFAULT_RAYCAST_LAYERS,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // The nearest hit.
    static bool raycast(Vector3 origin, Vector3 direction, RaycastHit& hit,
                        float maxDistance = mathf::Infinity,
                        std::uint32_t layerMask = PhysicsLayers::DEFAULT_RAYCAST_LAYERS,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static std::vector<RaycastHit> raycastAll(
        Vector3 origin, Vector3 direction, float maxDistance = mathf::Infinity,
        std::uint32_t layerMask = PhysicsLayers::DEFAULT_RAYCAST_LAYERS,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // The same into a caller's list (replacing what it held), so a check made every few frames
    // reuses its memory; returns how many.
    static std::size_t raycastAll(
        Vector3 origin, Vector3 direction, std::vector<RaycastHit>& hits,
        float maxDistance = mathf::Infinity,
        std::uint32_t layerMask = PhysicsLayers::DEFAULT_RAYCAST_LAYERS,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    // A sphere of `radius` swept from origin along direction; the nearest hit.
    static bool sphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hit,
                           float maxDistance = mathf::Infinity,
                           std::uint32_t layerMask = PhysicsLayers::DEFAULT_RAYCAST_LAYERS,
                           QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static std::vector<RaycastHit> sphereCastAll(
        Vector3 origin, float radius, Vector3 direction, float maxDistance = mathf::Infinity,
        std::uint32_t layerMask = PhysicsLayers::DEFAULT_RAYCAST_LAYERS,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    // Every collider whose shape overlaps the sphere (touching counts): exactly those whose
    // closestPoint lies within `radius` of the centre.
    static std::vector<Collider*> overlapSphere(
        Vector3 center, float radius, std::uint32_t layerMask = PhysicsLayers::ALL_LAYERS,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // The same into a vector kept by the caller (cleared first); returns the count.
    static std::size_t overlapSphere(
        Vector3 center, float radius, std::vector<Collider*>& results,
        std::uint32_t layerMask = PhysicsLayers::ALL_LAYERS,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool checkSphere(Vector3 center, float radius,
                            std::uint32_t layerMask = PhysicsLayers::ALL_LAYERS,
                            QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    static void reset();
};

}  // namespace engine
