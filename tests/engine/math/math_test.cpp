/*
 * Pins down the conventions and edge cases of the engine's vectors, quaternions, matrices and
 * scalar helpers. Comparisons go through small helpers that print both values on failure, and many
 * tests walk a table of cases under a trace that names the failing row. The sign and order
 * conventions are fixed first, with worked quarter turns, and later tests build on them, comparing
 * matrices with quaternions and angles with yaw. Zero-length, parallel, singular and zero-time
 * inputs get their own checks, because a plain formula would divide by zero or give NaN there.
 */
#include "engine/math/math.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

namespace engine {
namespace {

// Returns an AssertionResult rather than a bool, so that EXPECT_TRUE prints the two vectors and
// the tolerance instead of just false.
testing::AssertionResult near(Vector3 actual, Vector3 expected, float eps = 1e-5f) {
    if (approxEqual(actual, expected, eps)) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << actual << " is not within " << eps << " of " << expected;
}

// Compares rotations, not components: q and -q turn vectors the same way and count as equal.
testing::AssertionResult sameRotation(Quaternion actual, Quaternion expected, float eps = 1e-5f) {
    if (approxEqual(actual, expected, eps)) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << actual << " is not the rotation " << expected;
}

// On failure it prints the rows of both matrices side by side, which shows at once whether a value
// is wrong or merely in the wrong place.
testing::AssertionResult near(const Matrix4x4& actual, const Matrix4x4& expected,
                              float eps = 1e-5f) {
    if (approxEqual(actual, expected, eps)) {
        return testing::AssertionSuccess();
    }
    testing::AssertionResult failure = testing::AssertionFailure();
    for (int row = 0; row < 4; ++row) {
        failure << "\n  " << actual.getRow(row) << "  vs  " << expected.getRow(row);
    }
    return failure;
}

// False as soon as one component is NaN or infinite. Tests on degenerate input ask this first, so
// such a failure is told apart from a wrong but finite result.
bool isFinite(Vector3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool isFinite(Quaternion q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// ---- Rotation conventions

struct TurnCase {
    // Becomes part of the test's name, so it must be unique in the suite and use only letters,
    // digits and underscores.
    const char* name;
    Quaternion rotation;
    Vector3 input;
    Vector3 expected;
};

// Has no state of its own; it ties the turn table to the two tests below, so each row runs once
// against quaternions and once against matrices.
class RotationConvention : public testing::TestWithParam<TurnCase> {};

TEST_P(RotationConvention, QuaternionTurnsVector) {
    const TurnCase& c = GetParam();
    EXPECT_TRUE(near(c.rotation * c.input, c.expected));
}

// A pure rotation has no translation, so transforming the input as a point and as a vector must
// give the same answer.
TEST_P(RotationConvention, MatrixAgreesWithQuaternion) {
    const TurnCase& c = GetParam();
    EXPECT_TRUE(near(Matrix4x4::rotate(c.rotation).multiplyVector(c.input), c.expected));
    EXPECT_TRUE(near(Matrix4x4::rotate(c.rotation).multiplyPoint(c.input), c.expected));
}

// The rows fix the sense of each axis: forward is +Z, right is +X and up is +Y. Positive yaw turns
// forward to the right, positive pitch turns it down, and positive roll turns right up. The last
// rows cover an axis that is not of unit length and a zero axis, which gives no turn at all.
INSTANTIATE_TEST_SUITE_P(
    Axes, RotationConvention,
    testing::Values(
        TurnCase{"YawRightTurnsForwardToRight", Quaternion::euler(0, 90, 0), {0, 0, 1}, {1, 0, 0}},
        TurnCase{"YawRightTurnsRightToBack", Quaternion::euler(0, 90, 0), {1, 0, 0}, {0, 0, -1}},
        TurnCase{"YawLeftTurnsForwardToLeft", Quaternion::euler(0, -90, 0), {0, 0, 1}, {-1, 0, 0}},
        TurnCase{"PitchTurnsForwardDown", Quaternion::euler(90, 0, 0), {0, 0, 1}, {0, -1, 0}},
        TurnCase{"PitchTurnsUpToForward", Quaternion::euler(90, 0, 0), {0, 1, 0}, {0, 0, 1}},
        TurnCase{"RollTurnsRightToUp", Quaternion::euler(0, 0, 90), {1, 0, 0}, {0, 1, 0}},
        TurnCase{"RollTurnsUpToLeft", Quaternion::euler(0, 0, 90), {0, 1, 0}, {-1, 0, 0}},
        TurnCase{"AngleAxisUpMatchesYaw",
                 Quaternion::angleAxis(90, Vector3::up()),
                 {0, 0, 1},
                 {1, 0, 0}},
        TurnCase{"AngleAxisIgnoresAxisLength",
                 Quaternion::angleAxis(90, {0, 5, 0}),
                 {0, 0, 1},
                 {1, 0, 0}},
        TurnCase{"HalfTurnYaw", Quaternion::euler(0, 180, 0), {0, 0, 1}, {0, 0, -1}},
        TurnCase{"ZeroAxisIsIdentity",
                 Quaternion::angleAxis(45, Vector3::zero()),
                 {1, 2, 3},
                 {1, 2, 3}}),
    [](const testing::TestParamInfo<TurnCase>& param) { return std::string(param.param.name); });

TEST(Quaternion, ProductAppliesRightOperandFirst) {
    const Quaternion yaw = Quaternion::euler(0, 90, 0);
    const Quaternion pitch = Quaternion::euler(90, 0, 0);
    const Vector3 v{0, 0, 1};
    // Pitch first sends forward down, where the yaw leaves it.
    EXPECT_TRUE(near((yaw * pitch) * v, yaw * (pitch * v)));
    // In the first order, pitch sends (0, 0, 1) to (0, -1, 0), which lies on the yaw axis and
    // stays. In the other, yaw sends it to (1, 0, 0), which lies on the pitch axis and stays. The
    // two results differ, so swapped operands cannot go unnoticed.
    EXPECT_TRUE(near((yaw * pitch) * v, {0, -1, 0}));
    EXPECT_TRUE(near((pitch * yaw) * v, {1, 0, 0}));
}

// ---- Euler angles

const Vector3 kEulerTriples[] = {
    {0, 0, 0},        {30, 90, 0},     {10, 20, 30},    {-30, -90, -10},
    {45, 180, 90},    {180, 0, 0},     {0, 180, 0},     {0, 0, 180},
    {120, 200, 300},  {359, 359, 359}, {89.9f, 10, 20}, {90, 0, 0},
    {90, 45, 30},     {-90, 10, 0},    {270, 123, 45},  {0.001f, 0, -0.001f},
    {-179, 181, 720},
};

TEST(QuaternionEuler, ComposesZThenXThenY) {
    for (const Vector3 e : kEulerTriples) {
        SCOPED_TRACE(testing::Message() << "euler " << e);
        // The rightmost factor acts first, so this product turns about Z, then X, then Y.
        const Quaternion composed = Quaternion::euler(0, e.y, 0) * Quaternion::euler(e.x, 0, 0) *
                                    Quaternion::euler(0, 0, e.z);
        EXPECT_TRUE(sameRotation(Quaternion::euler(e), composed));
    }
}

TEST(QuaternionEuler, ReadBackGivesTheSameRotationInRange) {
    for (const Vector3 e : kEulerTriples) {
        SCOPED_TRACE(testing::Message() << "euler " << e);
        const Quaternion q = Quaternion::euler(e);
        const Vector3 back = q.eulerAngles();
        ASSERT_TRUE(isFinite(back)) << back;
        // Each angle must lie in [0, 360), with 360 itself left out.
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f) << back;
            EXPECT_LT(back[i], 360.0f) << back;
        }
        // The angles themselves may differ from the input, as more than one triple describes the
        // same rotation. The test therefore rebuilds the rotation and compares that.
        EXPECT_TRUE(sameRotation(Quaternion::euler(back), q));
    }
}

TEST(QuaternionEuler, ReadsBackTheAnglesAwayFromGimbalLock) {
    struct Case {
        Vector3 input;
        Vector3 expected;
    };
    // Here the angles can be compared directly, because the pitch stays well away from 90 degrees.
    // Negative angles come back with 360 added, as -30 becomes 330, and 400 wraps to 40.
    const Case cases[] = {
        {{30, 90, 0}, {30, 90, 0}},         {{10, 20, 30}, {10, 20, 30}},
        {{-30, -90, -10}, {330, 270, 350}}, {{0, 400, 0}, {0, 40, 0}},
        {{0, 0, -0.00001f}, {0, 0, 0}},  // a hair below zero is not 359.99
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "euler " << c.input);
        EXPECT_TRUE(near(Quaternion::euler(c.input).eulerAngles(), c.expected, 1e-3f));
    }
}

// With pitch at 90 or -90, Y and Z turn about the same line, so only their combination is known. Z
// is reported as 0 and Y takes up the rest: 45 - 30 = 15 looking down, and 45 + 30 = 75 looking
// up, where -90 reads as 270.
TEST(QuaternionEuler, GimbalLockPutsTheFreeTurnInY) {
    const Vector3 back = Quaternion::euler(90, 45, 30).eulerAngles();
    EXPECT_TRUE(near(back, {90, 15, 0}, 1e-3f));
    const Vector3 down = Quaternion::euler(-90, 45, 30).eulerAngles();
    EXPECT_TRUE(near(down, {270, 75, 0}, 1e-3f));
}

TEST(QuaternionEuler, NonUnitAndZeroQuaternionsGiveFiniteAngles) {
    // A yaw of 90 degrees, built from its half angle of 45 degrees and then doubled in length. The
    // length must not change the angles read back.
    const Quaternion scaled{0, 2.0f * std::sin(0.25f * mathf::PI), 0,
                            2.0f * std::cos(0.25f * mathf::PI)};
    EXPECT_TRUE(near(scaled.eulerAngles(), {0, 90, 0}, 1e-3f));
    EXPECT_TRUE(near(Quaternion{0, 0, 0, 0}.eulerAngles(), Vector3::zero()));
}

// ---- Building rotations

TEST(QuaternionLookRotation, PointsForwardWithUpAsCloseAsPossible) {
    struct Case {
        Vector3 forward;
        Vector3 up;
    };
    const Case cases[] = {
        {{0, 0, 1}, {0, 1, 0}},  {{1, 0, 0}, {0, 1, 0}},  {{-3, 0, 0}, {0, 1, 0}},
        {{1, 1, 1}, {0, 1, 0}},  {{0, -1, 2}, {0, 1, 0}}, {{0, 0, 1}, {1, 1, 0}},
        {{2, -5, 1}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "forward " << c.forward << " up " << c.up);
        const Quaternion q = Quaternion::lookRotation(c.forward, c.up);
        EXPECT_TRUE(near(q * Vector3::forward(), c.forward.normalized()));
        // Up is seldom at right angles to forward, so the result can match only the part of it
        // that is. For forward (0, -1, 2) and up (0, 1, 0), that part is (0, 0.8, 0.4) before
        // normalising.
        const Vector3 expectedUp = Vector3::projectOnPlane(c.up, c.forward).normalized();
        EXPECT_TRUE(near(q * Vector3::up(), expectedUp));
    }
}

// No up vector is passed, so this also relies on the default one.
TEST(QuaternionLookRotation, LookingRightIsYawRight) {
    EXPECT_TRUE(sameRotation(Quaternion::lookRotation({1, 0, 0}), Quaternion::euler(0, 90, 0)));
}

TEST(QuaternionLookRotation, DegenerateInputsStayFinite) {
    EXPECT_EQ(Quaternion::lookRotation(Vector3::zero()), Quaternion::identity());
    // Straight up and straight down are parallel to the up vector, which leaves the roll
    // undecided. The test therefore asks for a finite result that points the right way and says
    // nothing about where its up goes.
    const Vector3 forwards[] = {{0, 1, 0}, {0, -4, 0}};
    for (const Vector3 f : forwards) {
        SCOPED_TRACE(testing::Message() << "forward " << f);
        const Quaternion q = Quaternion::lookRotation(f, Vector3::up());
        ASSERT_TRUE(isFinite(q)) << q;
        EXPECT_TRUE(near(q * Vector3::forward(), f.normalized()));
    }
}

TEST(QuaternionFromTo, TurnsFromOntoTo) {
    struct Case {
        Vector3 from;
        Vector3 to;
    };
    // The last three rows are exact opposites. Their cross product is zero and gives no axis, so
    // the code has to pick some perpendicular one. Several rows use different lengths, which must
    // not matter.
    const Case cases[] = {
        {{0, 0, 1}, {1, 0, 0}},  {{1, 2, 3}, {-3, 1, 0.5f}}, {{0, 0, 1}, {0, 0, 5}},
        {{0, 0, 1}, {0, 0, -1}}, {{1, 0, 0}, {-2, 0, 0}},    {{1, 1, 0}, {-1, -1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        const Quaternion q = Quaternion::fromToRotation(c.from, c.to);
        ASSERT_TRUE(isFinite(q)) << q;
        EXPECT_TRUE(near(q * c.from.normalized(), c.to.normalized()));
    }
    // A zero vector has no direction to turn from, so the result is exactly the identity.
    EXPECT_EQ(Quaternion::fromToRotation(Vector3::zero(), {1, 0, 0}), Quaternion::identity());
}

TEST(QuaternionAngleAxis, RoundTripsThroughToAngleAxis) {
    struct Case {
        float degrees;
        Vector3 axis;
    };
    // The 270 row has to come back as 270 about the same axis, not as 90 about the opposite one.
    const Case cases[] = {{90, {0, 1, 0}}, {30, {1, 1, 0}}, {179, {0, 0, -1}}, {270, {1, 0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.degrees << " about " << c.axis);
        float degrees = 0;
        Vector3 axis;
        Quaternion::angleAxis(c.degrees, c.axis).toAngleAxis(degrees, axis);
        EXPECT_NEAR(degrees, c.degrees, 1e-3f);
        EXPECT_TRUE(near(axis, c.axis.normalized()));
    }
    // Starts at -1, so the zero expected below proves that the value was written.
    float degrees = -1;
    Vector3 axis;
    Quaternion::identity().toAngleAxis(degrees, axis);
    EXPECT_EQ(degrees, 0.0f);
    // The identity has no axis of its own, so the test accepts any axis of unit length.
    EXPECT_EQ(axis.magnitude(), 1.0f);
}

// ---- Algebra and interpolation

TEST(Quaternion, InverseUndoesTheRotation) {
    const Quaternion rotations[] = {Quaternion::euler(10, 20, 30), Quaternion::euler(0, 270, 0),
                                    Quaternion::euler(-80, 5, 170)};
    const Vector3 v{1, -2, 3};
    for (const Quaternion q : rotations) {
        SCOPED_TRACE(testing::Message() << "q " << q);
        EXPECT_TRUE(sameRotation(q * Quaternion::inverse(q), Quaternion::identity()));
        EXPECT_TRUE(sameRotation(Quaternion::inverse(q) * q, Quaternion::identity()));
        EXPECT_TRUE(near(Quaternion::inverse(q) * (q * v), v, 1e-4f));
    }
    // A scaled quaternion is the same rotation; its inverse is still the exact inverse.
    const Quaternion scaled{0, 0, 2, 2};
    // For a quaternion that is not of unit length, the conjugate alone would leave a product that
    // is too long; the inverse also has to divide by the squared length.
    EXPECT_TRUE(sameRotation(scaled * Quaternion::inverse(scaled), Quaternion::identity()));
}

// Negating all four components keeps the rotation, while negating x alone gives a different one.
// One degree of roll must already be enough to tell two rotations apart.
TEST(Quaternion, ApproxEqualTreatsNegatedAsSameRotation) {
    const Quaternion q = Quaternion::euler(10, 20, 30);
    EXPECT_TRUE(approxEqual(q, Quaternion{-q.x, -q.y, -q.z, -q.w}));
    EXPECT_FALSE(approxEqual(q, Quaternion::euler(10, 20, 31)));
    EXPECT_FALSE(approxEqual(q, Quaternion{-q.x, q.y, q.z, q.w}));
}

TEST(Quaternion, AngleBetweenRotations) {
    const Quaternion yaw90 = Quaternion::euler(0, 90, 0);
    EXPECT_NEAR(Quaternion::angle(Quaternion::identity(), yaw90), 90.0f, 1e-3f);
    // The same rotation written with opposite signs is no distance away from itself.
    EXPECT_NEAR(Quaternion::angle(yaw90, Quaternion{-yaw90.x, -yaw90.y, -yaw90.z, -yaw90.w}), 0.0f,
                1e-3f);
    // From 10 to 350 the short way crosses zero, which makes 20 degrees and not 340.
    EXPECT_NEAR(Quaternion::angle(Quaternion::euler(0, 10, 0), Quaternion::euler(0, 350, 0)), 20.0f,
                1e-3f);
    // The cosine of half this angle differs from 1 by about 4e-9, too little for a float to hold.
    // An angle taken from the cosine alone would therefore come out as 0.
    EXPECT_NEAR(Quaternion::angle(Quaternion::identity(), Quaternion::euler(0, 0.01f, 0)), 0.01f,
                1e-4f);
}

// One blend from a to b at t, used for both slerp and lerp. The two agree at the ends and at the
// midpoint but not in between, so rows added here must keep to those values of t or to clamped
// ones.
struct BlendCase {
    const char* name;
    Quaternion a;
    Quaternion b;
    float t;
    Quaternion expected;
};

// NegatedTargetIsSameTarget holds a yaw of 45 degrees with all its signs flipped. Blending the raw
// components would take the long way round; the short way gives 22.5 at the midpoint. The last two
// rows have t outside 0 to 1 and must stop at an end.
const BlendCase kBlendCases[] = {
    {"Midpoint", Quaternion::identity(), Quaternion::euler(0, 90, 0), 0.5f,
     Quaternion::euler(0, 45, 0)},
    {"ShortWayAcrossZero", Quaternion::euler(0, 10, 0), Quaternion::euler(0, 350, 0), 0.5f,
     Quaternion::identity()},
    {"NegatedTargetIsSameTarget", Quaternion::identity(),
     Quaternion{0, -0.38268343f, 0, -0.9238795f}, 0.5f, Quaternion::euler(0, 22.5f, 0)},
    {"StartAtZero", Quaternion::euler(0, 30, 0), Quaternion::euler(60, 0, 0), 0.0f,
     Quaternion::euler(0, 30, 0)},
    {"EndAtOne", Quaternion::euler(0, 30, 0), Quaternion::euler(60, 0, 0), 1.0f,
     Quaternion::euler(60, 0, 0)},
    {"ClampedBelow", Quaternion::identity(), Quaternion::euler(0, 90, 0), -1.0f,
     Quaternion::identity()},
    {"ClampedAbove", Quaternion::identity(), Quaternion::euler(0, 90, 0), 3.0f,
     Quaternion::euler(0, 90, 0)},
};

TEST(QuaternionBlend, SlerpFollowsTheShortArc) {
    for (const BlendCase& c : kBlendCases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(sameRotation(Quaternion::slerp(c.a, c.b, c.t), c.expected));
    }
    // Constant speed: a quarter of the way is a quarter of the angle.
    EXPECT_TRUE(
        sameRotation(Quaternion::slerp(Quaternion::identity(), Quaternion::euler(0, 160, 0), 0.25f),
                     Quaternion::euler(0, 40, 0)));
}

TEST(QuaternionBlend, LerpIsNormalisedOnTheShortArc) {
    for (const BlendCase& c : kBlendCases) {
        SCOPED_TRACE(c.name);
        const Quaternion q = Quaternion::lerp(c.a, c.b, c.t);
        // A straight blend of two unit quaternions is shorter than 1, so this fails if the result
        // is not normalised.
        EXPECT_NEAR(Quaternion::dot(q, q), 1.0f, 1e-5f);
        // Symmetric cases land on the same midpoint as slerp.
        EXPECT_TRUE(sameRotation(q, c.expected));
    }
}

TEST(QuaternionBlend, RotateTowardsStopsAtTheTarget) {
    const Quaternion from = Quaternion::identity();
    const Quaternion to = Quaternion::euler(0, 90, 0);
    // The step is in degrees: 30 of the 90 are taken here, while 200 is more than is left and
    // lands on the target.
    EXPECT_TRUE(sameRotation(Quaternion::rotateTowards(from, to, 30), Quaternion::euler(0, 30, 0)));
    EXPECT_TRUE(sameRotation(Quaternion::rotateTowards(from, to, 200), to));
    // With no angle left to cover, the result must still be the target and not a division by zero.
    EXPECT_TRUE(sameRotation(Quaternion::rotateTowards(to, to, 5), to));
}

// ---- Matrices

struct TrsCase {
    Vector3 position;
    Quaternion rotation;
    Vector3 scale;
};

// The scales are all positive, so the matrices can be inverted and there is one way to split them
// into position, rotation and scale. A mirrored matrix needs its own test, further down.
const TrsCase kTrsCases[] = {
    {{0, 0, 0}, Quaternion::identity(), {1, 1, 1}},
    {{1, 2, 3}, Quaternion::euler(0, 90, 0), {1, 1, 1}},
    {{-4, 0.5f, 10}, Quaternion::euler(30, -60, 15), {2, 3, 0.5f}},
    {{100, -50, 7}, Quaternion::euler(170, 10, 280), {0.1f, 1, 4}},
};

TEST(Matrix4x4Trs, EqualsTranslateTimesRotateTimesScale) {
    for (const TrsCase& c : kTrsCases) {
        SCOPED_TRACE(testing::Message() << c.position << c.rotation << c.scale);
        // Read from the right: scale first, then rotate, then translate.
        const Matrix4x4 composed = Matrix4x4::translate(c.position) *
                                   Matrix4x4::rotate(c.rotation) * Matrix4x4::scale(c.scale);
        EXPECT_TRUE(near(Matrix4x4::trs(c.position, c.rotation, c.scale), composed));
    }
}

TEST(Matrix4x4Trs, InverseTimesMatrixIsIdentity) {
    for (const TrsCase& c : kTrsCases) {
        SCOPED_TRACE(testing::Message() << c.position << c.rotation << c.scale);
        const Matrix4x4 m = Matrix4x4::trs(c.position, c.rotation, c.scale);
        // Checked from both sides, with a looser tolerance than the default because rounding adds
        // up with positions as large as 100.
        EXPECT_TRUE(near(m.inverse() * m, Matrix4x4::identity(), 1e-4f));
        EXPECT_TRUE(near(m * m.inverse(), Matrix4x4::identity(), 1e-4f));
    }
}

TEST(Matrix4x4Trs, DecomposesIntoPositionRotationAndScale) {
    for (const TrsCase& c : kTrsCases) {
        SCOPED_TRACE(testing::Message() << c.position << c.rotation << c.scale);
        const Matrix4x4 m = Matrix4x4::trs(c.position, c.rotation, c.scale);
        EXPECT_TRUE(near(m.getPosition(), c.position));
        EXPECT_TRUE(sameRotation(m.rotation(), c.rotation));
        EXPECT_TRUE(near(m.lossyScale(), c.scale));
        // A rotation has determinant 1 and a translation does not change it, so only the scales
        // remain: 2 * 3 * 0.5 = 3 for the third case.
        EXPECT_NEAR(m.determinant(), c.scale.x * c.scale.y * c.scale.z, 1e-4f);
    }
}

// One negative scale mirrors the matrix, with determinant 2 * -3 * 4 = -24. The minus sign could
// be put on a different axis with a different rotation to match, so the parts are not compared.
// What counts is that they rebuild the same matrix.
TEST(Matrix4x4Trs, MirroredMatrixRebuildsFromItsParts) {
    const Matrix4x4 m = Matrix4x4::trs({1, 2, 3}, Quaternion::euler(20, 40, 60), {2, -3, 4});
    EXPECT_LT(m.determinant(), 0.0f);
    EXPECT_TRUE(near(Matrix4x4::trs(m.getPosition(), m.rotation(), m.lossyScale()), m, 1e-4f));
}

TEST(Matrix4x4, PointsMoveAndVectorsDoNot) {
    // The point (0, 0, 1) is scaled to (0, 0, 2), turned by the yaw to (2, 0, 0) and moved to (12,
    // 0, 0). A vector skips the last step.
    const Matrix4x4 m = Matrix4x4::trs({10, 0, 0}, Quaternion::euler(0, 90, 0), {2, 2, 2});
    const Vector3 v{0, 0, 1};
    EXPECT_TRUE(near(m.multiplyPoint(v), {12, 0, 0}));
    EXPECT_TRUE(near(m.multiplyPoint3x4(v), {12, 0, 0}));
    EXPECT_TRUE(near(m.multiplyVector(v), {2, 0, 0}));
}

TEST(Matrix4x4, OnlyMultiplyPointDividesByW) {
    Matrix4x4 m;
    // Changes the last row of an identity matrix so that w comes out as 2, which halves the result
    // wherever the division is done.
    m.setRow(3, {0, 0, 0, 2});
    EXPECT_TRUE(near(m.multiplyPoint({2, 4, 6}), {1, 2, 3}));
    EXPECT_TRUE(near(m.multiplyPoint3x4({2, 4, 6}), {2, 4, 6}));
    EXPECT_TRUE(near(m.multiplyVector({2, 4, 6}), {2, 4, 6}));
}

TEST(Matrix4x4, StorageIsColumnMajor) {
    const Matrix4x4 t = Matrix4x4::translate({1, 2, 3});
    // The translation is column 3, which fills elements 12 to 14 of the flat array. An element at
    // (row, column) is stored at column * 4 + row, while the call operator takes the row first.
    EXPECT_EQ(t.m[12], 1.0f);
    EXPECT_EQ(t.m[13], 2.0f);
    EXPECT_EQ(t.m[14], 3.0f);
    EXPECT_EQ(t(0, 3), 1.0f);
    EXPECT_EQ(t(3, 0), 0.0f);
    EXPECT_EQ(t.getColumn(3), Vector4(1, 2, 3, 1));
    EXPECT_EQ(t.getRow(0), Vector4(1, 0, 0, 1));

    Matrix4x4 m;
    m.setColumn(1, {5, 6, 7, 8});
    EXPECT_EQ(m(2, 1), 7.0f);
    EXPECT_EQ(m.m[1 * 4 + 2], 7.0f);
    EXPECT_EQ(m.transpose().getRow(1), Vector4(5, 6, 7, 8));
}

TEST(Matrix4x4, DefaultIsIdentityAndSingularInverseIsZero) {
    // A tolerance of 0 asks for exact equality, here and for the zero inverse below.
    EXPECT_TRUE(near(Matrix4x4{}, Matrix4x4::identity(), 0.0f));
    // Flattening Y to nothing cannot be undone. The inverse is then the zero matrix, so callers
    // get no infinities, but they do have to expect a matrix that sends everything to zero.
    const Matrix4x4 flat = Matrix4x4::scale({1, 0, 1});
    EXPECT_EQ(flat.determinant(), 0.0f);
    EXPECT_TRUE(near(flat.inverse(), Matrix4x4::zero(), 0.0f));
}

TEST(Matrix4x4, ProductOfGeneralMatrices) {
    Matrix4x4 a;
    Matrix4x4 b;
    // One matrix counts up from 1 to 16 and the other down from 16 to 1. Neither is symmetric, so
    // mixing up rows and columns or the order of the operands changes the product.
    for (int i = 0; i < 16; ++i) {
        a.m[i] = static_cast<float>(i + 1);
        b.m[i] = static_cast<float>(16 - i);
    }
    const Matrix4x4 p = a * b;
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            EXPECT_FLOAT_EQ(p(row, col), Vector4::dot(a.getRow(row), b.getColumn(col)))
                << "row " << row << " col " << col;
        }
    }
    const Vector4 v{1, -1, 2, 0.5f};
    const Vector4 av = a * v;
    for (int row = 0; row < 4; ++row) {
        EXPECT_FLOAT_EQ(av[row], Vector4::dot(a.getRow(row), v));
    }
}

TEST(Matrix4x4Projection, PerspectiveMapsNearAndFarToClipEnds) {
    const float nearZ = 0.3f;
    const float farZ = 1000.0f;
    const float aspect = 16.0f / 9.0f;
    const Matrix4x4 p = Matrix4x4::perspective(60, aspect, nearZ, farZ);
    // Half of the 60 degrees passed above, which makes that angle the full vertical field of view.
    // The width follows from the aspect ratio.
    const float halfHeight = std::tan(30.0f * mathf::Deg2Rad);
    struct Case {
        Vector3 eye;
        Vector3 ndc;
    };
    // The eye looks along -Z, so visible points have a negative z. The near plane maps to -1 and
    // the far plane to 1, and the last two rows are opposite corners of the view.
    const Case cases[] = {
        {{0, 0, -nearZ}, {0, 0, -1}},
        {{0, 0, -farZ}, {0, 0, 1}},
        {{halfHeight * aspect * nearZ, halfHeight * nearZ, -nearZ}, {1, 1, -1}},
        {{-halfHeight * aspect * farZ, -halfHeight * farZ, -farZ}, {-1, -1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "eye " << c.eye);
        EXPECT_TRUE(near(p.multiplyPoint(c.eye), c.ndc, 1e-4f));
    }
}

TEST(Matrix4x4Projection, OrthoMapsTheBoxToTheClipCube) {
    // The near and far distances are positive, but the points below lie at negative z, as with the
    // perspective matrix.
    const Matrix4x4 o = Matrix4x4::ortho(-4, 4, -2, 2, 0.5f, 50);
    EXPECT_TRUE(near(o.multiplyPoint({-4, -2, -0.5f}), {-1, -1, -1}));
    EXPECT_TRUE(near(o.multiplyPoint({4, 2, -50}), {1, 1, 1}));
}

// ---- Vectors

TEST(Vector3, CrossOfRightAndUpIsForward) {
    EXPECT_EQ(Vector3::cross(Vector3::right(), Vector3::up()), Vector3::forward());
    EXPECT_EQ(Vector3::cross(Vector3::up(), Vector3::forward()), Vector3::right());
    // Swapping the operands flips the sign, which fixes the handedness of the product.
    EXPECT_EQ(Vector3::cross(Vector3::up(), Vector3::right()), Vector3::back());
}

TEST(Vector3, SignedAngleTakesSignFromAxis) {
    struct Case {
        Vector3 from;
        Vector3 to;
        Vector3 axis;
        float expected;
    };
    // Flipping the axis flips the sign but not the size of the angle, as the third row shows.
    // Lengths do not matter either, and exact opposites give +180.
    const Case cases[] = {
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, 90},  // turning right is positive yaw
        {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}, -90},
        {{0, 0, 1}, {1, 0, 0}, {0, -1, 0}, -90},
        {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}, 90},  // pitching down is positive about +X
        {{0, 0, 1}, {0, 0, 1}, {0, 1, 0}, 0},
        {{0, 0, 1}, {1, 0, 1}, {0, 1, 0}, 45},
        {{0, 0, 2}, {0, 0, -3}, {0, 1, 0}, 180},
        {{0, 0, 1}, {1, 1, 0}, {0, 1, 0}, 90},  // the axis picks the sign, not the plane
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to << " about " << c.axis);
        EXPECT_NEAR(Vector3::signedAngle(c.from, c.to, c.axis), c.expected, 1e-3f);
        // The unsigned angle has to be the same size whatever the axis says.
        EXPECT_NEAR(Vector3::angle(c.from, c.to), std::fabs(c.expected), 1e-3f);
    }
}

