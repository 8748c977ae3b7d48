// A path query across an arena and one frame of 32 agents crossing it, each done once through the
// engine's navigation layer and once on Detour directly, on the same mesh.

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/runtime.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/navigation/detail/nav_world.hpp"
#include "engine/navigation/nav_mesh_agent.hpp"
#include "engine/navigation/navigation_system.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_system.hpp"

namespace {

using engine::Vector3;

// The fastest repetition: the least disturbed by whatever else the machine runs.
double fastest(const std::vector<double>& times) {
    // The list holds one time per repetition and must not be empty: min_element would then return
    // end(), which cannot be read.
    return *std::min_element(times.begin(), times.end());
}

constexpr float ARENA_HALF = 30.0f;  // a 60 x 60 m floor
constexpr int PILLAR_SIDE = 6;       // 36 pillars of 3 x 3 m
constexpr int AGENT_COUNT = 32;
constexpr float FRAME = 1.0f / 60.0f;
// From (-28, -28) to (28, 28) in x and z. The straight line runs through the centres of the six
// pillars on the diagonal, so a path has to bend round them.
const Vector3 PATH_FROM{-ARENA_HALF + 2.0f, 0, -ARENA_HALF + 2.0f};
const Vector3 PATH_TO{ARENA_HALF - 2.0f, 0, ARENA_HALF - 2.0f};

// Two ends of agent i's beat: across the arena and back.
Vector3 beatStart(int i) {
    // x is -27 for each agent, and z runs from -27 (i = 0) to 25.7 (i = 31), still on the floor.
    // beatEnd is the same point with both signs turned, so all the straight beats cross in the
    // middle of the arena, where the agents have to avoid one another.
    return {-ARENA_HALF + 3.0f, 0, -ARENA_HALF + 3.0f + static_cast<float>(i) * 1.7f};
}
Vector3 beatEnd(int i) {
    return {ARENA_HALF - 3.0f, 0, ARENA_HALF - 3.0f - static_cast<float>(i) * 1.7f};
}

// The floor and pillars that the engine and Detour sides both work on. The runtime comes first and
// so outlives the systems made with it; navigation is optional so that it can be made after the
// boxes.
struct Arena {
    engine::Runtime runtime;
    engine::Scene& scene = runtime.createScene("Arena", 0);
    std::optional<engine::PhysicsSystem> physics{std::in_place, runtime};
    std::optional<engine::NavigationSystem> navigation;
    std::vector<engine::NavMeshAgent*> agents;

