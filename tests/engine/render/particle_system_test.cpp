/*
 * Runs particle emitters for a set number of frames and compares the particles they hold, and the
 * draw items made from them, with figures worked out by hand. Each emitter starts on an inactive
 * object, is given its settings and is then activated, which starts it playing. The frame helper
 * moves the simulation on by a sixtieth of a second at a time. Tests of drawing then ask the
 * render system for a plan, whose items carry the particles as billboard meshes.
 */
#include "engine/render/particle_system.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "../engine_fixture.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/core/time.hpp"
#include "engine/core/transform.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/render_system.hpp"

namespace engine {
namespace {

class ParticleSystemTest : public testing::EngineTest {
  protected:
    ParticleSystemTest() {
        auto backend = std::make_unique<NullRenderBackend>(NullRenderBackend::Plans::Keep);
        system.emplace(*runtime, std::move(backend));
    }
    void TearDown() override {
        // The render system was built on the runtime, so it goes before the base fixture tears
        // down.
        system.reset();
        EngineTest::TearDown();
    }

    // An emitter on an inactive object, to be set up before it plays.
    ParticleSystem& emitter(const char* name = "Emitter") {
        SceneObject& object = runtime->createObject(name);
        // The object is inactive before the component is added, so nothing plays until the test
        // has set its fields and activates it. Zero rate and speed and a long lifetime leave each
        // test to turn on just what it measures.
        object.setActive(false);
        ParticleSystem& particles = object.addComponent<ParticleSystem>();
        particles.rate = 0.0f;
        particles.lifetime = 10.0f;
        particles.startSpeed = 0.0f;
        return particles;
    }

