/*
 * Turns colliders into world-space geometry and answers closest-point and bounds questions from
 * it, while telling the physics system about changes. The primitives compute their answers from
 * the current transform through worldGeometry(), so those hold even when the collider is in no
 * physics world. A mesh searches Bullet's triangle tree when the held shape still matches the
 * collider, and otherwise tests its triangles one by one. Setters store the value and then notify
 * the proxy, if there is one, through shapeChanged() or settingsChanged().
 */
#include "engine/physics/collider.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/physics/detail/bullet_convert.hpp"
#include "engine/physics/detail/geometry.hpp"
#include "engine/physics/detail/physics_impl.hpp"
#include "engine/physics/physics_system.hpp"
#include "engine/physics/rigidbody.hpp"

namespace engine {

namespace detail {

namespace {

Vector3 absolute(Vector3 v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

float largest(Vector3 v) {
    return std::max({v.x, v.y, v.z});
}

}  // namespace

// Signs are dropped from size and scale, because closestPointOnBox() clamps between -half and half
// and needs half to be non-negative. Size (2, -4, 1) under scale (1, 1, -3) gives half extents (1,
// 2, 1.5).
BoxGeometry worldGeometry(const BoxCollider& box) {
    const Transform& transform = box.transform();
    const Vector3 scale = absolute(transform.lossyScale());
    return {transform.transformPoint(box.center()), transform.rotation(),
            Vector3::scale(absolute(box.size()), scale) * 0.5f};
}

// A sphere stays a sphere under uneven scale: radius 0.5 under scale (1, -3, 2) becomes 1.5.
SphereGeometry worldGeometry(const SphereCollider& sphere) {
    const Transform& transform = sphere.transform();
    return {transform.transformPoint(sphere.center()),
            std::fabs(sphere.radius()) * largest(absolute(transform.lossyScale()))};
}

CapsuleGeometry worldGeometry(const CapsuleCollider& capsule) {
    const Transform& transform = capsule.transform();
    const Vector3 scale = absolute(transform.lossyScale());
    const float radius = std::fabs(capsule.radius()) * std::max(scale.x, scale.z);
    // Raising the height to the diameter keeps the half segment from going negative. Radius 0.5
    // and height 2 leave a half segment of 0.5; height 0.4 is raised to 1 and leaves 0.
    const float height = std::max(std::fabs(capsule.height()) * scale.y, 2.0f * radius);
    return {transform.transformPoint(capsule.center()), transform.rotation(), radius,
            height * 0.5f - radius};
}

// Unlike the primitives, a mesh keeps the signs of its scale, so a mirrored object has mirrored
// triangles.
MeshPlacement worldPlacement(const MeshCollider& mesh) {
    const Transform& transform = mesh.transform();
    return {transform.position(), transform.rotation(), transform.lossyScale()};
}

Vector3 worldCenter(const Collider& collider) {
    if (const auto* box = dynamic_cast<const BoxCollider*>(&collider)) {
        return collider.transform().transformPoint(box->center());
    }
    if (const auto* sphere = dynamic_cast<const SphereCollider*>(&collider)) {
        return collider.transform().transformPoint(sphere->center());
    }
    if (const auto* capsule = dynamic_cast<const CapsuleCollider*>(&collider)) {
        return collider.transform().transformPoint(capsule->center());
    }
    // Other colliders, such as a mesh, have no centre setting, so the object's position stands in.
    return collider.transform().position();
}

// Works in the box's own axes, where the nearest point is a clamp per axis: with half extents (1,
// 1, 1), local (3, 0.5, 0) becomes (1, 0.5, 0), which is then turned back into world space.
Vector3 closestPointOnBox(const BoxGeometry& box, Vector3 point) {
    const Quaternion inverse = Quaternion::inverse(box.rotation);
    const Vector3 local = inverse * (point - box.center);
    const Vector3 half = box.halfExtents;
    const Vector3 clamped{std::clamp(local.x, -half.x, half.x),
                          std::clamp(local.y, -half.y, half.y),
                          std::clamp(local.z, -half.z, half.z)};
    if (clamped == local) {
        return point;  // inside, exactly as given
    }
    return box.rotation * clamped + box.center;
}

Vector3 closestPointOnSegment(Vector3 a, Vector3 b, Vector3 point) {
    const Vector3 ab = b - a;
    const float length = Vector3::dot(ab, ab);
    // The length here is squared. It is zero for a capsule that has shrunk to a sphere, and
    // dividing by it would give no usable t.
    if (length <= 0.0f) {
        return a;
    }
    // For a at the origin, b at (4, 0, 0) and the point (1, 5, 0), t is 4 / 16 = 0.25 and the
    // result (1, 0, 0). Clamping keeps points past an end on that end.
    const float t = std::clamp(Vector3::dot(point - a, ab) / length, 0.0f, 1.0f);
    return a + ab * t;
}

// After Ericson, Real-Time Collision Detection, 5.1.5: by the Voronoi regions of the corners
// and edges, else the face.
Vector3 closestPointOnTriangle(Vector3 a, Vector3 b, Vector3 c, Vector3 p) {
    const Vector3 ab = b - a;
    const Vector3 ac = c - a;
    const Vector3 ap = p - a;
    const float d1 = Vector3::dot(ab, ap);
    const float d2 = Vector3::dot(ac, ap);
    // The point lies behind a along both edges, so no other part of the triangle is nearer.
    if (d1 <= 0.0f && d2 <= 0.0f) {
        return a;
    }
    const Vector3 bp = p - b;
    const float d3 = Vector3::dot(ab, bp);
    const float d4 = Vector3::dot(ac, bp);
    if (d3 >= 0.0f && d4 <= d3) {
        return b;
    }
    // vc is the unscaled weight of corner c; at zero or below, the point projects onto ab or
    // beyond it, and the signs of d1 and d3 place it between the ends. With ab (2, 0, 0), ac (0,
    // 2, 0) and ap (0.5, -1, 0), d1 is 1, d3 is -3 and vc is -8, so the result lies a quarter of
    // the way along ab.
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f) {
        return a + ab * (d1 / (d1 - d3));
    }
    const Vector3 cp = p - c;
    const float d5 = Vector3::dot(ab, cp);
    const float d6 = Vector3::dot(ac, cp);
    if (d6 >= 0.0f && d5 <= d6) {
        return c;
    }
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f) {
        return a + ac * (d2 / (d2 - d6));
    }
    // The same test for the edge opposite a: d4 - d3 and d5 - d6 are the point's projections along
    // bc, measured from b and from c.
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f) {
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    }
    // The point projects inside the face, and dividing by the sum turns the three weights into
    // barycentric ones. With the same edges and ap (0.5, 0.5, 1), va is 8 and vb and vc are 4, so
    // the result is a + ab * 0.25 + ac * 0.25.
    const float denominator = 1.0f / (va + vb + vc);
    return a + ab * (vb * denominator) + ac * (vc * denominator);
}

