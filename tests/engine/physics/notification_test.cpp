/*
 * Checks which trigger and collision callbacks reach which objects, how often and in what order.
 * Listeners on the objects append a line per callback to one shared journal; a test moves bodies
 * for some fixed steps, then takes the journal and compares it as an ordered list. Since taking
 * also empties it, each comparison covers just the steps since the one before. Later tests remove,
 * hide or destroy objects while they overlap, some from inside a callback, and check that no stale
 * notification follows.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "physics_fixture.hpp"

namespace engine::testing {
namespace {

using testing::PrintTo;

using Journal = std::vector<std::string>;

// Adds the shared journal and two ready-made participants. The listeners keep a pointer to
// journal, so it has to stay in place while they live.
class NotificationTest : public PhysicsTest {
  protected:
    Journal journal;
    // Returns the entries and leaves an empty journal in one step.
    Journal take() { return std::exchange(journal, {}); }

    // A 2 m trigger cube at the origin.
    SceneObject& zone() {
        SceneObject& object = place("zone", {0, 0, 0});
        BoxCollider& box = object.addComponent<BoxCollider>();
        box.setSize({2, 2, 2});
        box.setIsTrigger(true);
        // Attached here, so this listener comes before receivers that a test adds to the zone
        // later; the Shredder test depends on that order.
        object.addComponent<Listener>(journal, "zone");
        return object;
    }
    Rigidbody& ball(Vector3 position, Vector3 velocity) {
        Rigidbody& body = sphereBody("ball", position, 0.25f);
        // Without gravity the ball keeps a straight line, and its position follows from speed
        // times steps.
        body.setUseGravity(false);
        body.setVelocity(velocity);
        body.object().addComponent<Listener>(journal, "ball");
        return body;
    }
};

TEST_F(NotificationTest, TriggerCrossedOnceRaisesOneEnterAndOneExitOnBothSides) {
    zone();
    Rigidbody& crossing = ball({-4, 0, 0}, {8, 0, 0});
    // At 8 m/s and 0.02 s a step the ball covers 4.8 and reaches x = 0.8, still inside the zone.
    // It leaves at x = 1.25, its radius past the face, which falls in the second batch.
    steps(30);
    EXPECT_EQ(take(), (Journal{"zone:enter:ball", "ball:enter:zone"}));
    steps(30);
    EXPECT_EQ(take(), (Journal{"zone:exit:ball", "ball:exit:zone"}));
    EXPECT_GT(crossing.transform().position().x, 3.0f) << "a trigger does not stop anything";
}

TEST_F(NotificationTest, TriggerOnAMovingBodyNotifiesItsBodysObject) {
    staticBox("wall", {0, 0, 0}, {1, 4, 4}).object().addComponent<Listener>(journal, "wall");
    SceneObject& runner = place("runner", {-4, 0, 0});
    Rigidbody& body = runner.addComponent<Rigidbody>();
    body.setUseGravity(false);
    body.setVelocity({4, 0, 0});
    runner.addComponent<Listener>(journal, "runner");
    SceneObject& sensor = place("sensor", {-4, 0, 0}, &runner);
    // The sensor has no listener of its own. The wall hears the name of the collider's object,
    // sensor, while the callback for the sensor's side goes to runner, which holds the body.
    sensor.addComponent<SphereCollider>().setIsTrigger(true);
    // 40 steps at 4 m/s end at x = -0.8: past first touch at x = -1, yet still overlapping, so no
    // exit is due.
    steps(40);
    EXPECT_EQ(take(), (Journal{"wall:enter:sensor", "runner:enter:wall"}));
}

TEST_F(NotificationTest, StaticTriggerOverStaticColliderStaysQuiet) {
    zone();
    // Both colliders lack a body and overlap from the start, yet neither side may be told.
    staticBox("rock", {0, 0, 0}, {1, 1, 1}).object().addComponent<Listener>(journal, "rock");
    steps(10);
    EXPECT_TRUE(take().empty());
}

TEST_F(NotificationTest, CollisionEnterOnFirstContactWithTheOtherCollider) {
    ground().object().addComponent<Listener>(journal, "ground");
    Rigidbody& dropped = sphereBody("ball", {0, 2, 0});
    Listener& listener = dropped.object().addComponent<Listener>(journal, "ball");
    // Two seconds cover the fall and the rest on the ground; lasting contact must not add a second
    // hit.
    steps(100);
    EXPECT_EQ(take(), (Journal{"ground:hit:ball", "ball:hit:ground"}));
    EXPECT_EQ(listener.lastCollision.self, "ball");
    EXPECT_GE(listener.lastCollision.contacts, 1u);
    // Seen from the ball, the normal points away from the ground, towards the ball.
    EXPECT_TRUE(approxEqual(listener.lastCollision.normal, Vector3::up(), 1e-3f));
    // It fell about 1.5 m: the ground comes at it at about 5.4 m/s.
    EXPECT_NEAR(listener.lastCollision.relativeVelocity.y, 5.4f, 0.3f);

    // Teleporting the ball away ends the contact, which must be reported on both sides in the next
    // step.
    dropped.transform().setPosition({0, 5, 0});
    steps(1);
    EXPECT_EQ(take(), (Journal{"ground:left:ball", "ball:left:ground"}));
}

TEST_F(NotificationTest, ABodyPassesThroughTheOneItIgnoresAndHitsTheNext) {
    for (const bool continuous : {false, true}) {
        SCOPED_TRACE(continuous ? "continuous" : "discrete");
        // The first round's wall and ball stay in the scene, so the second round plays 10 further
        // along z.
        const float z = continuous ? 10.0f : 0.0f;
        // Thrown through a heavy standing body towards a wall behind it.
        SceneObject& caster = place("caster", {0, 0, z});
        caster.addComponent<CapsuleCollider>();
        Rigidbody& casterBody = caster.addComponent<Rigidbody>();
        casterBody.setUseGravity(false);
        casterBody.setMass(10.0f);
        caster.addComponent<Listener>(journal, "caster");
        staticBox("wall", {4, 0, z}, {0.5f, 4, 4}).object().addComponent<Listener>(journal, "wall");
        // At 60 m/s the ball moves 1.2 per step, more than the 0.5 thickness of the wall, so a
        // discrete check could step over it.
        Rigidbody& thrown = ball({-2, 0, z}, {continuous ? 60.0f : 8.0f, 0, 0});
        if (continuous) {
            thrown.setCollisionDetectionMode(CollisionDetectionMode::Continuous);
        }
        thrown.ignoreCollisionsWith(&casterBody);
        steps(60);
        const Journal passed = take();
        // Searched for rather than compared whole, since a rebound may add other entries.
        EXPECT_NE(std::find(passed.begin(), passed.end(), "ball:hit:wall"), passed.end());
        for (const std::string& entry : passed) {
            EXPECT_EQ(entry.find("caster"), std::string::npos) << entry;
        }
        EXPECT_TRUE(approxEqual(caster.transform().position(), {0, 0, z})) << "not pushed";
        EXPECT_TRUE(approxEqual(casterBody.velocity(), Vector3::zero()));

        // Cleared, the next throw meets it.
        thrown.ignoreCollisionsWith(nullptr);
        thrown.transform().setPosition({-2, 0, z});
        thrown.setVelocity({8, 0, 0});
        steps(30);
        const Journal hits = take();
        ASSERT_FALSE(hits.empty());
        EXPECT_EQ(hits.front(), "caster:hit:ball");
        runtime->destroyImmediate(caster);
        steps(1);
        // Drops whatever the caster's removal reported, so the next round starts with an empty
        // journal.
        take();
    }
}

// A way for the ball to leave the world: destroyed when the flag is set, deactivated otherwise.
struct Leaving {
    const char* name;
    bool destroy;
};

class TriggerLeaveTest : public NotificationTest, public ::testing::WithParamInterface<Leaving> {};

TEST_P(TriggerLeaveTest, ColliderThatLeavesTheWorldInsideATriggerGetsNoMoreCallbacks) {
    zone();
    Rigidbody& resting = ball({0, 0, 0}, Vector3::zero());
    steps(2);
    EXPECT_EQ(take(), (Journal{"zone:enter:ball", "ball:enter:zone"}));
    SceneObject& object = resting.object();
    if (GetParam().destroy) {
        runtime->destroy(object);
        steps(5);
        EXPECT_TRUE(take().empty());
        // The object is gone, so the reactivation part below must not touch it.
        return;
    }
    object.setActive(false);
    steps(5);
    EXPECT_TRUE(take().empty());
    // Coming back inside the zone counts as a new entry, though leaving by deactivation raised no
    // exit.
    object.setActive(true);
    steps(2);
    EXPECT_EQ(take(), (Journal{"zone:enter:ball", "ball:enter:zone"}));
}

INSTANTIATE_TEST_SUITE_P(Ways, TriggerLeaveTest,
                         ::testing::Values(Leaving{"Deactivated", false},
                                           Leaving{"Destroyed", true}),
                         RowName());

// Destroys whatever enters at once, as an explosion or a pool might.
class Shredder : public Component, public PhysicsReceiver {
  public:
    explicit Shredder(Journal& journal) : journal_(&journal) {}
    void onTriggerEnter(Collider& other) override {
        // The name is read first, because other no longer exists after the destruction.
        journal_->push_back("shredder:enter:" + other.object().name());
        Runtime::current().destroyImmediate(other.object());
    }

  private:
    Journal* journal_;
};

TEST_F(NotificationTest, ReceiverThatDestroysTheOtherStopsTheRestOfItsNotifications) {
    // The zone's listener hears first, then the shredder destroys the ball: the ball's own
    // listener, next in line, must not hear of it.
    zone().addComponent<Shredder>(journal);
    ball({0, 0, 0}, Vector3::zero());
    // Renames the object alone; its listener still signs as ball. A stray callback on its side
    // would appear as ball:enter:zone.
    ball({0.7f, 0, 0}, Vector3::zero()).object().setName("second");
    steps(3);
    EXPECT_EQ(take(), (Journal{"zone:enter:ball", "shredder:enter:ball", "zone:enter:second",
                               "shredder:enter:second"}));
    EXPECT_TRUE(runtime->findObjectsOfType<Rigidbody>().empty());
    steps(3);
    EXPECT_TRUE(take().empty());
}

TEST_F(NotificationTest, TriggerThatHidesItselfOnEntryIsSafe) {
    // A portal closes as soon as something goes through.
    class Portal : public Component, public PhysicsReceiver {
      public:
        void onTriggerEnter(Collider&) override {
            ++used;
            object().setActive(false);
        }
        int used = 0;
    };
    SceneObject& gate = zone();
    Portal& portal = gate.addComponent<Portal>();
    ball({-2, 0, 0}, {10, 0, 0});
    // Starts 1.5 further back and would reach the zone about 7 steps after the first ball, well
    // within the 20 steps. used staying at 1 shows that the hidden trigger is out of play.
    ball({-3.5f, 0, 0}, {10, 0, 0}).object().setName("later");
    steps(20);
    EXPECT_EQ(portal.used, 1);
    EXPECT_FALSE(gate.activeInHierarchy());
    // The ball is not told about a trigger that has already gone.
    EXPECT_EQ(take(), (Journal{"zone:enter:ball"}));
}

}  // namespace
}  // namespace engine::testing