TEST(Vector3, SignedAngleAgreesWithYaw) {
    // The angle sign and the rotation sign must tell the same story.
    const float yaws[] = {-170, -45, 10, 135};
    for (const float yaw : yaws) {
        // Turns forward by the yaw and measures the angle back, so a sign error in either the
        // rotation or the angle shows up.
        const Vector3 turned = Quaternion::euler(0, yaw, 0) * Vector3::forward();
        EXPECT_NEAR(Vector3::signedAngle(Vector3::forward(), turned, Vector3::up()), yaw, 1e-3f);
    }
}

TEST(Vector2, SignedAngleIsCounterClockwisePositive) {
    // Counter-clockwise is positive in 2D, from +X towards +Y.
    EXPECT_NEAR(Vector2::signedAngle({1, 0}, {0, 1}), 90.0f, 1e-4f);
    EXPECT_NEAR(Vector2::signedAngle({1, 0}, {0, -1}), -90.0f, 1e-4f);
    EXPECT_NEAR(Vector2::angle({1, 0}, {0, -1}), 90.0f, 1e-4f);
    // An angle of 0.0001 radians is 0.0057296 degrees. Its cosine rounds to 1 in a float, so a
    // result taken from the cosine alone would be 0.
    EXPECT_NEAR(Vector2::angle({1, 0}, {1, 0.0001f}), 0.0057296f, 1e-5f);
}

