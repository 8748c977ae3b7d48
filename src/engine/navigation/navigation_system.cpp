/*
 * Keeps a navigation world for each scene it is asked about and brings agents into it. Queries go
 * through world(), which builds a scene's mesh on first need; build() replaces the world and takes
 * in the scene's agents that have none. Agents that cannot join at once wait in pending_ until the
 * ReadInput hook attaches them, and the BeforeLateUpdate hook then advances the crowds. The
 * file-local pointer decides which instance is in charge, and a second instance registers no
 * hooks.
 */
#include "engine/navigation/navigation_system.hpp"

#include <algorithm>
#include <chrono>

#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/navigation/detail/nav_world.hpp"
#include "engine/navigation/nav_mesh_agent.hpp"

namespace engine {

namespace {
NavigationSystem* currentSystem = nullptr;
}

NavigationSystem::NavigationSystem(Runtime& runtime) : runtime_(&runtime) {
    if (currentSystem) {
        Log::error(
            "navigation: only one navigation system may exist at a time; the new one does nothing "
            "and the current one stays");
        return;
    }
    currentSystem = this;
    inputHook_ = runtime.addHook(FramePhase::ReadInput, [this] { attachPending(); });
    updateHook_ =
        runtime.addHook(FramePhase::BeforeLateUpdate, [this] { update(Time::deltaTime()); });
    // Agents enabled before this system existed are queued here, to be attached at the next
    // ReadInput.
    for (NavMeshAgent* agent : runtime.findObjectsOfType<NavMeshAgent>()) {
        if (agent->isActiveAndEnabled()) {
            enqueue(*agent);
        }
    }
}

NavigationSystem::~NavigationSystem() {
    // A refused second system holds no hooks and must not clear the pointer of the one in charge.
    if (currentSystem != this) {
        return;
    }
    // The address is compared before runtime_ is used, since the runtime may already be gone or
    // replaced.
    if (Runtime::exists() && &Runtime::current() == runtime_) {
        runtime_->removeHook(inputHook_);
        runtime_->removeHook(updateHook_);
    }
    worlds_.clear();
    currentSystem = nullptr;
}

NavigationSystem* NavigationSystem::current() {
    return currentSystem;
}

// The reference points into worlds_, so a later entry() or dropUnloaded() can invalidate it. Dead
// scenes are dropped first, so a new scene at a reused address does not match an old key.
NavigationSystem::SceneWorld& NavigationSystem::entry(Scene& scene) {
    dropUnloaded();
    for (SceneWorld& world : worlds_) {
        if (world.key == &scene) {
            return world;
        }
    }
    worlds_.push_back({Ref<Scene>(&scene), &scene, nullptr, false});
    return worlds_.back();
}

void NavigationSystem::dropUnloaded() {
    // A scene's agents leave its crowd as they are destroyed, before the scene itself goes.
    std::erase_if(worlds_, [](const SceneWorld& world) { return !world.scene; });
}

bool NavigationSystem::build(Scene& scene) {
    SceneWorld& slot = entry(scene);
    std::vector<NavMeshAgent*> agents;
    if (slot.world) {
        // A local list, because remove() runs while it is being walked and a failed build needs it
        // again.
        agents = slot.world->agents();
        for (NavMeshAgent* agent : agents) {
            slot.world->remove(*agent);
        }
        slot.world.reset();
    }
    // Set before the outcome is known: after a failure world() returns null without building
    // again, until build() is called directly.
    slot.attempted = true;

    const auto started = std::chrono::steady_clock::now();
    const NavMeshBuildSettings settings = detail::sceneSettings(scene);
    const detail::NavGeometry geometry = detail::gatherGeometry(scene, settings);
    bool built = false;
    Result<detail::NavMeshPtr> mesh = detail::cachedNavMesh(geometry, settings, &built);
    lastBuildSeconds_ =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (!mesh) {
        Log::warningf("navigation: no mesh for scene '{}': {}", scene.name(), mesh.error());
        for (NavMeshAgent* agent : agents) {
            enqueue(*agent);
        }
        return false;
    }
    slot.world = std::make_unique<detail::NavWorld>(std::move(*mesh), settings);
    Log::logf("navigation: {} the mesh of scene '{}' in {:.1f} ms ({} triangles in, {} polygons)",
              built ? "built" : "reused", scene.name(), lastBuildSeconds_ * 1000.0,
              geometry.triangles.size() / 3, slot.world->polygonCount());
    // Takes in agents that were waiting as well as those removed above. Dequeuing first keeps
    // attachPending() from handling them again.
    for (NavMeshAgent* agent : runtime_->findObjectsOfType<NavMeshAgent>()) {
        if (!agent->travel_.world && agent->object().scene() == &scene) {
            dequeue(*agent);
            slot.world->add(*agent);
        }
    }
    return true;
}

bool NavigationSystem::hasMesh(const Scene& scene) const {
    return std::any_of(worlds_.begin(), worlds_.end(), [&](const SceneWorld& world) {
        return world.key == &scene && world.scene && world.world;
    });
}

detail::NavWorld* NavigationSystem::world(Scene& scene) {
    SceneWorld& slot = entry(scene);
    if (!slot.world && !slot.attempted) {
        build(scene);
    }
    // Looked up again because build() calls entry() itself, which may have moved the elements of
    // worlds_.
    return entry(scene).world.get();
}

bool NavigationSystem::samplePosition(Scene& scene, Vector3 position, float maxDistance,
                                      NavMeshHit& hit) {
    detail::NavWorld* navWorld = world(scene);
    dtPolyRef ref = 0;
    Vector3 point;
    if (!navWorld ||
        !navWorld->nearest(position, {maxDistance, maxDistance, maxDistance}, ref, point)) {
        return false;
    }
    const float distance = Vector3::distance(position, point);
    // The search reaches maxDistance on each axis, so its corners lie further off: with 1, a point
    // at offset (1, 1, 0) is 1.41 away and is refused.
    if (distance > maxDistance) {
        return false;
    }
    hit = {point, distance};
    return true;
}

bool NavigationSystem::calculatePath(Scene& scene, Vector3 from, Vector3 to, NavMeshPath& path) {
    detail::NavWorld* navWorld = world(scene);
    if (!navWorld) {
        // Clears corners left from an earlier call and sets the status to Invalid.
        path = {};
        return false;
    }
    return navWorld->calculatePath(from, to, path);
}

void NavigationSystem::enqueue(NavMeshAgent& agent) {
    if (agent.travel_.world) {
        return;
    }
    for (const Ref<NavMeshAgent>& queued : pending_) {
        if (queued.get() == &agent) {
            return;
        }
    }
    pending_.emplace_back(&agent);
}

void NavigationSystem::dequeue(NavMeshAgent& agent) {
    std::erase_if(pending_, [&](const Ref<NavMeshAgent>& queued) {
        return !queued || queued.get() == &agent;
    });
}

void NavigationSystem::attachPending() {
    if (pending_.empty()) {
        return;
    }
    // Swapping first means an agent queued during attach() lands in the emptied pending_ and waits
    // for the next run, without disturbing this loop.
    std::vector<Ref<NavMeshAgent>> waiting;
    waiting.swap(pending_);
    for (const Ref<NavMeshAgent>& queued : waiting) {
        NavMeshAgent* agent = queued.get();
        // An agent off every mesh stays out until the next build of its scene.
        if (agent && agent->isActiveAndEnabled()) {
            agent->attach();
        }
    }
}

void NavigationSystem::update(float deltaSeconds) {
    // A paused frame, with a delta of zero, leaves the crowds untouched.
    if (deltaSeconds <= 0.0f) {
        return;
    }
    for (SceneWorld& slot : worlds_) {
        if (slot.world && slot.scene && slot.scene->live()) {
            slot.world->update(deltaSeconds);
        }
    }
}

}  // namespace engine
