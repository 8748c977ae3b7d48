/*
 * Checks which enemy a bot picks, whether it sees that enemy, whether the enemy stands in the
 * firing cone, and where a cast with spread goes. The tests place characters on team layers, add a
 * bot with a TargetChecker, then move, kill or destroy the others. The checker renews its answers
 * at its own checks and not at the moment something changes, so the tests let 31 to 60 frames pass
 * before they read it again. The last test uses SpreadTarget alone, without a checker.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "ai_fixture.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/math/quaternion.hpp"

namespace arena::testing {
namespace {

using ReviVar::Engines::RizaDed::BotAttackController;

class TargetCheckerTest : public AiTest {
  protected:
    // A yellow bot at the origin facing +Z, with its target checker.
    TargetChecker& bot(Vector3 at = {}) {
        Character& body = fighter("Bot", at, YELLOW);
        SceneObject& object = body.object();
        // Switched off so that the checker gets its range before it starts. The range of 60 is
        // well beyond the distances at which enemies stand here, 12 at most.
        object.setActive(false);
        auto& checker = object.addComponent<TargetChecker>();
        checker.rayCastDistance = 60.0f;
        object.setActive(true);
        return checker;
    }
};

TEST_F(TargetCheckerTest, TheNearestEnemyStaysTheTargetWhileItLives) {
    Character& far = fighter("Far", {0.0f, 0.0f, 12.0f}, GREEN);
    Character& near = fighter("Near", {5.0f, 0.0f, 0.0f}, GREEN);
    fighter("Friend", {1.0f, 0.0f, 0.0f}, YELLOW);
    TargetChecker& checker = bot();
    frames(1);
    // The friend at distance 1 is nearest but on the bot's own team, so two enemies remain, and
    // the one at 5 wins over the one at 12.
    EXPECT_EQ(checker.Enemies().size(), 2u);
    ASSERT_EQ(checker.TargetEnemy(), &near.object());
    // Near stands at a right angle to the bot's facing and is seen all the same: sight does not
    // depend on where the bot looks. The cone is a separate question, asked by InCone().
    EXPECT_TRUE(checker.IsVisible());
    ASSERT_NE(checker.Target(), nullptr);
    EXPECT_EQ(checker.Target()->Enemy.get(), &near.object());

    // Another comes closer: the bot keeps the living first.
    far.transform().setPosition({0.0f, 0.0f, 2.0f});
    // Far is now at 2 against Near's 5, and a second is long enough for a new check to have
    // compared them.
    frames(60);
    EXPECT_EQ(checker.TargetEnemy(), &near.object());

    // The first dies: the next check, not the blow, turns the bot to the living one.
    near.healthController->TakeDamage(1000.0f);
    ASSERT_TRUE(near.IsDead());
    // Until the next check the target is a dead character, so code that uses TargetEnemy() has to
    // reckon with that.
    EXPECT_EQ(checker.TargetEnemy(), &near.object());
    frames(31);
    EXPECT_EQ(checker.TargetEnemy(), &far.object());
    ASSERT_NE(checker.Target(), nullptr);
    EXPECT_EQ(checker.Target()->Enemy.get(), &far.object());
    EXPECT_TRUE(checker.IsVisible());

    // The last one leaves the arena: no target, nothing seen.
    runtime->destroy(far.object());
    frames(31);
    EXPECT_EQ(checker.TargetEnemy(), nullptr);
    EXPECT_EQ(checker.Target(), nullptr);
    EXPECT_FALSE(checker.IsVisible());
}

TEST_F(TargetCheckerTest, OnlyNearerDefaultObjectsOnTheRayHideTheTarget) {
    // One obstacle between or around the bot at the origin and an enemy 10 ahead. Layer 0 is
    // "Default", and yaw turns the box about the vertical.
    struct Case {
        const char* name;
        Vector3 at;
        Vector3 size;
        int layer;
        bool trigger;
        bool visible;
        float yaw = 0.0f;
    };
    // The slanting wall has its centre 7.8 from the bot, nearer than the enemy at 10. Turned by
    // -45 degrees it runs from (5, 6) towards smaller x and larger z and crosses the ray at z = 6
    // + 5 = 11, behind the enemy. Comparing centres instead of hit points would wrongly hide the
    // target.
    const Case cases[] = {
        {"open ground", {50.0f, 0.0f, 50.0f}, {1, 1, 1}, 0, false, true},
        {"a wall between", {0.0f, 1.5f, 5.0f}, {6, 3, 0.5f}, 0, false, false},
        {"a wall between on a team layer", {0.0f, 1.5f, 5.0f}, {6, 3, 0.5f}, GREEN, false, true},
        {"a trigger volume between", {0.0f, 1.5f, 5.0f}, {6, 3, 0.5f}, 0, true, true},
        {"a wall behind the target", {0.0f, 1.5f, 12.0f}, {6, 3, 0.5f}, 0, false, true},
        // Met beyond the target, though its origin is nearer to the bot than the target.
        {"a slanting wall behind", {5.0f, 1.5f, 6.0f}, {0.5f, 3, 17}, 0, false, true, -45.0f},
        {"a wall beside the ray", {4.0f, 1.5f, 5.0f}, {2, 3, 0.5f}, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Character& enemy = fighter("Enemy", {0.0f, 0.0f, 10.0f}, GREEN);
        SceneObject& obstacle = box("Obstacle", c.at, c.size, c.layer);
        obstacle.transform().setRotation(engine::Quaternion::euler(0.0f, c.yaw, 0.0f));
        obstacle.getComponent<engine::BoxCollider>()->setIsTrigger(c.trigger);
        TargetChecker& checker = bot();
        frames(1);
        // The enemy is the target in each case, also behind a wall: choosing a target and seeing
        // it are separate answers.
        ASSERT_EQ(checker.TargetEnemy(), &enemy.object());
        EXPECT_EQ(checker.IsVisible(), c.visible);

        // Moved away, the obstacle hides nothing at the next check.
        obstacle.transform().setPosition({80.0f, 0.0f, 80.0f});
        frames(40);
        EXPECT_TRUE(checker.IsVisible());
        runtime->destroy(checker.object());
        runtime->destroy(enemy.object());
        runtime->destroy(obstacle);
        frames(1);
        // The lobby's list still names this case's characters; without clearing it the next bot
        // would start among the destroyed ones.
        lobby->characters.clear();
    }
}

TEST_F(TargetCheckerTest, ABotWithoutEnemiesHasNoTargetAndSeesNothing) {
    fighter("Friend", {0.0f, 0.0f, 3.0f}, YELLOW);
    TargetChecker& checker = bot();
    frames(40);
    EXPECT_EQ(checker.TargetEnemy(), nullptr);
    EXPECT_EQ(checker.Target(), nullptr);
    EXPECT_FALSE(checker.IsVisible());

    // An enemy destroyed after being chosen leaves the bot blind, not dangling.
    Character& enemy = fighter("Enemy", {0.0f, 0.0f, 3.0f}, GREEN);
    TargetChecker& other = bot({2.0f, 0.0f, 0.0f});
    frames(1);
    // The first check comes within a frame of the bot's making, so the enemy is already chosen
    // when it is destroyed below.
    ASSERT_EQ(other.TargetEnemy(), &enemy.object());
    runtime->destroy(enemy.object());
    frames(40);
    EXPECT_EQ(other.TargetEnemy(), nullptr);
    EXPECT_FALSE(other.IsVisible());
}

TEST_F(TargetCheckerTest, TheFiringConeIsFovEitherSideOfTheFacing) {
    // The fov is measured to each side, so 30 makes a cone 60 wide: 29 degrees fires, 40 does not.
    struct Case {
        float degrees;  // to the right of the bot's facing
        bool fires;
    };
    const Case cases[] = {{0.0f, true},   {20.0f, true},   {-20.0f, true}, {29.0f, true},
                          {40.0f, false}, {-40.0f, false}, {180.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        const Vector3 at = engine::Quaternion::euler(0.0f, c.degrees, 0.0f) * Vector3{0, 0, 8};
        Character& enemy = fighter("Enemy", at, GREEN);
        TargetChecker& checker = bot();
        // Switched off again so that the attack controller has its checker and its fov before it
        // starts.
        checker.object().setActive(false);
        auto& attack = checker.object().addComponent<BotAttackController>();
        attack.targetChecker = &checker;
        attack.fov = 30.0f;
        checker.object().setActive(true);
        frames(1);
        // The enemy is seen in each case, even straight behind, so the answer below depends on the
        // angle alone.
        ASSERT_TRUE(checker.IsVisible());
        EXPECT_EQ(attack.InCone(), c.fires);
        runtime->destroy(checker.object());
        runtime->destroy(enemy.object());
        frames(1);
        lobby->characters.clear();
    }
}

// A cast that goes wide keeps its length from the hand and lands inside its cone, all round it;
// without a spread, or without a hand to measure from, it aims true.
TEST_F(TargetCheckerTest, ASpreadCastLandsInsideItsConeAndAllRoundIt) {
    using ReviVar::Engines::RizaDed::SpreadTarget;
    engine::Random::seed(3);
    SceneObject& hand = scene().createObject("Hand");
    hand.transform().setPosition({0.0f, 1.5f, 0.0f});
    SceneObject& enemy = scene().createObject("Enemy");
    enemy.transform().setPosition({3.0f, 0.0f, 10.0f});
    SpreadTarget target;
    target.Enemy = &enemy;
    // The aim point lies 1 above the enemy's origin. No hand is set yet, so this is the true aim.
    EXPECT_TRUE(engine::approxEqual(target.GetTarget(), Vector3{3.0f, 1.0f, 10.0f}));
    target.origin = &hand;
    // The true line from the hand, (3, -0.5, 10), about 10.45 long.
    const Vector3 line = Vector3{3.0f, 1.0f, 10.0f} - hand.transform().position();
    for (const float spread : {0.0f, 5.0f, 20.0f}) {
        SCOPED_TRACE(spread);
        float widest = 0.0f;
        int left = 0;
        int above = 0;
        for (int i = 0; i < 400; ++i) {
            // Draw() picks a new deviation and GetTarget() applies it, so each round of the loop
            // measures one cast.
            target.Draw(spread);
            const Vector3 aimed = target.GetTarget() - hand.transform().position();
            EXPECT_NEAR(aimed.magnitude(), line.magnitude(), 1e-3f);
            const float off = Vector3::angle(line, aimed);
            EXPECT_LE(off, spread + 0.01f);
            widest = std::max(widest, off);
            // For a line pointing roughly along +Z the cross product's y is negative when the cast
            // goes towards -X, which is the left.
            left += Vector3::cross(line, aimed).y < 0.0f ? 1 : 0;
            // Dividing by the length compares the steepness of the two lines: the cast counts as
            // above when it rises more than the true one.
            above += aimed.y / aimed.magnitude() > line.y / line.magnitude() ? 1 : 0;
        }
        if (spread > 0.0f) {
            EXPECT_GT(widest, spread * 0.9f);
            // An even split of 400 casts gives 200 to a side with a standard deviation of 10, so
            // 120 to 280 is a wide margin that still catches a spread leaning to one side.
            EXPECT_GT(left, 120);
            EXPECT_LT(left, 280);
            EXPECT_GT(above, 120);
            EXPECT_LT(above, 280);
        } else {
            EXPECT_LT(widest, 0.05f);
        }
    }
    target.Enemy = nullptr;
    EXPECT_FALSE(target.CanAim().ok());
}

}  // namespace
}  // namespace arena::testing
