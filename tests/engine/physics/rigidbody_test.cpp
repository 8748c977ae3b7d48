/*
 * Checks how rigid bodies move, collide and stay matched to their scene objects, from free fall
 * and force modes to pooling and system ownership. Tests usually place objects with the fixture's
 * helpers, set up the body, advance fixed steps and compare with values worked out by hand. Data
 * flows both ways: a simulated body moves its transform, and a transform set from outside moves
 * the body at the next step. The later tests concern lifetime: colliders sharing a body, copies,
 * disabled bodies, objects that leave and return, and a second system beside the first.
 */
#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "engine/math/mathf.hpp"
#include "engine/physics/physics_types.hpp"
#include "physics_fixture.hpp"

namespace engine::testing {
namespace {

using testing::PrintTo;

using RigidbodyTest = PhysicsTest;

TEST_F(RigidbodyTest, FreeFallCoversHalfGTSquaredInOneSecond) {
    Rigidbody& ball = sphereBody("ball", {0, 100, 0});
    steps(50);
    const float fallen = 100.0f - ball.transform().position().y;
    // 50 steps of 0.02 s make one second. Adding g * dt to the velocity and then moving by the
    // full new velocity would give 9.81 * 0.0004 * 1275, about 5.00, which is outside this 1
    // percent band around 4.905.
    EXPECT_NEAR(fallen, 4.905f, 0.01f * 4.905f);
    EXPECT_NEAR(ball.velocity().y, -9.81f, 0.01f * 9.81f);
    EXPECT_EQ(ball.transform().position(), ball.position());  // the body moved its object
}

TEST_F(RigidbodyTest, GravityFollowsTheGlobalSettingAndTheBodysSwitch) {
    Physics::setGravity({0, 0, 2});
    Rigidbody& pulled = sphereBody("pulled", {0, 0, 0});
    Rigidbody& floating = sphereBody("floating", {5, 0, 0});
    floating.setUseGravity(false);
    steps(10);
    // Acceleration 2 over 10 steps of 0.02 s gives 0.4.
    EXPECT_NEAR(pulled.velocity().z, 0.4f, 1e-5f);
    EXPECT_EQ(floating.velocity(), Vector3::zero());
    EXPECT_EQ(floating.transform().position(), Vector3(5, 0, 0));
}

// One row per force mode; change is the velocity the body should gain from a single call.
struct ForceCase {
    const char* name;
    ForceMode mode;
    Vector3 force;
    float mass;
    Vector3 change;
};

class ForceModeTest : public PhysicsTest, public ::testing::WithParamInterface<ForceCase> {};

TEST_P(ForceModeTest, OneStepChangesVelocityByTheModesFormulaOnce) {
    const ForceCase& c = GetParam();
    Rigidbody& body = sphereBody("body", {0, 0, 0});
    body.setUseGravity(false);
    body.setMass(c.mass);
    // A starting velocity shows that the force adds to the motion instead of replacing it.
    body.setVelocity({1, 0, 0});
    body.addForce(c.force, c.mode);
    EXPECT_EQ(body.velocity(), Vector3(1, 0, 0)) << "forces wait for the fixed step";
    steps(1);
    const Vector3 expected = Vector3(1, 0, 0) + c.change;
    EXPECT_FLOAT_EQ(body.velocity().x, expected.x);
    EXPECT_FLOAT_EQ(body.velocity().y, expected.y);
    EXPECT_FLOAT_EQ(body.velocity().z, expected.z);
    steps(3);
    // Equal to the last bit after three more steps: the force is used up and nothing else slows
    // the body.
    EXPECT_EQ(body.velocity(), expected) << "a force applies to one step only";
}

constexpr float DT = Time::FIXED_STEP;

// The first row is a spell's launch: force x physics step / mass.
INSTANTIATE_TEST_SUITE_P(
    Modes, ForceModeTest,
    ::testing::Values(
        ForceCase{"Force", ForceMode::Force, {1000, 0, 0}, 2, {1000 * DT / 2, 0, 0}},
        ForceCase{"Acceleration", ForceMode::Acceleration, {0, 5, 0}, 4, {0, 5 * DT, 0}},
        ForceCase{"Impulse", ForceMode::Impulse, {0, 0, 6}, 3, {0, 0, 2}},
        ForceCase{"VelocityChange", ForceMode::VelocityChange, {1, 2, 3}, 5, {1, 2, 3}}),
    RowName());

TEST_F(RigidbodyTest, ForcesOfOneStepAddUpWithGravity) {
    // An arcing spell: the aimed force and an upward one in the same step, gravity on.
    Rigidbody& spell = sphereBody("spell", {0, 10, 0});
    spell.addForce({0, 0, 500}, ForceMode::Force);
    spell.addForce({0, 300, 0}, ForceMode::Force);
    steps(1);
    // No mass is divided out, as the default mass is 1: 500 * 0.02 = 10. Upwards, 6 from the force
    // less 0.1962 of gravity leaves about 5.80.
    EXPECT_FLOAT_EQ(spell.velocity().z, 500 * DT);
    EXPECT_FLOAT_EQ(spell.velocity().y, 300 * DT - 9.81f * DT);
}

TEST_F(RigidbodyTest, KinematicBodyIgnoresForcesAndGravityButPushesWhenMoved) {
    ground();
    SceneObject& pusher = place("pusher", {-2, 1, 0});
    pusher.addComponent<BoxCollider>().setSize({1, 2, 4});
    Rigidbody& kinematic = pusher.addComponent<Rigidbody>();
    kinematic.setIsKinematic(true);
    // Strong enough to throw a dynamic body far up within the ten steps; this one has to stay
    // exactly where it was.
    kinematic.addForce({0, 1000, 0}, ForceMode::Impulse);
    Rigidbody& ball = sphereBody("ball", {0, 0.5f, 0});
    steps(10);
    EXPECT_EQ(pusher.transform().position(), Vector3(-2, 1, 0));
    for (int i = 1; i <= 30; ++i) {
        // Moves 0.1 per step, from x = -1.9 to x = 1. The box's leading face ends at x = 1.5, so a
        // ball that began at x = 0 must have been pushed.
        kinematic.movePosition({-2.0f + 0.1f * static_cast<float>(i), 1, 0});
        steps(1);
    }
    EXPECT_NEAR(pusher.transform().position().x, 1.0f, 1e-5f);
    EXPECT_GT(ball.transform().position().x, 1.4f) << "the ball was pushed ahead of the box";
}

// Which motions a set of constraints leaves open: the two flags choose between the upper and the
// lower bound for tilt and for travel.
struct LockCase {
    const char* name;
    RigidbodyConstraints constraints;
    bool staysUpright;
    bool staysPut;
};

class ConstraintTest : public PhysicsTest, public ::testing::WithParamInterface<LockCase> {};

TEST_P(ConstraintTest, OffCentreHitTurnsOrMovesOnlyWhatIsFree) {
    const LockCase& c = GetParam();
    SceneObject& standing = place("standing", {0, 0, 0});
    CapsuleCollider& capsule = standing.addComponent<CapsuleCollider>();
    capsule.setHeight(2);
    Rigidbody& body = standing.addComponent<Rigidbody>();
    body.setUseGravity(false);
    body.setConstraints(c.constraints);

    // A heavy ball hits the capsule high up, well above its centre.
    Rigidbody& ball = sphereBody("ball", {-3, 0.8f, 0}, 0.2f);
    ball.setUseGravity(false);
    ball.setMass(5);
    // The hit lands 0.8 above the capsule's centre, so it has a lever arm and turns a free body as
    // well as moving it.
    ball.setVelocity({20, 0, 0});
    steps(25);

    const float tilt = Quaternion::angle(standing.transform().rotation(), Quaternion::identity());
    if (c.staysUpright) {
        EXPECT_LT(tilt, 0.01f);
        // Exactly zero: a locked axis must take up no spin at all.
        EXPECT_EQ(body.angularVelocity(), Vector3::zero());
    } else {
        EXPECT_GT(tilt, 5.0f);
    }
    const float moved = standing.transform().position().magnitude();
    if (c.staysPut) {
        EXPECT_LT(moved, 1e-4f);
    } else {
        EXPECT_GT(moved, 0.5f);
    }
    // Without this, a ball that missed would let the frozen rows pass.
    EXPECT_LT(ball.velocity().x, 20.0f) << "the ball did hit";
}

INSTANTIATE_TEST_SUITE_P(
    Locks, ConstraintTest,
    ::testing::Values(LockCase{"Free", RigidbodyConstraints::None, false, false},
                      LockCase{"FrozenRotation", RigidbodyConstraints::FreezeRotation, true, false},
                      LockCase{"FrozenAll", RigidbodyConstraints::FreezeAll, true, true}),
    RowName());

TEST_F(RigidbodyTest, ABodyTurnsAboutItsCentreOfMassAndItsObjectGoesRoundIt) {
    // A standing capsule with its origin at its feet and its mass at its middle.
    SceneObject& object = place("log", {2, 5, 0});
    CapsuleCollider& capsule = object.addComponent<CapsuleCollider>();
    capsule.setCenter({0, 0.9f, 0});
    capsule.setHeight(1.8f);
    capsule.setRadius(0.35f);
    Rigidbody& body = object.addComponent<Rigidbody>();
    body.setUseGravity(false);
    // Drag would slow the spin, and the half turn below would fall short.
    body.setAngularDrag(0.0f);
    body.setCenterOfMass({0, 0.9f, 0});
    EXPECT_TRUE(approxEqual(body.worldCenterOfMass(), {2, 5.9f, 0}));
    // A push through the centre moves it without a turn.
    body.addForceAtPosition({10, 0, 0}, body.worldCenterOfMass(), ForceMode::Impulse);
    steps(1);
    EXPECT_TRUE(approxEqual(body.angularVelocity(), Vector3::zero(), 1e-4f));
    // An impulse of 10 on the default mass of 1.
    EXPECT_NEAR(body.velocity().x, 10.0f, 1e-3f);
    // Stopped before the centre is noted, so the spin that follows must leave the centre where it
    // is.
    body.setVelocity(Vector3::zero());
    const Vector3 centre = body.worldCenterOfMass();
    // Half a turn about the forward axis in a second: the feet go over the top.
    body.setAngularVelocity({0, 0, mathf::PI});
    // PI radians a second for 50 steps of 0.02 s is half a turn.
    steps(50);
    EXPECT_TRUE(approxEqual(body.worldCenterOfMass(), centre, 1e-3f));
    // The origin was 0.9 below the centre and is now as far above it.
    EXPECT_TRUE(approxEqual(object.transform().position(), centre + Vector3{0, 0.9f, 0}, 1e-2f));
    EXPECT_TRUE(approxEqual(body.position(), object.transform().position(), 1e-4f));
    // Moving the object carries the centre with it.
    body.setAngularVelocity(Vector3::zero());
    object.transform().setPosition({0, 10, 0});
    steps(1);
    EXPECT_TRUE(approxEqual(object.transform().position(), {0, 10, 0}, 1e-3f));
    // The object is still upside down, so its centre hangs 0.9 below the origin: 10 - 0.9 = 9.1.
    EXPECT_TRUE(approxEqual(body.worldCenterOfMass(), {0, 9.1f, 0}, 1e-2f));
}

TEST_F(RigidbodyTest, ATippedBodyFallsOverOrStandsBackUpByWhereItsMassIs) {
    ground();
    struct Case {
        const char* name;
        float massHeight;
        bool fallsOver;
    };
    for (const Case& c : {Case{"at the feet", 0.0f, false}, Case{"at the middle", 0.9f, true}}) {
        SCOPED_TRACE(c.name);
        // The two bodies stand 10 apart, so one cannot touch the other when it falls.
        SceneObject& object = place(c.name, {c.fallsOver ? 5.0f : -5.0f, 0, 0});
        object.transform().setRotation(Quaternion::euler(20.0f, 0.0f, 0.0f));
        CapsuleCollider& capsule = object.addComponent<CapsuleCollider>();
        capsule.setCenter({0, 0.9f, 0});
        capsule.setHeight(1.8f);
        capsule.setRadius(0.35f);
        Rigidbody& body = object.addComponent<Rigidbody>();
        body.setMass(10.0f);
        body.setAngularDrag(1.0f);
        // The capsule rolls on its lower cap, whose centre is 0.35 above the feet. Mass below that
        // point pulls a tilted body upright again; mass above it, as at 0.9, pulls it over.
        body.setCenterOfMass({0, c.massHeight, 0});
        steps(250);
        // The height of the up vector is the cosine of the tilt: 1 when upright, 0 when lying,
        // about 0.94 at the starting 20 degrees.
        const float up = object.transform().up().y;
        if (c.fallsOver) {
            EXPECT_LT(up, 0.1f) << "lying";
        } else {
            EXPECT_GT(up, 0.9f) << "standing";
        }
    }
}

TEST_F(RigidbodyTest, BodyComesToRestOnTheGround) {
    ground();
    Rigidbody& ball = sphereBody("ball", {0, 3, 0});
    // The drop of 2.5 takes about 0.7 s; the rest of the two seconds is for settling at the
    // sphere's radius.
    steps(100);
    EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.02f);
    EXPECT_LT(ball.velocity().magnitude(), 0.05f);
}

TEST_F(RigidbodyTest, MovingTheObjectTeleportsTheBodyKeepingItsVelocity) {
    Rigidbody& ball = sphereBody("ball", {0, 0, 0});
    ball.setUseGravity(false);
    ball.setVelocity({0, 0, 5});
    steps(10);
    EXPECT_NEAR(ball.transform().position().z, 1.0f, 1e-4f);

    const Quaternion turned = Quaternion::euler(0, 90, 0);
    ball.transform().setPositionAndRotation({7, 3, 0}, turned);
    steps(1);
    EXPECT_NEAR(ball.transform().position().x, 7.0f, 1e-5f);
    EXPECT_NEAR(ball.transform().position().y, 3.0f, 1e-5f);
    // One step at 5 m/s adds 0.1 along world z. The velocity is neither lost in the teleport nor
    // turned with the new rotation.
    EXPECT_NEAR(ball.transform().position().z, 0.1f, 1e-5f);
    EXPECT_NEAR(ball.position().z, 0.1f, 1e-5f);
    EXPECT_TRUE(approxEqual(ball.rotation(), turned, 1e-5f));
    EXPECT_TRUE(approxEqual(ball.transform().rotation(), turned, 1e-5f));
}

// Only what moved is handed to Bullet again: handing it a body wakes the body, so a sleeping one
// shows what the step took for a move.
TEST_F(RigidbodyTest, OnlyMovedBodiesAreHandedToBulletAgain) {
    ground();
    SceneObject& holder = place("holder", {0, 0, 0});
    SceneObject& bystander = place("bystander", {9, 0, 9});
    Rigidbody& ball = sphereBody("ball", {0, 0.5f, 0});
    ball.object().setParent(&holder);
    // Three seconds, long enough for the ball to settle and be put to sleep; the assertion below
    // makes that a precondition for the rest.
    steps(150);
    ASSERT_TRUE(ball.isSleeping());
    const Vector3 resting = ball.position();

    ball.transform().setPosition(ball.transform().position());  // the value it has
    // Changes the order of the ball's parent among its siblings without changing a pose, so it
    // must not count as a move.
    holder.transform().setAsLastSibling();
    // A real move, but of an object unrelated to the ball.
    bystander.transform().setPosition({-9, 0, -9});
    steps(1);
    EXPECT_TRUE(ball.isSleeping());
    EXPECT_EQ(ball.position(), resting);

    // The ball's local position stays the same, but its world position shifts by 5 through the
    // parent, so its body has to be updated and woken.
    holder.transform().setPosition({5, 0, 0});
    steps(1);
    EXPECT_FALSE(ball.isSleeping());
    EXPECT_NEAR(ball.position().x, resting.x + 5.0f, 1e-4f);
}

TEST_F(RigidbodyTest, ChildCollidersBelongToTheNearestBodyAbove) {
    ground();
    // A body with no collider of its own and a box hanging 1 below it.
    SceneObject& parent = place("parent", {0, 4, 0});
    Rigidbody& body = parent.addComponent<Rigidbody>();
    SceneObject& hanging = place("hanging", {0, 3, 0}, &parent);
    BoxCollider& box = hanging.addComponent<BoxCollider>();
    // A grandchild with its own body keeps its collider to itself.
    SceneObject& rider = place("rider", {3, 4, 0}, &hanging);
    SphereCollider& riderCollider = rider.addComponent<SphereCollider>();
    Rigidbody& riderBody = rider.addComponent<Rigidbody>();

    // The owning body is known as soon as the components exist, before a step has run.
    EXPECT_EQ(box.attachedRigidbody(), &body);
    EXPECT_EQ(riderCollider.attachedRigidbody(), &riderBody);
    steps(150);
    // Resting on the box's bottom face, the parent stays 1.5 above the ground.
    EXPECT_NEAR(parent.transform().position().y, 1.5f, 0.03f);
    // The rider fell by itself, not also carried down by the body it hangs under.
    EXPECT_NEAR(rider.transform().position().y, 0.5f, 0.03f);
    // Straight down from where it started, with no sideways pull from the body above it.
    EXPECT_NEAR(rider.transform().position().x, 3.0f, 0.03f);

    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast({0, 10, 0}, Vector3::down(), hit));
    EXPECT_EQ(hit.collider.get(), &box);
    EXPECT_EQ(hit.rigidbody(), &body);
    // The hit names the collider that was struck, but its object is the one holding the body,
    // parent and not hanging.
    EXPECT_EQ(hit.object(), &parent);
}

