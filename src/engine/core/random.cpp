#include "engine/core/random.hpp"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "engine/core/class_state.hpp"

// Fusing a * b + c into one instruction would change results between machines.
#if defined(__clang__)
#pragma clang fp contract(off)
#endif

namespace engine {

namespace {

// PCG32 (XSH-RR): small, fast and defined bit for bit, so every platform draws the same numbers.
class Pcg32 {
  public:
    void seed(std::uint64_t seed) {
        state_ = 0;
        next();
        state_ += seed;
        next();
    }

    std::uint32_t next() {
        const std::uint64_t old = state_;
        state_ = old * kMultiplier + kIncrement;
        const auto xorShifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
        const auto rot = static_cast<std::uint32_t>(old >> 59u);
        return (xorShifted >> rot) | (xorShifted << ((32u - rot) & 31u));
    }

  private:
    static constexpr std::uint64_t kMultiplier = 6364136223846793005ull;
    static constexpr std::uint64_t kIncrement = 1442695040888963407ull;
    std::uint64_t state_ = 0;
};

struct Source {
    std::mutex mutex;
    std::uint64_t seed = Random::DEFAULT_SEED;
    Pcg32 generator;

    Source() { generator.seed(seed); }
};

Source& source() {
    static Source s;
    return s;
}

const ClassStateRegistration registration{&Random::reset};

// Unbiased integer in [0, span) by rejecting the short last block of the 32-bit range.
std::uint32_t below(Pcg32& g, std::uint32_t span) {
    const std::uint32_t threshold = (0u - span) % span;
    for (;;) {
        const std::uint32_t r = g.next();
        if (r >= threshold) {
            return r % span;
        }
    }
}

// 2^24 + 1 evenly spaced values in [0, 1]; 24 bits fit a float exactly, so 0 and 1 both occur.
float unit(Pcg32& g) {
    return static_cast<float>(g.next() >> 8u) / 16777215.0f;
}

// Squared lengths here rather than the vectors' own, which live where contraction may be on.
float sqrLength(Vector2 p) {
    return p.x * p.x + p.y * p.y;
}
float sqrLength(Vector3 p) {
    return p.x * p.x + p.y * p.y + p.z * p.z;
}

// Uniform in [-1, 1].
float symmetric(Pcg32& g) {
    return unit(g) * 2.0f - 1.0f;
}

Vector2 inDisk(Pcg32& g) {
    for (;;) {
        const Vector2 p{symmetric(g), symmetric(g)};
        if (sqrLength(p) <= 1.0f) {
            return p;
        }
    }
}

Vector3 inBall(Pcg32& g) {
    for (;;) {
        const Vector3 p{symmetric(g), symmetric(g), symmetric(g)};
        if (sqrLength(p) <= 1.0f) {
            return p;
        }
    }
}

}  // namespace

void Random::seed(std::uint64_t seed) {
    Source& s = source();
    const std::lock_guard lock(s.mutex);
    s.seed = seed;
    s.generator.seed(seed);
}

std::uint64_t Random::currentSeed() {
    Source& s = source();
    const std::lock_guard lock(s.mutex);
    return s.seed;
}

void Random::reset() {
    seed(DEFAULT_SEED);
}

int Random::range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) {
        return minInclusive;
    }
    // The span of any two ints fits 32 unsigned bits.
    const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(maxExclusive) -
                                                 static_cast<std::int64_t>(minInclusive));
    Source& s = source();
    const std::lock_guard lock(s.mutex);
    return static_cast<int>(static_cast<std::int64_t>(minInclusive) + below(s.generator, span));
}

float Random::range(float minInclusive, float maxInclusive) {
    const float t = value();
    // Weighted form hits both ends exactly and cannot overflow for bounds of opposite sign.
    const float v = minInclusive * (1.0f - t) + maxInclusive * t;
    return std::clamp(v, std::min(minInclusive, maxInclusive),
                      std::max(minInclusive, maxInclusive));
}

float Random::value() {
    Source& s = source();
    const std::lock_guard lock(s.mutex);
    return unit(s.generator);
}

Vector3 Random::insideUnitSphere() {
    Source& s = source();
    const std::lock_guard lock(s.mutex);
    return inBall(s.generator);
}

Vector2 Random::insideUnitCircle() {
    Source& s = source();
    const std::lock_guard lock(s.mutex);
    return inDisk(s.generator);
}

Vector3 Random::onUnitSphere() {
    Source& s = source();
    const std::lock_guard lock(s.mutex);
    // A point in the ball pushed out to the surface; points too near the centre have a poor
    // direction and are drawn again.
    for (;;) {
        const Vector3 p = inBall(s.generator);
        const float sqr = sqrLength(p);
        if (sqr > 1e-4f) {
            return p / std::sqrt(sqr);
        }
    }
}

Quaternion Random::rotation() {
    Source& s = source();
    const std::lock_guard lock(s.mutex);
    // Marsaglia's method: a uniform point on the unit 4-sphere is a uniform rotation.
    for (;;) {
        const Vector2 a = inDisk(s.generator);
        const Vector2 b = inDisk(s.generator);
        const float sa = sqrLength(a);
        const float sb = sqrLength(b);
        if (!(sb > 0.0f)) {
            continue;
        }
        // Unit length by construction: sa + (1 - sa) * sb / sb.
        const float k = std::sqrt((1.0f - sa) / sb);
        return Quaternion{a.x, a.y, b.x * k, b.y * k};
    }
}

}  // namespace engine
