#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

// The 32 physics layers: their names, which pairs of layers collide, and layer masks (bit n set
// for layer n). Layer 0 is "Default"; a few more are named from the start, the rest are free
// for the game to name. Process-wide; a new Runtime starts from the start-up names and a matrix
// in which every layer collides with every other.
class PhysicsLayers {
  public:
    static constexpr int COUNT = 32;
    static constexpr int DEFAULT = 0;
    static constexpr int TRANSPARENT_FX = 1;
    static constexpr int IGNORE_RAYCAST = 2;
    static constexpr int WATER = 4;
    static constexpr int UI = 5;

    static constexpr std::uint32_t ALL_LAYERS = 0xFFFFFFFFu;
    // What queries test when not told: everything but "Ignore Raycast".
    static constexpr std::uint32_t DEFAULT_RAYCAST_LAYERS = ~(1u << IGNORE_RAYCAST);

    // -1 for a name no layer has.
    static int nameToLayer(std::string_view name);
    // Empty for an unnamed layer or one outside 0..31.
    static std::string layerToName(int layer);
    // Naming a layer outside 0..31 is refused with an error; an empty name unnames it.
    static void setLayerName(int layer, std::string name);
    // The mask of the named layers; names no layer has add nothing.
    static std::uint32_t getMask(std::initializer_list<std::string_view> names);
    static constexpr std::uint32_t maskOf(int layer) {
        return layer >= 0 && layer < COUNT ? 1u << layer : 0u;
    }

    // The collision matrix is symmetric: ignoring (a, b) also ignores (b, a).
    static void ignoreLayerCollision(int a, int b, bool ignore = true);
    static bool getIgnoreLayerCollision(int a, int b);
    // The layers that layer collides with.
    static std::uint32_t collisionMask(int layer);
    static bool layersCollide(int a, int b) { return (collisionMask(a) & maskOf(b)) != 0; }
    // Grows whenever the matrix changes, so the physics system knows to refilter its pairs.
    static std::uint64_t matrixVersion();

    static void reset();
};

}  // namespace engine
