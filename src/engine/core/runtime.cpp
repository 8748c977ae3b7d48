/*
 * Runs the object world: it owns the scenes, copies and destroys objects, and drives one frame at
 * a time. Components that come up wait in a pending list, get their start call, then sit in one
 * list per update phase, each remembering its own index in those lists. Removal during a frame
 * blanks an entry instead of erasing it, so passes under way keep valid indices, and the phase
 * lists are packed after their pass. Destruction requests are queued and carried out after
 * rendering. Copying builds the whole hierarchy first, then copies fields, then redirects
 * references through a map from originals to copies.
 */
#include "engine/core/runtime.hpp"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <stdexcept>
#include <typeinfo>

#include "engine/core/class_state.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/core/type_name.hpp"

namespace engine {

namespace {
// Set by a constructor that finds it null and cleared only by that same runtime's destructor, so a
// second runtime never takes it over.
Runtime* currentRuntime = nullptr;
// While this is null no component can be copied, so cloneHierarchy fails for an object that has a
// live component.
ComponentCopier::Finder finderInUse = nullptr;
// Destruction hooks may queue more destruction; past this many rounds a frame gives up on it.
constexpr int MAX_DESTROY_ROUNDS = 64;
}  // namespace

// Each call hands out a new index, starting at 0; the atomic counter keeps indices distinct when
// threads ask at once.
std::size_t detail::nextComponentListSlot() {
    static std::atomic<std::size_t> next{0};
    return next.fetch_add(1);
}

// Gives the copy made of an original, or null when the original is null or not in the map. The
// first lookup sorts the entries and later ones use binary search, so even this const call may
// reorder them.
Tracked* CloneMap::find(const Tracked* original) const {
    if (!original) {
        return nullptr;
    }
    const auto byOriginal = [](const Entry& a, const Entry& b) {
        // std::less orders pointers to unrelated objects, which a plain < does not guarantee.
        return std::less<const Tracked*>()(a.original, b.original);
    };
    if (!sorted_) {
        std::sort(entries_.begin(), entries_.end(), byOriginal);
        sorted_ = true;
    }
    auto found =
        std::lower_bound(entries_.begin(), entries_.end(), Entry{original, nullptr}, byOriginal);
    return found != entries_.end() && found->original == original ? found->copy : nullptr;
}

void ComponentCopier::installFinder(Finder finder) {
    finderInUse = finder;
}
ComponentCopier::Finder ComponentCopier::installedFinder() {
    return finderInUse;
}

Runtime::Runtime() {
    // The persistent scene is always scenes_[0]; the destructor and unloadScene rely on that
    // position.
    scenes_.push_back(std::make_unique<Scene>(PERSISTENT_SCENE_NAME, -1));
    persistent_ = scenes_.back().get();
    persistent_->live_ = true;
    if (currentRuntime) {
        Log::error(
            "engine: only one runtime may exist at a time; the new one is not the current runtime "
            "and the process-wide state stays as it is");
        return;
    }
    // Class state is reset before this runtime becomes current, so exists() is still false while
    // the resets run.
    ClassState::resetAll();
    currentRuntime = this;
}

Runtime::~Runtime() {
    // Every object gets its destruction hooks, as on quitting.
    while (scenes_.size() > 1) {
        // Scenes go from newest to oldest, with the persistent one last. The current pointer is
        // cleared only afterwards, so destruction hooks can still call current().
        unloadScene(*scenes_.back());
    }
    unloadScene(*persistent_);
    if (currentRuntime == this) {
        currentRuntime = nullptr;
    }
}

Runtime& Runtime::current() {
    if (!currentRuntime) {
        // Nothing to give and no way back: callers that may run without one ask exists() first.
        Log::error("engine: Runtime::current() called while no runtime exists");
        std::abort();
    }
    return *currentRuntime;
}

bool Runtime::exists() {
    return currentRuntime != nullptr;
}

// The first scene made while none is active becomes the active one. With live false the scene can
// be filled before makeLive brings its objects up. The returned reference survives growth of
// scenes_, since each scene has its own allocation.
Scene& Runtime::createScene(std::string name, int buildIndex, bool live) {
    scenes_.push_back(std::make_unique<Scene>(std::move(name), buildIndex));
    Scene& scene = *scenes_.back();
    if (!activeScene_) {
        activeScene_ = &scene;
    }
    if (live) {
        makeLive(scene);
    }
    return scene;
}

void Runtime::makeLive(Scene& scene) {
    if (scene.live_) {
        return;
    }
    scene.live_ = true;
    // A root may leave the scene as it comes up (kept across loads, as the music player is): walk
    // the roots as they were, so the next one is not skipped.
    std::vector<Ref<SceneObject>> roots;
    roots.reserve(scene.roots_.size());
    for (const std::unique_ptr<SceneObject>& root : scene.roots_) {
        roots.emplace_back(root.get());
    }
    for (const Ref<SceneObject>& root : roots) {
        // Bringing up an earlier root may have destroyed this one, which makes the Ref null, or
        // moved it to another scene; both are skipped.
        if (SceneObject* still = root.get(); still && still->scene_ == &scene) {
            still->refreshActive();
        }
    }
}

void Runtime::unloadScene(Scene& scene) {
    // Hooks run while the scene is still listed and owns its objects. The size is read again on
    // each turn, so a root appended by a hook gets its own hooks too.
    for (std::size_t i = 0; i < scene.roots_.size(); ++i) {
        scene.roots_[i]->runDestroyed();
    }
    auto found = std::find_if(scenes_.begin(), scenes_.end(),
                              [&](const auto& owned) { return owned.get() == &scene; });
    if (found == scenes_.end()) {
        return;
    }
    if (&scene == persistent_) {
        // The persistent scene only goes with the runtime; it is emptied instead.
        scene.roots_.clear();
        return;
    }
    // Ownership moves to a local, so the scene is freed only on return, after activeScene_ has
    // been pointed elsewhere.
    std::unique_ptr<Scene> unloaded = std::move(*found);
    scenes_.erase(found);
    if (activeScene_.get() == unloaded.get()) {
        // Index 0 is the persistent scene, so the oldest remaining ordinary scene takes over, or
        // none.
        activeScene_ = scenes_.size() > 1 ? scenes_[1].get() : nullptr;
    }
}

// Moves the whole hierarchy that holds the object, not the object alone. Nothing happens when its
// root is in no scene or is already persistent.
void Runtime::keepAcrossLoads(SceneObject& object) {
    SceneObject& root = *object.root();
    if (root.scene_ == persistent_ || !root.scene_) {
        return;
    }
    std::unique_ptr<SceneObject> moved = root.scene_->detachRoot(root);
    persistent_->attachRoot(std::move(moved), persistent_->roots_.size());
    root.refreshActive();
}

// A child is made in its parent's scene, so the parent must already be in one. Without a parent
// the active scene is used, and the persistent one when none is active.
SceneObject& Runtime::createObject(std::string name, SceneObject* parent) {
    if (parent) {
        return parent->scene_->createObject(std::move(name), parent);
    }
    Scene* scene = activeScene();
    return (scene ? *scene : *persistent_).createObject(std::move(name));
}

// Builds an unattached copy of the object and its children, recording each original and copy in
// the map. Objects and components already destroyed are left out. Component fields are not filled
// here; copyWith does that. One component that cannot be made fails the whole copy, and the
// partial hierarchy is freed on return.
std::unique_ptr<SceneObject> Runtime::cloneHierarchy(const SceneObject& original,
                                                     CloneMap& map) const {
    auto copy = std::make_unique<SceneObject>(original.name_);
    map.add(original, *copy);
    copy->layer_ = original.layer_;
    copy->activeSelf_ = original.activeSelf_;
    copy->transform_.setLocalPosition(original.transform_.localPosition());
    copy->transform_.setLocalRotation(original.transform_.localRotation());
    copy->transform_.setLocalScale(original.transform_.localScale());
    for (const auto& component : original.components_) {
        if (component->destroyed_) {
            continue;
        }
        const Component& source = *component;
        const ComponentCopier* copier = finderInUse ? finderInUse(source) : nullptr;
        std::unique_ptr<Component> clone = copier ? copier->make() : nullptr;
        if (!clone) {
            Log::error("cannot copy \"" + original.name_ + "\": its component " +
                       typeName(typeid(source)) + " is not a described type");
            return nullptr;
        }
        clone->object_ = copy.get();
        clone->enabled_ = source.enabled_;
        map.add(source, *clone);
        // The copier cannot be null here, because without one there is no clone and the function
        // has returned; copyWith calls it unchecked.
        map.components_.push_back({&source, clone.get(), copier});
        copy->components_.push_back(std::move(clone));
    }
    for (const auto& child : original.children_) {
        if (child->destroyed_) {
            continue;
        }
        std::unique_ptr<SceneObject> childCopy = cloneHierarchy(*child, map);
        if (!childCopy) {
            return nullptr;
        }
        childCopy->parent_ = copy.get();
        copy->children_.push_back(std::move(childCopy));
    }
    return copy;
}

// Under a parent the original's local pose is kept; without one its world pose is. An original at
// local (1, 0, 0) under an unrotated, unscaled parent at (10, 0, 0) lands at local (1, 0, 0) under
// the new parent, or at (11, 0, 0) as a root.
SceneObject* Runtime::instantiate(const SceneObject& original, SceneObject* parent) {
    if (parent) {
        return instantiate(original, original.transform_.localPosition(),
                           original.transform_.localRotation(), parent);
    }
    return instantiate(original, original.transform_.position(), original.transform_.rotation(),
                       nullptr);
}

std::unique_ptr<SceneObject> Runtime::copyOf(const SceneObject& original) {
    // The runtime's map keeps its room from copy to copy; a copy made while another is being made
    // (from a setter or a remap) gets a map of its own.
    if (copying_) {
        // Sharing cloneMap_ here would clear the entries that the outer copyWith is still walking.
        CloneMap map;
        return copyWith(original, map);
    }
    copying_ = true;
    cloneMap_.clear();
    std::unique_ptr<SceneObject> copy = copyWith(original, cloneMap_);
    copying_ = false;
    return copy;
}

std::unique_ptr<SceneObject> Runtime::copyWith(const SceneObject& original, CloneMap& map) {
    std::unique_ptr<SceneObject> copy = cloneHierarchy(original, map);
    if (!copy) {
        return nullptr;
    }
    // Fields are copied once every object of the copy exists, as a loaded file's are read.
    for (const CloneMap::ComponentCopy& component : map.components_) {
        component.copier->copyFields(*component.original, *component.copy);
    }
    // A second loop, so that no reference is redirected until every component has its fields.
    for (const CloneMap::ComponentCopy& component : map.components_) {
        component.copier->remapFields(*component.copy, map);
        component.copy->remapReferences(map);
    }
    return copy;
}

// The position and rotation are local to the parent when there is one. The copy is placed
// completely before refreshActive, so code run by activation sees its final pose.
SceneObject* Runtime::instantiate(const SceneObject& original, Vector3 position,
                                  Quaternion rotation, SceneObject* parent) {
    std::unique_ptr<SceneObject> copy = copyOf(original);
    if (!copy) {
        return nullptr;
    }
    SceneObject& placed = *copy;
    if (parent) {
        parent->attachChild(std::move(copy), parent->children_.size());
    } else {
        Scene* scene = activeScene();
        (scene ? *scene : *persistent_).attachRoot(std::move(copy), SIZE_MAX);
        // A root has no ancestors to scale it, so it takes the original's overall scale; a child
        // keeps the local scale copied by cloneHierarchy.
        placed.transform_.setLocalScale(original.transform_.lossyScale());
    }
    placed.transform_.setLocalPosition(position);
    placed.transform_.setLocalRotation(rotation);
    placed.refreshActive();
    return &placed;
}

// Always makes a root with the original's world pose, in the given scene rather than the active
// one. Returns null if the copy fails.
SceneObject* Runtime::instantiateInto(const SceneObject& original, Scene& scene) {
    std::unique_ptr<SceneObject> copy = copyOf(original);
    if (!copy) {
        return nullptr;
    }
    SceneObject& placed = *copy;
    scene.attachRoot(std::move(copy), SIZE_MAX);
    placed.transform_.setLocalPosition(original.transform_.position());
    placed.transform_.setLocalRotation(original.transform_.rotation());
    placed.transform_.setLocalScale(original.transform_.lossyScale());
    placed.refreshActive();
    return &placed;
}

void Runtime::destroy(SceneObject& object, float delaySeconds) {
    if (delaySeconds > 0.0f) {
        // The due time is absolute: a delay of 2 asked for at time 10 is stored as 12 and acted on
        // by the first processDestroyQueue at or after that.
        delayedDestroys_.push_back({&object, Time::time() + static_cast<double>(delaySeconds)});
        return;
    }
    // The flag keeps repeated requests from queueing the same object twice.
    if (!object.destroyQueued_) {
        object.destroyQueued_ = true;
        destroyQueue_.emplace_back(&object);
    }
}

void Runtime::destroy(Component& component) {
    if (!component.destroyQueued_) {
        component.destroyQueued_ = true;
        componentDestroyQueue_.emplace_back(&component);
    }
}

void Runtime::destroyImmediate(SceneObject& object) {
    if (object.destroyed_) {
        return;
    }
    // Hooks run by runDestroyed may free the object, so it is touched again only if this Ref still
    // finds it.
    const Ref<SceneObject> alive(&object);
    object.runDestroyed();
    if (alive) {
        object.detach();  // the returned owner frees the hierarchy
    }
}

void Runtime::destroyImmediate(Component& component) {
    if (component.destroyed_) {
        return;
    }
    const Ref<Component> alive(&component);
    component.runDestroyed();
    if (!alive) {
        return;
    }
    // Erasing the owning entry frees the component, so nothing may use it after this.
    auto& owned = component.object_->components_;
    auto found = std::find_if(owned.begin(), owned.end(),
                              [&](const auto& entry) { return entry.get() == &component; });
    if (found != owned.end()) {
        owned.erase(found);
    }
}

void Runtime::processDestroyQueue() {
    if (!delayedDestroys_.empty()) {
        const double now = Time::time();
        std::erase_if(delayedDestroys_, [&](const DelayedDestroy& entry) {
            if (entry.at > now) {
                return false;
            }
            if (SceneObject* target = entry.object.get()) {
                destroy(*target);
            }
            return true;
        });
    }
    // Each round handles what the one before it queued: if destroying A makes a hook queue B, B
    // goes in the next round of the same frame. Components go before objects within a round.
    for (int round = 0; round < MAX_DESTROY_ROUNDS; ++round) {
        if (destroyQueue_.empty() && componentDestroyQueue_.empty()) {
            return;
        }
        // The batch is taken out first, so hooks can add to the member queue without disturbing
        // the loop. Entries whose target was freed meanwhile give null and are skipped.
        auto components = std::move(componentDestroyQueue_);
        componentDestroyQueue_.clear();
        for (const auto& component : components) {
            if (Component* target = component.get()) {
                destroyImmediate(*target);
            }
        }
        auto objects = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (const auto& object : objects) {
            if (SceneObject* target = object.get()) {
                destroyImmediate(*target);
            }
        }
    }
    Log::error("destruction kept queueing more destruction; the rest waits for the next frame");
}

// Visits components in live scenes until the visitor returns false. The visitor must not add or
// remove scenes or roots, as both lists are being iterated.
void Runtime::forEachComponent(bool includeInactive,
                               const std::function<bool(Component&)>& visit) const {
    for (const auto& scene : scenes_) {
        if (!scene->live_) {
            continue;
        }
        for (const auto& root : scene->roots_) {
            bool stopped = false;
            root->forEachComponentInChildren(includeInactive, [&](Component& component) {
                // The flag carries the stop out of the inner walk, which can end only its own
                // root's hierarchy.
                stopped = !visit(component);
                return !stopped;
            });
            if (stopped) {
                return;
            }
        }
    }
}

// A component that has not started waits for flushStarts; one that has goes straight back to its
// phase lists. A slot of -1 means not listed, so registering twice adds nothing.
void Runtime::registerLive(Component& component) {
    if (!component.started_) {
        if (component.pendingStartSlot_ < 0) {
            component.pendingStartSlot_ = static_cast<std::int32_t>(pendingStart_.size());
            pendingStart_.push_back(&component);
        }
        return;
    }
    addToPhases(component);
}

void Runtime::unregisterLive(Component& component) {
    if (component.pendingStartSlot_ >= 0) {
        // Blanked rather than erased, since the other components' stored slots and a running
        // flushStarts depend on the positions.
        pendingStart_[static_cast<std::size_t>(component.pendingStartSlot_)] = nullptr;
        component.pendingStartSlot_ = -1;
    }
    for (int phase = 0; phase < Component::PHASE_COUNT; ++phase) {
        removeFromPhase(component, phase);
    }
}

void Runtime::addToPhases(Component& component) {
    for (int phase = 0; phase < Component::PHASE_COUNT; ++phase) {
        // Bit n of skippedPhases_ keeps the component out of phase n: a value of 5 skips phases 0
        // and 2.
        if ((component.skippedPhases_ & (1u << phase)) == 0 && component.phaseSlots_[phase] < 0) {
            auto& list = phaseLists_[phase];
            component.phaseSlots_[phase] = static_cast<std::int32_t>(list.size());
            list.push_back(&component);
        }
    }
}

void Runtime::removeFromPhase(Component& component, int phase) {
    std::int32_t& slot = component.phaseSlots_[phase];
    if (slot >= 0) {
        phaseLists_[phase][static_cast<std::size_t>(slot)] = nullptr;
        phaseDirty_[phase] = true;
        slot = -1;
    }
}

void Runtime::flushStarts() {
    // Starts may enable more components; they start in this same flush.
    for (std::size_t i = 0; i < pendingStart_.size(); ++i) {
        Component* component = pendingStart_[i];
        if (!component) {
            continue;
        }
        // The entry, slot and flag are settled before onStart, which may disable the component
        // again; unregisterLive then finds it in the phase lists and removes it from there.
        pendingStart_[i] = nullptr;
        component->pendingStartSlot_ = -1;
        component->started_ = true;
        addToPhases(*component);
        component->onStart();
    }
    pendingStart_.clear();
}

template <int Phase>
void Runtime::runPhase() {
    auto& list = phaseLists_[Phase];
    const std::size_t count = list.size();  // components added now run from the next frame
    // Entries are read by index because an update may grow the list and move its storage. A
    // component removed earlier in the pass reads as null and is not called.
    for (std::size_t i = 0; i < count; ++i) {
        if (Component* component = list[i]) {
            if constexpr (Phase == Component::UPDATE) {
                component->update();
            } else if constexpr (Phase == Component::FIXED_UPDATE) {
                component->fixedUpdate();
            } else {
                component->lateUpdate();
            }
        }
    }
    // Packing waits until the loop is over, as it changes the slots the loop counts by.
    compactPhase(Phase);
}

// Closes the gaps while keeping the order: [A, null, B] becomes [A, B] and B's slot goes from 2 to
// 1. Writing in place works because the write position never passes the read position.
void Runtime::compactPhase(int phase) {
    if (!phaseDirty_[phase]) {
        return;
    }
    auto& list = phaseLists_[phase];
    std::size_t kept = 0;
    for (Component* component : list) {
        if (component) {
            component->phaseSlots_[phase] = static_cast<std::int32_t>(kept);
            list[kept++] = component;
        }
    }
    list.resize(kept);
    phaseDirty_[phase] = false;
}

void Runtime::frame(float deltaSeconds) {
    // A negative delta leaves this clock where it was instead of turning it back.
    realtime_ += static_cast<double>(std::max(0.0f, deltaSeconds));
    frame(deltaSeconds, realtime_);
}

void Runtime::frame(float deltaSeconds, double realtime) {
    realtime_ = realtime;
    Time::beginFrame(deltaSeconds, realtime);
    runHooks(FramePhase::ReadInput);
    // Fixed steps catch up with scaled time; none while the time scale is 0.
    constexpr double tolerance = 1e-7;
    // With a step of 0.02, fixed time at 1.00 and time at 1.05, steps to 1.02 and 1.04 run and
    // 1.06 waits. The tolerance keeps rounding from putting off a step that is due just now.
    while (Time::fixedTime() + static_cast<double>(Time::FIXED_STEP) <= Time::time() + tolerance) {
        Time::beginFixedStep();
        flushStarts();
        runPhase<Component::FIXED_UPDATE>();
        runHooks(FramePhase::PhysicsStep);
        Time::endFixedStep();
    }
    // Needed even after fixed steps: a frame may have had none, and the last step may have enabled
    // components that must start before their first update.
    flushStarts();
    runPhase<Component::UPDATE>();
    sequences_.resumeFramePass();
    runHooks(FramePhase::BeforeLateUpdate);
    runPhase<Component::LATE_UPDATE>();
    runHooks(FramePhase::BeforeRender);
    runHooks(FramePhase::Render);
    sequences_.resumeEndOfFramePass();
    // Queued objects last through the render hooks and are gone before the end-of-frame hooks,
    // whose own requests wait for the next frame.
    processDestroyQueue();
    runHooks(FramePhase::EndOfFrame);
}

Runtime::HookId Runtime::addHook(FramePhase phase, std::function<void()> hook) {
    hooks_.push_back({nextHookId_, phase, std::move(hook)});
    return nextHookId_++;
}

// An id that matches no hook is ignored.
void Runtime::removeHook(HookId id) {
    std::erase_if(hooks_, [id](const Hook& hook) { return hook.id == id; });
}

void Runtime::runHooks(FramePhase phase) {
    for (std::size_t i = 0; i < hooks_.size(); ++i) {
        if (hooks_[i].phase == phase) {
            hooks_[i].run();
        }
    }
}

// Only sets room aside. Each phase list gets space for every component, since one component may be
// in all of them.
void Runtime::reserve(std::size_t components, std::size_t sequences) {
    for (auto& list : phaseLists_) {
        list.reserve(components);
    }
    pendingStart_.reserve(components);
    sequences_.reserve(sequences);
}

}  // namespace engine