TEST_F(RigidbodyTest, SeveralCollidersOnOneObjectMakeOneShape) {
    ground();
    // A dumbbell: two balls 2 apart on one body.
    SceneObject& dumbbell = place("dumbbell", {0, 3, 0});
    SphereCollider& left = dumbbell.addComponent<SphereCollider>();
    left.setCenter({-1, 0, 0});
    SphereCollider& right = dumbbell.addComponent<SphereCollider>();
    right.setCenter({1, 0, 0});
    dumbbell.addComponent<Rigidbody>();
    steps(100);
    EXPECT_NEAR(dumbbell.transform().position().y, 0.5f, 0.02f);
    // Two supports 2 apart keep the body level.
    EXPECT_LT(Quaternion::angle(dumbbell.transform().rotation(), Quaternion::identity()), 1.0f);

    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast({1, 5, 0}, Vector3::down(), hit));
    EXPECT_EQ(hit.collider.get(), &right);
    ASSERT_TRUE(Physics::raycast({-1, 5, 0}, Vector3::down(), hit));
    EXPECT_EQ(hit.collider.get(), &left);
    // The ray ends at y = 0.5, above the ground, so a hit could come just from the dumbbell
    // itself. The balls leave x from -0.5 to 0.5 free.
    EXPECT_FALSE(Physics::raycast({0, 5, 0}, Vector3::down(), hit, 4.5f)) << "the gap between";

    // Without one ball the body tips over onto its side; the other stays a part of it.
    right.setEnabled(false);
    // No step has run since the collider was disabled, so the query must already see the change.
    EXPECT_FALSE(Physics::raycast({1, 5, 0}, Vector3::down(), hit, 4.5f));
    steps(100);
    EXPECT_EQ(left.attachedRigidbody(), dumbbell.getComponent<Rigidbody>());
    EXPECT_NEAR(left.bounds().center.y, 0.5f, 0.02f);
}

