/*
 * Checks walking, ground detection, jumping, dashing, the dash height keeper and the cooldown
 * indicator on a physics body standing on a floor. A test takes the body from standing() or builds
 * it itself, calls one component, lets time pass with frames() or seconds(), then reads velocity,
 * position or state. Move, MultiplySpeed and TryDash show their effect at once, while a jump's
 * lift and a landing need frames to run. The mover's targetSpeed is shared state: a dash raises it
 * from 8 to 16 and must bring it back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/ui/image.hpp"
#include "motion_fixture.hpp"

namespace arena::testing {
namespace {

using engine::Vector2;
using engine::Vector3;

class MovementTest : public MotionTest {
  protected:
    // The floor has to exist before settling, or the body would have nothing to land on. The
    // expectation reports a bad start here instead of in the test's own checks.
    Body standing() {
        makeFloor();
        Body body = makeBody();
        settle();
        EXPECT_TRUE(body.ground->IsGrounded());
        return body;
    }
};

TEST_F(MovementTest, TheRealFloorHoldsAPlayerWithFeetAtItsOrigin) {
    Body body = standing();
    EXPECT_NEAR(body.object->transform().position().y, 0.0f, 0.05f);
}

// Speed is 8 times the input's length times the cosine of the pitch: half input gives 4, and a
// pitch of 30 degrees gives about 6.93. The diagonal input has length 1, so it is no faster than
// straight ahead.
TEST_F(MovementTest, SpeedFollowsTheInputsLengthAndTheCamerasPitch) {
    const struct {
        Vector2 input;
        float pitch;
        float speed;
    } cases[] = {
        {{0.0f, 1.0f}, 0.0f, 8.0f},
        {{0.70710678f, 0.70710678f}, 0.0f, 8.0f},
        {{0.0f, 0.5f}, 0.0f, 4.0f},
        {{0.0f, 1.0f}, 30.0f, 8.0f * std::cos(30.0f * 3.14159265f / 180.0f)},
    };
    Body body = standing();
    for (const auto& c : cases) {
        body.pivot->transform().setLocalEulerAngles({c.pitch, 0.0f, 0.0f});
        body.mover->Move(c.input);
        EXPECT_NEAR(horizontalSpeed(*body.rigidbody), c.speed, 1e-3f) << c.pitch;
        EXPECT_EQ(body.rigidbody->velocity().y, 0.0f);
    }
}

TEST_F(MovementTest, NoInputStopsDeadOnTheGroundAndChangesNothingInTheAir) {
    Body body = standing();
    body.rigidbody->setVelocity({3.0f, 0.0f, 2.0f});
    body.mover->Move({});
    EXPECT_EQ(body.rigidbody->velocity().x, 0.0f);
    EXPECT_EQ(body.rigidbody->velocity().z, 0.0f);

    // Clearing the flag by hand puts the mover in its airborne case while the body is still at
    // floor height.
    body.ground->SetIsGrounded(false);
    body.rigidbody->setVelocity({3.0f, -1.0f, 2.0f});
    body.mover->Move({});
    EXPECT_FLOAT_EQ(body.rigidbody->velocity().x, 3.0f);
    // Sideways input is ignored in the air as well, so x keeps its 3 and the fall speed its -1.
    body.mover->Move({1.0f, 0.0f});
    EXPECT_FLOAT_EQ(body.rigidbody->velocity().x, 3.0f);
    EXPECT_FLOAT_EQ(body.rigidbody->velocity().y, -1.0f);
}

TEST_F(MovementTest, ANegativeSpeedFactorCountsAsZero) {
    Body body = standing();
    body.mover->MultiplySpeed(-2.0f);
    EXPECT_EQ(body.mover->targetSpeed, 0.0f);
}

// The first wait ends at 0.2 s. Had the second call at 0.1 s restarted it, the body would still be
// ungrounded at 0.24 s, where the last check expects ground.
TEST_F(MovementTest, ASecondIgnoreGroundDoesNotExtendTheFirst) {
    Body body = standing();
    body.ground->IgnoreGround(0.2f);
    seconds(0.1f);
    body.ground->IgnoreGround(0.2f);
    EXPECT_FALSE(body.ground->IsGrounded());
    seconds(0.08f);
    EXPECT_FALSE(body.ground->IsGrounded());
    seconds(0.06f);  // 0.24 s after the first call
    EXPECT_TRUE(body.ground->IsGrounded());
}

TEST_F(MovementTest, AJumpLiftsOffOnceAndASecondPressInTheAirDoesNothing) {
    Body body = standing();
    body.jumper->SetJump(true);
    EXPECT_FALSE(body.jumper->IsJuming());
    frames(2);
    // 60 N s on 10 kg, less two steps of gravity.
    EXPECT_GT(body.rigidbody->velocity().y, 5.0f);
    EXPECT_FALSE(body.ground->IsGrounded());
    seconds(0.1f);
    // A second impulse would push the speed above this sample; gravity alone can only lower it.
    const float rising = body.rigidbody->velocity().y;
    body.jumper->SetJump(true);
    frames(1);
    EXPECT_LT(body.rigidbody->velocity().y, rising);
    seconds(0.5f);
    EXPECT_GT(body.object->transform().position().y, 0.5f);
    seconds(2.0f);
    EXPECT_TRUE(body.ground->IsGrounded());
}

TEST_F(MovementTest, AReleaseNeverJumpsAndNoJumpStartsWhileDashing) {
    Body body = standing();
    body.jumper->SetJump(false);
    frames(1);
    EXPECT_LT(body.rigidbody->velocity().y, 0.1f);
    // The dash must be running before the press, since it is the dash that blocks the jump.
    body.dasher->TryDash();
    ASSERT_TRUE(body.dasher->IsDashing());
    body.jumper->SetJump(true);
    EXPECT_FALSE(body.jumper->IsJuming());
    frames(1);
    EXPECT_LT(body.rigidbody->velocity().y, 0.1f);
    EXPECT_TRUE(body.ground->IsGrounded());
}

TEST_F(MovementTest, ADashDuringItsCooldownIsIgnored) {
    Body body = standing();
    int cooldowns = 0;
    // Counts accepted dashes, because a refused TryDash starts no cooldown.
    body.dasher->OnStartCooldown.subscribe([&](float) { ++cooldowns; });
    body.dasher->TryDash();
    EXPECT_FLOAT_EQ(body.mover->targetSpeed, 16.0f);
    seconds(0.5f);  // the dash is over, the cooldown is not
    EXPECT_FLOAT_EQ(body.mover->targetSpeed, 8.0f);
    body.dasher->TryDash();
    EXPECT_EQ(cooldowns, 1);
    EXPECT_FALSE(body.dasher->IsDashing());
    seconds(0.6f);
    body.dasher->TryDash();
    EXPECT_EQ(cooldowns, 2);
}

TEST_F(MovementTest, OverlappingDashesDoNotStackTheirFactor) {
    makeFloor();
    // The 0.2 s cooldown is shorter than the 1 s dash, so a second dash at 0.3 s is accepted while
    // the first still runs. Stacked factors would give 32 instead of 16.
    Body body = makeBody({}, DashConfig{2.0f, 1.0f, 0.2f});
    settle();
    std::vector<std::string> order;
    body.dasher->OnStartCooldown.subscribe([&](float) { order.push_back("cooldown"); });
    body.dasher->OnDash.subscribe([&](float) { order.push_back("dash"); });
    body.dasher->TryDash();
    seconds(0.3f);
    body.dasher->TryDash();
    EXPECT_FLOAT_EQ(body.mover->targetSpeed, 16.0f);
    EXPECT_EQ(order, (std::vector<std::string>{"cooldown", "dash", "cooldown", "dash"}));
    seconds(1.1f);
    EXPECT_FLOAT_EQ(body.mover->targetSpeed, 8.0f);
    EXPECT_FALSE(body.dasher->IsDashing());
    EXPECT_TRUE(body.mover->CanMove());
}

TEST_F(MovementTest, TheHeightKeeperCorrectsOnlyPastHalfAUnit) {
    Body body = standing();
    // The object is off while the keeper is added, so its dasher is already set when it becomes
    // active.
    body.object->setActive(false);
    auto& keeper = body.object->addComponent<DashCrutch>();
    keeper.characterDasher = body.dasher;
    body.object->setActive(true);
    const struct {
        float rise;
        bool corrected;
    } cases[] = {{0.5f, false}, {0.51f, true}, {-0.6f, true}};
    for (const auto& c : cases) {
        frames(90);  // cooldown over, standing again
        // Kinematic keeps gravity from moving the body, so a change in height comes from the
        // keeper alone.
        body.rigidbody->setIsKinematic(true);
        body.dasher->TryDash();
        ASSERT_TRUE(body.dasher->IsDashing());
        const Vector3 start = body.object->transform().position();
        body.object->transform().setPosition(start + Vector3{0.0f, c.rise, 0.0f});
        frames(1);
        EXPECT_NEAR(body.object->transform().position().y, c.corrected ? start.y : start.y + c.rise,
                    1e-4f)
            << c.rise;
        body.object->transform().setPosition(start);
        body.rigidbody->setIsKinematic(false);
    }
}

TEST_F(MovementTest, TheCooldownIndicatorEmptiesOverTheCooldownAndRestarts) {
    Body body = standing();
    engine::SceneObject& hud = scene().createObject("Hud");
    auto& image = hud.addComponent<engine::Image>();
    auto& view = hud.addComponent<ReviVar::Engines::RizaDed::DashView>();
    view.cooldown = &image;
    // Switching the object off and on activates the view again, now with its image assigned.
    hud.setActive(false);
    hud.setActive(true);
    frames(1);
    EXPECT_EQ(image.fillAmount(), 0.0f);
    body.dasher->TryDash();
    EXPECT_LE(image.fillAmount(), 1.0f);
    EXPECT_GT(image.fillAmount(), 0.95f);
    seconds(0.5f);
    EXPECT_NEAR(image.fillAmount(), 0.5f, 0.05f);
    seconds(0.55f);
    EXPECT_EQ(image.fillAmount(), 0.0f);
    body.dasher->TryDash();
    EXPECT_GT(image.fillAmount(), 0.95f);
}

}  // namespace
}  // namespace arena::testing
