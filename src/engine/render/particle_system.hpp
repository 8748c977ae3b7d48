#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/content/field_set_fwd.hpp"
#include "engine/core/component.hpp"
#include "engine/math/color.hpp"
#include "engine/math/vector.hpp"
#include "engine/render/mesh.hpp"

namespace engine {

struct Material;

enum class ParticleSpace {
    World,  // particles stay where they were emitted when the emitter moves (trails)
    Local,  // particles move with the emitter (auras)
};

// One live particle; position and velocity in the emitter's simulation space.
struct Particle {
    Vector3 position;
    Vector3 velocity;
    float age = 0.0f;
};

// Emits camera-facing additive glows: a burst when it starts playing, then `rate` a second for
// `duration` seconds (0: until stopped). Each particle leaves at a speed along a random direction
// inside a cone around `direction` (in world space spread along the way the emitter moved since
// the last step, so a fast projectile leaves an even trail), falls with `gravity`, and goes from
// the start colour and size to the end ones over its lifetime. The particles live in a store of
// `maxParticles` made once; emission beyond it is dropped. The simulation runs in game time (frozen
// while the time scale is 0) from a generator of its own, so it never draws from the shared random
// source; the render system asks for the mesh only when its back end wants plans. Disabling
// (returning to a pool) stops and clears it; enabling plays again when `playOnEnable`. Content
// fields: "maxParticles", "duration", "rate", "burst", "lifetime", "startSpeed", "speedJitter"
// (0..1, the part of the speed a particle may lose), "direction" (local), "coneAngle" (degrees from
// the direction, 180 all round), "shapeRadius" (particles start in a ball this big), "gravity"
// (metres per second squared, downwards), "startColor", "endColor", "startSize", "endSize" (the
// quad's width in metres), "space" (World, Local), "playOnEnable".
class ParticleSystem : public Component {
  public:
    static constexpr int MAX_PARTICLES = 10000;

    ParticleSystem() = default;

    // Starts emitting from the beginning: the burst at the next update, then the rate.
    void play();
    // Stops emitting; live particles run out their lives.
    void stop();
    // Removes every live particle (emission goes on if playing).
    void clear();
    bool isPlaying() const { return state_.playing; }
    bool isEmitting() const;

    std::size_t particleCount() const { return state_.particles.size(); }
    std::size_t capacity() const;
    std::span<const Particle> particles() const { return state_.particles; }
    // A particle's colour and width now, from its age over the lifetime.
    Color colorOf(const Particle& particle) const;
    float sizeOf(const Particle& particle) const;

    // The live particles as a billboard mesh in world space, four vertices a particle: vertices
    // hold the particle's centre, uvs the quad's corner (-1 or 1 each way), normals.x its width
    // and colours its colour; the back end turns each quad to face the camera it draws for. The
    // mesh and its arrays are made once and reused. `bounds` gets a sphere around every quad.
    const std::shared_ptr<Mesh>& buildMesh(MeshBounds& bounds);
    // What the quads are drawn with: additive, unlit.
    static const Material& material();

    // Authored settings, readable and settable from code.
    int maxParticles = 100;
    float duration = 0.0f;
    float rate = 10.0f;
    int burst = 0;
    float lifetime = 1.0f;
    float startSpeed = 1.0f;
    float speedJitter = 0.0f;
    Vector3 direction{0.0f, 1.0f, 0.0f};
    float coneAngle = 25.0f;
    float shapeRadius = 0.0f;
    float gravity = 0.0f;
    Color startColor = Color::white();
    Color endColor{1.0f, 1.0f, 1.0f, 0.0f};
    float startSize = 0.2f;
    float endSize = 0.2f;
    ParticleSpace space = ParticleSpace::World;
    bool playOnEnable = true;

    static void describe(FieldSetBuilder<ParticleSystem>& type);

  protected:
    void onCreated() override;
    // Listed in Runtime::components<ParticleSystem>() while enabled.
    void onEnabled() override;
    void onDisabled() override;
    void update() override;

  private:
    struct State {
        std::vector<Particle> particles;
        std::shared_ptr<Mesh> mesh;
        bool playing = false;
        bool burstDue = false;
        float elapsed = 0.0f;
        double owed = 0.0;  // particles the rate owes, fractions included
        // Where the emitter was at the last emission (world space), so that a fast emitter
        // spreads a step's particles along the way it came instead of dropping them in clumps.
        Vector3 lastOrigin;
        bool hasOrigin = false;
        std::uint64_t random = 0;
    };

    void reserve();
    void emit(int count);
    float nextRandom();  // uniform in [0, 1)
    Vector3 randomDirection();

    State state_;
};

}  // namespace engine