TEST_F(RigidbodyTest, CopiedObjectGetsABodyOfItsOwn) {
    registerPhysicsTypes();  // copies take what the types describe
    Rigidbody& original = sphereBody("ball", {0, 10, 0});
    original.setMass(3);
    original.setUseGravity(false);
    SceneObject* copy =
        runtime->instantiate(original.object(), Vector3(5, 10, 0), Quaternion::identity());
    ASSERT_NE(copy, nullptr);
    Rigidbody* body = copy->getComponent<Rigidbody>();
    ASSERT_NE(body, nullptr);
    // A configured value has to come across with the copy.
    EXPECT_EQ(body->mass(), 3.0f);
    body->addForce({0, 0, 6}, ForceMode::Impulse);
    steps(1);
    // Impulse 6 over the copied mass 3 gives 2; the original must feel nothing of it.
    EXPECT_FLOAT_EQ(body->velocity().z, 2.0f);
    EXPECT_EQ(original.velocity(), Vector3::zero());
    EXPECT_EQ(copy->getComponent<SphereCollider>()->attachedRigidbody(), body);
}

TEST_F(RigidbodyTest, DisablingTheBodyLeavesItsCollidersStatic) {
    SceneObject& crate = place("crate", {0, 0, 0});
    BoxCollider& box = crate.addComponent<BoxCollider>();
    Rigidbody& body = crate.addComponent<Rigidbody>();
    steps(5);
    EXPECT_LT(crate.transform().position().y, 0.0f);
    body.setEnabled(false);
    const Vector3 stopped = crate.transform().position();
    steps(5);
    // Exact equality: a collider without an active body no longer falls, yet the ray below still
    // finds it.
    EXPECT_EQ(crate.transform().position(), stopped);
    EXPECT_EQ(box.attachedRigidbody(), nullptr);
    EXPECT_TRUE(Physics::raycast({0, 10, 0}, Vector3::down()));
}

