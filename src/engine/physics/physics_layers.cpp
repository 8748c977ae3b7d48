/*
 * Holds the layer names and the collision matrix as one process-wide state, built on first use.
 * Each matrix row is a bit mask, and a change writes both mirrored bits, so a pair can be tested
 * from either side. A version counter tells a running physics system that the matrix may have
 * changed; renaming a layer leaves it alone.
 */
#include "engine/physics/physics_layers.hpp"

#include <array>

#include "engine/core/class_state.hpp"
#include "engine/core/log.hpp"

namespace engine {

namespace {

struct LayerState {
    std::array<std::string, PhysicsLayers::COUNT> names;
    // Bit n of row m is set while layers m and n collide.
    std::array<std::uint32_t, PhysicsLayers::COUNT> collides;
    std::uint64_t version = 0;
};

LayerState startUp() {
    LayerState layers;
    layers.names[PhysicsLayers::DEFAULT] = "Default";
    layers.names[PhysicsLayers::TRANSPARENT_FX] = "TransparentFX";
    layers.names[PhysicsLayers::IGNORE_RAYCAST] = "Ignore Raycast";
    layers.names[PhysicsLayers::WATER] = "Water";
    layers.names[PhysicsLayers::UI] = "UI";
    layers.collides.fill(PhysicsLayers::ALL_LAYERS);
    return layers;
}

LayerState& state() {
    static LayerState layers = startUp();
    return layers;
}

bool inRange(int layer) {
    return layer >= 0 && layer < PhysicsLayers::COUNT;
}

const ClassStateRegistration registration{&PhysicsLayers::reset};

}  // namespace

void PhysicsLayers::reset() {
    // The version keeps growing so that a live physics system still sees the change.
    const std::uint64_t version = state().version;
    state() = startUp();
    state().version = version + 1;
}

int PhysicsLayers::nameToLayer(std::string_view name) {
    // Unnamed layers hold an empty name, so without this check an empty query would match the
    // first of them, layer 3 at start-up.
    if (name.empty()) {
        return -1;
    }
    const LayerState& layers = state();
    for (int layer = 0; layer < COUNT; ++layer) {
        if (layers.names[static_cast<std::size_t>(layer)] == name) {
            return layer;
        }
    }
    return -1;
}

std::string PhysicsLayers::layerToName(int layer) {
    return inRange(layer) ? state().names[static_cast<std::size_t>(layer)] : std::string();
}

void PhysicsLayers::setLayerName(int layer, std::string name) {
    if (!inRange(layer)) {
        Log::errorf("cannot name layer {}: layers run from 0 to 31", layer);
        return;
    }
    state().names[static_cast<std::size_t>(layer)] = std::move(name);
}

std::uint32_t PhysicsLayers::getMask(std::initializer_list<std::string_view> names) {
    std::uint32_t mask = 0;
    for (std::string_view name : names) {
        // An unknown name gives layer -1, whose mask is 0; with the start-up names, Water and UI
        // give 16 | 32 = 48.
        mask |= maskOf(nameToLayer(name));
    }
    return mask;
}

void PhysicsLayers::ignoreLayerCollision(int a, int b, bool ignore) {
    if (!inRange(a) || !inRange(b)) {
        Log::errorf("cannot change the collision of layers {} and {}: layers run from 0 to 31", a,
                    b);
        return;
    }
    LayerState& layers = state();
    // Ignoring layers 4 and 5 in a full matrix clears bit 5 of row 4 (0xFFFFFFDF) and bit 4 of row
    // 5 (0xFFFFFFEF).
    auto set = [&](int row, int column) {
        std::uint32_t& bits = layers.collides[static_cast<std::size_t>(row)];
        bits = ignore ? bits & ~maskOf(column) : bits | maskOf(column);
    };
    set(a, b);
    set(b, a);
    // Grows even when the call left the bits as they were.
    ++layers.version;
}

bool PhysicsLayers::getIgnoreLayerCollision(int a, int b) {
    // False for a layer out of range, although layersCollide is false for it too.
    return inRange(a) && inRange(b) && !layersCollide(a, b);
}

std::uint32_t PhysicsLayers::collisionMask(int layer) {
    return inRange(layer) ? state().collides[static_cast<std::size_t>(layer)] : 0u;
}

std::uint64_t PhysicsLayers::matrixVersion() {
    return state().version;
}

}  // namespace engine
