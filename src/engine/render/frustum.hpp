#pragma once

#include <array>

#include "engine/math/matrix4x4.hpp"
#include "engine/math/vector.hpp"

namespace engine {

// The six planes of a camera's view volume, taken from its view-projection matrix (Gribb and
// Hartmann): in GL clip space a point is inside when -w <= x, y, z <= w, so each plane is the
// matrix's last row plus or minus one of the others. Any projection works, oblique ones too, and
// the test agrees with what the GPU clips.
class Frustum {
  public:
    explicit Frustum(const Matrix4x4& viewProjection);

    // False only when the sphere lies wholly outside one of the planes.
    bool intersectsSphere(Vector3 centre, float radius) const;

  private:
    // xyz a unit normal pointing inside, w the offset.
    std::array<Vector4, 6> planes_;
};

}  // namespace engine