// A pooled object goes out of the world and comes back; the system keeps its records and Bullet
// objects meanwhile, and must give back what the object is now, not what it was.
struct ReturnCase {
    // One way of changing an object while it is out of the world. whileOut is a plain function
    // pointer, so the rows can use lambdas without captures.
    const char* name;
    bool withBody;
    void (*whileOut)(SceneObject& object);
    float hitDistance;  // of a ray cast down from y = 10 onto the object at the origin
};

class ReturnToWorldTest : public PhysicsTest, public ::testing::WithParamInterface<ReturnCase> {};

TEST_P(ReturnToWorldTest, ComesBackAsItIsNow) {
    const ReturnCase& row = GetParam();
    SceneObject& object = place("pooled", {0, 0, 0});
    object.addComponent<SphereCollider>();
    if (row.withBody) {
        object.addComponent<Rigidbody>().setUseGravity(false);
    }
    // Steps first, so that the object has been in the simulation before it is taken out.
    steps(2);
    object.setActive(false);
    steps(2);
    // An inactive object must be invisible to queries; otherwise the later hit would prove nothing
    // about its return.
    EXPECT_FALSE(Physics::raycast({0, 10, 0}, Vector3::down()));
    row.whileOut(object);
    object.setActive(true);
    steps(1);
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast({0, 10, 0}, Vector3::down(), hit));
    EXPECT_NEAR(hit.distance, row.hitDistance, 1e-3f);
    // The same collider component has to be reported after the return, even where its size, scale
    // or body has changed.
    EXPECT_EQ(hit.collider.get(), object.getComponent<SphereCollider>());
}