namespace {

// Receives triangles from Bullet's tree walk and keeps the nearest point seen so far. The query
// point must be in the same space as the corners Bullet passes in.
class NearestTriangle final : public btTriangleCallback {
  public:
    explicit NearestTriangle(Vector3 point) : point_(point) {}

    void processTriangle(btVector3* corners, int, int) override {
        const Vector3 candidate = closestPointOnTriangle(
            fromBullet(corners[0]), fromBullet(corners[1]), fromBullet(corners[2]), point_);
        const float distance = Vector3::distance(candidate, point_);
        if (!found_ || distance < best_) {
            found_ = true;
            best_ = distance;
            nearest_ = candidate;
        }
    }

    MeshNearest result(float radius) const {
        // The walk covers a box, so it may meet a triangle beyond the radius while a nearer one
        // just outside the box goes unseen. Only a hit within the radius is certain to be the
        // nearest.
        if (!found_ || best_ > radius) {
            return {};
        }
        return {true, nearest_, best_};
    }

  private:
    Vector3 point_;
    Vector3 nearest_;
    float best_ = 0.0f;
    bool found_ = false;
};

}  // namespace

// Takes and returns world-space points. The pose holds rotation and position without scale, so the
// distance found in the shape's space needs no conversion. The result is empty when no triangle
// lies within the radius.
MeshNearest nearestOnMesh(const btBvhTriangleMeshShape& shape, const btTransform& pose,
                          Vector3 point, float radius) {
    // The shape's tree is in its own (scaled) space, where distances are world distances.
    const Vector3 local = fromBullet(pose.invXform(toBullet(point)));
    NearestTriangle nearest(local);
    const btVector3 reach(radius, radius, radius);
    shape.processAllTriangles(&nearest, toBullet(local) - reach, toBullet(local) + reach);
    MeshNearest result = nearest.result(radius);
    if (result.found) {
        result.point = fromBullet(pose * toBullet(result.point));
    }
    return result;
}

