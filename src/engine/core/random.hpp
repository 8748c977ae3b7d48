#pragma once

#include <cstdint>

#include "engine/math/quaternion.hpp"
#include "engine/math/vector.hpp"

namespace engine {

// The one process-wide random source. A seed gives the same sequence on every run and platform:
// the generator and every mapping to ranges are our own, free of libm and std distributions.
class Random {
  public:
    static constexpr std::uint64_t DEFAULT_SEED = 0x41524e41ull;  // the source at process start

    static void seed(std::uint64_t seed);
    static std::uint64_t currentSeed();
    static void reset();  // back to DEFAULT_SEED, as at process start

    // max excluded; max <= min gives min.
    static int range(int minInclusive, int maxExclusive);
    // Both ends included; swapped bounds are fine.
    static float range(float minInclusive, float maxInclusive);
    static float value();  // [0, 1], both ends included

    static Vector3 insideUnitSphere();  // uniform in the ball
    static Vector2 insideUnitCircle();  // uniform in the disk
    static Vector3 onUnitSphere();      // uniform on the sphere
    static Quaternion rotation();       // uniform over all rotations
};

}  // namespace engine
