#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/component_cast.hpp"
#include "engine/core/component_list.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/sequence.hpp"

namespace engine {

// Where engine systems (input, physics, animation, rendering) plug into the frame.
enum class FramePhase {
    ReadInput,         // before the fixed steps
    PhysicsStep,       // inside each fixed step, after the fixed updates
    BeforeLateUpdate,  // after updates and sequences
    BeforeRender,      // after late updates: everything has moved, nothing is drawn yet
    Render,            // after BeforeRender
    EndOfFrame,        // last: after end-of-frame waits and deferred destruction
};

class ComponentCopier;

// Maps the originals of a copied hierarchy to their copies, so components can re-point references
// that lead inside the copy.
class CloneMap {
  public:
    void add(const Tracked& original, Tracked& copy) {
        entries_.push_back({&original, &copy});
        sorted_ = false;
    }
    // The copy of a target inside the copied hierarchy; any other target stays as it is.
    template <class T>
    Ref<T> remap(const Ref<T>& reference) const {
        T* target = reference.get();
        if (!target) {
            return reference;
        }
        Tracked* copy = find(dynamic_cast<const Tracked*>(target));
        T* typed = copy ? dynamic_cast<T*>(copy) : nullptr;
        return typed ? Ref<T>(typed, copy->liveness()) : reference;
    }
    Tracked* find(const Tracked* original) const;

  private:
    friend class Runtime;

    void clear() {
        entries_.clear();
        components_.clear();
        sorted_ = true;
    }

    struct Entry {
        const Tracked* original;
        Tracked* copy;
    };
    struct ComponentCopy {
        const Component* original;
        Component* copy;
        const ComponentCopier* copier;
    };
    // A copy holds tens of entries: a sorted vector beats a hash map here.
    mutable std::vector<Entry> entries_;
    mutable bool sorted_ = true;
    std::vector<ComponentCopy> components_;
};

// How the components of one type are copied: a fresh component of the type, given what the type
// describes of the original. The content layer has one for each type it describes, and installs
// the finder that copies use; until one is installed nothing can be copied.
class ComponentCopier {
  public:
    virtual ~ComponentCopier() = default;
    // A fresh, default-made component of the type.
    virtual std::unique_ptr<Component> make() const = 0;
    // Copies the original's described fields into a fresh copy that is already on its object.
    virtual void copyFields(const Component& original, Component& copy) const = 0;
    // Re-points the copy's described references that lead inside the copied hierarchy.
    virtual void remapFields(Component& copy, const CloneMap& map) const = 0;

    // The copier of a component's type; null when the type cannot be copied.
    using Finder = const ComponentCopier* (*)(const Component& original);
    static void installFinder(Finder finder);
    static Finder installedFinder();
};

// The engine's process: loaded scenes, the objects' lifecycle, the main loop. There is one at a
// time; making a new one starts from fresh process-wide state.
class Runtime {
  public:
    static constexpr const char* PERSISTENT_SCENE_NAME = "DontDestroyOnLoad";

    Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;
    ~Runtime();

    static Runtime& current();
    static bool exists();

    // Scenes. A scene created not live runs no hooks until makeLive.
    Scene& createScene(std::string name, int buildIndex = -1, bool live = true);
    void makeLive(Scene& scene);
    // Destroys the scene's objects at once and forgets it.
    void unloadScene(Scene& scene);
    Scene* activeScene() const { return activeScene_.get(); }
    void setActiveScene(Scene& scene) { activeScene_ = &scene; }
    Scene& persistentScene() { return *persistent_; }
    std::size_t sceneCount() const { return scenes_.size(); }
    Scene& scene(std::size_t index) const { return *scenes_[index]; }
    // Moves the object's root to the scene that survives scene loads.
    void keepAcrossLoads(SceneObject& object);

    // A new object in the active scene (or under the parent).
    SceneObject& createObject(std::string name = "Object", SceneObject* parent = nullptr);
    // A copy of the object and its hierarchy. Each component of the copy is a fresh one of its
    // type given the original's described fields (see ComponentCopier); once the whole copy
    // exists, references are re-pointed into it. Run-time state is never copied. Without a
    // parent the copy keeps the original's world placement in the active scene; under a parent it
    // keeps the local one. Null, with an error logged, when a component's type is not described.
    SceneObject* instantiate(const SceneObject& original, SceneObject* parent = nullptr);
    SceneObject* instantiate(const SceneObject& original, Vector3 position, Quaternion rotation,
                             SceneObject* parent = nullptr);
    // A copy as a root of the given scene, at the original's world placement.
    SceneObject* instantiateInto(const SceneObject& original, Scene& scene);