// Gives the held shape only if it still describes the collider, else null, which sends the caller
// to the slow path. Scale is compared separately because it comes from the transform, and no
// setter here reports a change to that. The shape type check is what permits the static_cast at
// the end.
const btBvhTriangleMeshShape* currentMeshShape(const ColliderProxy& proxy) {
    const auto* mesh = dynamic_cast<const MeshCollider*>(proxy.collider);
    if (!mesh || proxy.shapeDirty || !proxy.shape ||
        proxy.shape->getShapeType() != TRIANGLE_MESH_SHAPE_PROXYTYPE ||
        proxy.mesh != mesh->sharedMesh() ||
        !(fromBullet(proxy.shape->getLocalScaling()) == worldPlacement(*mesh).scale)) {
        return nullptr;
    }
    return static_cast<const btBvhTriangleMeshShape*>(proxy.shape.get());
}

}  // namespace detail

namespace {

// Needs at least one point, since the first seeds both corners; callers check for empty input.
Bounds boundsOfPoints(const Vector3* points, std::size_t count, float grow) {
    Vector3 lo = points[0];
    Vector3 hi = points[0];
    for (std::size_t i = 1; i < count; ++i) {
        lo = Vector3::min(lo, points[i]);
        hi = Vector3::max(hi, points[i]);
    }
    const Vector3 margin(grow, grow, grow);
    return Bounds::fromMinMax(lo - margin, hi + margin);
}

}  // namespace

// ---- Collider ------------------------------------------------------------------------------

Collider::~Collider() {
    if (detail::ColliderProxy* proxy = state_.proxy) {
        proxy->leave();
    }
    // Read after leave(), so that a record set aside during leaving is forgotten too and keeps no
    // link to this collider.
    if (detail::ColliderProxy* parked = state_.parked) {
        parked->forget();
    }
}

void Collider::onEnabled() {
    // Without a physics system the collider simply has no proxy, and the notifications below do
    // nothing.
    if (PhysicsSystem* system = PhysicsSystem::current()) {
        system->impl().addCollider(*this);
    }
}

void Collider::onDisabled() {
    if (detail::ColliderProxy* proxy = state_.proxy) {
        proxy->leave();
    }
}

void Collider::shapeChanged() {
    if (detail::ColliderProxy* proxy = state_.proxy) {
        // True marks a change of shape; settingsChanged() passes false for changes that leave the
        // geometry alone.
        proxy->changed(true);
    }
}

void Collider::settingsChanged() {
    if (detail::ColliderProxy* proxy = state_.proxy) {
        proxy->changed(false);
    }
}

void Collider::setIsTrigger(bool trigger) {
    if (isTrigger_ == trigger) {
        return;
    }
    isTrigger_ = trigger;
    settingsChanged();
}

void Collider::setFriction(float friction) {
    friction_ = std::max(0.0f, friction);
    settingsChanged();
}

void Collider::setBounciness(float bounciness) {
    bounciness_ = std::clamp(bounciness, 0.0f, 1.0f);
    settingsChanged();
}

// Climbs from the collider's own object towards the root. A disabled body is passed over, so the
// search can end at an enabled one further up.
Rigidbody* Collider::attachedRigidbody() const {
    for (SceneObject* level = &object(); level; level = level->parent()) {
        for (Rigidbody* rigidbody : level->getComponents<Rigidbody>()) {
            if (rigidbody->isActiveAndEnabled()) {
                return rigidbody;
            }
        }
    }
    return nullptr;
}

