/*
 * Places colliders at known positions and checks what rays, sphere casts, overlaps and
 * closest-point calls report about them, and how layers and trigger settings filter the answers.
 * Many targets lie along +Z from the origin, so an expected distance is simply the z of the near
 * face. Another thread is timing: adding, resizing or removing a collider shows in queries at
 * once, while a moved transform shows only after a step or Physics::syncTransforms. Parameterised
 * suites pair a row struct and a fixture with a table of cases.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "physics_fixture.hpp"

namespace engine::testing {
namespace {

using testing::PrintTo;

using QueryTest = PhysicsTest;

TEST_F(QueryTest, RayHitGivesPointNormalDistanceColliderAndObject) {
    BoxCollider& box = staticBox("crate", {0, 0, 5}, {2, 2, 2});
    RaycastHit hit;
    // The direction has length 2, yet the distance below is 4, from z = 0 to the face at z = 5 -
    // 1: distances are in metres, not multiples of the direction.
    ASSERT_TRUE(Physics::raycast({0, 0.5f, 0}, {0, 0, 2}, hit));
    EXPECT_NEAR(hit.distance, 4.0f, 1e-3f);
    EXPECT_TRUE(approxEqual(hit.point, {0, 0.5f, 4}, 1e-3f));
    EXPECT_TRUE(approxEqual(hit.normal, Vector3::back(), 1e-4f));
    EXPECT_EQ(hit.collider.get(), &box);
    EXPECT_EQ(hit.object(), &box.object());
    // A static box has no body, so a hit on it reports a null one.
    EXPECT_EQ(hit.rigidbody(), nullptr);
    EXPECT_FALSE(Physics::raycast({0, 0.5f, 0}, {0, 0, 1}, hit, 3.9f)) << "beyond the reach";
    EXPECT_FALSE(Physics::raycast({0, 0.5f, 0}, {0, 0, -1}, hit));
}

struct RayMaskCase {
    const char* name;
    int layer;
    // One bit per layer: layer 10 is seen when bit 10 is set.
    std::uint32_t mask;
    bool hits;
};

class RayMaskTest : public PhysicsTest, public ::testing::WithParamInterface<RayMaskCase> {};

TEST_P(RayMaskTest, RaySeesOnlyCollidersOnItsMasksLayers) {
    const RayMaskCase& c = GetParam();
    staticBox("wall", {0, 0, 5}, {2, 2, 2}).object().setLayer(c.layer);
    // The reach is spelled out only because the mask follows it in the parameter list. The single
    // and the collecting query must agree on the filter.
    EXPECT_EQ(Physics::raycast(Vector3::zero(), Vector3::forward(), mathf::Infinity, c.mask),
              c.hits);
    EXPECT_EQ(
        !Physics::raycastAll(Vector3::zero(), Vector3::forward(), mathf::Infinity, c.mask).empty(),
        c.hits);
}

// Layer 2 is left out of the default mask but still found when all layers are asked for. An empty
// mask means no layer at all, not "no filter".
INSTANTIATE_TEST_SUITE_P(
    Masks, RayMaskTest,
    ::testing::Values(
        RayMaskCase{"DefaultLayerDefaultMask", 0, PhysicsLayers::DEFAULT_RAYCAST_LAYERS, true},
        RayMaskCase{"IgnoreRaycastDefaultMask", 2, PhysicsLayers::DEFAULT_RAYCAST_LAYERS, false},
        RayMaskCase{"IgnoreRaycastAllLayers", 2, PhysicsLayers::ALL_LAYERS, true},
        RayMaskCase{"TeamLayerDefaultOnly", 10, PhysicsLayers::maskOf(0), false},
        RayMaskCase{"TeamLayerItsOwnBit", 10, PhysicsLayers::maskOf(10), true},
        RayMaskCase{"OtherTeamBothTeams", 11, PhysicsLayers::maskOf(10) | PhysicsLayers::maskOf(11),
                    true},
        RayMaskCase{"NothingMask", 0, 0u, false}),
    RowName());

TEST_F(QueryTest, LayerNamesAndMasks) {
    PhysicsLayers::setLayerName(10, "Yellow");
    PhysicsLayers::setLayerName(11, "Green");
    struct Case {
        const char* name;
        int layer;
    };
    for (const Case& c : {Case{"Default", 0}, Case{"Ignore Raycast", 2}, Case{"Yellow", 10},
                          Case{"Green", 11}, Case{"Blue", -1}, Case{"", -1}}) {
        // A name that no layer carries gives -1, which is not a layer, so the reverse lookup below
        // is skipped for it.
        EXPECT_EQ(PhysicsLayers::nameToLayer(c.name), c.layer) << c.name;
        if (c.layer >= 0) {
            EXPECT_EQ(PhysicsLayers::layerToName(c.layer), c.name);
        }
    }
    EXPECT_EQ(PhysicsLayers::getMask({"Default"}), 1u);
    // "Blue" names no layer and adds nothing to the mask: the result is 1024 + 2048 from layers 10
    // and 11.
    EXPECT_EQ(PhysicsLayers::getMask({"Yellow", "Green", "Blue"}), (1u << 10) | (1u << 11));
    EXPECT_EQ(PhysicsLayers::layerToName(12), "");
    // Layers run from 0 to 31. An index past the end is answered like the unnamed layer 12, not
    // treated as an error.
    EXPECT_EQ(PhysicsLayers::layerToName(32), "");
}

struct MatrixCase {
    const char* name;
    int bodyLayer;
    int groundLayer;
    int ignoreA;  // -1 for none
    // Read only when ignoreA is not negative.
    int ignoreB;
    bool fallsThrough;
};

class CollisionMatrixTest : public PhysicsTest, public ::testing::WithParamInterface<MatrixCase> {};

TEST_P(CollisionMatrixTest, IgnoredLayerPairsPassThroughEachOther) {
    const MatrixCase& c = GetParam();
    ground().object().setLayer(c.groundLayer);
    Rigidbody& ball = sphereBody("ball", {0, 1, 0});
    ball.object().setLayer(c.bodyLayer);
    if (c.ignoreA >= 0) {
        PhysicsLayers::ignoreLayerCollision(c.ignoreA, c.ignoreB);
    }
    steps(60);
    // The slab reaches from y = 0 down to y = -1. A ball that is held rests at y = 0.5, while one
    // that passes through has its centre below the slab by now, so the sign of this test separates
    // the two.
    EXPECT_EQ(ball.transform().position().y < -1.0f, c.fallsThrough);
}

// The rule works in both directions: ignoring (11, 10) also lets a layer 10 ball through layer 11
// ground. It touches only the named pair, so ignoring 10 with 11 leaves a layer 10 ball resting on
// layer 0. A layer may also ignore itself.
INSTANTIATE_TEST_SUITE_P(Matrix, CollisionMatrixTest,
                         ::testing::Values(MatrixCase{"NothingIgnored", 10, 0, -1, -1, false},
                                           MatrixCase{"PairIgnored", 10, 0, 10, 0, true},
                                           MatrixCase{"IgnoredTheOtherWayRound", 10, 11, 11, 10,
                                                      true},
                                           MatrixCase{"OtherPairIgnored", 10, 0, 10, 11, false},
                                           MatrixCase{"SameLayerIgnored", 11, 11, 11, 11, true}),
                         RowName());

struct ChangeCase {
    const char* name;
    // Runs once the ball has come to rest; a row leaves the argument it does not need unnamed.
    std::function<void(SceneObject& ball, SceneObject& ground)> change;
};

class LaterChangeTest : public PhysicsTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(LaterChangeTest, ChangeWhileTouchingTakesEffectAtTheNextStep) {
    SceneObject& floor = ground().object();
    Rigidbody& ball = sphereBody("ball", {0, 0.5f, 0});
    ball.object().setLayer(10);
    // Neither rule concerns the ball on layer 10 and the ground on layer 0 as they start. They lie
    // ready for the rows that change a layer: the ball moved to 11 meets the rule with 0, and the
    // ground moved to 11 meets the rule with 10.
    PhysicsLayers::ignoreLayerCollision(10, 11);
    PhysicsLayers::ignoreLayerCollision(11, 0);
    // The ball starts exactly at its resting height, so this time is for it to fall asleep. Only
    // then does the test show that a change wakes the body as well as ending the contact.
    steps(150);
    EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.02f);
    EXPECT_TRUE(ball.isSleeping()) << "a resting body must be woken by the change";
    GetParam().change(ball.object(), floor);
    steps(40);
    EXPECT_LT(ball.transform().position().y, -1.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, LaterChangeTest,
    ::testing::Values(
        ChangeCase{"MatrixChanged",
                   [](SceneObject&, SceneObject&) { PhysicsLayers::ignoreLayerCollision(10, 0); }},
        ChangeCase{"BodyMovedToAnIgnoredLayer",
                   [](SceneObject& ball, SceneObject&) { ball.setLayer(11); }},
        ChangeCase{"GroundMovedToAnIgnoredLayer",
                   [](SceneObject&, SceneObject& ground) { ground.setLayer(11); }},
        ChangeCase{"GroundDeactivated",
                   [](SceneObject&, SceneObject& ground) { ground.setActive(false); }}),
    RowName());

// One collider kind whose surface nearest the origin, seen along +Z, is at z = 4.
struct Kind {
    const char* name;
    // Adds the collider to the given object and returns it as the base type, so that the same
    // tests run on every kind.
    std::function<Collider&(SceneObject&)> make;
};

class ColliderKindTest : public PhysicsTest, public ::testing::WithParamInterface<Kind> {
  protected:
    Collider& target() {
        // Each kind reaches 1 m from its object's centre towards the origin, which puts the near
        // surface at z = 5 - 1 = 4.
        SceneObject& object = place(GetParam().name, {0, 0, 5});
        return GetParam().make(object);
    }
};

TEST_P(ColliderKindTest, SphereCastStopsAtTheSurface) {
    Collider& collider = target();
    RaycastHit hit;
    ASSERT_TRUE(Physics::sphereCast({0, 0, 0}, 0.5f, Vector3::forward(), hit));
    EXPECT_EQ(hit.collider.get(), &collider);
    // The distance is how far the sphere's centre travels: its front starts at z = 0.5 and meets
    // the surface at z = 4 after 3.5 m. The hit point is on the surface, not at the centre.
    EXPECT_NEAR(hit.distance, 3.5f, 2e-3f);
    EXPECT_TRUE(approxEqual(hit.point, {0, 0, 4}, 5e-3f)) << hit.point;
    EXPECT_TRUE(approxEqual(hit.normal, Vector3::back(), 1e-3f)) << hit.normal;
    EXPECT_FALSE(Physics::sphereCast({0, 0, 0}, 0.5f, Vector3::forward(), hit, 3.4f));
    // The swept sphere covers x from 2.5 to 3.5, and the widest kind, the mesh, ends at x = 2.
    EXPECT_FALSE(Physics::sphereCast({3, 0, 0}, 0.5f, Vector3::forward(), hit)) << "passes beside";
}

TEST_P(ColliderKindTest, OverlapSphereFindsTheColliderOnlyWhenTheShapesMeet) {
    Collider& collider = target();
    struct Probe {
        Vector3 center;
        bool overlaps;
    };
    // With radius 0.5 the first probe reaches z = 3.9 and misses, and the second reaches 4.1 and
    // overlaps. The third is off to the side: even the mesh, the nearest kind there, is 0.8 m
    // away. The last has its centre on the surface itself.
    for (const Probe& probe : {Probe{{0, 0, 3.4f}, false}, Probe{{0, 0, 3.6f}, true},
                               Probe{{0, 1.8f, 3.2f}, false}, Probe{{0, 0, 4.0f}, true}}) {
        const std::vector<Collider*> found = Physics::overlapSphere(probe.center, 0.5f);
        EXPECT_EQ(found.size(), probe.overlaps ? 1u : 0u) << probe.center;
        if (probe.overlaps && !found.empty()) {
            EXPECT_EQ(found.front(), &collider);
        }
    }
    EXPECT_NEAR(Vector3::distance(collider.closestPoint(Vector3::zero()), Vector3::zero()), 4.0f,
                1e-4f);
    EXPECT_TRUE(Physics::checkSphere({0, 0, 3.6f}, 0.5f));
    // The collider is on layer 0, so a mask holding only layer 3 hides it although the shapes
    // overlap.
    EXPECT_FALSE(Physics::checkSphere({0, 0, 3.6f}, 0.5f, PhysicsLayers::maskOf(3)));
}

// A 4 x 4 square in the plane z = 5 (offset by the object), facing -Z, as two triangles.
MeshCollider& facingQuad(SceneObject& object) {
    MeshCollider& mesh = object.addComponent<MeshCollider>();
    // The vertices have local z = -1, so an object at z = 5 puts the square at z = 4. Seen from
    // the -Z side, with +X to the right and +Y up, both triangles run clockwise, which makes that
    // side the front; reversing the indices would turn the square away.
    mesh.setMesh({{-2, -2, -1}, {-2, 2, -1}, {2, 2, -1}, {2, -2, -1}}, {0, 1, 2, 0, 2, 3});
    return mesh;
}

// The lambdas spell out their return type because deduction would drop the reference and return a
// copy of the collider.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ColliderKindTest,
    ::testing::Values(Kind{"Box",
                           [](SceneObject& o) -> Collider& {
                               auto& box = o.addComponent<BoxCollider>();
                               box.setSize({2, 2, 2});
                               return box;
                           }},
                      Kind{"Sphere",
                           [](SceneObject& o) -> Collider& {
                               auto& sphere = o.addComponent<SphereCollider>();
                               sphere.setRadius(1);
                               return sphere;
                           }},
                      Kind{"Capsule",
                           [](SceneObject& o) -> Collider& {
                               auto& capsule = o.addComponent<CapsuleCollider>();
                               capsule.setRadius(1);
                               // The height includes both caps: 4 less twice the radius leaves a 2
                               // m core along Y, so the side facing the origin is still one radius
                               // from the centre.
                               capsule.setHeight(4);
                               return capsule;
                           }},
                      Kind{"Mesh", [](SceneObject& o) -> Collider& { return facingQuad(o); }}),
    RowName());

TEST_F(QueryTest, MeshTrianglesAreHitFromTheirFrontOnly) {
    facingQuad(place("quad", {0, 0, 5}));
    RaycastHit hit;
    EXPECT_TRUE(Physics::raycast({0, 0, 0}, Vector3::forward(), hit));
    EXPECT_NEAR(hit.distance, 4.0f, 1e-4f);
    EXPECT_TRUE(approxEqual(hit.normal, Vector3::back(), 1e-4f));
    // From z = 9 this ray reaches the square from behind and passes through it.
    EXPECT_FALSE(Physics::raycast({0, 0, 9}, Vector3::back(), hit));
}

struct ClosestCase {
    const char* name;
    Vector3 point;
    float distance;
};

class ClosestPointTest : public PhysicsTest {
  protected:
    // A distance of 0 marks a point inside the collider or on its surface. For a point outside,
    // asking again with the answer must give the same answer back.
    void expectDistances(const Collider& collider, std::initializer_list<ClosestCase> cases) {
        for (const ClosestCase& c : cases) {
            const Vector3 closest = collider.closestPoint(c.point);
            EXPECT_NEAR(Vector3::distance(closest, c.point), c.distance, 1e-4f) << c.name;
            if (c.distance == 0.0f) {
                EXPECT_EQ(closest, c.point) << c.name << ": a point inside is its own";
            } else {
                // The closest point lies on the surface, so it is inside too.
                EXPECT_EQ(collider.closestPoint(closest), closest) << c.name;
            }
        }
    }
};

TEST_F(ClosestPointTest, BoxDistancesFollowItsRotationAndScale) {
    // 2 x 2 x 4 turned a quarter about Y and scaled up: 8 long along world X, 2 wide, 4 high.
    SceneObject& object = place("box", {10, 0, 0});
    object.transform().setEulerAngles({0, 90, 0});
    object.transform().setLocalScale({1, 2, 2});
    BoxCollider& box = object.addComponent<BoxCollider>();
    box.setSize({2, 2, 4});
    // In the world the box spans x from 6 to 14, y from -2 to 2 and z from -1 to 1. The point (15,
    // 3, 0) is therefore 1 m past it in both x and y, which gives the square root of 2.
    expectDistances(box, {{"beyond the end", {15, 0, 0}, 1},
                          {"beside the side", {10, 0, 3}, 2},
                          {"over an edge", {15, 3, 0}, std::sqrt(2.0f)},
                          {"on the face", {14, 0, 0}, 0},
                          {"inside", {11, 1, 0.5f}, 0}});
    // Half sizes along the world axes: the scaled local halves (1, 2, 4) come out as (4, 2, 1)
    // because the turn swaps X and Z.
    EXPECT_TRUE(approxEqual(box.bounds().extents, {4, 2, 1}, 1e-4f));
}

TEST_F(ClosestPointTest, CapsuleDistancesAreToItsCoreSegmentLessTheRadius) {
    // Radius 0.5 and height 3: the core segment runs from y = 0 to y = 2 about the centre.
    SceneObject& object = place("capsule", {0, 0, 0});
    CapsuleCollider& capsule = object.addComponent<CapsuleCollider>();
    capsule.setRadius(0.5f);
    capsule.setHeight(3);
    capsule.setCenter({0, 1, 0});
    // Each value is the distance to the core less 0.5. For "off the cap" the nearest core end is
    // (0, 2, 0), one metre away in x and in y; "inside the cap" is 0.3 m past that end, which is
    // less than the radius.
    expectDistances(capsule, {{"beside", {2, 1, 0}, 1.5f},
                              {"above", {0, 4, 0}, 1.5f},
                              {"below", {0, -2, 0}, 1.5f},
                              {"off the cap", {1, 3, 0}, std::sqrt(2.0f) - 0.5f},
                              {"inside the cap", {0, 2.3f, 0}, 0},
                              {"inside", {0.2f, 0.5f, 0.1f}, 0}});
    // Lying down, the capsule's core runs along world X.
    object.transform().setEulerAngles({0, 0, 90});
    // The centre offset turns with the object, so the core now runs from x = 0 to x = -2 and the
    // far cap ends at x = -2.5, 1.5 m short of the point. No step or sync is needed before this
    // call.
    expectDistances(capsule, {{"lying, beyond the cap", {-4, 0, 0}, 1.5f}});
}

struct TriggerQueryCase {
    const char* name;
    QueryTriggerInteraction triggers;
    bool global;
    // Also tells the test whether the zone should be among the hits: 4 with it, 3 without.
    std::size_t hits;
};

class TriggerQueryTest : public PhysicsTest,
                         public ::testing::WithParamInterface<TriggerQueryCase> {};

TEST_P(TriggerQueryTest, AllHitsComeNearestFirstWithTriggersAsAsked) {
    const TriggerQueryCase& c = GetParam();
    Physics::setQueriesHitTriggers(c.global);
    // The far box is made before the near one, so creation order cannot pass for nearest first.
    staticBox("far", {0, 0, 9}, {1, 1, 1});
    staticBox("near", {0, 0, 3}, {1, 1, 1});
    staticBox("zone", {0, 0, 6}, {2, 2, 2}).setIsTrigger(true);
    facingQuad(place("quad", {0, 0, 13}));
    const std::vector<RaycastHit> hits = Physics::raycastAll(
        {0, 0, 0}, Vector3::forward(), 100.0f, PhysicsLayers::DEFAULT_RAYCAST_LAYERS, c.triggers);
    // The checks below index into the hits, so a wrong count has to end the test here.
    ASSERT_EQ(hits.size(), c.hits);
    std::vector<std::string> names;
    for (const RaycastHit& hit : hits) {
        names.push_back(hit.collider->object().name());
    }
    if (c.hits == 4) {
        EXPECT_EQ(names, (std::vector<std::string>{"near", "zone", "far", "quad"}));
        EXPECT_NEAR(hits[1].distance, 5.0f, 1e-3f);
    } else {
        EXPECT_EQ(names, (std::vector<std::string>{"near", "far", "quad"}));
    }
    EXPECT_NEAR(hits.front().distance, 2.5f, 1e-3f);
    EXPECT_NEAR(hits.back().distance, 12.0f, 1e-3f);
    // The probe at the zone's centre is clear of the solid boxes, which end at z = 3.5 and begin
    // again at z = 8.5, so only the trigger can be found.
    EXPECT_EQ(Physics::overlapSphere({0, 0, 6}, 0.1f, PhysicsLayers::ALL_LAYERS, c.triggers).size(),
              c.hits == 4 ? 1u : 0u);
}

// The Ignore and Collide rows set the global switch the opposite way, which shows that an explicit
// choice overrides it.
INSTANTIATE_TEST_SUITE_P(
    Triggers, TriggerQueryTest,
    ::testing::Values(TriggerQueryCase{"GlobalOn", QueryTriggerInteraction::UseGlobal, true, 4},
                      TriggerQueryCase{"GlobalOff", QueryTriggerInteraction::UseGlobal, false, 3},
                      TriggerQueryCase{"Ignore", QueryTriggerInteraction::Ignore, true, 3},
                      TriggerQueryCase{"Collide", QueryTriggerInteraction::Collide, false, 4}),
    RowName());

TEST_F(QueryTest, CastsDoNotSeeWhatHoldsTheirStart) {
    ground();
    // A character standing on the ground, its origin at its centre.
    SceneObject& character = place("character", {0, 1, 0});
    CapsuleCollider& capsule = character.addComponent<CapsuleCollider>();
    capsule.setHeight(2);
    // Keeps the capsule upright; tipped over, its centre would no longer be 1 m above the ground.
    character.addComponent<Rigidbody>().setFreezeRotation(true);
    steps(20);

    // The ground probe: its own radius, down by half its height less the radius, and a little.
    const float reach = 2 * 0.5f - 0.5f + 0.1f;
    RaycastHit hit;
    // The sphere starts inside the character's own capsule, which must not count as a hit. Its
    // underside is at y = 0.5, so it meets the ground after 0.5 m, within the reach of 0.6 m.
    ASSERT_TRUE(Physics::sphereCast(character.transform().position(), 0.5f, Vector3::down(), hit,
                                    reach, PhysicsLayers::ALL_LAYERS,
                                    QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.collider->object().name(), "ground");
    EXPECT_NEAR(hit.distance, 0.5f, 0.03f);

    ASSERT_TRUE(Physics::raycast(character.transform().position(), Vector3::down(), hit));
    EXPECT_EQ(hit.collider->object().name(), "ground");

    // In the air the probe finds nothing.
    character.transform().setPosition({0, 3, 0});
    // Without this the capsule would still be standing at its old place with its top at y = 2, and
    // the sphere coming down from y = 3 would hit it after 0.5 m.
    Physics::syncTransforms();
    EXPECT_FALSE(
        Physics::sphereCast(character.transform().position(), 0.5f, Vector3::down(), hit, reach));
}

TEST_F(QueryTest, QueriesSeeNewAndRemovedCollidersAtOnceAndMovesAfterASync) {
    BoxCollider& box = staticBox("crate", {0, 0, 5}, {1, 1, 1});
    EXPECT_TRUE(Physics::raycast({0, 0, 0}, Vector3::forward()));

    box.object().transform().setPosition({0, 10, 5});
    EXPECT_TRUE(Physics::raycast({0, 0, 0}, Vector3::forward())) << "not synced yet";
    Physics::syncTransforms();
    EXPECT_FALSE(Physics::raycast({0, 0, 0}, Vector3::forward()));
    EXPECT_TRUE(Physics::raycast({0, 10, 0}, Vector3::forward()));

    box.object().transform().setPosition({0, 0, 5});
    steps(1);
    EXPECT_TRUE(Physics::raycast({0, 0, 0}, Vector3::forward())) << "the step synced it";

    // A new size applies without a step or sync: the near face moves from z = 4.5 to z = 5 - 2 =
    // 3.
    box.setSize({1, 1, 4});
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast({0, 0, 0}, Vector3::forward(), hit));
    EXPECT_NEAR(hit.distance, 3.0f, 1e-3f);

    box.object().setActive(false);
    EXPECT_FALSE(Physics::raycast({0, 0, 0}, Vector3::forward()));
    box.object().setActive(true);
    EXPECT_TRUE(Physics::raycast({0, 0, 0}, Vector3::forward()));
    // Destroyed at once, so the ray must miss with no step in between; box is a dead reference
    // from here on.
    runtime->destroyImmediate(box.object());
    EXPECT_FALSE(Physics::raycast({0, 0, 0}, Vector3::forward()));
}

// A move anywhere above a collider reaches Bullet at the next step, not before; the step finds it
// through the transforms' change versions, so each move here is made where a stale cache or a
// missed version would hide it.
TEST_F(QueryTest, StepsPickUpMovesMadeAnywhereAboveACollider) {
    SceneObject& root = place("root", {0, 0, 0});
    SceneObject& middle = place("middle", {0, 0, 0}, &root);
    BoxCollider& box = staticBox("crate", {0, 0, 0}, {1, 1, 1});
    // False keeps the local position rather than the world one; the crate's place then follows
    // from the two parents and the offset set next.
    box.object().setParent(&middle, false);
    box.object().transform().setLocalPosition({0, 0, 5});
    steps(1);

    struct Move {
        const char* name;
        // A plain function pointer is enough, since the lambdas in the table capture nothing.
        void (*apply)(Transform& root, Transform& middle);
        Vector3 from;  // a ray from here along +Z or +X hits the crate once the move is synced
        Vector3 along;
    };
    // The moves build on one another, so their order matters. Starting from (0, 0, 5), the crate
    // goes to (0, 10, 5), (5, 10, 0), (7, 20, 0) and finally (0, 0, 7), where the middle has kept
    // its local offset of 2 but lost the root's turn and height.
    const Move moves[] = {
        {"the root moves",
         [](Transform& r, Transform&) {
             r.setPosition({0, 10, 0});
         },
         {0, 10, 0},
         Vector3::forward()},
        {"the root turns",
         [](Transform& r, Transform&) { r.setRotation(Quaternion::euler(0, 90, 0)); },
         {0, 10, 0},
         Vector3::right()},
        // The crate's matrix is read while stale from the first move, then the root moves again.
        {"the middle moves, then the root",
         [](Transform& r, Transform& m) {
             m.setLocalPosition({0, 0, 2});
             (void)r.localToWorldMatrix();
             r.setPosition({0, 20, 0});
         },
         {0, 20, 0},
         Vector3::right()},
        {"the middle is re-parented away from the root",
         [](Transform&, Transform& m) { m.setParent(nullptr, false); },
         {0, 0, 0},
         Vector3::forward()},
    };
    // The ray that finds the crate where the last step left it; before the first move that is (0,
    // 0, 5).
    Vector3 from{0, 0, 0};
    Vector3 along = Vector3::forward();
    for (const Move& move : moves) {
        SCOPED_TRACE(move.name);
        move.apply(root.transform(), middle.transform());
        EXPECT_TRUE(Physics::raycast(from, along, 20.0f)) << "still where it was until a step";
        steps(1);
        EXPECT_TRUE(Physics::raycast(move.from, move.along, 20.0f));
        // The old ray must miss as well, or the crate would have been left behind in its former
        // place.
        EXPECT_FALSE(Physics::raycast(from, along, 20.0f));
        from = move.from;
        along = move.along;
    }
}

TEST_F(QueryTest, EachSceneHasItsOwnWorldAndQueriesSpanThemAll) {
    ground();
    Scene& other = runtime->createScene("Other");
    SceneObject& far = other.createObject("far");
    far.transform().setPosition({0, 0, 20});
    far.addComponent<BoxCollider>();
    // A ball of the other scene falls through this scene's ground.
    SceneObject& ball = other.createObject("ball");
    ball.transform().setPosition({0, 2, 0});
    ball.addComponent<SphereCollider>();
    ball.addComponent<Rigidbody>();
    steps(60);
    EXPECT_EQ(physics->worldCount(), 2u);
    EXPECT_LT(ball.transform().position().y, -1.0f);

    RaycastHit hit;
    // The query names no scene, yet it finds the box that is not in the main one.
    ASSERT_TRUE(Physics::raycast({0, 0, 10}, Vector3::forward(), hit));
    EXPECT_EQ(hit.collider->object().name(), "far");
    runtime->unloadScene(other);
    EXPECT_FALSE(Physics::raycast({0, 0, 10}, Vector3::forward(), hit));
    // The unloaded scene's colliders vanish from queries at once; its world is counted out after a
    // step.
    steps(1);
    EXPECT_EQ(physics->worldCount(), 1u);
}

TEST_F(QueryTest, SystemMadeLaterTakesInWhatIsAlreadyEnabled) {
    // From here until the system is built again, objects are created and enabled with no physics
    // behind them, and a query simply finds nothing.
    physics.reset();
    staticBox("crate", {0, 0, 5}, {1, 1, 1});
    Rigidbody& ball = sphereBody("ball", {3, 0, 0});
    EXPECT_FALSE(Physics::raycast({0, 0, 0}, Vector3::forward())) << "no system, no world";
    physics.emplace(*runtime);
    // The crate is found with no step in between, so building the system is enough to take in
    // enabled colliders. The ball's fall below shows the same for bodies.
    EXPECT_TRUE(Physics::raycast({0, 0, 0}, Vector3::forward()));
    steps(10);
    EXPECT_LT(ball.transform().position().y, 0.0f);
}

}  // namespace
}  // namespace engine::testing