TEST(Vector3, MoveTowardsNeverOvershoots) {
    struct Case {
        Vector3 current;
        Vector3 target;
        float maxDelta;
        Vector3 expected;
    };
    // The vector (3, 4, 0) is 5 long, so a step of 5 arrives exactly and a step of 2.5 gets half
    // way, to (1.5, 2, 0). Starting on the target leaves no direction to move in and must stay
    // put.
    const Case cases[] = {
        {{0, 0, 0}, {10, 0, 0}, 3, {3, 0, 0}},      {{0, 0, 0}, {10, 0, 0}, 30, {10, 0, 0}},
        {{1, 1, 1}, {1, 1, 1}, 5, {1, 1, 1}},       {{0, 0, 0}, {3, 4, 0}, 5, {3, 4, 0}},
        {{0, 0, 0}, {3, 4, 0}, 2.5f, {1.5f, 2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.current << " -> " << c.target << " by " << c.maxDelta);
        EXPECT_TRUE(near(Vector3::moveTowards(c.current, c.target, c.maxDelta), c.expected));
    }
    EXPECT_TRUE(approxEqual(Vector2::moveTowards({0, 0}, {0, 2}, 5), Vector2(0, 2)));
}

TEST(Vector3, NormalizedKeepsZeroAndClampMagnitudeShortens) {
    // A zero vector has no direction; it stays zero instead of turning into NaN.
    EXPECT_EQ(Vector3::zero().normalized(), Vector3::zero());
    EXPECT_EQ(Vector2::zero().normalized(), Vector2::zero());
    EXPECT_EQ(Vector4::zero().normalized(), Vector4::zero());
    EXPECT_TRUE(near(Vector3(0, 3, 4).normalized(), {0, 0.6f, 0.8f}));
    // The length of 5 is cut to 2.5, so each component is halved. A limit of 10 is above the
    // length and changes nothing.
    EXPECT_TRUE(near(Vector3::clampMagnitude({0, 3, 4}, 2.5f), {0, 1.5f, 2}));
    EXPECT_TRUE(near(Vector3::clampMagnitude({0, 3, 4}, 10), {0, 3, 4}));
}

TEST(Vector3, ProjectionAndReflection) {
    const Vector3 v{3, 4, 5};
    // The axis is 2 long, and its length must not scale the result.
    EXPECT_TRUE(near(Vector3::project(v, {0, 2, 0}), {0, 4, 0}));
    EXPECT_TRUE(near(Vector3::projectOnPlane(v, {0, 2, 0}), {3, 0, 5}));
    // Projecting onto a zero vector gives zero rather than a division by zero.
    EXPECT_TRUE(near(Vector3::project(v, Vector3::zero()), Vector3::zero()));
    EXPECT_TRUE(near(Vector3::reflect({1, -1, 0}, Vector3::up()), {1, 1, 0}));
}

TEST(Vector3, SmoothDampSettlesWithoutPassingTarget) {
    Vector3 position{0, 0, 0};
    Vector3 velocity;
    const Vector3 target{10, -5, 2};
    // The direction at the start. The distance left keeps pointing this way until the target is
    // passed, so a negative dot product in the loop means an overshoot.
    const Vector3 toTarget = target - position;
    for (int frame = 0; frame < 300; ++frame) {
        // The velocity is passed back in on each call and carries the motion from frame to frame.
        // The 300 steps of 0.02 s make 6 s, twenty times the smoothing time.
        position = Vector3::smoothDamp(position, target, velocity, 0.3f, 0.02f);
        ASSERT_GE(Vector3::dot(target - position, toTarget), 0.0f) << "passed at frame " << frame;
    }
    EXPECT_TRUE(near(position, target, 1e-3f));
}

TEST(Vector3, SmoothDampRespectsMaxSpeed) {
    Vector3 velocity;
    const Vector3 next = Vector3::smoothDamp({0, 0, 0}, {100, 0, 0}, velocity, 0.1f, 0.02f, 1.0f);
    // A top speed of 1 over 0.02 s allows a step of 0.02, however far away the target is.
    EXPECT_LE(next.magnitude(), 1.0f * 0.02f + 1e-4f);
    Vector3 still;
    // A frame that takes no time must not move anything or divide by its length.
    EXPECT_EQ(Vector3::smoothDamp({1, 2, 3}, {4, 5, 6}, still, 0.1f, 0.0f), Vector3(1, 2, 3));
}

TEST(Vector, ConversionsAndPrinting) {
    EXPECT_EQ(toVector3(Vector2(1, 2)), Vector3(1, 2, 0));
    // The optional second argument fills in z, which is 0 when left out.
    EXPECT_EQ(toVector3(Vector2(1, 2), 5), Vector3(1, 2, 5));
    EXPECT_EQ(toVector2(Vector3(1, 2, 3)), Vector2(1, 2));
    EXPECT_EQ(Vector4(Vector3(1, 2, 3), 4), Vector4(1, 2, 3, 4));
    std::ostringstream out;
    out << Vector3(1, 2.5f, -3);
    EXPECT_EQ(out.str(), "(1, 2.5, -3)");
}

// ---- Scalar helpers

TEST(Mathf, DeltaAngleWrapsToShortestWay) {
    struct Case {
        float current;
        float target;
        float expected;
    };
    // Differences wrap into the range above -180 up to and including 180. Half a turn is therefore
    // +180 both ways, from 0 to 180 and from 180 to 0. From 0 to -181 the short way is -181 + 360
    // = 179.
    const Case cases[] = {
        {0, 90, 90},   {90, 0, -90},     {350, 10, 20},  {10, 350, -20},
        {0, 180, 180}, {180, 0, 180},    {0, 540, 180},  {-720, 45, 45},
        {0, 360, 0},   {1080, 1079, -1}, {0, -181, 179},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.current << " -> " << c.target);
        const float d = mathf::deltaAngle(c.current, c.target);
        EXPECT_NEAR(d, c.expected, 1e-3f);
        EXPECT_GT(d, -180.0f);
        EXPECT_LE(d, 180.0f);
    }
}

