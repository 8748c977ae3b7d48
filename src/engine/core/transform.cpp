#include "engine/core/transform.hpp"

#include "engine/core/scene_object.hpp"

namespace engine {

namespace {
const Transform* parentOf(const SceneObject& object) {
    return object.parent() ? &object.parent()->transform() : nullptr;
}
}  // namespace

Vector3 Transform::position() const {
    const Transform* parent = parentOf(*owner_);
    return parent ? parent->transformPoint(localPosition_) : localPosition_;
}

Quaternion Transform::rotation() const {
    const Transform* parent = parentOf(*owner_);
    return parent ? parent->rotation() * localRotation_ : localRotation_;
}

Vector3 Transform::lossyScale() const {
    const Transform* parent = parentOf(*owner_);
    return parent ? Vector3::scale(parent->lossyScale(), localScale_) : localScale_;
}

void Transform::setPosition(Vector3 position) {
    const Transform* parent = parentOf(*owner_);
    localPosition_ = parent ? parent->inverseTransformPoint(position) : position;
}

void Transform::setRotation(Quaternion rotation) {
    const Transform* parent = parentOf(*owner_);
    localRotation_ =
        (parent ? Quaternion::inverse(parent->rotation()) * rotation : rotation).normalized();
}

void Transform::setPositionAndRotation(Vector3 position, Quaternion rotation) {
    setPosition(position);
    setRotation(rotation);
}

Matrix4x4 Transform::localToWorldMatrix() const {
    const Matrix4x4 local = Matrix4x4::trs(localPosition_, localRotation_, localScale_);
    const Transform* parent = parentOf(*owner_);
    return parent ? parent->localToWorldMatrix() * local : local;
}

Vector3 Transform::transformPoint(Vector3 point) const {
    const Vector3 local = localRotation_ * Vector3::scale(localScale_, point) + localPosition_;
    const Transform* parent = parentOf(*owner_);
    return parent ? parent->transformPoint(local) : local;
}

Vector3 Transform::inverseTransformPoint(Vector3 point) const {
    const Transform* parent = parentOf(*owner_);
    const Vector3 inParent = parent ? parent->inverseTransformPoint(point) : point;
    const Vector3 unrotated = Quaternion::inverse(localRotation_) * (inParent - localPosition_);
    auto divide = [](float value, float by) { return by != 0.0f ? value / by : 0.0f; };
    return {divide(unrotated.x, localScale_.x), divide(unrotated.y, localScale_.y),
            divide(unrotated.z, localScale_.z)};
}

Vector3 Transform::inverseTransformDirection(Vector3 direction) const {
    return Quaternion::inverse(rotation()) * direction;
}

Vector3 Transform::transformVector(Vector3 vector) const {
    return transformPoint(vector) - transformPoint(Vector3::zero());
}

Vector3 Transform::inverseTransformVector(Vector3 vector) const {
    return inverseTransformPoint(vector) - inverseTransformPoint(Vector3::zero());
}

void Transform::translate(Vector3 offset, Space relativeTo) {
    setPosition(position() + (relativeTo == Space::Self ? transformDirection(offset) : offset));
}

void Transform::rotate(Vector3 eulerDegrees, Space relativeTo) {
    const Quaternion turn = Quaternion::euler(eulerDegrees);
    if (relativeTo == Space::Self) {
        setLocalRotation(localRotation_ * turn);
    } else {
        setRotation(turn * rotation());
    }
}

void Transform::rotateAround(Vector3 point, Vector3 axis, float degrees) {
    const Quaternion turn = Quaternion::angleAxis(degrees, axis);
    setPosition(point + turn * (position() - point));
    setRotation(turn * rotation());
}

void Transform::lookAt(Vector3 target, Vector3 worldUp) {
    const Vector3 direction = target - position();
    if (direction.sqrMagnitude() > 0.0f) {
        setRotation(Quaternion::lookRotation(direction, worldUp));
    }
}

Transform* Transform::parent() const {
    return owner_->parent() ? &owner_->parent()->transform() : nullptr;
}

void Transform::setParent(Transform* parent, bool worldPositionStays) {
    owner_->setParent(parent ? &parent->object() : nullptr, worldPositionStays);
}

std::size_t Transform::childCount() const {
    return owner_->childCount();
}

Transform* Transform::child(std::size_t index) const {
    return &owner_->child(index).transform();
}

Transform* Transform::find(std::string_view path) const {
    SceneObject* found = owner_->findChild(path);
    return found ? &found->transform() : nullptr;
}

std::size_t Transform::siblingIndex() const {
    return owner_->siblingIndex();
}
void Transform::setSiblingIndex(std::size_t index) {
    owner_->setSiblingIndex(index);
}

void Transform::setAsLastSibling() {
    owner_->setSiblingIndex(SIZE_MAX);
}

bool Transform::isChildOf(const Transform& ancestor) const {
    return owner_ == &ancestor.object() || owner_->isDescendantOf(ancestor.object());
}

}  // namespace engine
