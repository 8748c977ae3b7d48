#pragma once

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <memory>
#include <vector>

#include "engine/math/vector.hpp"
#include "engine/navigation/detail/nav_mesh_builder.hpp"
#include "engine/navigation/navigation_system.hpp"

namespace engine {
class NavMeshAgent;
}

namespace engine::detail {

inline Vector3 fromDetour(const float* v) {
    return {v[0], v[1], v[2]};
}

// One scene's mesh, the queries on it and its crowd of agents.
class NavWorld {
  public:
    static constexpr int MAX_AGENTS = 128;
    static constexpr int MAX_QUERY_NODES = 2048;
    static constexpr int MAX_PATH_POLYS = 256;

    NavWorld(NavMeshPtr mesh, const NavMeshBuildSettings& settings);
    NavWorld(const NavWorld&) = delete;
    NavWorld& operator=(const NavWorld&) = delete;
    // Agents still in the crowd are let go.
    ~NavWorld();

    dtNavMesh* mesh() const { return mesh_.get(); }
    dtNavMeshQuery* query() const { return query_; }
    dtCrowd* crowd() const { return crowd_; }
    const dtQueryFilter& filter() const { return filter_; }
    const NavMeshBuildSettings& settings() const { return settings_; }
    int polygonCount() const;

    // The mesh point nearest to `position` within the half extents.
    bool nearest(Vector3 position, Vector3 halfExtents, dtPolyRef& ref, Vector3& point) const;
    // Extents a destination or a warp may be snapped over.
    Vector3 snapExtents() const;
    bool calculatePath(Vector3 from, Vector3 to, NavMeshPath& path) const;

    bool add(NavMeshAgent& agent);
    void remove(NavMeshAgent& agent);
    std::vector<NavMeshAgent*> agents() const;
    // Applies the agent's speed, size and acceleration to its crowd entry.
    void updateParameters(const NavMeshAgent& agent);
    // Plans towards the agent's destination (or holds it still when it is not following one).
    void requestMove(NavMeshAgent& agent);
    void place(NavMeshAgent& agent, dtPolyRef ref, Vector3 point);
    const dtCrowdAgent* crowdAgent(const NavMeshAgent& agent) const;
    // The straight path along the agent's corridor, starting at its position.
    void corners(const NavMeshAgent& agent, std::vector<Vector3>& out) const;
    float corridorLength(const NavMeshAgent& agent) const;

    void update(float deltaSeconds);

  private:
    void follow(NavMeshAgent& agent, dtCrowdAgent& crowdAgent);
    void turn(NavMeshAgent& agent, Vector3 flatVelocity, float deltaSeconds);

    NavMeshPtr mesh_;
    NavMeshBuildSettings settings_;
    dtNavMeshQuery* query_ = nullptr;
    dtCrowd* crowd_ = nullptr;
    dtQueryFilter filter_;
    std::vector<NavMeshAgent*> slots_;
};

}  // namespace engine::detail
