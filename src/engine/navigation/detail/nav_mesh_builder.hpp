#pragma once

#include <DetourNavMesh.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/result.hpp"
#include "engine/core/scene.hpp"
#include "engine/navigation/nav_mesh_settings.hpp"

namespace engine::detail {

// World-space triangles, front faces up, as Recast takes them.
struct NavGeometry {
    std::vector<float> vertices;  // x, y, z
    std::vector<int> triangles;   // index triples

    void addTriangle(Vector3 a, Vector3 b, Vector3 c);
    bool empty() const { return triangles.empty(); }
};

struct NavMeshDeleter {
    void operator()(dtNavMesh* mesh) const { dtFreeNavMesh(mesh); }
};
using NavMeshPtr = std::unique_ptr<dtNavMesh, NavMeshDeleter>;

// The static geometry of a scene: active, enabled, non-trigger colliders on the settings' layers
// without a Rigidbody (a kinematic one moves too). Spheres and capsules count as their bounding
// boxes.
NavGeometry gatherGeometry(Scene& scene, const NavMeshBuildSettings& settings);
// The first NavMeshSettings of the scene, or the defaults.
NavMeshBuildSettings sceneSettings(Scene& scene);
// One-tile Recast build: the Detour tile's bytes, the same bytes for the same input; the reason
// when nothing is walkable.
Result<std::vector<unsigned char>> buildNavMeshData(const NavGeometry& geometry,
                                                    const NavMeshBuildSettings& settings);
// A mesh over its own copy of a tile's bytes.
Result<NavMeshPtr> navMeshFromData(const std::vector<unsigned char>& bytes);
Result<NavMeshPtr> buildNavMesh(const NavGeometry& geometry, const NavMeshBuildSettings& settings);
// The mesh of the same geometry and settings as an earlier build of the process, else a new build
// that later calls reuse; `built` (optional) tells which. Failures are not kept.
Result<NavMeshPtr> cachedNavMesh(const NavGeometry& geometry, const NavMeshBuildSettings& settings,
                                 bool* built = nullptr);
// How many builds cachedNavMesh has run in this process.
int navMeshBuildsInProcess();

}  // namespace engine::detail
