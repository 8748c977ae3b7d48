// A particle emitter's step, in game time:
//   1. age every particle and drop those past their lifetime (swapping the last into the gap);
//   2. move the rest: gravity into the velocity, the velocity into the position;
//   3. emit: the burst owed since play(), then rate x dt more (fractions carried to the next
//      step) while the duration lasts, each from the emitter's place (its origin in local space;
//      in world space spread evenly from where the last emission was to where it is now) at a
//      random point of the shape, along a random direction of the cone;
// nothing of which allocates: the store was made with room for maxParticles. The mesh, when the
// render system asks, is four corners a particle around its centre (turned to the camera by the
// back end), in world space.

#include "engine/render/particle_system.hpp"

#include <algorithm>
#include <cmath>

#include "engine/content/type_registry.hpp"
#include "engine/core/class_state.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/time.hpp"
#include "engine/core/transform.hpp"
#include "engine/math/quaternion.hpp"
#include "engine/render/material.hpp"

namespace engine {

namespace {
// Emitters are seeded in the order they are made, so a run is the same every time.
struct Seeds {
    static inline std::uint64_t next = 0;
    static void reset() { next = 0; }
};
const ClassStateRegistration seedsReset{&Seeds::reset};

std::uint64_t splitMix(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

constexpr float PI = 3.14159265358979f;
}  // namespace

const Material& ParticleSystem::material() {
    static const Material glow = [] {
        Material m;
        m.blend = BlendMode::Additive;
        m.lit = false;
        return m;
    }();
    return glow;
}

std::size_t ParticleSystem::capacity() const {
    return static_cast<std::size_t>(std::clamp(maxParticles, 1, MAX_PARTICLES));
}

bool ParticleSystem::isEmitting() const {
    return state_.playing && (duration <= 0.0f || state_.elapsed < duration);
}

void ParticleSystem::play() {
    reserve();
    state_.playing = true;
    state_.burstDue = burst > 0;
    state_.elapsed = 0.0f;
    state_.owed = 0.0;
    state_.hasOrigin = false;
}

void ParticleSystem::stop() {
    state_.playing = false;
    state_.burstDue = false;
}

void ParticleSystem::clear() {
    state_.particles.clear();
}

Color ParticleSystem::colorOf(const Particle& particle) const {
    const float t = lifetime > 0.0f ? std::clamp(particle.age / lifetime, 0.0f, 1.0f) : 1.0f;
    return Color::lerp(startColor, endColor, t);
}

float ParticleSystem::sizeOf(const Particle& particle) const {
    const float t = lifetime > 0.0f ? std::clamp(particle.age / lifetime, 0.0f, 1.0f) : 1.0f;
    return startSize + (endSize - startSize) * t;
}

void ParticleSystem::reserve() {
    State& s = state_;
    const std::size_t room = capacity();
    if (s.particles.capacity() < room) {
        s.particles.reserve(room);
    }
    if (!s.mesh) {
        s.mesh = std::make_shared<Mesh>();
    }
    Mesh& mesh = *s.mesh;
    if (mesh.vertices.capacity() < room * 4) {
        mesh.vertices.reserve(room * 4);
        mesh.uvs.reserve(room * 4);
        mesh.normals.reserve(room * 4);
        mesh.colors.reserve(room * 4);
        mesh.triangles.reserve(room * 6);
    }
}

void ParticleSystem::onCreated() {
    state_.random = ++Seeds::next;
    reserve();
}

void ParticleSystem::onEnabled() {
    Runtime::current().components<ParticleSystem>().add(*this);
    if (playOnEnable) {
        play();
    }
}

void ParticleSystem::onDisabled() {
    Runtime::current().components<ParticleSystem>().remove(*this);
    stop();
    clear();
}

float ParticleSystem::nextRandom() {
    return static_cast<float>(splitMix(state_.random) >> 40) / static_cast<float>(1 << 24);
}

Vector3 ParticleSystem::randomDirection() {
    // Uniform over the cap of the cone around +Z, then turned onto the authored direction.
    const float cone = std::clamp(coneAngle, 0.0f, 180.0f) * PI / 180.0f;
    const float z = 1.0f - nextRandom() * (1.0f - std::cos(cone));
    const float phi = nextRandom() * 2.0f * PI;
    const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    const Vector3 local{r * std::cos(phi), r * std::sin(phi), z};
    const Vector3 axis = direction.sqrMagnitude() > 1e-12f ? direction.normalized() : Vector3::up();
    return Quaternion::fromToRotation(Vector3::forward(), axis) * local;
}

void ParticleSystem::emit(int count) {
    State& s = state_;
    const std::size_t room = capacity() - std::min(capacity(), s.particles.size());
    const std::size_t n = std::min(room, static_cast<std::size_t>(std::max(count, 0)));
    const bool world = space == ParticleSpace::World;
    const Vector3 origin = world ? transform().position() : Vector3::zero();
    const Vector3 from = world && s.hasOrigin ? s.lastOrigin : origin;
    const Quaternion turn = world ? transform().rotation() : Quaternion::identity();
    for (std::size_t i = 0; i < n; ++i) {
        const float alongWay = static_cast<float>(i + 1) / static_cast<float>(n);
        const Vector3 along = randomDirection();
        const float speed =
            startSpeed * (1.0f - std::clamp(speedJitter, 0.0f, 1.0f) * nextRandom());
        Vector3 offset = Vector3::zero();
        if (shapeRadius > 0.0f) {
            // Within the ball: a random direction of the sphere, at a radius that fills it evenly.
            const float z = nextRandom() * 2.0f - 1.0f;
            const float phi = nextRandom() * 2.0f * PI;
            const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
            offset = Vector3{r * std::cos(phi), r * std::sin(phi), z} *
                     (shapeRadius * std::cbrt(nextRandom()));
        }
        Particle& p = s.particles.emplace_back();
        p.position = Vector3::lerpUnclamped(from, origin, alongWay) + turn * offset;
        p.velocity = turn * (along * speed);
        p.age = 0.0f;
    }
}

void ParticleSystem::update() {
    const float dt = Time::deltaTime();
    if (dt <= 0.0f) {
        return;
    }
    State& s = state_;
    std::vector<Particle>& all = s.particles;
    for (std::size_t i = 0; i < all.size();) {
        all[i].age += dt;
        if (all[i].age >= lifetime) {
            all[i] = all.back();
            all.pop_back();
        } else {
            ++i;
        }
    }
    Vector3 fall{0.0f, -gravity * dt, 0.0f};
    if (space == ParticleSpace::Local && gravity != 0.0f) {
        fall = transform().inverseTransformDirection(fall);
    }
    for (Particle& p : all) {
        p.velocity = p.velocity + fall;
        p.position = p.position + p.velocity * dt;
    }
    if (!s.playing) {
        return;
    }
    const auto remember = [this, &s] {
        s.lastOrigin = transform().position();
        s.hasOrigin = true;
    };
    if (s.burstDue) {
        s.burstDue = false;
        emit(burst);
    }
    const float before = s.elapsed;
    s.elapsed += dt;
    const float emittingFor =
        duration > 0.0f ? std::max(0.0f, std::min(s.elapsed, duration) - before) : dt;
    s.owed += static_cast<double>(std::max(rate, 0.0f)) * emittingFor;
    // Sums of many small steps come out a hair short of the whole number they stand for.
    const double due = std::floor(s.owed + 1e-6);
    if (due > 0.0) {
        s.owed = std::max(0.0, s.owed - due);
        emit(static_cast<int>(std::min(due, static_cast<double>(MAX_PARTICLES))));
    }
    remember();
}

const std::shared_ptr<Mesh>& ParticleSystem::buildMesh(MeshBounds& bounds) {
    reserve();
    State& s = state_;
    Mesh& mesh = *s.mesh;
    const std::size_t n = s.particles.size();
    mesh.vertices.resize(n * 4);
    mesh.uvs.resize(n * 4);
    mesh.normals.resize(n * 4);
    mesh.colors.resize(n * 4);
    mesh.triangles.resize(n * 6);
    const bool local = space == ParticleSpace::Local;
    const Matrix4x4 toWorld = local ? transform().localToWorldMatrix() : Matrix4x4::identity();
    static constexpr float CORNERS[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    Vector3 lo{INFINITY, INFINITY, INFINITY};
    Vector3 hi{-INFINITY, -INFINITY, -INFINITY};
    float widest = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
        const Particle& p = s.particles[i];
        const Vector3 centre = local ? toWorld.multiplyPoint3x4(p.position) : p.position;
        const Color colour = colorOf(p);
        const float size = std::max(0.0f, sizeOf(p));
        for (std::size_t k = 0; k < 4; ++k) {
            mesh.vertices[i * 4 + k] = centre;
            mesh.uvs[i * 4 + k] = {CORNERS[k][0], CORNERS[k][1]};
            mesh.normals[i * 4 + k] = {size, 0.0f, 0.0f};
            mesh.colors[i * 4 + k] = colour;
        }
        const int first = static_cast<int>(i * 4);
        int* corner = &mesh.triangles[i * 6];
        corner[0] = first;
        corner[1] = first + 1;
        corner[2] = first + 2;
        corner[3] = first;
        corner[4] = first + 2;
        corner[5] = first + 3;
        lo = Vector3::min(lo, centre);
        hi = Vector3::max(hi, centre);
        widest = std::max(widest, size);
    }
    mesh.verticesChanged();
    if (n == 0) {
        bounds = {transform().position(), 0.0f};
    } else {
        // Half a diagonal of the widest quad covers it however it is turned.
        bounds.centre = (lo + hi) * 0.5f;
        bounds.radius = (hi - lo).magnitude() * 0.5f + widest * 0.7072f;
    }
    return s.mesh;
}

void ParticleSystem::describe(FieldSetBuilder<ParticleSystem>& type) {
    type.field("maxParticles", &ParticleSystem::maxParticles)
        .field("duration", &ParticleSystem::duration)
        .field("rate", &ParticleSystem::rate)
        .field("burst", &ParticleSystem::burst)
        .field("lifetime", &ParticleSystem::lifetime)
        .field("startSpeed", &ParticleSystem::startSpeed)
        .field("speedJitter", &ParticleSystem::speedJitter)
        .field("direction", &ParticleSystem::direction)
        .field("coneAngle", &ParticleSystem::coneAngle)
        .field("shapeRadius", &ParticleSystem::shapeRadius)
        .field("gravity", &ParticleSystem::gravity)
        .field("startColor", &ParticleSystem::startColor)
        .field("endColor", &ParticleSystem::endColor)
        .field("startSize", &ParticleSystem::startSize)
        .field("endSize", &ParticleSystem::endSize)
        .field("space", &ParticleSystem::space,
               {{"World", ParticleSpace::World}, {"Local", ParticleSpace::Local}})
        .field("playOnEnable", &ParticleSystem::playOnEnable);
}

}  // namespace engine
