/*
 * Checks the process-wide random source: a seed must fix the whole sequence, integer and float
 * ranges must respect their bounds, and the geometric draws must be spread evenly. The fixture
 * puts the source back to its start-up state around each test, so the statistical tests see the
 * same numbers on every run. The sequence tests compare lists of mixed draws, while the
 * distribution tests take many samples and compare a mean or a share of hits with the figure a
 * uniform spread gives.
 */
#include "engine/core/random.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <type_traits>
#include <vector>

namespace engine {
namespace {

// Integer arguments must pick the integer overload, float arguments the float one.
static_assert(std::is_same_v<decltype(Random::range(0, 5)), int>);
static_assert(std::is_same_v<decltype(Random::range(0.f, 1.f)), float>);

// The shared source is process-wide; every test starts from the start-up state.
class RandomTest : public testing::Test {
  protected:
    void SetUp() override { Random::reset(); }
    // Reset afterwards too, so that a seed set by the last test here does not leak into other
    // suites in the same process.
    void TearDown() override { Random::reset(); }

    // For a share near one half, 20000 draws have a standard error of about 0.0035, so a tolerance
    // of 0.02 leaves more than five of them.
    static constexpr int kSamples = 20000;
};

// Interleaves four kinds of draw, so a kind that took values from outside the seeded state would
// make two runs differ. The integers convert to float exactly, which lets the callers compare
// whole lists with ==.
std::vector<float> drawMixed(int count) {
    std::vector<float> out;
    for (int i = 0; i < count; ++i) {
        out.push_back(static_cast<float>(Random::range(-50, 50)));
        out.push_back(Random::range(-1.0f, 1.0f));
        out.push_back(Random::insideUnitSphere().x);
        out.push_back(Random::rotation().w);
    }
    return out;
}

TEST_F(RandomTest, SameSeedGivesSameSequence) {
    Random::seed(987654321);
    const std::vector<float> first = drawMixed(50);
    Random::seed(987654321);
    EXPECT_EQ(drawMixed(50), first);
    EXPECT_EQ(Random::currentSeed(), 987654321u);

    Random::seed(987654322);
    EXPECT_NE(drawMixed(50), first);
}

TEST_F(RandomTest, ResetReturnsToTheStartUpSequence) {
    EXPECT_EQ(Random::currentSeed(), Random::DEFAULT_SEED);
    const std::vector<float> startUp = drawMixed(20);
    Random::seed(1);
    // Moves the source away from its seeded position, so the reset has to restore the place in the
    // sequence and not just the seed number.
    drawMixed(5);
    Random::reset();
    EXPECT_EQ(Random::currentSeed(), Random::DEFAULT_SEED);
    EXPECT_EQ(drawMixed(20), startUp);
}

TEST_F(RandomTest, SequenceIsFixedForASeed) {
    // Recorded once; a change here breaks replays recorded on any machine.
    Random::seed(12345);
    const int ints[] = {482639, 192603, 792183, 38347};
    for (const int expected : ints) {
        EXPECT_EQ(Random::range(0, 1000000), expected);
    }
    // Seeding again rewinds the source, so the float list starts from the same state as the
    // integer list above.
    Random::seed(12345);
    const float floats[] = {0.328636438f, 0.736953855f, 0.782495439f};
    for (const float expected : floats) {
        EXPECT_EQ(Random::value(), expected);
    }
}

TEST_F(RandomTest, IntRangeExcludesMaxAndCoversEveryValue) {
    struct Case {
        int min;
        int max;
    };
    // {7, 8} leaves a single possible value, and {-10, -2} keeps both bounds negative.
    const Case cases[] = {{0, 5}, {-3, 3}, {7, 8}, {-10, -2}, {0, 37}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "range(" << c.min << ", " << c.max << ")");
        // One counter per possible value: range(-3, 3) has six, where a draw of -3 lands in slot 0
        // and a draw of 2 in slot 5.
        std::vector<int> seen(static_cast<std::size_t>(c.max - c.min), 0);
        // The widest case has 37 values, so each is expected about 54 times and an empty slot
        // points to a value that cannot be drawn.
        for (int i = 0; i < 2000; ++i) {
            const int v = Random::range(c.min, c.max);
            // ASSERT rather than EXPECT, because a draw outside the bounds would index outside the
            // vector below.
            ASSERT_GE(v, c.min);
            ASSERT_LT(v, c.max);
            ++seen[static_cast<std::size_t>(v - c.min)];
        }
        for (std::size_t k = 0; k < seen.size(); ++k) {
            EXPECT_GT(seen[k], 0) << "never drew " << c.min + static_cast<int>(k);
        }
    }
}

TEST_F(RandomTest, IntRangeHandlesEmptyAndExtremeBounds) {
    // With no value to choose from, the integer overload returns its first argument, also when the
    // bounds are reversed.
    EXPECT_EQ(Random::range(4, 4), 4);
    EXPECT_EQ(Random::range(9, 2), 9);
    for (int i = 0; i < 1000; ++i) {
        // The width here is 2^32 - 1, which does not fit in an int, so working it out with signed
        // arithmetic would overflow.
        const int wide = Random::range(INT_MIN, INT_MAX);
        ASSERT_LT(wide, INT_MAX);
        const int top = Random::range(INT_MAX - 1, INT_MAX);
        ASSERT_EQ(top, INT_MAX - 1);
    }
}

TEST_F(RandomTest, FloatRangeStaysWithinBothBounds) {
    struct Case {
        float a;
        float b;
    };
    // Reversed bounds such as {10, 2} span the same interval for floats, unlike the integer
    // overload, which returns the first argument.
    const Case cases[] = {{0, 1}, {-5, 5}, {10, 2}, {-1e30f, 1e30f}, {3.5f, 3.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "range(" << c.a << ", " << c.b << ")");
        const float lo = std::fmin(c.a, c.b);
        const float hi = std::fmax(c.a, c.b);
        // Each starts at the opposite end, so only real draws can bring it near its own bound.
        float lowest = hi;
        float highest = lo;
        for (int i = 0; i < kSamples; ++i) {
            const float v = Random::range(c.a, c.b);
            ASSERT_GE(v, lo);
            ASSERT_LE(v, hi);
            lowest = std::fmin(lowest, v);
            highest = std::fmax(highest, v);
        }
        // Both ends are reachable, so the draws come close to each of them.
        const float slack = (hi - lo) * 1e-3f;
        // For the range 0 to 1 the slack is 0.001, and the chance that 20000 uniform draws all
        // miss it is about e^-20.
        EXPECT_LE(lowest, lo + slack);
        EXPECT_GE(highest, hi - slack);
    }
    EXPECT_EQ(Random::range(2.0f, 2.0f), 2.0f);
}

TEST_F(RandomTest, ValueIsAUniformFraction) {
    int lowerHalf = 0;
    for (int i = 0; i < kSamples; ++i) {
        const float v = Random::value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        lowerHalf += v < 0.5f ? 1 : 0;
    }
    EXPECT_NEAR(static_cast<double>(lowerHalf) / kSamples, 0.5, 0.02);
}

// Uniform in a ball of dimension d: the share inside half the radius is 0.5^d. A generator that
// normalises a cube point or picks the radius uniformly fails this.
TEST_F(RandomTest, InsideUnitSphereIsUniformInTheBall) {
    Vector3 sum;
    int innerHalf = 0;
    for (int i = 0; i < kSamples; ++i) {
        const Vector3 p = Random::insideUnitSphere();
        ASSERT_LE(p.magnitude(), 1.0f) << p;
        sum += p;
        innerHalf += p.magnitude() < 0.5f ? 1 : 0;
    }
    // Evenly spread points cancel out, so a mean far from the centre shows a bias to one side.
    EXPECT_LT((sum / kSamples).magnitude(), 0.02f);
    // 0.5^3 is 0.125, about 2500 of the 20000 points; a uniformly picked radius would give about
    // half of them.
    EXPECT_NEAR(static_cast<double>(innerHalf) / kSamples, 0.125, 0.01);
}

TEST_F(RandomTest, InsideUnitCircleIsUniformInTheDisk) {
    Vector2 sum;
    int innerHalf = 0;
    for (int i = 0; i < kSamples; ++i) {
        const Vector2 p = Random::insideUnitCircle();
        ASSERT_LE(p.magnitude(), 1.0f) << p;
        sum += p;
        innerHalf += p.magnitude() < 0.5f ? 1 : 0;
    }
    EXPECT_LT((sum / kSamples).magnitude(), 0.02f);
    // In two dimensions the share is 0.5^2, a quarter.
    EXPECT_NEAR(static_cast<double>(innerHalf) / kSamples, 0.25, 0.015);
}

TEST_F(RandomTest, OnUnitSphereIsOnTheSurfaceAndBalanced) {
    Vector3 sum;
    int upperCap = 0;
    for (int i = 0; i < kSamples; ++i) {
        const Vector3 p = Random::onUnitSphere();
        ASSERT_NEAR(p.magnitude(), 1.0f, 1e-5f) << p;
        sum += p;
        upperCap += p.y > 0.5f ? 1 : 0;
    }
    EXPECT_LT((sum / kSamples).magnitude(), 0.02f);
    // Equal heights cut equal areas: y > 0.5 holds a quarter of the sphere.
    EXPECT_NEAR(static_cast<double>(upperCap) / kSamples, 0.25, 0.015);
}

TEST_F(RandomTest, RotationIsUnitAndSpreadsDirectionsEvenly) {
    Vector3 sum;
    int upperCap = 0;
    for (int i = 0; i < kSamples; ++i) {
        const Quaternion q = Random::rotation();
        ASSERT_NEAR(Quaternion::dot(q, q), 1.0f, 1e-5f) << q;
        // Turning one fixed axis by each rotation gives a point on the unit sphere, so the cap
        // test for onUnitSphere works for rotations too.
        const Vector3 f = q * Vector3::forward();
        sum += f;
        upperCap += f.y > 0.5f ? 1 : 0;
    }
    EXPECT_LT((sum / kSamples).magnitude(), 0.02f);
    EXPECT_NEAR(static_cast<double>(upperCap) / kSamples, 0.25, 0.015);
}

}  // namespace
}  // namespace engine
