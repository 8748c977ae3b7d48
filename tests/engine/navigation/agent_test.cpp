/*
 * Runs navigation agents over a small level made of box colliders and checks planning, steering,
 * arrival, stopping and mesh caching. The fixture starts physics, places the colliders, then
 * starts navigation; the agent tests put a bot on the floor, give it a destination and advance
 * frames. walk() is the shared loop that steps until arrival, while a callback can check the pose
 * after each frame. Parameter rows vary the stopping distance, the rotation switch and the
 * requested target. The last test uses no agent and calls the geometry, build and cache functions
 * directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "../engine_fixture.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/math/quaternion.hpp"
#include "engine/navigation/detail/nav_mesh_builder.hpp"
#include "engine/navigation/nav_mesh_agent.hpp"
#include "engine/navigation/navigation_system.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_system.hpp"
#include "engine/physics/rigidbody.hpp"

namespace engine::testing {
namespace {

// A 20 x 20 floor (top at y = 0) split by a wall along x from -6 to 6 at z = 0, and an island
// floor out of reach to the east.
class NavigationTest : public EngineTest {
  protected:
    // Half extents: box() takes full sizes, so callers double them. The floor spans -10 to 10 on x
    // and z.
    static constexpr float FLOOR_HALF = 10.0f;
    static constexpr float WALL_HALF = 6.0f;
    // The island is 6 wide, so it starts at x = 27, a gap of 17 from the floor's edge at x = 10.
    static constexpr float ISLAND_X = 30.0f;

    void SetUp() override {
        physics.emplace(*runtime);
        box("floor", {0, -0.5f, 0}, {2 * FLOOR_HALF, 1, 2 * FLOOR_HALF});
        // Centred at y = 1 with height 2, the wall stands on the floor; its faces are at z = -0.5
        // and z = 0.5.
        box("wall", {0, 1, 0}, {2 * WALL_HALF, 2, 1});
        box("island", {ISLAND_X, -0.5f, 0}, {6, 1, 6});
        navigation.emplace(*runtime);
    }
    void TearDown() override {
        // Both systems were constructed on *runtime, so they go before the base class tears down,
        // the later one first.
        navigation.reset();
        physics.reset();
        EngineTest::TearDown();
    }

    void box(const std::string& name, Vector3 position, Vector3 size) {
        SceneObject& object = main.createObject(name);
        object.transform().setPosition(position);
        object.addComponent<BoxCollider>().setSize(size);
    }
    NavMeshAgent& agentAt(Vector3 position, float stoppingDistance = 0.0f) {
        SceneObject& object = main.createObject("bot");
        object.transform().setPosition(position);
        auto& agent = object.addComponent<NavMeshAgent>();
        agent.setStoppingDistance(stoppingDistance);
        return agent;
    }
    // Whether the point lies on the walkable part of the mesh (not just near it).
    bool onMesh(Vector3 point) {
        NavMeshHit hit;
        // Two limits work together: the sample looks for a mesh point near the position, then the
        // distance must be under 0.15. A point 0.2 from the mesh is therefore rejected even if the
        // sample finds something. hit is read only when the sample succeeded.
        return navigation->samplePosition(main, point, 0.3f, hit) && hit.distance < 0.15f;
    }
    // Frames until the agent has arrived (or the limit).
    int walk(NavMeshAgent& agent, int limit, const std::function<void()>& eachFrame = {}) {
        // The count starts at 1 for the first frame. Arriving exactly on the last permitted frame
        // also returns limit, so callers treat a result equal to limit as not arrived.
        for (int i = 0; i < limit; ++i) {
            frames(1);
            // An empty std::function tests false; calling it would throw, so the default argument
            // needs this check.
            if (eachFrame) {
                eachFrame();
            }
            // Arrival needs all three conditions: a finished plan, so the distance belongs to the
            // current path; near-zero speed, so an agent still braking is not counted; and a
            // remaining distance within the stopping distance plus 0.11 of slack, which is 2.11
            // for a stopping distance of 2.
            if (!agent.pathPending() && agent.velocity().magnitude() < 1e-3f &&
                agent.remainingDistance() <= agent.stoppingDistance() + 0.11f) {
                return i + 1;
            }
        }
        return limit;
    }

    // Optional, so that SetUp can construct the systems from the runtime and TearDown can end them
    // at a chosen moment.
    std::optional<PhysicsSystem> physics;
    std::optional<NavigationSystem> navigation;
};

// One row of the arrival test. The two rows change the stopping distance and the rotation switch
// together, so both settings of each are covered by two walks.
struct ArrivalCase {
    const char* name;
    float stoppingDistance;
    bool updateRotation;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter; without it a
// failure would show the struct's raw bytes.
void PrintTo(const ArrivalCase& row, std::ostream* os) {
    *os << row.name;
}

class ArrivalTest : public NavigationTest, public ::testing::WithParamInterface<ArrivalCase> {};

TEST_P(ArrivalTest, WalksAroundTheWallAndStopsWithinStoppingDistance) {
    const ArrivalCase& c = GetParam();
    NavMeshAgent& agent = agentAt({0, 0, -5}, c.stoppingDistance);
    agent.setUpdateRotation(c.updateRotation);
    // Taken before the first frame, as the reference for how far the agent turns.
    const Quaternion facing = agent.transform().rotation();
    const Vector3 target{0, 0, 5};
    ASSERT_TRUE(agent.setDestination(target));
    frames(1);
    ASSERT_FALSE(agent.pathPending());
    EXPECT_EQ(agent.pathStatus(), NavMeshPathStatus::Complete);
    const std::vector<Vector3> corners = agent.pathCorners();
    // Start, end and at least one bend between them.
    ASSERT_GE(corners.size(), 3u) << "a straight line would cross the wall";

    float previous = agent.remainingDistance();
    // The straight line is 10 long. The shortest way round a wall end at x = 6 is 2 * sqrt(36 +
    // 25), about 15.6, so 12 separates the two clearly.
    EXPECT_GT(previous, 12.0f) << "around the wall, not through it";
    float turned = 0.0f;
    const int taken = walk(agent, 1200, [&] {
        const Vector3 at = agent.transform().position();
        // A fatal assertion in this lambda returns from the lambda alone; walk() carries on and
        // the failure stays recorded.
        ASSERT_FALSE(std::abs(at.z) < 0.5f && std::abs(at.x) < WALL_HALF) << "inside the wall";
        ASSERT_TRUE(onMesh(at)) << at;
        const float remaining = agent.remainingDistance();
        // Compared with the frame before, not with the start, so a detour that leads away from the
        // goal shows up at once. The 0.02 absorbs small jitter.
        ASSERT_LE(remaining, previous + 0.02f) << "remaining distance grew at " << at;
        previous = remaining;
        // The largest turn is kept, since the heading at the end may come back close to the one at
        // the start.
        turned = std::max(turned, Quaternion::angle(facing, agent.transform().rotation()));
    });
    ASSERT_LT(taken, 1200) << "never arrived";

    const Vector3 at = agent.transform().position();
    const Vector3 goal = agent.destination();
    // Height is left out here; x and z must match what was asked for.
    EXPECT_NEAR(goal.x, target.x, 0.01f);
    EXPECT_NEAR(goal.z, target.z, 0.01f);
    EXPECT_LE(Vector3::distance(at, goal), c.stoppingDistance + 0.11f);
    // With a stopping distance of 2 the agent must end between 1 and 2.11 from the goal. The row
    // with 0 skips the lower bound, which would fail for an agent standing exactly on its target.
    if (c.stoppingDistance > 0.0f) {
        EXPECT_GT(Vector3::distance(at, goal), c.stoppingDistance * 0.5f)
            << "stopped at the stopping distance, not at the target";
    }
    EXPECT_TRUE(approxEqual(agent.desiredVelocity(), Vector3::zero(), 1e-4f));
    EXPECT_TRUE(agent.hasPath());
    if (c.updateRotation) {
        EXPECT_GT(turned, 30.0f) << "turned along its way";
    } else {
        EXPECT_LT(turned, 1e-3f) << "facing is left to others";
    }
    // Bots hand the agent their target every frame.
    for (int i = 0; i < 60; ++i) {
        ASSERT_TRUE(agent.setDestination(target));
        frames(1);
        // Compared with the arrival position rather than the previous frame, so a slow creep
        // caused by the repeated requests would add up and fail.
        ASSERT_TRUE(approxEqual(agent.transform().position(), at, 1e-3f)) << "stays once arrived";
        ASSERT_LE(agent.remainingDistance(), c.stoppingDistance + 0.11f);
    }
}

// The last argument supplies the test name suffix, which must be unique and free of spaces;
// PrintTo affects just the printed value.
INSTANTIATE_TEST_SUITE_P(Agents, ArrivalTest,
                         ::testing::Values(ArrivalCase{"AtTheTarget", 0.0f, true},
                                           ArrivalCase{"StoppingShort", 2.0f, false}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(NavigationTest, DesiredVelocityPointsAlongThePathAtSpeed) {
    NavMeshAgent& agent = agentAt({-8, 0, -5});
    agent.setSpeed(3.0f);
    // At this rate 3 m/s is reached in about 0.03 s, so the check looks at steady walking rather
    // than at the run-up.
    agent.setAcceleration(100.0f);
    ASSERT_TRUE(agent.setDestination({8, 0, -5}));
    frames(10);
    const std::vector<Vector3> corners = agent.pathCorners();
    ASSERT_GE(corners.size(), 2u);
    const Vector3 ahead = (corners[1] - corners[0]);
    const Vector3 desired = agent.desiredVelocity();
    EXPECT_NEAR(desired.magnitude(), 3.0f, 0.05f);
    // Height is dropped from the path direction so that a corner's offset from the floor does not
    // count. A dot product of 0.98 between unit vectors permits about 11 degrees of deviation, and
    // 0.95 below about 18.
    EXPECT_GT(Vector3::dot(desired.normalized(), Vector3{ahead.x, 0, ahead.z}.normalized()), 0.98f);
    EXPECT_GT(Vector3::dot(agent.velocity().normalized(), Vector3::right()), 0.95f);
}

// A requested target and what should become of it. When accepted is false the test returns before
// reading snapped.
struct SnapCase {
    const char* name;
    Vector3 target;
    bool accepted;
    Vector3 snapped;  // where the destination lands, when accepted
};

void PrintTo(const SnapCase& row, std::ostream* os) {
    *os << row.name;
}

class SnapTest : public NavigationTest, public ::testing::WithParamInterface<SnapCase> {};

// The mesh keeps the agent radius (0.5) from the floor's edges and the wall.
TEST_P(SnapTest, DestinationOffTheMeshSnapsToTheNearestMeshPoint) {
    const SnapCase& c = GetParam();
    NavMeshAgent& agent = agentAt({-5, 0, -5});
    // A valid destination first, so that a refused request has an earlier one it must leave
    // untouched.
    ASSERT_TRUE(agent.setDestination({-5, 0, -8}));
    const Vector3 before = agent.destination();
    EXPECT_EQ(agent.setDestination(c.target), c.accepted);
    if (!c.accepted) {
        EXPECT_TRUE(approxEqual(agent.destination(), before, 1e-4f)) << "keeps the old destination";
        return;
    }
    // The tolerances leave room for the mesh's coarseness at its borders; the height is held
    // tighter than x and z.
    EXPECT_NEAR(agent.destination().x, c.snapped.x, 0.25f);
    EXPECT_NEAR(agent.destination().y, c.snapped.y, 0.15f);
    EXPECT_NEAR(agent.destination().z, c.snapped.z, 0.25f);
    walk(agent, 900);
    EXPECT_LE(Vector3::distance(agent.transform().position(), agent.destination()), 0.11f);
}

// The expected points follow from the 0.5 margin: the wall's near face is at z = -0.5, so the mesh
// ends at z = -1. At the floor's edge the margin gives x = -9.5, which lies within 0.25 of the
// -9.3 listed.
INSTANTIATE_TEST_SUITE_P(
    Agents, SnapTest,
    ::testing::Values(SnapCase{"PastTheEdge", {-11, 0, -5}, true, {-9.3f, 0, -5}},
                      SnapCase{"AboveTheFloor", {-3, 1.2f, -7}, true, {-3, 0, -7}},
                      SnapCase{"InsideTheWall", {-2, 0, -0.2f}, true, {-2, 0, -1.0f}},
                      SnapCase{"FarFromAnything", {-60, 0, -60}, false, {}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(NavigationTest, UnreachableDestinationEndsAtTheNearestReachablePoint) {
    NavMeshAgent& agent = agentAt({5, 0, -5});
    // Accepting the request shows that a target on the mesh is not refused for lack of a
    // connection; that shows up later as a Partial path.
    ASSERT_TRUE(agent.setDestination({ISLAND_X, 0, -1})) << "the island is on the mesh";
    frames(2);
    EXPECT_FALSE(agent.pathPending()) << "planning is bounded to a frame or two";
    EXPECT_EQ(agent.pathStatus(), NavMeshPathStatus::Partial);
    const int taken = walk(agent, 900, [&] {
        ASSERT_TRUE(onMesh(agent.transform().position())) << agent.transform().position();
    });
    EXPECT_LT(taken, 900);
    const Vector3 at = agent.transform().position();
    // The mesh should end at x = 9.5, inside the accepted range of 9.05 to 9.55.
    EXPECT_NEAR(at.x, FLOOR_HALF - 0.7f, 0.25f) << "at the edge facing the island";
    EXPECT_LE(std::abs(at.z), 1.5f);

    NavMeshPath path;
    // The same query made directly from the starting point must end where the agent came to stand,
    // so planning and walking agree.
    ASSERT_TRUE(navigation->calculatePath(main, {5, 0, -5}, {ISLAND_X, 0, -1}, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::Partial);
    EXPECT_TRUE(approxEqual(path.corners.back(), at, 0.3f));
}

// A walker on a straight line faces its motion and keeps facing it, and one turned by someone
// else turns back, though its motion has not changed.
TEST_F(NavigationTest, AWalkerFacesItsMotionAndTurnsBackAfterAnOutsideTurn) {
    NavMeshAgent& agent = agentAt({-8, 0, -5});
    agent.setUpdateRotation(true);
    ASSERT_TRUE(agent.setDestination({8, 0, -5}));
    const auto facesEast = [&] {
        // 0.9995 is the cosine of about 1.8 degrees, so facing must be nearly exact.
        return Vector3::dot(agent.transform().forward(), Vector3{1, 0, 0}) > 0.9995f;
    };
    frames(60);
    EXPECT_TRUE(facesEast()) << agent.transform().forward();
    // A second look a little later catches a heading that passes through east without holding it.
    frames(10);
    EXPECT_TRUE(facesEast()) << agent.transform().forward();
    // 90 degrees at 120 a second.
    agent.transform().setRotation(Quaternion::euler(0, 180, 0));
    // A quarter turn at that rate takes 0.75 s, which these frames have to cover.
    frames(50);
    EXPECT_TRUE(facesEast()) << agent.transform().forward();
}

TEST_F(NavigationTest, StoppedAgentHoldsStillAndResumes) {
    NavMeshAgent& agent = agentAt({-8, 0, -5});
    ASSERT_TRUE(agent.setDestination({8, 0, -5}));
    frames(60);
    agent.setIsStopped(true);
    // Checked with no frame in between: the wanted velocity drops to zero at once, while the
    // actual velocity still has to brake.
    EXPECT_TRUE(approxEqual(agent.desiredVelocity(), Vector3::zero(), 1e-4f));
    frames(60);  // brakes within its acceleration
    // Sampled after braking, so the next 120 frames can demand an unchanged position and remaining
    // distance.
    const Vector3 held = agent.transform().position();
    const float remaining = agent.remainingDistance();
    frames(120);
    EXPECT_TRUE(approxEqual(agent.transform().position(), held, 1e-4f));
    EXPECT_LT(agent.velocity().magnitude(), 1e-3f);
    EXPECT_NEAR(agent.remainingDistance(), remaining, 1e-3f);
    EXPECT_TRUE(agent.hasPath()) << "keeps its destination";

    agent.setIsStopped(false);
    frames(30);
    EXPECT_GT(agent.transform().position().x, held.x + 0.5f);
    walk(agent, 900);
    EXPECT_LE(Vector3::distance(agent.transform().position(), agent.destination()), 0.11f);
}

// The mesh is the level alone: a body standing on the floor (a bot, kinematic) or falling on it
// leaves it as it is, so every round of an arena walks the same mesh. A build gives the same bytes
// for the same input, and the process builds it once: a second scene of the same level, or the
// same scene again, reuses it; other settings build anew.
TEST_F(NavigationTest, TheMeshIsTheLevelAloneBuiltOnceForTheSameInput) {
    const NavMeshBuildSettings settings;
    // Gathered before any body exists, as the baseline for both rounds below.
    const detail::NavGeometry level = detail::gatherGeometry(main, settings);
    for (const bool kinematic : {true, false}) {
        SceneObject& bot = main.createObject("standing body");
        bot.transform().setPosition({3, 1, 3});
        bot.addComponent<BoxCollider>().setSize({1, 2, 1});
        bot.addComponent<Rigidbody>().setIsKinematic(kinematic);
        const detail::NavGeometry withBody = detail::gatherGeometry(main, settings);
        EXPECT_EQ(withBody.vertices, level.vertices) << "kinematic " << kinematic;
        EXPECT_EQ(withBody.triangles, level.triangles) << "kinematic " << kinematic;
        // Removed at once, so the next round gathers the level with one body and not two.
        runtime->destroyImmediate(bot);
    }

    // These two calls build directly from the same input, which is what makes a byte comparison of
    // two separate builds possible.
    const auto first = detail::buildNavMeshData(level, settings);
    const auto second = detail::buildNavMeshData(level, settings);
    ASSERT_TRUE(first) << first.error();
    ASSERT_TRUE(second) << second.error();
    EXPECT_EQ(*first, *second);

    bool built = false;
    const auto made = detail::cachedNavMesh(level, settings, &built);
    ASSERT_TRUE(made) << made.error();
    // The first request may build or may find a mesh left by an earlier test, as the cache belongs
    // to the process. So its flag is not checked, and the count is read after it.
    const int builds = detail::navMeshBuildsInProcess();
    const auto again = detail::cachedNavMesh(level, settings, &built);
    ASSERT_TRUE(again) << again.error();
    // built may still be true from the first request, so a cache hit has to write false.
    EXPECT_FALSE(built);
    EXPECT_EQ(detail::navMeshBuildsInProcess(), builds);
    // Loading links the tile in place, so the loaded bytes are compared with a fresh load.
    const auto fresh = detail::navMeshFromData(*first);
    ASSERT_TRUE(fresh) << fresh.error();
    // Copies the bytes of tile 0, or returns an empty vector if the tile is absent or has no
    // header.
    const auto loadedBytes = [](const dtNavMesh& mesh) {
        const dtMeshTile* tile = mesh.getTile(0);
        return tile && tile->header
                   ? std::vector<unsigned char>(tile->data, tile->data + tile->dataSize)
                   : std::vector<unsigned char>{};
    };
    // Without this, two meshes with no tile data would compare equal below.
    EXPECT_FALSE(loadedBytes(**fresh).empty());
    EXPECT_EQ(loadedBytes(**again), loadedBytes(**fresh));

    NavMeshBuildSettings wider = settings;
    // A changed radius must miss the cache and add exactly one build. This relies on no earlier
    // build of this level with the same radius in the process.
    wider.agentRadius += 0.125f;
    const auto other = detail::cachedNavMesh(level, wider, &built);
    ASSERT_TRUE(other) << other.error();
    EXPECT_TRUE(built);
    EXPECT_EQ(detail::navMeshBuildsInProcess(), builds + 1);
}

}  // namespace
}  // namespace engine::testing
