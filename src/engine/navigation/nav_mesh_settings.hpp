#pragma once

#include <cstdint>
#include <vector>

#include "engine/content/field_set_fwd.hpp"
#include "engine/core/component.hpp"

namespace engine {

// The size of the agents a navigation mesh is made for and the resolution of its voxel grid.
struct NavMeshBuildSettings {
    // The mesh keeps this far from walls and ledges.
    float agentRadius = 0.5f;
    // Space an agent needs above the floor.
    float agentHeight = 2.0f;
    // Steps up to this height are walkable.
    float maxClimb = 0.4f;
    // Degrees; steeper surfaces are not walkable.
    float maxSlope = 45.0f;
    // Voxel size across and up; smaller follows the geometry closer and costs more to build.
    float cellSize = 0.2f;
    float cellHeight = 0.1f;
    // Colliders on these layers make up the walkable geometry.
    std::uint32_t geometryLayers = 0xffffffffu;
};

// Scene-level build settings: the first one found in a scene counts; without one the defaults do.
class NavMeshSettings : public Component {
  public:
    NavMeshSettings() = default;
    explicit NavMeshSettings(const NavMeshBuildSettings& settings) { setSettings(settings); }

    NavMeshBuildSettings settings() const;
    // Takes effect at the next build of the scene's mesh.
    void setSettings(const NavMeshBuildSettings& settings);

    static void describe(FieldSetBuilder<NavMeshSettings>& type);

  private:
    float agentRadius_ = NavMeshBuildSettings{}.agentRadius;
    float agentHeight_ = NavMeshBuildSettings{}.agentHeight;
    float maxClimb_ = NavMeshBuildSettings{}.maxClimb;
    float maxSlope_ = NavMeshBuildSettings{}.maxSlope;
    float cellSize_ = NavMeshBuildSettings{}.cellSize;
    float cellHeight_ = NavMeshBuildSettings{}.cellHeight;
    // Layer numbers; empty takes every layer.
    std::vector<int> geometryLayers_;
};

}  // namespace engine