// ---- primitives ----------------------------------------------------------------------------

void BoxCollider::setCenter(Vector3 center) {
    center_ = center;
    shapeChanged();
}

void BoxCollider::setSize(Vector3 size) {
    size_ = size;
    shapeChanged();
}

Vector3 BoxCollider::closestPoint(Vector3 position) const {
    return detail::closestPointOnBox(detail::worldGeometry(*this), position);
}

Bounds BoxCollider::bounds() const {
    const detail::BoxGeometry box = detail::worldGeometry(*this);
    // Each half axis is rotated and made absolute, and their sum is the reach along the world
    // axes. A box with half extents (1, 1, 1) turned 45 degrees about Y gets extents of about
    // (1.41, 1, 1.41).
    auto reach = [&](Vector3 axis, float half) {
        const Vector3 v = box.rotation * axis * half;
        return Vector3(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z));
    };
    return {box.center, reach(Vector3::right(), box.halfExtents.x) +
                            reach(Vector3::up(), box.halfExtents.y) +
                            reach(Vector3::forward(), box.halfExtents.z)};
}

void SphereCollider::setCenter(Vector3 center) {
    center_ = center;
    shapeChanged();
}

void SphereCollider::setRadius(float radius) {
    radius_ = radius;
    shapeChanged();
}

Vector3 SphereCollider::closestPoint(Vector3 position) const {
    const detail::SphereGeometry sphere = detail::worldGeometry(*this);
    const Vector3 offset = position - sphere.center;
    const float distance = offset.magnitude();
    // Also catches a distance of zero, because the radius is not negative, so the division below
    // has a positive divisor.
    if (distance <= sphere.radius) {
        return position;
    }
    return sphere.center + offset * (sphere.radius / distance);
}

Bounds SphereCollider::bounds() const {
    const detail::SphereGeometry sphere = detail::worldGeometry(*this);
    return {sphere.center, Vector3(sphere.radius, sphere.radius, sphere.radius)};
}

void CapsuleCollider::setCenter(Vector3 center) {
    center_ = center;
    shapeChanged();
}

void CapsuleCollider::setRadius(float radius) {
    radius_ = radius;
    shapeChanged();
}

void CapsuleCollider::setHeight(float height) {
    height_ = height;
    shapeChanged();
}

// Finds the nearest point on the capsule's inner segment, then treats the rest as a sphere around
// that point.
Vector3 CapsuleCollider::closestPoint(Vector3 position) const {
    const detail::CapsuleGeometry capsule = detail::worldGeometry(*this);
    const Vector3 axis = capsule.rotation * Vector3::up() * capsule.halfSegment;
    const Vector3 onAxis =
        detail::closestPointOnSegment(capsule.center - axis, capsule.center + axis, position);
    const Vector3 offset = position - onAxis;
    const float distance = offset.magnitude();
    if (distance <= capsule.radius) {
        return position;
    }
    return onAxis + offset * (capsule.radius / distance);
}

Bounds CapsuleCollider::bounds() const {
    const detail::CapsuleGeometry capsule = detail::worldGeometry(*this);
    const Vector3 axis = capsule.rotation * Vector3::up() * capsule.halfSegment;
    const Vector3 ends[2] = {capsule.center - axis, capsule.center + axis};
    // The box around the two cap centres, grown by the radius: an upright capsule with half
    // segment 0.5 and radius 0.5 gets extents (0.5, 1, 0.5).
    return boundsOfPoints(ends, 2, capsule.radius);
}

// ---- mesh ----------------------------------------------------------------------------------

void MeshCollider::setMesh(std::vector<Vector3> vertices, std::vector<std::uint32_t> indices) {
    // Both checks run before anything is stored, so a refused mesh leaves the previous one in
    // place.
    if (indices.size() % 3 != 0) {
        Log::errorf("a mesh collider's {} indices do not make whole triangles", indices.size());
        return;
    }
    for (std::uint32_t index : indices) {
        if (index >= vertices.size()) {
            Log::errorf("a mesh collider's index {} is past its {} vertices", index,
                        vertices.size());
            return;
        }
    }
    setSharedMesh(
        std::make_shared<const PhysicsMesh>(PhysicsMesh{std::move(vertices), std::move(indices)}));
}