// Each distance is 10 minus the height of the sphere's top: 0.5 for the default radius gives 9.5,
// a radius of 2 gives 8, a scale of 3 gives 1.5 and so 8.5, and a centre moved to y = 4 gives 5.5.
const ReturnCase RETURN_CASES[] = {
    {"Unchanged", false, [](SceneObject&) {}, 9.5f},
    {"UnchangedWithABody", true, [](SceneObject&) {}, 9.5f},
    {"Resized", false, [](SceneObject& o) { o.getComponent<SphereCollider>()->setRadius(2); },
     8.0f},
    {"ResizedWithABody", true,
     [](SceneObject& o) { o.getComponent<SphereCollider>()->setRadius(2); }, 8.0f},
    {"Rescaled", false,
     [](SceneObject& o) {
         o.transform().setLocalScale({3, 3, 3});
     },
     8.5f},
    {"MovedWithABody", true,
     [](SceneObject& o) {
         o.transform().setPosition({0, 4, 0});
     },
     5.5f},
    {"BodyRemovedWhileOut", true,
     [](SceneObject& o) { Runtime::current().destroyImmediate(*o.getComponent<Rigidbody>()); },
     9.5f},
};
INSTANTIATE_TEST_SUITE_P(Cases, ReturnToWorldTest, ::testing::ValuesIn(RETURN_CASES), RowName());

