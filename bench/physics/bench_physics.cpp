// One fixed step of 64 capsule characters walking over a floor of 500 static boxes, stepped once
// through the engine's physics layer and once on Bullet directly, built alike. Then the rays of a
// battle on the same worlds: each character's sight ray at chest height to another and its ground
// ray down, through the engine's nearest-hit raycast and through Bullet's rayTest with each of
// its ray-against-convex algorithms.

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/runtime.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics.hpp"
#include "engine/physics/physics_system.hpp"
#include "engine/physics/rigidbody.hpp"

namespace {

// An odd count centres the columns on x = 0, while the even row count leaves the floor one box
// longer towards negative z.
constexpr int BOX_COLUMNS = 25;
constexpr int BOX_ROWS = 20;     // 500 boxes of 2 x 1 x 2, their tops at y = 0
constexpr int CAPSULE_SIDE = 8;  // 64 capsules
constexpr float CAPSULE_RADIUS = 0.4f;
constexpr float CAPSULE_HEIGHT = 1.8f;
constexpr float WALK_SPEED = 3.0f;
constexpr float TURN_RATE = 2.0f;  // radians per second: circles of 1.5 m that never meet
// Untimed steps that let the capsules, which start 0.01 above the floor, come to rest on it.
constexpr int SETTLE_STEPS = 50;

// Columns 0 to 24 give centres from -24 to 24. The spacing of 2 equals the box width, so the boxes
// touch and leave no gaps.
float boxX(int column) {
    return static_cast<float>(column - BOX_COLUMNS / 2) * 2.0f;
}
float boxZ(int row) {
    return static_cast<float>(row - BOX_ROWS / 2) * 2.0f;
}
// Column from the remainder, row from the quotient: capsule 10 has column 2 and row 1, so it
// starts at x = -10, z = -12. Starts span -20 to 15 in x and -16 to 12 in z, which leaves room on
// the floor for circles 3 m across.
float capsuleX(int i) {
    return static_cast<float>(i % CAPSULE_SIDE - CAPSULE_SIDE / 2) * 5.0f;
}
float capsuleZ(int i) {
    return static_cast<float>(i / CAPSULE_SIDE - CAPSULE_SIDE / 2) * 4.0f;
}

// Each capsule's walking direction at a step: the same circle, started at its own phase.
void walk(int i, int step, float& x, float& z) {
    // Step times FIXED_STEP is the time walked so far. The angle depends on nothing but i and
    // step, so both worlds get the same velocities at the same step.
    const float angle = static_cast<float>(i) * 0.7f +
                        static_cast<float>(step) * engine::Time::FIXED_STEP * TURN_RATE;
    x = std::cos(angle) * WALK_SPEED;
    z = std::sin(angle) * WALK_SPEED;
}

// The member order matters: the world is declared after the dispatcher, broadphase, solver and
// configuration it points to, and so is destroyed before them. The bodies come after the shapes
// they share, and so go first.
struct BulletWorld {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    // Bullet takes half extents: this is the 2 x 1 x 2 box.
    btBoxShape box{btVector3(1.0f, 0.5f, 1.0f)};
    // Bullet's capsule height leaves out the two round caps: 1.8 - 2 * 0.4 = 1.0 between the cap
    // centres.
    btCapsuleShape capsule{CAPSULE_RADIUS, CAPSULE_HEIGHT - 2 * CAPSULE_RADIUS};
    std::vector<std::unique_ptr<btRigidBody>> statics;
    std::vector<std::unique_ptr<btRigidBody>> walkers;
    int step = 0;

