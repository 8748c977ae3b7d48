/*
 * Lets bots patrol, hide and strafe on an open floor and checks where they go, what they face and
 * what the animator is told. Each test first places its points, then its enemies and walls where
 * it has them, and then calls bot(), which builds the navigation if there is none yet and puts
 * together a character with three movers under one controller. The test then steps the frames and
 * reads the movers' state. Random choices are seeded in SetUp, so a run can be repeated.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ai_fixture.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/physics_layers.hpp"

namespace arena::testing {
namespace {

using ReviVar::Engines::RizaDed::HealthController;
using ReviVar::Engines::RizaDed::ThirdPersonCharacter;
using ReviVar::Engines::RizaDed::Waypoint;
using ReviVar::Engines::RizaDed::WaypointsController;

// A 40 x 40 floor with navigation; bots whose agent owns their position (their body kinematic)
// and whose locomotion driver turns them and feeds the animator.
class MoversTest : public AiTest {
  protected:
    void SetUp() override {
        engine::Random::seed(11);
        // Only the floor is made here. Navigation waits for the first bot(), when the test has
        // placed its points and walls.
        makeFloor();
    }

    // Plain pointers to the parts of one bot, for the tests to read; the scene object holds the
    // components.
    struct Bot {
        SceneObject* object;
        engine::NavMeshAgent* agent;
        engine::Animator* animator;
        TargetChecker* checker;
        PatrolMover* patrol;
        HideMover* hide;
        StrafeMover* strafe;
        HealthController* health;
    };
    Bot bot(Vector3 at) {
        if (!navigation) {
            // Built once and shared by any further bots of the test.
            makeNavigation();
        }
        Character& body = fighter("Bot", at, YELLOW);
        SceneObject& object = body.object();
        // fighter() gives a finished character, so it is switched off while the remaining parts
        // are added and set.
        object.setActive(false);
        Bot b{};
        b.object = &object;
        b.health = body.healthController.get();
        object.addComponent<engine::Rigidbody>().setIsKinematic(true);
        b.animator = &object.addComponent<engine::Animator>();
        b.animator->setController(
            resources->loadConfig<engine::AnimatorController>("Animators/Character"));
        b.agent = &object.addComponent<engine::NavMeshAgent>();
        b.agent->setSpeed(3.5f);
        object.addComponent<ThirdPersonCharacter>();
        b.checker = &object.addComponent<TargetChecker>();
        b.patrol = &object.addComponent<PatrolMover>();
        // Patrol comes before strafe by order. Hide stands between them but is forced, so it can
        // take over from either.
        b.patrol->order = 0;
        b.hide = &object.addComponent<HideMover>();
        b.hide->order = 1;
        b.hide->isForcedInvoke = true;
        // The tests bring the bot below this with a blow of 70.
        b.hide->lowHP = 40.0f;
        b.strafe = &object.addComponent<StrafeMover>();
        b.strafe->order = 2;
        auto strafeConfig = std::make_shared<StrafeConfig>();
        // Seconds between two changes of the strafe; the strafing test measures the pauses against
        // these same bounds.
        strafeConfig->minTime = 1.0f;
        strafeConfig->maxTime = 3.0f;
        b.strafe->config = {"Strafe", strafeConfig};
        auto& ai = object.addComponent<CharacterAIController>();
        // A braced list needs a single element type, and the three movers are of different
        // classes, so each pointer is cast to the common base.
        for (ReviVar::Engines::RizaDed::AICharacterMover* mover :
             {static_cast<ReviVar::Engines::RizaDed::AICharacterMover*>(b.patrol),
              static_cast<ReviVar::Engines::RizaDed::AICharacterMover*>(b.hide),
              static_cast<ReviVar::Engines::RizaDed::AICharacterMover*>(b.strafe)}) {
            ai.aICharacterMovers.emplace_back(mover);
        }
        object.setActive(true);
        return b;
    }
    // A trigger volume off the "Default" layer.
    SceneObject& volume(const std::string& name, Vector3 at) {
        // The height of the given point is ignored: the box is placed at y 1.
        SceneObject& object = box(name, {at.x, 1.0f, at.z}, {2.0f, 2.0f, 2.0f},
                                  engine::PhysicsLayers::IGNORE_RAYCAST);
        object.getComponent<engine::BoxCollider>()->setIsTrigger(true);
        return object;
    }
    WaypointsController& waypoints(const std::vector<Vector3>& points) {
        SceneObject& holder = scene().createObject("Waypoints");
        holder.setActive(false);
        auto& controller = holder.addComponent<WaypointsController>();
        for (std::size_t i = 0; i < points.size(); ++i) {
            SceneObject& point = volume("Waypoint " + std::to_string(i), points[i]);
            // volume() placed the object at height 1; this puts it back on the point itself, at
            // floor level in these tests, where a bot can walk to it.
            point.transform().setPosition(points[i]);
            controller.waypoints.emplace_back(&point.addComponent<Waypoint>());
        }
        // Activated only now, so that the controller starts with its list filled.
        holder.setActive(true);
        return controller;
    }
    HidePointController& hidePoints(const std::vector<Vector3>& points) {
        SceneObject& holder = scene().createObject("HidePoints");
        // Same order as for the waypoints: fill the list first, then activate.
        holder.setActive(false);
        auto& controller = holder.addComponent<HidePointController>();
        for (std::size_t i = 0; i < points.size(); ++i) {
            SceneObject& point = volume("Hide " + std::to_string(i), points[i]);
            point.transform().setPosition(points[i]);
            controller.hidePoints.emplace_back(&point.addComponent<HidePoint>());
        }
        holder.setActive(true);
        return controller;
    }
    // Distance over the floor, leaving height out, so a small difference in y does not count.
    static float flat(Vector3 a, Vector3 b) { return std::hypot(a.x - b.x, a.z - b.z); }
};

TEST_F(MoversTest, APatrolWalksToAnotherWaypointAtEachOneItReaches) {
    // The legs are 24 to 27 units long, at most about 7.7 seconds at speed 3.5. Forty seconds
    // leave ample time for the three arrivals asked for below.
    waypoints({{-12, 0, -12}, {12, 0, -12}, {0, 0, 12}});
    // No bot hides here, but each one carries a hide mover, so there is a point for it all the
    // same.
    hidePoints({{-15, 0, 15}});
    Bot b = bot({0, 0, 0});
    std::vector<SceneObject*> visited;
    float lowest = 0.0f;
    for (int i = 0; i < 60 * 40; ++i) {
        frames(1);
        ASSERT_TRUE(b.patrol->Enabled());
        // A target is noted only when it changes, so the list holds one entry for each walk rather
        // than one for each frame.
        if (visited.empty() || visited.back() != b.patrol->Target()) {
            visited.push_back(b.patrol->Target());
        }
        lowest = std::min(lowest, b.object->transform().position().y);
    }
    ASSERT_GE(visited.size(), 4u);
    for (std::size_t i = 1; i < visited.size(); ++i) {
        EXPECT_NE(visited[i], visited[i - 1]);
    }
    EXPECT_GT(lowest, -0.2f);
    EXPECT_GT(b.animator->getFloat("Forward"), 0.1f);
}

TEST_F(MoversTest, ABotStartingInsideItsWaypointMovesOn) {
    waypoints({{0, 0, 0}, {10, 0, 10}});
    hidePoints({{-15, 0, 15}});
    Bot b = bot({0, 0, 0});
    frames(1);
    // Drawn at random: make the first one the point it stands in, as a bot may start there.
    b.patrol->SetTarget(&runtime->findObjectsOfType<Waypoint>()[0]->object());
    // The bot is inside the volume from the beginning and must still choose the other point. Two
    // seconds at 3.5 allow up to 7 units, well over the 1 asked for.
    frames(120);
    EXPECT_NE(b.patrol->Target(), &runtime->findObjectsOfType<Waypoint>()[0]->object());
    EXPECT_GT(flat(b.object->transform().position(), {0, 0, 0}), 1.0f);
}

TEST_F(MoversTest, ALowBotHidesUnseenStandsStillAndFleesWhenSeen) {
    waypoints({{-12, 0, -12}, {12, 0, -12}});
    HidePointController& hiding = hidePoints({{-14, 0, 14}, {14, 0, 14}});
    // The enemy stands behind a wall to the south: unseen.
    fighter("Enemy", {0, 0, -16}, GREEN);
    // It also covers the hide points: the line from (-14, 14) to the enemy crosses z = -10 at x =
    // -2.8, within the wall's reach of 15 to either side.
    SceneObject& wall = box("Wall", {0, 1.5f, -10}, {30, 3, 1});
    Bot b = bot({0, 0, 0});
    frames(2);
    ASSERT_FALSE(b.checker->IsVisible());
    b.health->TakeDamage(70.0f);
    frames(1);
    ASSERT_TRUE(b.hide->Enabled());
    EXPECT_FALSE(b.patrol->Enabled());
    // Kept to compare with the target chosen after the bot is seen.
    SceneObject* point = b.hide->Target();
    ASSERT_NE(point, nullptr);

    int frame = 0;
    // The point lies about 19.8 units away, less than 6 seconds at speed 3.5; 15 seconds is the
    // limit. The loop can also end by running out of time, hence the assertion after it.
    while (!b.hide->Waiting() && frame++ < 60 * 15) {
        frames(1);
    }
    ASSERT_TRUE(b.hide->Waiting());
    EXPECT_TRUE(b.hide->IsHide());
    EXPECT_LT(flat(b.object->transform().position(), point->transform().position()), 2.0f);
    EXPECT_EQ(hiding.CurrentPoint()->object().name(), point->name());
    const Vector3 standing = b.object->transform().position();
    frames(120);
    // Exactly zero, so the animator is not left with a remnant of the walk.
    EXPECT_EQ(b.animator->getFloat("Forward"), 0.0f);
    EXPECT_EQ(b.animator->getFloat("Turn"), 0.0f);
    EXPECT_LT(flat(b.object->transform().position(), standing), 0.05f);
    EXPECT_TRUE(b.hide->Enabled());

    // Seen: the wait ends, and the forced mover heads at once for the other point.
    wall.transform().setPosition({60, 1.5f, 60});
    frame = 0;
    // Sight need not be checked in each frame, so the bot gets up to a second to notice.
    while (b.hide->Waiting() && frame++ < 60) {
        frames(1);
    }
    EXPECT_FALSE(b.hide->Waiting());
    frames(2);
    EXPECT_TRUE(b.hide->Enabled());
    EXPECT_FALSE(b.hide->IsHide());
    ASSERT_NE(b.hide->Target(), nullptr);
    // With two points in all, leaving this one means heading for the other.
    EXPECT_NE(b.hide->Target(), point);
}

TEST_F(MoversTest, StrafingPausesBetweenItsBoundsFacingTheEnemyLevel) {
    waypoints({{-12, 0, -12}, {12, 0, -12}});
    hidePoints({{-15, 0, 15}});
    // The enemy stands high above the floor: the bot turns towards it about the vertical only.
    Character& enemy = fighter("Enemy", {0, 3.0f, 12}, GREEN);
    Bot b = bot({0, 0, 0});
    frames(2);
    ASSERT_TRUE(b.checker->IsVisible());
    ASSERT_TRUE(b.strafe->Enabled());
    EXPECT_TRUE(b.animator->getBool(StrafeMover::STRAFE_ANIMATIONS));

    std::vector<double> changes;
    // The first pick has been made by now and its time is unknown, so gaps are measured only
    // between changes seen in the loop.
    int picks = b.strafe->Picks();
    for (int i = 0; i < 60 * 20; ++i) {
        frames(1);
        if (b.strafe->Picks() != picks) {
            picks = b.strafe->Picks();
            changes.push_back(engine::Time::time());
        }
        const Vector3 up = b.object->transform().up();
        // The enemy is 3 up and 12 away. Leaning towards it would tilt the bot by about 14 degrees
        // and bring up.y down to 0.97, far outside the tolerance.
        ASSERT_NEAR(up.y, 1.0f, 1e-4f);
    }
    // With pauses of about 3 seconds at most, twenty seconds hold at least six changes.
    ASSERT_GE(changes.size(), 5u);
    for (std::size_t i = 1; i < changes.size(); ++i) {
        const double gap = changes[i] - changes[i - 1];
        EXPECT_GE(gap, 1.0 - 1e-3);
        // A change is seen only at a frame, so the upper bound allows two frames more.
        EXPECT_LE(gap, 3.0 + 2.0 / 60.0);
    }
    const Vector3 toEnemy = enemy.transform().position() - b.object->transform().position();
    const float facing = ReviVar::Extensions::RelativePositionsMath::GetAngleInDegrees(
        b.object->transform().forward(), toEnemy);
    // The angle runs from 0 up to 360, so an enemy one degree to the right reads 359. Both ends
    // count as facing it.
    EXPECT_TRUE(facing < 2.0f || facing > 358.0f) << facing;

    // Out of sight: the strafe ends and the animator leaves its strafing state.
    enemy.transform().setPosition({0, 0, -25});
    // Stands just past the edge of the floor, so it lies between the enemy and a bot anywhere on
    // it.
    box("Wall", {0, 1.5f, -20.5f}, {60, 10, 1});
    frames(40);
    EXPECT_FALSE(b.strafe->Enabled());
    EXPECT_TRUE(b.patrol->Enabled());
    EXPECT_FALSE(b.animator->getBool(StrafeMover::STRAFE_ANIMATIONS));
}

TEST_F(MoversTest, EmptyPointListsAreReportedAndBotsKeepGoing) {
    engine::ScopedLogCapture capture;
    // Both controllers start with empty lists, and the blow below makes the bot want a hide point
    // that does not exist.
    scene().createObject("Waypoints").addComponent<WaypointsController>();
    scene().createObject("HidePoints").addComponent<HidePointController>();
    Bot b = bot({0, 0, 0});
    frames(2);
    b.health->TakeDamage(70.0f);
    frames(30);
    EXPECT_GE(capture.sink().count(engine::LogSeverity::Error), 3u);
    // The hide mover runs without a target: the lack is logged, and nothing breaks off the frames.
    EXPECT_TRUE(b.hide->Enabled());
    EXPECT_EQ(b.hide->Target(), nullptr);
}

}  // namespace
}  // namespace arena::testing
