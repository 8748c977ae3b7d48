/*
 * Drives a bot's locomotion directly with wanted velocities and checks what it does to the
 * animator, the heading and the fall. Each bot is a full body with collider, animator and ground
 * check, and tests on the ground first run some frames so that it settles on the floor.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/animation/animation_system.hpp"
#include "engine/animation/animator_controller.hpp"
#include "motion/third_person_character.hpp"
#include "motion_fixture.hpp"

namespace arena::testing {
namespace {

using engine::Vector3;
using ReviVar::Engines::RizaDed::ThirdPersonCharacter;

// A bot's body with the characters' animator, feet at its origin.
class BotLocomotionTest : public MotionTest {
  protected:
    // Plain pointers into one scene object; the scene owns them, so they are dead once the object
    // is destroyed.
    struct Bot {
        engine::SceneObject* object;
        ThirdPersonCharacter* locomotion;
        engine::Animator* animator;
        engine::Rigidbody* body;
        AIGroundCheck* ground;
    };
    // The object stays inactive while its components are added, so they all start together, with
    // the controller set and the siblings in place.
    Bot makeBot(Vector3 at) {
        engine::SceneObject& object = scene().createObject("Bot");
        object.setActive(false);
        object.transform().setPosition(at);
        Bot bot{&object, nullptr, nullptr, nullptr, nullptr};
        bot.body = &object.addComponent<engine::Rigidbody>();
        auto& capsule = object.addComponent<engine::CapsuleCollider>();
        // Half the height of 1.8, so the capsule spans 0 to 1.8 and the feet are at the origin.
        capsule.setCenter({0.0f, 0.9f, 0.0f});
        capsule.setRadius(0.35f);
        capsule.setHeight(1.8f);
        bot.animator = &object.addComponent<engine::Animator>();
        bot.animator->setController(
            resources->loadConfig<engine::AnimatorController>("Animators/Character"));
        bot.locomotion = &object.addComponent<ThirdPersonCharacter>();
        bot.ground = &object.addComponent<AIGroundCheck>();
        object.setActive(true);
        return bot;
    }
};

// The first velocity has length 3, as 1.8^2 + 2.4^2 = 9, and the second is the same direction at
// length 1. Equal results show that only the direction counts.
TEST_F(BotLocomotionTest, ALongWantedVelocityFeedsTheTurnAndAnimatorAsItsUnitVectorDoes) {
    makeFloor();
    Bot a = makeBot({-3.0f, 0.0f, 0.0f});
    Bot b = makeBot({3.0f, 0.0f, 0.0f});
    frames(30);
    ASSERT_TRUE(a.ground->IsGrounded());
    for (int i = 0; i < 10; ++i) {
        a.locomotion->Move({1.8f, 0.0f, 2.4f}, false, false);
        b.locomotion->Move({0.6f, 0.0f, 0.8f}, false, false);
        frames(1);
    }
    EXPECT_FLOAT_EQ(a.locomotion->TurnAmount(), b.locomotion->TurnAmount());
    EXPECT_FLOAT_EQ(a.locomotion->ForwardAmount(), b.locomotion->ForwardAmount());
    EXPECT_FLOAT_EQ(a.animator->getFloat("Forward"), b.animator->getFloat("Forward"));
    EXPECT_FLOAT_EQ(a.object->transform().eulerAngles().y, b.object->transform().eulerAngles().y);
    // Rules out the case where both agree because neither has turned.
    EXPECT_GT(a.object->transform().eulerAngles().y, 1.0f);
}

// Each animator value must be left alone in the other state: the jump value stays 0 on the ground,
// and the leg value keeps its last reading in the air.
TEST_F(BotLocomotionTest, JumpLegIsWrittenOnlyOnTheGroundAndJumpOnlyInTheAir) {
    makeFloor();
    Bot bot = makeBot({});
    frames(30);
    bot.locomotion->Move({0.0f, 0.0f, 1.0f}, false, false);
    ASSERT_TRUE(bot.locomotion->IsGrounded());
    EXPECT_EQ(bot.animator->getFloat("Jump"), 0.0f);
    EXPECT_NE(bot.animator->getFloat("JumpLeg"), 0.0f);

    // Lifted off the floor: airborne, rising, its ray shortened.
    bot.object->transform().setPosition({0.0f, 3.0f, 0.0f});
    bot.body->setVelocity({0.0f, 2.0f, 0.0f});
    frames(1);
    // Read right before the move, so any difference afterwards would come from that call.
    const float leg = bot.animator->getFloat("JumpLeg");
    bot.locomotion->Move({0.0f, 0.0f, 1.0f}, false, false);
    EXPECT_FALSE(bot.locomotion->IsGrounded());
    EXPECT_FLOAT_EQ(bot.animator->getFloat("JumpLeg"), leg);
    EXPECT_NE(bot.animator->getFloat("Jump"), 0.0f);
    EXPECT_FLOAT_EQ(bot.locomotion->CurrentGroundCheckDistance(), 0.01f);
}

// Drops one bot at 30 and one at 144 frames a second for the same time and compares the distances.
TEST_F(BotLocomotionTest, ExtraGravityPullsInFixedStepsWhateverTheFrameRate) {
    const float rates[] = {1.0f / 30.0f, 1.0f / 144.0f};
    float fallen[2] = {};
    for (int r = 0; r < 2; ++r) {
        Bot bot = makeBot({10.0f * static_cast<float>(r), 50.0f, 0.0f});
        bot.locomotion->Move({}, false, false);  // airborne from the first frame
        // Rounded to the nearest whole frame: 18 frames at 30 a second, 86 at 144.
        const int count = static_cast<int>(0.6f / rates[r] + 0.5f);
        for (int i = 0; i < count; ++i) {
            runtime->frame(rates[r]);
        }
        fallen[r] = 50.0f - bot.object->transform().position().y;
        runtime->destroy(*bot.object);
        frames(1);
    }
    EXPECT_NEAR(fallen[0], fallen[1], 0.05f);
    // Twice gravity: about 9.81 * 0.6^2 m, more than gravity alone would give.
    EXPECT_GT(fallen[0], 0.5f * 9.81f * 0.36f * 1.5f);
}

}  // namespace
}  // namespace arena::testing
