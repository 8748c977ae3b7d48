#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "engine/core/ref.hpp"
#include "engine/core/sequence.hpp"

namespace engine {

class SceneObject;
class Transform;
class Runtime;
class CloneMap;

// A piece of behaviour on a scene object. The engine calls the hooks below:
//   onCreated   once, the first time the object is active in the hierarchy;
//   onEnabled   each time it becomes active and enabled (right after onCreated the first time);
//   onStart     once, before its first update, after every object of a newly loaded scene exists;
//   onDisabled  when it stops being active and enabled;
//   onDestroyed once on destruction, if onCreated ran.
// update, fixedUpdate and lateUpdate run while it is active and enabled and started. A component
// that does not override one of them leaves that phase after its first call and costs nothing.
class Component : public Tracked {
  public:
    Component() = default;
    // Copies are made from what a type describes (see Runtime::instantiate), never by copying.
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    ~Component() override;

    SceneObject& object() const { return *object_; }
    Transform& transform() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    // Enabled, on an object active in the hierarchy, and not destroyed.
    bool isActiveAndEnabled() const { return live_; }
    bool started() const { return started_; }
    bool destroyed() const { return destroyed_; }

    // Sibling components on the same object.
    template <class T>
    T* getComponent() const;

    // Starts a sequence owned by this component: it stops when the object is deactivated or this
    // component is destroyed.
    SequenceHandle startSequence(Sequence sequence);
    void stopAllSequences();

    // Called on a copy once its whole hierarchy exists and its described fields are copied:
    // re-point references into the copy.
    virtual void remapReferences(const CloneMap& map) { (void)map; }

  protected:
    virtual void onCreated() {}
    virtual void onEnabled() {}
    virtual void onStart() {}
    virtual void onDisabled() {}
    virtual void onDestroyed() {}
    virtual void update();
    virtual void fixedUpdate();
    virtual void lateUpdate();

  private:
    friend class SceneObject;
    friend class Runtime;
    friend class SequenceScheduler;

    enum Phase : std::uint8_t { UPDATE = 0, FIXED_UPDATE = 1, LATE_UPDATE = 2, PHASE_COUNT = 3 };

    // Runs the hooks that bring the component in line with its object's state; safe to repeat.
    void refreshLifecycle();
    void runDestroyed();

    SceneObject* object_ = nullptr;
    std::uint32_t runningSequences_ = 0;
    std::int32_t phaseSlots_[PHASE_COUNT] = {-1, -1, -1};
    std::int32_t pendingStartSlot_ = -1;
    std::uint8_t skippedPhases_ = 0;  // phases found not overridden
    bool enabled_ = true;
    bool created_ = false;
    bool live_ = false;
    bool started_ = false;
    bool destroyed_ = false;
    bool destroyQueued_ = false;
};

}  // namespace engine

// Component and SceneObject are used together; either header brings both.
#include "engine/core/scene_object.hpp"