    Arena() {
        // A slab 1 m thick centred at y = -0.5 has its top at y = 0, the height used by the path
        // ends and the beats.
        box({0, -0.5f, 0}, {2 * ARENA_HALF, 1, 2 * ARENA_HALF});
        for (int x = 0; x < PILLAR_SIDE; ++x) {
            for (int z = 0; z < PILLAR_SIDE; ++z) {
                // Centres run from -22.5 to 22.5 in steps of 9, leaving lanes of 6 m between
                // pillars. A 3 m box centred at 1.5 stands on the floor.
                box({-22.5f + static_cast<float>(x) * 9.0f, 1.5f,
                     -22.5f + static_cast<float>(z) * 9.0f},
                    {3, 3, 3});
            }
        }
        navigation.emplace(runtime);
        // The build comes last, when the floor and every pillar are in the scene.
        navigation->build(scene);
    }
    ~Arena() {
        // Navigation was made after physics and goes before it, both while the runtime and the
        // scene still exist.
        navigation.reset();
        physics.reset();
    }
    void box(Vector3 position, Vector3 size) {
        engine::SceneObject& object = scene.createObject("box");
        object.transform().setPosition(position);
        object.addComponent<engine::BoxCollider>().setSize(size);
    }
    // Needs the build done by the constructor, as the pointer is followed unchecked.
    engine::detail::NavWorld& world() { return *navigation->world(scene); }
    // Call once per arena: agents[i] then walks beat i, which the frame loop relies on to choose
    // the other end. The pointers are borrowed from the scene's objects.
    void addAgents() {
        for (int i = 0; i < AGENT_COUNT; ++i) {
            engine::SceneObject& object = scene.createObject("bot");
            object.transform().setPosition(beatStart(i));
            auto& agent = object.addComponent<engine::NavMeshAgent>();
            agent.setDestination(beatEnd(i));
            agents.push_back(&agent);
        }
    }
};

void BM_PathQueryEngine(benchmark::State& state) {
    Arena arena;
    // Kept outside the loop, so that one path object serves all iterations and its last result can
    // be counted.
    engine::NavMeshPath path;
    for (auto _ : state) {
        arena.navigation->calculatePath(arena.scene, PATH_FROM, PATH_TO, path);
        benchmark::DoNotOptimize(path.corners.data());
    }
    state.counters["corners"] = static_cast<double>(path.corners.size());
}
BENCHMARK(BM_PathQueryEngine)->ComputeStatistics("min", fastest);

void BM_PathQueryDetour(benchmark::State& state) {
    Arena arena;
    dtNavMeshQuery* query = dtAllocNavMeshQuery();
    // The engine's own node limit, so that both searches may explore equally far.
    query->init(arena.world().mesh(), engine::detail::NavWorld::MAX_QUERY_NODES);
    dtQueryFilter filter;
    // Half sizes of the search box: a polygon is looked for up to 2 m from the point along each
    // axis.
    const float extents[3] = {2, 2, 2};
    const float from[3] = {PATH_FROM.x, PATH_FROM.y, PATH_FROM.z};
    const float to[3] = {PATH_TO.x, PATH_TO.y, PATH_TO.z};
    std::array<dtPolyRef, engine::detail::NavWorld::MAX_PATH_POLYS> polys{};
    // Room for 64 corners of three floats; the 64 given to findStraightPath must not exceed this.
    std::array<float, 64 * 3> straight{};
    int cornerCount = 0;
    for (auto _ : state) {
        dtPolyRef startRef = 0;
        dtPolyRef endRef = 0;
        float start[3];
        float end[3];
        // Both ends are snapped to the mesh inside the loop, so the figure covers a query from
        // plain positions, not just the search.
        query->findNearestPoly(from, extents, &filter, &startRef, start);
        query->findNearestPoly(to, extents, &filter, &endRef, end);
        int polyCount = 0;
        // The search gives only a corridor of polygons; findStraightPath then pulls a line tight
        // through it to get the corners.
        query->findPath(startRef, endRef, start, end, &filter, polys.data(), &polyCount,
                        static_cast<int>(polys.size()));
        query->findStraightPath(start, end, polys.data(), polyCount, straight.data(), nullptr,
                                nullptr, &cornerCount, 64);
        benchmark::DoNotOptimize(straight.data());
    }
    state.counters["corners"] = cornerCount;
    dtFreeNavMeshQuery(query);
}
BENCHMARK(BM_PathQueryDetour)->ComputeStatistics("min", fastest);

void BM_CrowdFrameEngine(benchmark::State& state) {
    Arena arena;
    arena.addAgents();
    std::vector<bool> outbound(AGENT_COUNT, true);
    for (auto _ : state) {
        for (int i = 0; i < AGENT_COUNT; ++i) {
            engine::NavMeshAgent& agent = *arena.agents[static_cast<std::size_t>(i)];
            // Within 0.5 m counts as arrived; the flag then flips and picks the other end of the
            // same beat.
            if (Vector3::distance(agent.nextPosition(), agent.destination()) < 0.5f) {
                outbound[static_cast<std::size_t>(i)] = !outbound[static_cast<std::size_t>(i)];
                agent.setDestination(outbound[static_cast<std::size_t>(i)] ? beatEnd(i)
                                                                           : beatStart(i));
            }
        }
        // Navigation is updated directly rather than through runtime.frame, which keeps the other
        // parts of a frame out of the figure.
        arena.navigation->update(FRAME);
    }
}
// Fixed iterations: both sides then replay the same ten seconds of walking.
BENCHMARK(BM_CrowdFrameEngine)->Iterations(600)->ComputeStatistics("min", fastest);

void BM_CrowdFrameDetour(benchmark::State& state) {
    Arena arena;
    engine::detail::NavWorld& world = arena.world();
    dtCrowd* crowd = dtAllocCrowd();
    // 1.0 is the largest agent radius the crowd accepts; the agents below use 0.5.
    crowd->init(engine::detail::NavWorld::MAX_AGENTS, 1.0f, world.mesh());
    // Starts from a copy of preset 0 and stores the changed values in slot 3, which the agents
    // select through obstacleAvoidanceType.
    dtObstacleAvoidanceParams avoidance = *crowd->getObstacleAvoidanceParams(0);
    avoidance.velBias = 0.5f;
    avoidance.adaptiveDivs = 7;
    avoidance.adaptiveRings = 3;
    avoidance.adaptiveDepth = 3;
    crowd->setObstacleAvoidanceParams(3, &avoidance);

    const float extents[3] = {2, 2, 2};
    // Writes the nearest point on the mesh to out, which needs room for three floats, and returns
    // its polygon. The crowd's move requests need both. The reference stays 0 when no polygon is
    // in reach.
    auto snap = [&](Vector3 p, float* out) {
        const float center[3] = {p.x, p.y, p.z};
        dtPolyRef ref = 0;
        world.query()->findNearestPoly(center, extents, &world.filter(), &ref, out);
        return ref;
    };
    std::vector<std::array<float, 3>> targets(AGENT_COUNT);
    std::vector<std::array<float, 3>> positions(AGENT_COUNT);
    std::vector<dtPolyRef> targetRefs(AGENT_COUNT);
    std::vector<bool> outbound(AGENT_COUNT, true);
    for (int i = 0; i < AGENT_COUNT; ++i) {
        dtCrowdAgentParams params{};
        params.radius = 0.5f;
        params.height = 2.0f;
        params.maxAcceleration = 8.0f;
        params.maxSpeed = 3.5f;
        // Both ranges scale with the radius: 0.5 gives 6 m for neighbours and 15 m for path
        // shortening.
        params.collisionQueryRange = params.radius * 12.0f;
        params.pathOptimizationRange = params.radius * 30.0f;
        params.separationWeight = 2.0f;
        params.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS |
                             DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_OBSTACLE_AVOIDANCE |
                             DT_CROWD_SEPARATION;
        params.obstacleAvoidanceType = 3;
        float start[3];
        snap(beatStart(i), start);
        // A new crowd hands out its slots in order from 0, so agent i sits in slot i; the calls
        // below use i as the crowd's index on that ground.
        crowd->addAgent(start, &params);
        const auto index = static_cast<std::size_t>(i);
        targetRefs[index] = snap(beatEnd(i), targets[index].data());
        crowd->requestMoveTarget(i, targetRefs[index], targets[index].data());
    }
    for (auto _ : state) {
        for (int i = 0; i < AGENT_COUNT; ++i) {
            const auto index = static_cast<std::size_t>(i);
            const dtCrowdAgent* agent = crowd->getAgent(i);
            // Measured to the snapped target, the point the crowd really steers to, not to the raw
            // end of the beat.
            if (Vector3::distance(engine::detail::fromDetour(agent->npos),
                                  engine::detail::fromDetour(targets[index].data())) < 0.5f) {
                outbound[index] = !outbound[index];
                // snap overwrites the target's point as it returns the polygon, so the request
                // after it sees a matching pair.
                targetRefs[index] =
                    snap(outbound[index] ? beatEnd(i) : beatStart(i), targets[index].data());
                crowd->requestMoveTarget(i, targetRefs[index], targets[index].data());
            }
        }
        crowd->update(FRAME, nullptr);
        // Reading every position back is part of the timed frame, standing for a caller that uses
        // the result.
        for (int i = 0; i < AGENT_COUNT; ++i) {
            const float* npos = crowd->getAgent(i)->npos;
            positions[static_cast<std::size_t>(i)] = {npos[0], npos[1], npos[2]};
        }
        benchmark::DoNotOptimize(positions.data());
    }
    // The crowd works on the arena's mesh, so it is freed before the arena goes out of scope.
    dtFreeCrowd(crowd);
}
BENCHMARK(BM_CrowdFrameDetour)->Iterations(600)->ComputeStatistics("min", fastest);

}  // namespace

BENCHMARK_MAIN();