TEST(Mathf, AngleHelpersGoTheShortWay) {
    // The way from 350 to 10 is 20 degrees across zero, and half of it ends at 360. The result is
    // not wrapped back to 0.
    EXPECT_NEAR(mathf::lerpAngle(350, 10, 0.5f), 360.0f, 1e-3f);
    EXPECT_NEAR(mathf::moveTowardsAngle(350, 10, 5), 355.0f, 1e-3f);
    // The step of 50 is more than the 20 degrees left, so the result is the target as it was
    // given, 10 and not 370.
    EXPECT_NEAR(mathf::moveTowardsAngle(350, 10, 50), 10.0f, 1e-3f);
}

TEST(Mathf, MoveTowardsNeverOvershoots) {
    struct Case {
        float current;
        float target;
        float maxDelta;
        float expected;
    };
    const Case cases[] = {
        {0, 10, 3, 3}, {0, 10, 30, 10}, {10, 0, 3, 7}, {10, 0, 30, 0}, {5, 5, 1, 5}, {0, 1, 1, 1},
    };
    for (const Case& c : cases) {
        // Compared exactly, since arriving must give the target itself and not a value close to
        // it.
        EXPECT_EQ(mathf::moveTowards(c.current, c.target, c.maxDelta), c.expected)
            << c.current << " -> " << c.target << " by " << c.maxDelta;
    }
}

