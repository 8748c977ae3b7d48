#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/math/matrix4x4.hpp"
#include "engine/math/quaternion.hpp"
#include "engine/math/vector.hpp"

namespace engine {

class SceneObject;

enum class Space { World, Self };

// Placement of a scene object relative to its parent. The hierarchy itself (parent, ordered
// children) belongs to the object; the transform offers it in placement terms.
//
// World placement is cached: a change marks the transform and everything below it stale, and a
// read recomputes only what is stale, from the nearest fresh ancestor down. Marking stops at a
// transform that is already stale, since everything below it is stale too.
class Transform {
  public:
    explicit Transform(SceneObject& owner) : owner_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    SceneObject& object() const { return *owner_; }

    Vector3 localPosition() const { return localPosition_; }
    Quaternion localRotation() const { return localRotation_; }
    Vector3 localScale() const { return localScale_; }
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    // Inline, as animation sets every bone each frame. A value it already has marks nothing.
    void setLocalPosition(Vector3 position) {
        const bool changed = !(position == localPosition_);
        localPosition_ = position;
        if (changed) {
            invalidate(MATRIX | INVERSE);
        }
    }
    void setLocalRotation(Quaternion rotation) {
        const Quaternion normalized = rotation.normalized();
        const bool changed = !(normalized == localRotation_);
        localRotation_ = normalized;
        if (changed) {
            invalidate(MATRIX | INVERSE | ROTATION);
        }
    }
    void setLocalScale(Vector3 scale) {
        const bool changed = !(scale == localScale_);
        localScale_ = scale;
        if (changed) {
            invalidate(MATRIX | INVERSE | SCALE);
        }
    }
    void setLocalEulerAngles(Vector3 degrees) { setLocalRotation(Quaternion::euler(degrees)); }

    Vector3 position() const { return localToWorld().getPosition(); }
    Quaternion rotation() const {
        if (stale_ & ROTATION) {
            refreshRotation();
        }
        return rotation_;
    }
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    // World scale as far as a scale can express it (exact without rotated non-uniform parents).
    Vector3 lossyScale() const {
        if (stale_ & SCALE) {
            refreshScale();
        }
        return lossyScale_;
    }
    void setPosition(Vector3 position);
    void setRotation(Quaternion rotation);
    void setEulerAngles(Vector3 degrees) { setRotation(Quaternion::euler(degrees)); }
    void setPositionAndRotation(Vector3 position, Quaternion rotation);

    Vector3 forward() const { return rotation() * Vector3::forward(); }
    Vector3 right() const { return rotation() * Vector3::right(); }
    Vector3 up() const { return rotation() * Vector3::up(); }
    // Turns the object so that its +Z points along the direction.
    void setForward(Vector3 direction) { setRotation(Quaternion::lookRotation(direction)); }

    Matrix4x4 localToWorldMatrix() const { return localToWorld(); }
    // Zero when the placement cannot be undone (a zero scale somewhere up the chain).
    Matrix4x4 worldToLocalMatrix() const;
    Vector3 transformPoint(Vector3 point) const { return localToWorld().multiplyPoint3x4(point); }
    // A zero scale maps that axis to 0.
    Vector3 inverseTransformPoint(Vector3 point) const {
        return worldToLocal().multiplyPoint3x4(point);
    }
    // Directions are rotated only; vectors are scaled and rotated.
    Vector3 transformDirection(Vector3 direction) const { return rotation() * direction; }
    Vector3 inverseTransformDirection(Vector3 direction) const {
        return Quaternion::inverse(rotation()) * direction;
    }
    Vector3 transformVector(Vector3 vector) const { return localToWorld().multiplyVector(vector); }
    Vector3 inverseTransformVector(Vector3 vector) const {
        return worldToLocal().multiplyVector(vector);
    }

    void translate(Vector3 offset, Space relativeTo = Space::Self);
    void rotate(Vector3 eulerDegrees, Space relativeTo = Space::Self);
    void rotateAround(Vector3 point, Vector3 axis, float degrees);
    void lookAt(Vector3 target, Vector3 worldUp = Vector3::up());

    // A number that grows whenever the world placement may have changed: this transform's or an
    // ancestor's local values, its parent, its sibling order. A system keeps the value it last saw
    // and compares, instead of reading every object's placement to find what moved. Setting a
    // value it already has is no change. Reading it computes nothing; it is never 0, so 0 can
    // stand for "never seen".
    std::uint64_t changeVersion() const {
        if (stale_ & UNSEEN) {
            markSeen();
        }
        return version_;
    }

    // Hierarchy, seen from the transform.
    Transform* parent() const;
    // Keeping the world placement by default; false keeps the local values instead.
    void setParent(Transform* parent, bool worldPositionStays = true);
    std::size_t childCount() const;
    Transform* child(std::size_t index) const;
    // A direct child by name, or a path of names separated by '/'; inactive children included.
    Transform* find(std::string_view path) const;
    std::size_t siblingIndex() const;
    void setSiblingIndex(std::size_t index);
    void setAsFirstSibling() { setSiblingIndex(0); }
    void setAsLastSibling();
    bool isChildOf(const Transform& ancestor) const;

  private:
    friend class SceneObject;
    friend class Scene;

    // What is stale in the cache. Each is computed from the same value of the parent, so a fresh
    // child always has a fresh parent, and a stale parent always has stale children. UNSEEN says
    // the version has grown since it was last read; reading it clears UNSEEN up the chain, which
    // keeps the same rule.
    enum Stale : std::uint8_t {
        MATRIX = 1,    // local-to-world
        INVERSE = 2,   // world-to-local
        ROTATION = 4,  // world rotation
        SCALE = 8,     // lossy scale
        UNSEEN = 16,
        ALL = 31,
    };

    const Matrix4x4& localToWorld() const {
        if (stale_ & MATRIX) {
            refreshMatrix();
        }
        return localToWorld_;
    }
    const Matrix4x4& worldToLocal() const {
        if (stale_ & INVERSE) {
            refreshInverse();
        }
        return worldToLocal_;
    }
    // Marks this transform and its subtree; the hierarchy calls it with ALL on re-parenting and
    // with UNSEEN alone for a new sibling order.
    void invalidate(std::uint8_t what) {
        what |= UNSEEN;
        if ((stale_ & what) != what) {
            invalidateSubtree(what);
        }
    }
    void invalidateSubtree(std::uint8_t what);
    void markSeen() const;
    const Transform* parentTransform() const;
    void refreshMatrix() const;
    void refreshInverse() const;
    void refreshRotation() const;
    void refreshScale() const;

    SceneObject* owner_;
    Vector3 localPosition_;
    Quaternion localRotation_;
    Vector3 localScale_ = Vector3::one();

    mutable std::uint8_t stale_ = ALL;
    // Whether worldToLocal_ undoes the placement (no zero scale up the chain).
    mutable bool invertible_ = true;
    mutable std::uint64_t version_ = 1;
    mutable Matrix4x4 localToWorld_;
    mutable Matrix4x4 worldToLocal_;
    mutable Quaternion rotation_;
    mutable Vector3 lossyScale_ = Vector3::one();
};

}  // namespace engine
