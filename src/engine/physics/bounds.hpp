#pragma once

#include "engine/math/vector.hpp"

namespace engine {

// An axis-aligned box in world space, as a centre and half sizes.
struct Bounds {
    Vector3 center;
    Vector3 extents;

    Vector3 size() const { return extents * 2.0f; }
    Vector3 min() const { return center - extents; }
    Vector3 max() const { return center + extents; }
    // Points on the faces count as inside.
    bool contains(Vector3 point) const {
        const Vector3 lo = min();
        const Vector3 hi = max();
        return point.x >= lo.x && point.x <= hi.x && point.y >= lo.y && point.y <= hi.y &&
               point.z >= lo.z && point.z <= hi.z;
    }
    static Bounds fromMinMax(Vector3 lo, Vector3 hi) {
        return {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
    }
};

}  // namespace engine