    // With tuned set, static AABBs are not refreshed every step, as the engine's layer does.
    explicit BulletWorld(bool tuned) {
        world.setGravity(btVector3(0, -9.81f, 0));
        world.setForceUpdateAllAabbs(!tuned);
        for (int row = 0; row < BOX_ROWS; ++row) {
            for (int column = 0; column < BOX_COLUMNS; ++column) {
                // Mass 0 makes the body static.
                btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, &box);
                info.m_startWorldTransform.setIdentity();
                info.m_startWorldTransform.setOrigin(btVector3(boxX(column), -0.5f, boxZ(row)));
                statics.push_back(std::make_unique<btRigidBody>(info));
                // The world keeps a plain pointer; the vector owns the body.
                world.addRigidBody(statics.back().get());
            }
        }
        btVector3 inertia(0, 0, 0);
        capsule.calculateLocalInertia(1.0f, inertia);
        for (int i = 0; i < CAPSULE_SIDE * CAPSULE_SIDE; ++i) {
            btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &capsule, inertia);
            info.m_startWorldTransform.setIdentity();
            // Half the height plus 0.01 puts the centre at 0.91, just clear of the floor, so no
            // capsule starts inside a box.
            info.m_startWorldTransform.setOrigin(
                btVector3(capsuleX(i), CAPSULE_HEIGHT * 0.5f + 0.01f, capsuleZ(i)));
            walkers.push_back(std::make_unique<btRigidBody>(info));
            // No torque can turn the capsule, so it stays upright; the engine side uses
            // setFreezeRotation for this.
            walkers.back()->setAngularFactor(0.0f);
            world.addRigidBody(walkers.back().get());
        }
    }
    // Bodies must leave the world before the vectors delete them, or the world's own destructor
    // would reach for deleted bodies.
    ~BulletWorld() {
        for (auto& body : walkers) {
            world.removeRigidBody(body.get());
        }
        for (auto& body : statics) {
            world.removeRigidBody(body.get());
        }
    }

    // A check on the simulation rather than a timing: a capsule that sank or fell through would
    // pull the mean below 0.9.
    double meanHeight() const {
        double sum = 0;
        for (const auto& body : walkers) {
            sum += body->getWorldTransform().getOrigin().y();
        }
        return sum / static_cast<double>(walkers.size());
    }

    void stepOnce() {
        for (std::size_t i = 0; i < walkers.size(); ++i) {
            float x = 0;
            float z = 0;
            walk(static_cast<int>(i), step, x, z);
            btRigidBody& body = *walkers[i];
            // Only x and z are driven. The vertical speed is kept, so gravity and the floor
            // contact still decide the height.
            body.setLinearVelocity(btVector3(x, body.getLinearVelocity().y(), z));
            // Setting a velocity does not wake a sleeping body, and a sleeping one would drop out
            // of the work being timed.
            body.activate(true);
        }
        // With 0 substeps Bullet takes one step of exactly the time given, without saving up or
        // interpolating leftover time.
        world.stepSimulation(engine::Time::FIXED_STEP, 0, engine::Time::FIXED_STEP);
        ++step;
    }
};

// The same floor, starts and walk as BulletWorld, built from scene objects. The runtime is
// declared before physics and so outlives it; walkers borrows the bodies from the scene's objects.
struct EngineWorld {
    engine::Runtime runtime;
    engine::Scene& scene = runtime.createScene("Bench", 0);
    engine::PhysicsSystem physics{runtime};
    std::vector<engine::Rigidbody*> walkers;
    int step = 0;

    EngineWorld() {
        for (int row = 0; row < BOX_ROWS; ++row) {
            for (int column = 0; column < BOX_COLUMNS; ++column) {
                engine::SceneObject& object = scene.createObject("box");
                object.transform().setPosition({boxX(column), -0.5f, boxZ(row)});
                object.addComponent<engine::BoxCollider>().setSize({2, 1, 2});
            }
        }
        for (int i = 0; i < CAPSULE_SIDE * CAPSULE_SIDE; ++i) {
            engine::SceneObject& object = scene.createObject("walker");
            object.transform().setPosition(
                {capsuleX(i), CAPSULE_HEIGHT * 0.5f + 0.01f, capsuleZ(i)});
            auto& capsule = object.addComponent<engine::CapsuleCollider>();
            capsule.setRadius(CAPSULE_RADIUS);
            // The full height goes in here, caps included, unlike the cylinder length BulletWorld
            // passes.
            capsule.setHeight(CAPSULE_HEIGHT);
            auto& body = object.addComponent<engine::Rigidbody>();
            body.setFreezeRotation(true);
            // Matches the Bullet side, whose bodies are built without damping.
            body.setAngularDrag(0.0f);
            walkers.push_back(&body);
        }
    }

    double meanHeight() const {
        double sum = 0;
        for (const engine::Rigidbody* body : walkers) {
            sum += body->position().y;
        }
        return sum / static_cast<double>(walkers.size());
    }