    // Destruction waits for the end of the frame (or the delay, in game seconds).
    void destroy(SceneObject& object, float delaySeconds = 0.0f);
    void destroy(Component& component);
    void destroyImmediate(SceneObject& object);
    void destroyImmediate(Component& component);

    // Components of a type in the live scenes, depth first, scene by scene.
    template <class T>
    T* findObjectOfType(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> findObjectsOfType(bool includeInactive = false) const;
    // The live components of a type that keeps a list of itself (see ComponentList); systems walk
    // these each frame, where game code that asks once may use findObjectsOfType.
    template <class T>
    ComponentList<T>& components();

    // One frame of the main loop. The real-time clock advances by the frame time unless given.
    void frame(float deltaSeconds);
    void frame(float deltaSeconds, double realtime);

    using HookId = std::uint64_t;
    HookId addHook(FramePhase phase, std::function<void()> hook);
    void removeHook(HookId id);

    SequenceScheduler& sequences() { return sequences_; }
    // Grows the internal lists once, so that steady frames allocate nothing.
    void reserve(std::size_t components, std::size_t sequences);

  private:
    friend class Component;
    friend class SceneObject;

    struct Hook {
        HookId id;
        FramePhase phase;
        std::function<void()> run;
    };
    struct DelayedDestroy {
        Ref<SceneObject> object;
        double at;
    };

    void registerLive(Component& component);
    void unregisterLive(Component& component);
    void addToPhases(Component& component);
    void removeFromPhase(Component& component, int phase);
    void flushStarts();
    template <int Phase>
    void runPhase();
    void compactPhase(int phase);
    void runHooks(FramePhase phase);
    void processDestroyQueue();
    void forEachComponent(bool includeInactive, const std::function<bool(Component&)>& visit) const;
    std::unique_ptr<SceneObject> cloneHierarchy(const SceneObject& original, CloneMap& map) const;
    std::unique_ptr<SceneObject> copyOf(const SceneObject& original);
    std::unique_ptr<SceneObject> copyWith(const SceneObject& original, CloneMap& map);

    std::vector<std::unique_ptr<Scene>> scenes_;
    Scene* persistent_ = nullptr;
    Ref<Scene> activeScene_;
    SequenceScheduler sequences_;
    std::vector<Component*> phaseLists_[3];
    bool phaseDirty_[3] = {false, false, false};
    std::vector<Component*> pendingStart_;
    std::vector<Ref<SceneObject>> destroyQueue_;
    std::vector<Ref<Component>> componentDestroyQueue_;
    std::vector<DelayedDestroy> delayedDestroys_;
    std::vector<Hook> hooks_;
    HookId nextHookId_ = 1;
    std::vector<std::unique_ptr<detail::ComponentListBase>> componentLists_;
    CloneMap cloneMap_;
    bool copying_ = false;
    double realtime_ = 0.0;
};

template <class T>
T* Runtime::findObjectOfType(bool includeInactive) const {
    T* found = nullptr;
    forEachComponent(includeInactive, [&](Component& component) {
        found = componentCast<T>(&component);
        return found == nullptr;
    });
    return found;
}

template <class T>
std::vector<T*> Runtime::findObjectsOfType(bool includeInactive) const {
    std::vector<T*> found;
    forEachComponent(includeInactive, [&](Component& component) {
        if (auto* typed = componentCast<T>(&component)) {
            found.push_back(typed);
        }
        return true;
    });
    return found;
}

template <class T>
ComponentList<T>& Runtime::components() {
    const std::size_t slot = detail::componentListSlot<T>();
    if (slot >= componentLists_.size()) {
        componentLists_.resize(slot + 1);
    }
    auto& list = componentLists_[slot];
    if (!list) {
        list = std::make_unique<ComponentList<T>>();
    }
    return static_cast<ComponentList<T>&>(*list);
}

}  // namespace engine
