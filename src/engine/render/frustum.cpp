/*
 * Turns a view-projection matrix into six inward-facing planes once, then tests spheres against
 * them by signed distance.
 */
#include "engine/render/frustum.hpp"

#include <cmath>

namespace engine {

Frustum::Frustum(const Matrix4x4& viewProjection) {
    const Vector4 w = viewProjection.getRow(3);
    for (int axis = 0; axis < 3; ++axis) {
        const Vector4 row = viewProjection.getRow(axis);
        planes_[static_cast<std::size_t>(axis * 2)] = {w.x + row.x, w.y + row.y, w.z + row.z,
                                                       w.w + row.w};
        planes_[static_cast<std::size_t>(axis * 2 + 1)] = {w.x - row.x, w.y - row.y, w.z - row.z,
                                                           w.w - row.w};
    }
    for (Vector4& plane : planes_) {
        // Dividing by the normal's length makes the plane equation yield true distances,
        // comparable with a radius.
        const float length = std::sqrt(plane.x * plane.x + plane.y * plane.y + plane.z * plane.z);
        if (length > 0.0f) {
            plane = {plane.x / length, plane.y / length, plane.z / length, plane.w / length};
        }
    }
}

bool Frustum::intersectsSphere(Vector3 centre, float radius) const {
    for (const Vector4& plane : planes_) {
        // A centre 3 units outside is rejected at radius 2 but kept at radius 4. Near a corner, a
        // sphere outside the volume can still pass.
        if (plane.x * centre.x + plane.y * centre.y + plane.z * centre.z + plane.w < -radius) {
            return false;
        }
    }
    return true;
}

}  // namespace engine