    // Also advances the step counter, so it must run exactly once per physics step; frameOnce and
    // stepOnce each call it once, before stepping.
    void setVelocities() {
        for (std::size_t i = 0; i < walkers.size(); ++i) {
            float x = 0;
            float z = 0;
            walk(static_cast<int>(i), step, x, z);
            walkers[i]->setVelocity({x, walkers[i]->velocity().y, z});
        }
        ++step;
    }
    // A whole frame of the runtime holding exactly one fixed step.
    void frameOnce() {
        setVelocities();
        runtime.frame(engine::Time::FIXED_STEP);
    }
    // The physics step alone; its distance from frameOnce is what the rest of the runtime's frame
    // costs.
    void stepOnce() {
        setVelocities();
        physics.step();
    }
};

void BM_BulletDirect(benchmark::State& state) {
    // The argument picks the mode: 0 refreshes all AABBs each step, 1 turns that off.
    BulletWorld world(state.range(0) != 0);
    for (int i = 0; i < SETTLE_STEPS; ++i) {
        world.stepOnce();
    }
    for (auto _ : state) {
        world.stepOnce();
    }
    // The walkers should stand on the floor (at 0.9) in both worlds.
    state.counters["height"] = world.meanHeight();
}
// 0: Bullet's defaults; 1: static AABBs left alone, as in the engine's worlds.
BENCHMARK(BM_BulletDirect)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_EngineFrame(benchmark::State& state) {
    EngineWorld world;
    for (int i = 0; i < SETTLE_STEPS; ++i) {
        world.frameOnce();
    }
    // Continues from the settled state, so the walking phase carries on from step 50.
    for (auto _ : state) {
        world.frameOnce();
    }
    state.counters["height"] = world.meanHeight();
}
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMicrosecond);

void BM_EnginePhysicsStep(benchmark::State& state) {
    EngineWorld world;
    for (int i = 0; i < SETTLE_STEPS; ++i) {
        world.stepOnce();
    }
    for (auto _ : state) {
        world.stepOnce();
    }
    state.counters["height"] = world.meanHeight();
}
BENCHMARK(BM_EnginePhysicsStep)->Unit(benchmark::kMicrosecond);

// The rays of one frame of 64 fighters: sight at chest height to the fighter 7 places on (over a
// capsule or two in between), and ground checks 1.2 m down from the middle of the body.
struct BattleRay {
    engine::Vector3 from;
    engine::Vector3 to;
};

std::vector<BattleRay> battleRays() {
    std::vector<BattleRay> rays;
    const int count = CAPSULE_SIDE * CAPSULE_SIDE;
    for (int i = 0; i < count; ++i) {
        const int other = (i + 7) % count;
        rays.push_back(
            {{capsuleX(i), 1.4f, capsuleZ(i)}, {capsuleX(other), 1.4f, capsuleZ(other)}});
        rays.push_back({{capsuleX(i), 0.9f, capsuleZ(i)}, {capsuleX(i), -0.3f, capsuleZ(i)}});
    }
    return rays;
}

// Bullet's rayTest on its own world; the flags pick how a ray meets a convex shape.
void BM_RaysBullet(benchmark::State& state) {
    BulletWorld world(true);
    for (int i = 0; i < SETTLE_STEPS; ++i) {
        world.stepOnce();
    }
    const std::vector<BattleRay> rays = battleRays();
    const unsigned int flags = state.range(0) == 0 ? 0u
                               : state.range(0) == 1
                                   ? btTriangleRaycastCallback::kF_UseSubSimplexConvexCastRaytest
                                   : btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    int hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (const BattleRay& ray : rays) {
            const btVector3 from(ray.from.x, ray.from.y, ray.from.z);
            const btVector3 to(ray.to.x, ray.to.y, ray.to.z);
            btCollisionWorld::ClosestRayResultCallback found(from, to);
            found.m_flags = flags | btTriangleRaycastCallback::kF_FilterBackfaces;
            world.world.rayTest(from, to, found);
            hits += found.hasHit() ? 1 : 0;
        }
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = hits;
}
// 0: Bullet's default; 1: the sub-simplex convex cast named; 2: the GJK convex cast.
BENCHMARK(BM_RaysBullet)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_RaysEngine(benchmark::State& state) {
    EngineWorld world;
    for (int i = 0; i < SETTLE_STEPS; ++i) {
        world.stepOnce();
    }
    const std::vector<BattleRay> rays = battleRays();
    int hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (const BattleRay& ray : rays) {
            engine::RaycastHit hit;
            hits += engine::Physics::raycast(ray.from, ray.to - ray.from, hit,
                                             engine::Vector3::distance(ray.from, ray.to))
                        ? 1
                        : 0;
        }
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = hits;
}
BENCHMARK(BM_RaysEngine)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