    std::optional<RenderSystem> system;
};

// One row of emitter settings, the frames to run and the particles that should then be alive. At
// 60 frames a second, 7.5 a second over 120 frames gives 15. A duration of 0 sets no end to the
// emission, while 0.5 with a burst of 5 and a rate of 20 stops at 5 + 10 = 15.
struct EmissionCase {
    const char* what;
    int burst;
    float rate;
    float lifetime;
    float duration;
    int frames;
    std::size_t expected;
};

TEST_F(ParticleSystemTest, EmitsTheBurstAndTheRateOverFixedFrames) {
    const EmissionCase cases[] = {
        {"a burst alone, in the first frame", 12, 0.0f, 10.0f, 0.0f, 1, 12},
        {"a burst stays one burst", 12, 0.0f, 10.0f, 0.0f, 90, 12},
        {"10 a second for a second", 0, 10.0f, 10.0f, 0.0f, 60, 10},
        {"7.5 a second for two seconds", 0, 7.5f, 10.0f, 0.0f, 120, 15},
        {"the rate after a burst", 5, 20.0f, 10.0f, 0.0f, 30, 15},
        {"the rate stops with the duration", 5, 20.0f, 10.0f, 0.5f, 120, 15},
        // Ages 0 to 30 frames are alive, one emitted a frame.
        {"60 a second living just over half a second", 0, 60.0f, 30.5f / 60.0f, 0.0f, 120, 31},
        {"a burst outlived", 8, 0.0f, 0.25f, 0.0f, 30, 0},
    };
    for (const EmissionCase& c : cases) {
        ParticleSystem& particles = emitter(c.what);
        particles.burst = c.burst;
        particles.rate = c.rate;
        particles.lifetime = c.lifetime;
        particles.duration = c.duration;
        particles.object().setActive(true);
        frames(c.frames);
        EXPECT_EQ(particles.particleCount(), c.expected) << c.what;
        // Switched off so that it does not go on running through the frames of the later cases.
        particles.object().setActive(false);
    }
}

TEST_F(ParticleSystemTest, ColourAndSizeGoFromStartToEndOverTheLifetime) {
    ParticleSystem& particles = emitter();
    particles.burst = 1;
    particles.lifetime = 1.0f;
    particles.startColor = {1.0f, 0.0f, 0.0f, 1.0f};
    particles.endColor = {0.0f, 0.0f, 1.0f, 0.0f};
    particles.startSize = 1.0f;
    particles.endSize = 3.0f;
    particles.object().setActive(true);
    frames(1);  // emitted at age 0
    // Thirty frames are half of the one-second lifetime. Red goes from 1 to 0, blue from 0 to 1
    // and alpha from 1 to 0, so each reads 0.5, and the size from 1 to 3 reads 2.
    frames(30);
    ASSERT_EQ(particles.particleCount(), 1u);
    const Particle& p = particles.particles()[0];
    EXPECT_NEAR(p.age, 0.5f, 1e-4f);
    const Color c = particles.colorOf(p);
    EXPECT_NEAR(c.r, 0.5f, 1e-3f);
    EXPECT_NEAR(c.g, 0.0f, 1e-3f);
    EXPECT_NEAR(c.b, 0.5f, 1e-3f);
    EXPECT_NEAR(c.a, 0.5f, 1e-3f);
    EXPECT_NEAR(particles.sizeOf(p), 2.0f, 1e-3f);
}

TEST_F(ParticleSystemTest, NeverHoldsMoreThanItsCapacityNorGrowsItsStore) {
    ParticleSystem& particles = emitter();
    particles.maxParticles = 8;
    // The burst and the rate each ask for more than the 8 allowed. The helper's 10-second lifetime
    // outlasts the 61 frames, so no particle expires and the store stays full.
    particles.burst = 50;
    particles.rate = 1000.0f;
    particles.object().setActive(true);
    frames(1);
    // Taken once the first frame has filled the store. The same address at the end shows that it
    // was not reallocated.
    const Particle* store = particles.particles().data();
    for (int i = 0; i < 60; ++i) {
        frames(1);
        ASSERT_LE(particles.particleCount(), 8u) << "frame " << i;
    }
    EXPECT_EQ(particles.particleCount(), 8u);
    EXPECT_EQ(particles.particles().data(), store);
}

TEST_F(ParticleSystemTest, StandsStillWhileTheTimeScaleIsZero) {
    ParticleSystem& particles = emitter();
    particles.rate = 20.0f;
    particles.lifetime = 2.0f;
    particles.startSpeed = 3.0f;
    particles.gravity = 9.8f;
    particles.object().setActive(true);
    frames(30);
    const std::vector<Particle> before(particles.particles().begin(), particles.particles().end());
    ASSERT_FALSE(before.empty());
    Time::setTimeScale(0.0f);
    // These 120 frames would be two seconds, the whole lifetime, if the particles still aged, so a
    // leak of unscaled time would show in ages and count.
    frames(120);
    ASSERT_EQ(particles.particleCount(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(particles.particles()[i].position, before[i].position);
        EXPECT_EQ(particles.particles()[i].age, before[i].age);
    }
    Time::setTimeScale(1.0f);
    // A tenth of a second at 20 a second adds about two particles, and none of the old ones is yet
    // two seconds old.
    frames(6);
    EXPECT_GT(particles.particleCount(), before.size());
}

TEST_F(ParticleSystemTest, FallsWithGravityAndLeavesInsideItsCone) {
    ParticleSystem& falling = emitter("Falling");
    falling.burst = 1;
    falling.gravity = 10.0f;
    falling.object().setActive(true);
    ParticleSystem& cone = emitter("Cone");
    // The capacity has to admit the whole burst, or fewer than 200 directions would be tested.
    cone.maxParticles = 200;
    cone.burst = 200;
    cone.startSpeed = 2.0f;
    cone.direction = {1.0f, 0.0f, 0.0f};
    cone.coneAngle = 30.0f;
    cone.object().transform().setRotation(Quaternion::euler(0.0f, 90.0f, 0.0f));
    cone.object().setActive(true);
    // This frame emits the bursts at age 0, so the 60 that follow make exactly one second of
    // motion. Simple stepping at 1/60 is off by about 10 / 120 = 0.08, inside the 0.2 allowed for
    // the fall.
    frames(1);
    frames(60);
    ASSERT_EQ(falling.particleCount(), 1u);
    // A second of fall from rest: g / 2 give or take the integration step.
    EXPECT_NEAR(falling.particles()[0].position.y, -5.0f, 0.2f);
    // The cone turns with the emitter: its +X points along world -Z after a right turn.
    ASSERT_EQ(cone.particleCount(), 200u);
    for (const Particle& p : cone.particles()) {
        // The extra 0.01 degrees leaves room for rounding at the rim of the cone.
        EXPECT_LE(Vector3::angle(p.velocity, {0.0f, 0.0f, -1.0f}), 30.01f);
        EXPECT_NEAR(p.velocity.magnitude(), 2.0f, 1e-3f);
    }
}

TEST_F(ParticleSystemTest, DisablingStopsAndClearsSoAReusedEmitterStartsClean) {
    ParticleSystem& particles = emitter();
    particles.burst = 20;
    particles.rate = 5.0f;
    particles.object().setActive(true);
    // Half a second at 5 a second adds two whole particles to the burst, which takes the count
    // above 20.
    frames(30);
    ASSERT_GT(particles.particleCount(), 20u);
    particles.object().setActive(false);
    EXPECT_EQ(particles.particleCount(), 0u);
    EXPECT_FALSE(particles.isPlaying());
    particles.object().setActive(true);
    frames(1);
    // A fresh burst and at most one particle of rate, nothing of the earlier run.
    EXPECT_GE(particles.particleCount(), 20u);
    EXPECT_LE(particles.particleCount(), 21u);
    particles.stop();
    // Five frames are far short of the 10-second lifetime, so the live particles must still be
    // there although emission has ended.
    frames(5);
    EXPECT_FALSE(particles.isEmitting());
    EXPECT_GE(particles.particleCount(), 20u);  // stopping lets the live ones run out
    particles.clear();
    EXPECT_EQ(particles.particleCount(), 0u);
}

TEST_F(ParticleSystemTest, ThePlanGetsOneBillboardItemAfterTheOpaqueOnes) {
    runtime->createObject("Camera").addComponent<Camera>();
    SceneObject& cube = runtime->createObject("Cube");
    cube.addComponent<MeshFilter>().setPrimitive(Primitive::Cube);
    cube.transform().setPosition({0.0f, 0.0f, 5.0f});
    cube.addComponent<MeshRenderer>();
    ParticleSystem& particles = emitter();
    particles.object().transform().setPosition({0.0f, 0.0f, 5.0f});
    particles.burst = 7;
    particles.startSpeed = 1.0f;
    // A half angle of 180 degrees lets particles leave in any direction, so the bounds are tried
    // on all sides. Equal start and end sizes keep every quad at 0.5 whatever its age.
    particles.coneAngle = 180.0f;
    particles.startSize = 0.5f;
    particles.endSize = 0.5f;
    particles.object().setActive(true);
    frames(10);
    const FramePlan& plan = system->buildPlan();
    ASSERT_EQ(plan.items.size(), 2u);
    EXPECT_FALSE(plan.items[0].billboards);
    const DrawItem& item = plan.items[1];
    EXPECT_TRUE(item.billboards);
    EXPECT_FALSE(item.castShadows);
    EXPECT_EQ(item.material->blend, BlendMode::Additive);
    ASSERT_TRUE(item.mesh);
    // Each particle is a quad of four vertices and two triangles: 7 particles give 28 vertices and
    // 42 indices.
    EXPECT_EQ(item.mesh->vertexCount(), 7u * 4u);
    EXPECT_EQ(item.mesh->triangles.size(), 7u * 6u);
    EXPECT_TRUE(item.mesh->validate());
    // The half diagonal is added to each vertex's distance, so the bounding sphere must have room
    // for the quad's extent beyond the vertex as well. Without that room, culling could drop quads
    // that still reach into view.
    for (const Vector3& v : item.mesh->vertices) {
        // Half the diagonal of a quad 0.5 wide.
        EXPECT_LE((v - item.boundsCentre).magnitude() + 0.3535f, item.boundsRadius + 1e-4f);
    }
    ASSERT_EQ(plan.passes.size(), 1u);
    EXPECT_EQ(plan.passes[0].items.size(), 2u);
    // Once they are gone, so is the item.
    particles.clear();
    EXPECT_EQ(system->buildPlan().items.size(), 1u);
}

TEST_F(ParticleSystemTest, WorldParticlesStayBehindAndLocalOnesMoveWithTheEmitter) {
    ParticleSystem& world = emitter("World");
    world.burst = 1;
    ParticleSystem& local = emitter("Local");
    local.burst = 1;
    local.space = ParticleSpace::Local;
    for (ParticleSystem* particles : {&world, &local}) {
        // Placed before activation, so both particles are emitted at (1, 2, 3) and not at the
        // origin.
        particles->object().transform().setPosition({1.0f, 2.0f, 3.0f});
        particles->object().setActive(true);
    }
    frames(1);
    for (ParticleSystem* particles : {&world, &local}) {
        // Moved after the emitting frame, with no frame run before the plan is built. The local
        // particle must therefore take the emitter's transform as it is when the plan is made,
        // which adds 10 to x.
        particles->object().transform().setPosition({11.0f, 2.0f, 3.0f});
    }
    const FramePlan& plan = system->buildPlan();
    ASSERT_EQ(plan.items.size(), 2u);
    for (const DrawItem& item : plan.items) {
        // Told apart by owner, so the test does not depend on the order of the two items.
        const bool isLocal = item.owner == &local;
        const Vector3 expected = isLocal ? Vector3{11.0f, 2.0f, 3.0f} : Vector3{1.0f, 2.0f, 3.0f};
        EXPECT_LT((item.mesh->vertices[0] - expected).magnitude(), 1e-4f)
            << (isLocal ? "local" : "world");
    }
}

TEST_F(ParticleSystemTest, AMovingEmitterSpreadsAStepsParticlesAlongTheWayItCame) {
    ParticleSystem& trail = emitter();
    trail.maxParticles = 1000;
    trail.rate = 600.0f;  // ten a frame
    trail.object().setActive(true);
    frames(1);
    // The first frame fixes x 0 as the emitter's last place. Clearing drops that frame's particles
    // but must leave the remembered place alone.
    trail.clear();
    trail.object().transform().setPosition({6.0f, 0.0f, 0.0f});
    frames(1);
    ASSERT_EQ(trail.particleCount(), 10u);
    float lowest = 100.0f;
    float highest = -100.0f;
    // Ten particles over 6 units lie 0.6 apart: 0.6, 1.2 and so on up to 6.0. Start speed is zero,
    // so they are still where they were emitted.
    for (const Particle& p : trail.particles()) {
        lowest = std::min(lowest, p.position.x);
        highest = std::max(highest, p.position.x);
    }
    // Evenly from the last step's place (x 0, excluded) to this one's (x 6).
    EXPECT_NEAR(lowest, 0.6f, 1e-4f);
    EXPECT_NEAR(highest, 6.0f, 1e-4f);
}

}  // namespace
}  // namespace engine