TEST(Mathf, ClampAndInverseLerpEdges) {
    EXPECT_EQ(mathf::clamp(5.0f, 0.0f, 1.0f), 1.0f);
    EXPECT_EQ(mathf::clamp(-5.0f, 0.0f, 1.0f), 0.0f);
    EXPECT_EQ(mathf::clamp(0.5f, 0.0f, 1.0f), 0.5f);
    EXPECT_EQ(mathf::clamp(7, 0, 5), 5);
    EXPECT_EQ(mathf::clamp(-7, 0, 5), 0);
    EXPECT_EQ(mathf::clamp01(1.5f), 1.0f);

    EXPECT_EQ(mathf::inverseLerp(2, 2, 2), 0.0f);  // empty range
    // An empty range gives 0 even for a value outside it, where dividing by its width would not
    // work.
    EXPECT_EQ(mathf::inverseLerp(2, 2, 9), 0.0f);
    EXPECT_EQ(mathf::inverseLerp(0, 10, 15), 1.0f);
    EXPECT_EQ(mathf::inverseLerp(0, 10, -5), 0.0f);
    // The range runs downwards: (2.5 - 10) / (0 - 10) = 0.75.
    EXPECT_FLOAT_EQ(mathf::inverseLerp(10, 0, 2.5f), 0.75f);  // reversed range

    // The plain form clamps t to 1 and stops at 10, while the unclamped one goes on to 20.
    EXPECT_EQ(mathf::lerp(0, 10, 2), 10.0f);
    EXPECT_EQ(mathf::lerpUnclamped(0, 10, 2), 20.0f);
}

