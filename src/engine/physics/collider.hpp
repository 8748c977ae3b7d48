#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/math/vector.hpp"
#include "engine/physics/bounds.hpp"

namespace engine {

class Rigidbody;

namespace detail {
struct ColliderProxy;

// A collider's run-time state, shared with the physics system: its record there while in a world,
// and the record kept aside while it is out of the world, with its Bullet objects, for its return.
struct ColliderState {
    ColliderProxy* proxy = nullptr;
    ColliderProxy* parked = nullptr;
};
}  // namespace detail

// The shape of an object for the physics system. A collider belongs to the nearest enabled
// Rigidbody on its own object or above it (the body moves it, and all such colliders form the
// body's one compound shape); without one it is static. An object may carry several colliders.
// Sizes are in the object's local space and follow its world scale.
class Collider : public Component {
  public:
    ~Collider() override;

    // A trigger has no contact response: it only reports what enters and leaves it.
    bool isTrigger() const { return isTrigger_; }
    void setIsTrigger(bool trigger);
    // Contact material. Bullet multiplies the values of the two colliders in contact; a body with
    // several colliders takes its first one's.
    float friction() const { return friction_; }
    void setFriction(float friction);
    float bounciness() const { return bounciness_; }
    void setBounciness(float bounciness);

    // The nearest enabled rigid body on this object or above it; null for a static collider.
    Rigidbody* attachedRigidbody() const;
    // The point of the collider nearest to `position`, in world space, from the object's current
    // transform. A point inside the collider is its own closest point.
    virtual Vector3 closestPoint(Vector3 position) const = 0;
    // The world-space box around the collider.
    virtual Bounds bounds() const = 0;
    // Whether the physics system holds it (active, enabled, and a physics system exists).
    bool inWorld() const { return state_.proxy != nullptr; }

    // For the physics system, which keeps its record here.
    detail::ColliderState& physicsState() { return state_; }
    const detail::ColliderState& physicsState() const { return state_; }

  protected:
    Collider() = default;

    void onEnabled() override;
    void onDisabled() override;
    // Setters that change the shape call this so the system rebuilds it before the next query.
    void shapeChanged();

  private:
    // Any other change the system must hear of.
    void settingsChanged();

    bool isTrigger_ = false;
    float friction_ = 0.6f;
    float bounciness_ = 0.0f;
    detail::ColliderState state_;
};

class BoxCollider final : public Collider {
  public:
    BoxCollider() = default;

    Vector3 center() const { return center_; }
    void setCenter(Vector3 center);
    // Full edge lengths.
    Vector3 size() const { return size_; }
    void setSize(Vector3 size);

    Vector3 closestPoint(Vector3 position) const override;
    Bounds bounds() const override;

  private:
    Vector3 center_;
    Vector3 size_ = Vector3::one();
};

class SphereCollider final : public Collider {
  public:
    SphereCollider() = default;

    Vector3 center() const { return center_; }
    void setCenter(Vector3 center);
    // Scaled by the largest axis of the object's world scale.
    float radius() const { return radius_; }
    void setRadius(float radius);

    Vector3 closestPoint(Vector3 position) const override;
    Bounds bounds() const override;

  private:
    Vector3 center_;
    float radius_ = 0.5f;
};

// Along the object's Y axis; the height counts both caps, and a height below twice the radius
// makes a sphere.
class CapsuleCollider final : public Collider {
  public:
    CapsuleCollider() = default;

    Vector3 center() const { return center_; }
    void setCenter(Vector3 center);
    // Scaled by the larger of the X and Z world scales.
    float radius() const { return radius_; }
    void setRadius(float radius);
    // Scaled by the Y world scale.
    float height() const { return height_; }
    void setHeight(float height);

    Vector3 closestPoint(Vector3 position) const override;
    Bounds bounds() const override;

  private:
    Vector3 center_;
    float radius_ = 0.5f;
    float height_ = 2.0f;
};

// Triangles as index triples into the vertices, in the object's local space.
struct PhysicsMesh {
    std::vector<Vector3> vertices;
    std::vector<std::uint32_t> indices;
};

// A triangle mesh for static scenery (or a kinematic body). Rays and casts see a triangle from
// its front only: the side from which its corners run clockwise.
class MeshCollider final : public Collider {
  public:
    MeshCollider() = default;

    // A mesh whose indices are not whole triangles within the vertices is refused with an error.
    void setMesh(std::vector<Vector3> vertices, std::vector<std::uint32_t> indices);
    // Copies of an object share their mesh.
    void setSharedMesh(std::shared_ptr<const PhysicsMesh> mesh);
    const std::shared_ptr<const PhysicsMesh>& sharedMesh() const { return mesh_; }

    // The nearest point of its triangles; a mesh need not be closed, so no point counts as inside.
    // Searches the mesh's tree while the physics system holds it, else every triangle.
    Vector3 closestPoint(Vector3 position) const override;
    Bounds bounds() const override;

  private:
    std::shared_ptr<const PhysicsMesh> mesh_;
};

}  // namespace engine