TEST_F(RigidbodyTest, ComponentsDestroyedOutOfTheWorldLeaveNothingBehind) {
    SceneObject& object = place("pooled", {0, 0, 0});
    object.addComponent<SphereCollider>();
    object.addComponent<Rigidbody>();
    steps(1);
    object.setActive(false);
    // Destroyed while inactive, so the components go when they are already out of the world.
    runtime->destroyImmediate(object);
    steps(1);
    physics.reset();  // frees whatever it kept; a dangling record would be touched here
    // Asked with no physics system left, the query has to answer false. TearDown resets the
    // optional again, which does nothing once it is empty.
    EXPECT_FALSE(Physics::raycast({0, 10, 0}, Vector3::down()));
}

TEST_F(RigidbodyTest, ASecondPhysicsSystemIsRefusedWithOneErrorAndTheFirstKeepsStepping) {
    ground();
    Rigidbody& ball = sphereBody("ball", {0, 3, 0});
    ScopedLogCapture log;
    {
        // The inner scope ends the second system before the checks that follow, so its destruction
        // must not unset the first as current.
        PhysicsSystem second(*runtime);
        EXPECT_EQ(PhysicsSystem::current(), &*physics);
        EXPECT_EQ(second.worldCount(), 0u);
    }
    // Counted after the second system has gone, so its destructor may not log an error either.
    EXPECT_EQ(log.sink().count(LogSeverity::Error), 1u);
    EXPECT_TRUE(log.sink().contains(LogSeverity::Error, "only one physics system"));
    EXPECT_EQ(PhysicsSystem::current(), &*physics);
    steps(25);
    // Half a second of falling covers about 1.2, which shows that the first system still steps its
    // world.
    EXPECT_LT(ball.object().transform().position().y, 3.0f);
}

}  // namespace
}  // namespace engine::testing
