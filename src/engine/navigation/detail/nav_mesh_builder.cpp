/*
 * Turns the colliders of a scene that have no rigidbody into a Detour navigation mesh. World-space
 * triangles are gathered first, then Recast voxelises them and extracts polygons, and Detour packs
 * those into one tile held as a plain byte vector. A mesh is made from such bytes in a separate
 * step, so the same bytes can serve many meshes. A process-wide cache keyed by the full geometry
 * and settings sits over both steps and skips the Recast work for input it has seen. Failures
 * travel back as Error results.
 */
#include "engine/navigation/detail/nav_mesh_builder.hpp"

#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>

#include "engine/core/scene_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"

namespace engine::detail {

namespace {

// Polygon flag bit that Detour query filters test; a polygon with no flag bits fails a filter's
// include test.
constexpr unsigned short WALK_FLAG = 1;

// Recast takes a triangle as walkable from the side its corners run clockwise from (our front).
void addBox(NavGeometry& geometry, const std::array<Vector3, 8>& corners, Vector3 center) {
    // Corner indices follow the bit numbering of boxCorners and go round the rim of each face, so
    // a-b-c and a-c-d split it without overlap.
    static constexpr int FACES[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                                        {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    for (const auto& face : FACES) {
        const Vector3 a = corners[static_cast<std::size_t>(face[0])];
        const Vector3 b = corners[static_cast<std::size_t>(face[1])];
        const Vector3 c = corners[static_cast<std::size_t>(face[2])];
        const Vector3 d = corners[static_cast<std::size_t>(face[3])];
        const Vector3 normal = Vector3::cross(b - a, c - a);
        const Vector3 outward = (a + b + c + d) * 0.25f - center;
        // A mirroring transform flips the computed normal, so winding is chosen per face instead
        // of trusting the table. For the low x face 0, 1, 3 of an unmirrored box the normal is -x,
        // as is outward, so the order stays; with x scaled by -1 they disagree and b and c swap. A
        // zero outward, as on the large faces of a flat box, keeps the table order.
        if (Vector3::dot(normal, outward) >= 0.0f) {
            geometry.addTriangle(a, b, c);
            geometry.addTriangle(a, c, d);
        } else {
            geometry.addTriangle(a, c, b);
            geometry.addTriangle(a, d, c);
        }
    }
}

// Bit 4 of the index picks x, bit 2 y and bit 1 z, set meaning hi: corner 5 is (hi.x, lo.y, hi.z).
// The face table in addBox depends on this numbering.
std::array<Vector3, 8> boxCorners(Vector3 lo, Vector3 hi) {
    std::array<Vector3, 8> corners;
    for (std::size_t i = 0; i < 8; ++i) {
        corners[i] = {(i & 4) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 1) ? hi.z : lo.z};
    }
    return corners;
}

void addCollider(NavGeometry& geometry, const Collider& collider) {
    const Transform& transform = collider.transform();
    if (const auto* box = dynamic_cast<const BoxCollider*>(&collider)) {
        const Vector3 half = box->size() * 0.5f;
        // Corners are built in local space and transformed one by one, so a rotated box keeps its
        // true shape instead of growing to its bounds.
        std::array<Vector3, 8> corners = boxCorners(box->center() - half, box->center() + half);
        for (Vector3& corner : corners) {
            corner = transform.transformPoint(corner);
        }
        addBox(geometry, corners, transform.transformPoint(box->center()));
    } else if (const auto* mesh = dynamic_cast<const MeshCollider*>(&collider)) {
        if (!mesh->sharedMesh()) {
            return;
        }
        const PhysicsMesh& data = *mesh->sharedMesh();
        // Testing i + 2 against the size ignores an incomplete last triangle and is also right for
        // an empty list, where size() - 2 would wrap round.
        for (std::size_t i = 0; i + 2 < data.indices.size(); i += 3) {
            geometry.addTriangle(transform.transformPoint(data.vertices[data.indices[i]]),
                                 transform.transformPoint(data.vertices[data.indices[i + 1]]),
                                 transform.transformPoint(data.vertices[data.indices[i + 2]]));
        }
    } else {
        // Any other shape is stood in for by its bounding box, used without a transform, so the
        // blocked area can be larger than the shape.
        const Bounds bounds = collider.bounds();
        addBox(geometry, boxCorners(bounds.min(), bounds.max()), bounds.center);
    }
}

// Owns the intermediate results of one build, so every early return frees them. Copying is deleted
// because two owners would free the same pointers twice.
struct RecastData {
    rcHeightfield* solid = rcAllocHeightfield();
    rcCompactHeightfield* compact = rcAllocCompactHeightfield();
    rcContourSet* contours = rcAllocContourSet();
    rcPolyMesh* polys = rcAllocPolyMesh();
    rcPolyMeshDetail* detail = rcAllocPolyMeshDetail();

    RecastData() = default;
    RecastData(const RecastData&) = delete;
    RecastData& operator=(const RecastData&) = delete;
    ~RecastData() {
        rcFreeHeightField(solid);
        rcFreeCompactHeightfield(compact);
        rcFreeContourSet(contours);
        rcFreePolyMesh(polys);
        rcFreePolyMeshDetail(detail);
    }
};

}  // namespace

// Vertices are not shared: each triangle appends three of its own, so the second one gets indices
// 3, 4 and 5. Indices count vertices, not floats, hence the division by 3.
void NavGeometry::addTriangle(Vector3 a, Vector3 b, Vector3 c) {
    const int first = static_cast<int>(vertices.size() / 3);
    for (Vector3 v : {a, b, c}) {
        vertices.push_back(v.x);
        vertices.push_back(v.y);
        vertices.push_back(v.z);
    }
    triangles.push_back(first);
    triangles.push_back(first + 1);
    triangles.push_back(first + 2);
}

// The first object with a NavMeshSettings component wins, in the scene's visiting order; without
// one the defaults are returned. The flag makes the remaining visits do nothing.
NavMeshBuildSettings sceneSettings(Scene& scene) {
    NavMeshBuildSettings found;
    bool have = false;
    scene.forEachObject(
        [&](SceneObject& object) {
            if (have) {
                return;
            }
            if (auto* settings = object.getComponent<NavMeshSettings>()) {
                found = settings->settings();
                have = true;
            }
        },
        false);
    return found;
}

NavGeometry gatherGeometry(Scene& scene, const NavMeshBuildSettings& settings) {
    NavGeometry geometry;
    scene.forEachObject(
        [&](SceneObject& object) {
            // One mask bit per layer: an object on layer 3 is taken when bit value 8 is set.
            if ((settings.geometryLayers & (1u << object.layer())) == 0) {
                return;
            }
            for (Collider* collider : object.getComponents<Collider>()) {
                if (!collider->isActiveAndEnabled() || collider->isTrigger()) {
                    continue;
                }
                // Any body moves, kinematic ones too (the bots): the mesh is the level as built.
                if (collider->attachedRigidbody()) {
                    continue;
                }
                addCollider(geometry, *collider);
            }
        },
        false);
    return geometry;
}

// Runs the whole Recast pipeline and returns the tile as bytes that own their memory. Each stage
// reads what the one before it left, so the order is fixed.
Result<std::vector<unsigned char>> buildNavMeshData(const NavGeometry& geometry,
                                                    const NavMeshBuildSettings& settings) {
    if (geometry.empty()) {
        return Error{"no static geometry"};
    }
    rcContext context(false);
    const int vertexCount = static_cast<int>(geometry.vertices.size() / 3);
    const int triangleCount = static_cast<int>(geometry.triangles.size() / 3);

    rcConfig config{};
    config.cs = settings.cellSize;
    config.ch = settings.cellHeight;
    config.walkableSlopeAngle = settings.maxSlope;
    // Recast wants these in whole cells, rounded to the cautious side: height and radius up, climb
    // down. With 0.25 high cells, a height of 1.8 gives 7.2 and becomes 8, while a climb of 0.4
    // gives 1.6 and becomes 1.
    config.walkableHeight = static_cast<int>(std::ceil(settings.agentHeight / config.ch));
    config.walkableClimb = static_cast<int>(std::floor(settings.maxClimb / config.ch));
    config.walkableRadius = static_cast<int>(std::ceil(settings.agentRadius / config.cs));
    config.maxEdgeLen = static_cast<int>(12.0f / config.cs);
    config.maxSimplificationError = 1.3f;
    // Region areas are in cells: isolated regions under 64 cells are dropped, and those under 400
    // are merged into a neighbour where possible.
    config.minRegionArea = 8 * 8;
    config.mergeRegionArea = 20 * 20;
    config.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    config.detailSampleDist = config.cs * 6.0f;
    config.detailSampleMaxError = config.ch;
    rcCalcBounds(geometry.vertices.data(), vertexCount, config.bmin, config.bmax);
    rcCalcGridSize(config.bmin, config.bmax, config.cs, &config.width, &config.height);
    // One tile: keep it to a size a single build handles in well under a second.
    if (config.width <= 0 || config.height <= 0 ||
        static_cast<long long>(config.width) * config.height > 4096LL * 4096LL) {
        // The product is taken in 64 bits so it cannot overflow before the comparison. A grid of
        // 5000 by 3000 passes, 5000 by 5000 does not.
        return Error{"geometry too large for the cell size"};
    }

    RecastData data;
    // Must start at zero, the unwalkable area: the marking step writes only the triangles whose
    // slope is gentle enough.
    std::vector<unsigned char> areas(static_cast<std::size_t>(triangleCount), 0);
    if (!rcCreateHeightfield(&context, *data.solid, config.width, config.height, config.bmin,
                             config.bmax, config.cs, config.ch)) {
        return Error{"out of memory for the height field"};
    }
    rcMarkWalkableTriangles(&context, config.walkableSlopeAngle, geometry.vertices.data(),
                            vertexCount, geometry.triangles.data(), triangleCount, areas.data());
    if (!rcRasterizeTriangles(&context, geometry.vertices.data(), vertexCount,
                              geometry.triangles.data(), areas.data(), triangleCount, *data.solid,
                              config.walkableClimb)) {
        return Error{"rasterisation failed"};
    }
    // The first filter makes low obstacles within climbing reach walkable; the next two then
    // remove ledges and spans with too little headroom. They must run before the compact field is
    // built, since it copies the areas from these spans.
    rcFilterLowHangingWalkableObstacles(&context, config.walkableClimb, *data.solid);
    rcFilterLedgeSpans(&context, config.walkableHeight, config.walkableClimb, *data.solid);
    rcFilterWalkableLowHeightSpans(&context, config.walkableHeight, *data.solid);
    // The chain stops at the first failure. Erosion comes before the regions so that polygons keep
    // the agent's radius away from walls, and the distance field is what rcBuildRegions grows its
    // regions from.
    if (!rcBuildCompactHeightfield(&context, config.walkableHeight, config.walkableClimb,
                                   *data.solid, *data.compact) ||
        !rcErodeWalkableArea(&context, config.walkableRadius, *data.compact) ||
        !rcBuildDistanceField(&context, *data.compact) ||
        !rcBuildRegions(&context, *data.compact, 0, config.minRegionArea, config.mergeRegionArea) ||
        !rcBuildContours(&context, *data.compact, config.maxSimplificationError, config.maxEdgeLen,
                         *data.contours) ||
        !rcBuildPolyMesh(&context, *data.contours, config.maxVertsPerPoly, *data.polys) ||
        !rcBuildPolyMeshDetail(&context, *data.polys, *data.compact, config.detailSampleDist,
                               config.detailSampleMaxError, *data.detail)) {
        return Error{"Recast build failed"};
    }
    // Recast counts an empty result as success, so it is caught here.
    if (data.polys->npolys == 0) {
        return Error{"nothing walkable"};
    }
    for (int i = 0; i < data.polys->npolys; ++i) {
        data.polys->flags[i] = data.polys->areas[i] == RC_WALKABLE_AREA ? WALK_FLAG : 0;
    }

    dtNavMeshCreateParams params{};
    params.verts = data.polys->verts;
    params.vertCount = data.polys->nverts;
    params.polys = data.polys->polys;
    params.polyAreas = data.polys->areas;
    params.polyFlags = data.polys->flags;
    params.polyCount = data.polys->npolys;
    params.nvp = data.polys->nvp;
    params.detailMeshes = data.detail->meshes;
    params.detailVerts = data.detail->verts;
    params.detailVertsCount = data.detail->nverts;
    params.detailTris = data.detail->tris;
    params.detailTriCount = data.detail->ntris;
    // These are world units again, unlike the cell counts in config.
    params.walkableHeight = settings.agentHeight;
    params.walkableRadius = settings.agentRadius;
    params.walkableClimb = settings.maxClimb;
    // Polygon vertices are stored as cell offsets from this minimum corner, so the bounds must
    // come from the polygon mesh.
    rcVcopy(params.bmin, data.polys->bmin);
    rcVcopy(params.bmax, data.polys->bmax);
    params.cs = config.cs;
    params.ch = config.ch;
    params.buildBvTree = true;

    unsigned char* navData = nullptr;
    int navDataSize = 0;
    if (!dtCreateNavMeshData(&params, &navData, &navDataSize)) {
        return Error{"Detour could not take the mesh (too many vertices for one tile?)"};
    }
    // Copied out so that Detour's buffer can go back through dtFree, its own allocator's
    // counterpart, and the bytes can be cached.
    std::vector<unsigned char> bytes(navData, navData + navDataSize);
    dtFree(navData);
    return bytes;
}

Result<NavMeshPtr> navMeshFromData(const std::vector<unsigned char>& bytes) {
    // Detour keeps and frees its own copy of the tile.
    auto* data =
        static_cast<unsigned char*>(dtAlloc(static_cast<int>(bytes.size()), DT_ALLOC_PERM));
    if (!data) {
        return Error{"out of memory for the navigation mesh"};
    }
    std::copy(bytes.begin(), bytes.end(), data);
    NavMeshPtr mesh(dtAllocNavMesh());
    if (!mesh ||
        dtStatusFailed(mesh->init(data, static_cast<int>(bytes.size()), DT_TILE_FREE_DATA))) {
        // A failed init has not taken ownership of the tile, so it is released here. After success
        // the mesh frees it, because of DT_TILE_FREE_DATA.
        dtFree(data);
        return Error{"Detour mesh init failed"};
    }
    return mesh;
}

// Builds afresh on each call, neither reading nor filling the cache.
Result<NavMeshPtr> buildNavMesh(const NavGeometry& geometry, const NavMeshBuildSettings& settings) {
    Result<std::vector<unsigned char>> bytes = buildNavMeshData(geometry, settings);
    if (!bytes) {
        return bytes.failure();
    }
    return navMeshFromData(*bytes);
}

namespace {

struct CachedMesh {
    NavGeometry geometry;
    NavMeshBuildSettings settings;
    std::vector<unsigned char> bytes;
};

// Part of the cache key, compared exactly. A new setting that affects the build must be added
// here, or a mesh made with its old value would be returned.
bool sameSettings(const NavMeshBuildSettings& a, const NavMeshBuildSettings& b) {
    return a.agentRadius == b.agentRadius && a.agentHeight == b.agentHeight &&
           a.maxClimb == b.maxClimb && a.maxSlope == b.maxSlope && a.cellSize == b.cellSize &&
           a.cellHeight == b.cellHeight && a.geometryLayers == b.geometryLayers;
}

// A build is a pure function of its input, so what it made stays right for the whole process,
// across runtimes: no reset needed. A few distinct inputs at most (one per arena).
struct MeshCache {
    static constexpr std::size_t CAPACITY = 8;
    std::deque<CachedMesh> entries;  // the most recently used first
    int builds = 0;
};

MeshCache& meshCache() {
    static MeshCache cache;
    return cache;
}

}  // namespace

// On a hit only the Detour mesh is made anew, from the stored bytes. built may be null; it reports
// a miss and is set before the build, so it is true even when that build fails.
Result<NavMeshPtr> cachedNavMesh(const NavGeometry& geometry, const NavMeshBuildSettings& settings,
                                 bool* built) {
    MeshCache& cache = meshCache();
    const auto found =
        std::find_if(cache.entries.begin(), cache.entries.end(), [&](const CachedMesh& entry) {
            return sameSettings(entry.settings, settings) &&
                   entry.geometry.triangles == geometry.triangles &&
                   entry.geometry.vertices == geometry.vertices;
        });
    if (built) {
        *built = found == cache.entries.end();
    }
    if (found != cache.entries.end()) {
        // Moves the hit to the front and keeps the order of the rest: A, B, C with a hit on C
        // becomes C, A, B.
        std::rotate(cache.entries.begin(), found, found + 1);
        return navMeshFromData(cache.entries.front().bytes);
    }
    Result<std::vector<unsigned char>> bytes = buildNavMeshData(geometry, settings);
    if (!bytes) {
        // Failures are not stored, so the same input is tried again next time.
        return bytes.failure();
    }
    ++cache.builds;
    cache.entries.push_front({geometry, settings, std::move(*bytes)});
    // A ninth entry pushes out the least recently used one at the back, never the one just added.
    if (cache.entries.size() > MeshCache::CAPACITY) {
        cache.entries.pop_back();
    }
    return navMeshFromData(cache.entries.front().bytes);
}

// Counts successful builds made through cachedNavMesh; hits and direct buildNavMesh calls do not
// add to it.
int navMeshBuildsInProcess() {
    return meshCache().builds;
}

}  // namespace engine::detail