TEST(Mathf, RepeatAndPingPong) {
    EXPECT_NEAR(mathf::repeat(7.5f, 3), 1.5f, 1e-5f);
    // Negative values wrap upwards into the range, so -1 becomes 2 and not -1 as with fmod.
    EXPECT_NEAR(mathf::repeat(-1, 3), 2.0f, 1e-5f);
    // Past the length the value runs back down: 4 is 1 beyond 3, so the result is 3 - 1 = 2.
    EXPECT_NEAR(mathf::pingPong(4, 3), 2.0f, 1e-5f);
    EXPECT_NEAR(mathf::pingPong(1, 3), 1.0f, 1e-5f);
    // A length of 0 has no range to wrap into and gives 0.
    EXPECT_EQ(mathf::repeat(5, 0), 0.0f);
}

TEST(Mathf, SmallHelpers) {
    // Zero counts as positive, so the sign is never 0 and multiplying by it does not wipe out a
    // value.
    EXPECT_EQ(mathf::sign(0.0f), 1.0f);
    EXPECT_EQ(mathf::sign(-0.1f), -1.0f);
    EXPECT_TRUE(mathf::approximately(1.0f, 1.0f + 1e-7f));
    // Next to zero a purely relative tolerance would shrink to almost nothing, so a small absolute
    // difference has to pass as well.
    EXPECT_TRUE(mathf::approximately(0.0f, 1e-7f));
    EXPECT_FALSE(mathf::approximately(1.0f, 1.001f));
    EXPECT_EQ(mathf::smoothStep(2, 4, 0), 2.0f);
    EXPECT_EQ(mathf::smoothStep(2, 4, 1), 4.0f);
    EXPECT_FLOAT_EQ(mathf::smoothStep(2, 4, 0.5f), 3.0f);
    // The eased fraction at 0.25 is 3 * 0.0625 - 2 * 0.015625 = 0.15625, and 2 + 2 * 0.15625 =
    // 2.3125. A straight blend would give 2.5.
    EXPECT_FLOAT_EQ(mathf::smoothStep(2, 4, 0.25f), 2.3125f);
}

TEST(Mathf, SmoothDampSettlesWithoutPassingTarget) {
    float value = 0;
    float velocity = 0;
    for (int frame = 0; frame < 300; ++frame) {
        value = mathf::smoothDamp(value, 10, velocity, 0.25f, 0.02f);
        // Checked in every frame, because an overshoot that swings back would not show in the
        // final value.
        ASSERT_LE(value, 10.0f) << "passed at frame " << frame;
    }
    EXPECT_NEAR(value, 10.0f, 1e-3f);
    float still = 3;
    // With no time passing, both the value and the stored velocity must stay as they were.
    EXPECT_EQ(mathf::smoothDamp(1, 5, still, 0.2f, 0.0f), 1.0f);
    EXPECT_EQ(still, 3.0f);
}

}  // namespace
}  // namespace engine