// Indices are not checked here as they are in setMesh(); the caller must pass ones that lie within
// the vertices. Null removes the mesh.
void MeshCollider::setSharedMesh(std::shared_ptr<const PhysicsMesh> mesh) {
    mesh_ = std::move(mesh);
    shapeChanged();
}

Vector3 MeshCollider::closestPoint(Vector3 position) const {
    // With no triangles there is no nearest point, so the input comes back unchanged.
    if (!mesh_ || mesh_->indices.empty()) {
        return position;
    }
    const detail::MeshPlacement placement = detail::worldPlacement(*this);
    if (const detail::ColliderProxy* held = physicsState().proxy) {
        if (const btBvhTriangleMeshShape* shape = detail::currentMeshShape(*held)) {
            // Widen the search from the distance to the bounds until it finds a triangle; any
            // nearer triangle would have been inside the searched box.
            const btTransform pose = detail::toBullet(placement.position, placement.rotation);
            const Bounds box = bounds();
            // The offset from the bounds to the position, zero inside them: for a box from 0 to 2
            // on each axis, (5, 1, 1) gives (3, 0, 0).
            const Vector3 outside =
                position - Vector3::min(Vector3::max(position, box.min()), box.max());
            // The floor matters for a position inside the bounds, where a radius of zero would
            // stay zero however often it doubled.
            float radius = std::max(outside.magnitude(), 0.01f);
            // Far enough to cover the whole box from the position, with a margin, which guarantees
            // that the loop ends. In the example above it is 3 + 3.46 + 1 = 7.46, so the radii
            // tried are 3, 6 and 7.46.
            const float whole = outside.magnitude() + box.size().magnitude() + 1.0f;
            for (;;) {
                const detail::MeshNearest nearest =
                    detail::nearestOnMesh(*shape, pose, position, radius);
                if (nearest.found || radius >= whole) {
                    return nearest.found ? nearest.point : position;
                }
                radius = std::min(radius * 2.0f, whole);
            }
        }
    }
    // Applies scale, then rotation, then position; another order would skew or shift the
    // triangles.
    auto corner = [&](std::uint32_t index) {
        return placement.rotation * Vector3::scale(placement.scale, mesh_->vertices[index]) +
               placement.position;
    };
    Vector3 best = position;
    // Distances are compared squared, which keeps the order and saves a root for each triangle.
    // Starting at infinity lets the first triangle replace the default.
    float bestDistance = std::numeric_limits<float>::infinity();
    for (std::size_t i = 0; i + 2 < mesh_->indices.size(); i += 3) {
        const Vector3 candidate =
            detail::closestPointOnTriangle(corner(mesh_->indices[i]), corner(mesh_->indices[i + 1]),
                                           corner(mesh_->indices[i + 2]), position);
        const float distance = (candidate - position).sqrMagnitude();
        if (distance < bestDistance) {
            bestDistance = distance;
            best = candidate;
        }
    }
    return best;
}

Bounds MeshCollider::bounds() const {
    if (!mesh_ || mesh_->vertices.empty()) {
        // A mesh without vertices gets an empty box at the object's position, which also keeps
        // boundsOfPoints() from reading a missing first point.
        return {transform().position(), Vector3::zero()};
    }
    const detail::MeshPlacement placement = detail::worldPlacement(*this);
    std::vector<Vector3> corners;
    corners.reserve(mesh_->vertices.size());
    // Transforming each vertex gives a tighter box than rotating a local one would, at a cost that
    // grows with the vertex count on each call. Vertices that no triangle uses count as well.
    for (Vector3 vertex : mesh_->vertices) {
        corners.push_back(placement.rotation * Vector3::scale(placement.scale, vertex) +
                          placement.position);
    }
    return boundsOfPoints(corners.data(), corners.size(), 0.0f);
}

}  // namespace engine
