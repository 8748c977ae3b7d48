/*
 * Derives world placement from local values and the parent chain. World setters convert into the
 * parent's space and go through the local setters, which mark the subtree stale. A refresh
 * recomputes one cached value from the parent's same value, and so climbs to the nearest fresh
 * ancestor. Hierarchy calls are passed on to the owning object.
 */
#include "engine/core/transform.hpp"

#include "engine/core/scene_object.hpp"

namespace engine {

namespace {
const Transform* parentOf(const SceneObject& object) {
    return object.parent() ? &object.parent()->transform() : nullptr;
}
}  // namespace

void Transform::setPosition(Vector3 position) {
    const Transform* parent = parentTransform();
    setLocalPosition(parent ? parent->inverseTransformPoint(position) : position);
}

// World rotation is parent * local, so local is inverse(parent) * world.
void Transform::setRotation(Quaternion rotation) {
    const Transform* parent = parentTransform();
    setLocalRotation(parent ? Quaternion::inverse(parent->rotation()) * rotation : rotation);
}

void Transform::setPositionAndRotation(Vector3 position, Quaternion rotation) {
    setPosition(position);
    setRotation(rotation);
}

Matrix4x4 Transform::worldToLocalMatrix() const {
    // Must come before the test: refreshing the inverse is what updates invertible_.
    const Matrix4x4& inverse = worldToLocal();
    return invertible_ ? inverse : Matrix4x4::zero();
}

// The flags include UNSEEN: a move passes 1 + 2 + 16 = 19. Children go through invalidate(), which
// skips those that already have these flags.
void Transform::invalidateSubtree(std::uint8_t what) {
    if (!(stale_ & UNSEEN)) {
        ++version_;  // the first change since the version was read; later ones need no new number
    }
    stale_ |= what;
    for (const auto& child : owner_->children_) {
        child->transform_.invalidate(what);
    }
}

// Ancestors must be cleared too. One left UNSEEN could look fully stale at its next change, and
// the marking would stop there without raising the version here. The climb ends at the first seen
// ancestor, above which all are seen.
void Transform::markSeen() const {
    for (const Transform* at = this; at && (at->stale_ & UNSEEN); at = at->parentTransform()) {
        at->stale_ &= ~UNSEEN;
    }
}

const Transform* Transform::parentTransform() const {
    return parentOf(*owner_);
}

void Transform::refreshMatrix() const {
    const Matrix4x4 local = Matrix4x4::trs(localPosition_, localRotation_, localScale_);
    const Transform* parent = parentTransform();
    localToWorld_ = parent ? parent->localToWorld() * local : local;
    stale_ &= ~MATRIX;
}

// With scale 2, position 6 and no turn, the x row becomes 0.5 and -3, so x = 10 maps to 2.
void Transform::refreshInverse() const {
    // Undoes move, turn and scale in that order: scale^-1 * rotation^T * translation^-1, a zero
    // scale mapping its axis to 0.
    const Matrix4x4 turn = Matrix4x4::rotate(localRotation_);
    const float inverseScale[3] = {localScale_.x != 0.0f ? 1.0f / localScale_.x : 0.0f,
                                   localScale_.y != 0.0f ? 1.0f / localScale_.y : 0.0f,
                                   localScale_.z != 0.0f ? 1.0f / localScale_.z : 0.0f};
    Matrix4x4 local;
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            // Swapped indices read the transpose, which is the inverse of a rotation.
            local(row, col) = turn(col, row) * inverseScale[row];
        }
        local(row, 3) = -(local(row, 0) * localPosition_.x + local(row, 1) * localPosition_.y +
                          local(row, 2) * localPosition_.z);
    }
    const bool scaleInvertible =
        localScale_.x != 0.0f && localScale_.y != 0.0f && localScale_.z != 0.0f;
    const Transform* parent = parentTransform();
    if (parent) {
        // The parent's inverse applies to the point first, hence stands on the right. This call
        // also brings parent->invertible_ up to date for the next line.
        worldToLocal_ = local * parent->worldToLocal();
        invertible_ = scaleInvertible && parent->invertible_;
    } else {
        worldToLocal_ = local;
        invertible_ = scaleInvertible;
    }
    stale_ &= ~INVERSE;
}

void Transform::refreshRotation() const {
    const Transform* parent = parentTransform();
    rotation_ = parent ? parent->rotation() * localRotation_ : localRotation_;
    stale_ &= ~ROTATION;
}

void Transform::refreshScale() const {
    const Transform* parent = parentTransform();
    // Multiplies per axis and ignores rotation: 2 under a parent of 3 gives 6.
    lossyScale_ = parent ? Vector3::scale(parent->lossyScale(), localScale_) : localScale_;
    stale_ &= ~SCALE;
}

// In Self space the offset is rotated but not scaled, so its length stays in world units.
void Transform::translate(Vector3 offset, Space relativeTo) {
    setPosition(position() + (relativeTo == Space::Self ? transformDirection(offset) : offset));
}

void Transform::rotate(Vector3 eulerDegrees, Space relativeTo) {
    const Quaternion turn = Quaternion::euler(eulerDegrees);
    if (relativeTo == Space::Self) {
        // Multiplying on the right turns about the object's own axes; on the left, as below, about
        // the world's.
        setLocalRotation(localRotation_ * turn);
    } else {
        setRotation(turn * rotation());
    }
}

// Swings the offset from the point, then turns the object by the same amount: 180 degrees about
// the y axis through the origin takes (1, 0, 0) to (-1, 0, 0).
void Transform::rotateAround(Vector3 point, Vector3 axis, float degrees) {
    const Quaternion turn = Quaternion::angleAxis(degrees, axis);
    setPosition(point + turn * (position() - point));
    setRotation(turn * rotation());
}

void Transform::lookAt(Vector3 target, Vector3 worldUp) {
    const Vector3 direction = target - position();
    // A target at the object's own position gives no direction, so the rotation stays as it is.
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

// A transform counts as a child of itself.
bool Transform::isChildOf(const Transform& ancestor) const {
    return owner_ == &ancestor.object() || owner_->isDescendantOf(ancestor.object());
}

}  // namespace engine
