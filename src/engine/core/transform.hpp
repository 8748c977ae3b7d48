#pragma once

#include <cstddef>
#include <string_view>

#include "engine/math/matrix4x4.hpp"
#include "engine/math/quaternion.hpp"
#include "engine/math/vector.hpp"

namespace engine {

class SceneObject;

enum class Space { World, Self };

// Placement of a scene object relative to its parent. The hierarchy itself (parent, ordered
// children) belongs to the object; the transform offers it in placement terms.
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
    void setLocalPosition(Vector3 position) { localPosition_ = position; }
    void setLocalRotation(Quaternion rotation) { localRotation_ = rotation.normalized(); }
    void setLocalScale(Vector3 scale) { localScale_ = scale; }
    void setLocalEulerAngles(Vector3 degrees) { setLocalRotation(Quaternion::euler(degrees)); }

    Vector3 position() const;
    Quaternion rotation() const;
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    // World scale as far as a scale can express it (exact without rotated non-uniform parents).
    Vector3 lossyScale() const;
    void setPosition(Vector3 position);
    void setRotation(Quaternion rotation);
    void setEulerAngles(Vector3 degrees) { setRotation(Quaternion::euler(degrees)); }
    void setPositionAndRotation(Vector3 position, Quaternion rotation);

    Vector3 forward() const { return rotation() * Vector3::forward(); }
    Vector3 right() const { return rotation() * Vector3::right(); }
    Vector3 up() const { return rotation() * Vector3::up(); }
    // Turns the object so that its +Z points along the direction.
    void setForward(Vector3 direction) { setRotation(Quaternion::lookRotation(direction)); }

    Matrix4x4 localToWorldMatrix() const;
    Matrix4x4 worldToLocalMatrix() const { return localToWorldMatrix().inverse(); }
    Vector3 transformPoint(Vector3 point) const;
    Vector3 inverseTransformPoint(Vector3 point) const;
    // Directions are rotated only; vectors are scaled and rotated.
    Vector3 transformDirection(Vector3 direction) const { return rotation() * direction; }
    Vector3 inverseTransformDirection(Vector3 direction) const;
    Vector3 transformVector(Vector3 vector) const;
    Vector3 inverseTransformVector(Vector3 vector) const;

    void translate(Vector3 offset, Space relativeTo = Space::Self);
    void rotate(Vector3 eulerDegrees, Space relativeTo = Space::Self);
    void rotateAround(Vector3 point, Vector3 axis, float degrees);
    void lookAt(Vector3 target, Vector3 worldUp = Vector3::up());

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
    SceneObject* owner_;
    Vector3 localPosition_;
    Quaternion localRotation_;
    Vector3 localScale_ = Vector3::one();
};

}  // namespace engine
