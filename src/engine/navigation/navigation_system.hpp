#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "engine/core/ref.hpp"
#include "engine/core/runtime.hpp"
#include "engine/math/vector.hpp"

namespace engine {

class NavMeshAgent;

namespace detail {
class NavWorld;
}

enum class NavMeshPathStatus { Complete, Partial, Invalid };

// A path as the corners an agent turns at, from its start to its end.
struct NavMeshPath {
    std::vector<Vector3> corners;
    NavMeshPathStatus status = NavMeshPathStatus::Invalid;
};

struct NavMeshHit {
    Vector3 position;
    float distance = 0.0f;
};

// The navigation of a runtime: one Recast mesh per scene, made from the scene's static geometry
// (enabled, non-trigger colliders without a Rigidbody) the first time an agent or a query needs
// it, or on demand, and built once per process for the same geometry and settings (an arena's
// every round walks the same mesh); Detour queries and a Detour crowd on it. After the frame's
// updates (FramePhase::BeforeLateUpdate) it advances every crowd by the frame time and moves the
// agents. One exists at a time.
class NavigationSystem {
  public:
    explicit NavigationSystem(Runtime& runtime);
    NavigationSystem(const NavigationSystem&) = delete;
    NavigationSystem& operator=(const NavigationSystem&) = delete;
    ~NavigationSystem();

    // Null when none exists.
    static NavigationSystem* current();

    // Makes the scene's mesh again from what the scene holds now (keeping its agents where they
    // stand), reusing the process's earlier build of the same input; false, with a warning, when
    // the scene has nothing walkable. The time it took is logged.
    bool build(Scene& scene);
    bool hasMesh(const Scene& scene) const;
    // Seconds the last build (or reuse) took.
    double lastBuildSeconds() const { return lastBuildSeconds_; }

    // The mesh point nearest to `position` within `maxDistance` across and up.
    bool samplePosition(Scene& scene, Vector3 position, float maxDistance, NavMeshHit& hit);
    // A path between the mesh points nearest to the two positions; a target that cannot be
    // reached gives a partial path to the nearest point that can. False when either end is off
    // the mesh.
    bool calculatePath(Scene& scene, Vector3 from, Vector3 to, NavMeshPath& path);

    // Advances every crowd by `deltaSeconds` and moves the agents; the frame hook calls it.
    void update(float deltaSeconds);

    // The scene's mesh, queries and crowd, built when missing; null when nothing is walkable.
    detail::NavWorld* world(Scene& scene);

  private:
    friend class NavMeshAgent;

    struct SceneWorld {
        Ref<Scene> scene;
        const Scene* key;
        std::unique_ptr<detail::NavWorld> world;
        bool attempted = false;
    };

    SceneWorld& entry(Scene& scene);
    void attachPending();
    void enqueue(NavMeshAgent& agent);
    void dequeue(NavMeshAgent& agent);
    void dropUnloaded();

    Runtime* runtime_;
    Runtime::HookId inputHook_ = 0;
    Runtime::HookId updateHook_ = 0;
    std::vector<SceneWorld> worlds_;
    std::vector<Ref<NavMeshAgent>> pending_;
    double lastBuildSeconds_ = 0.0;
};

}  // namespace engine
