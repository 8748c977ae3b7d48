#pragma once

#include <utility>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/component_cast.hpp"
#include "engine/core/ref.hpp"
#include "engine/ui/event_data.hpp"

namespace engine {

// Components receive UI events by implementing these. The event system delivers each to the
// active, enabled components of one object.

class PointerEnterHandler {
  public:
    virtual ~PointerEnterHandler() = default;
    virtual void onPointerEnter(PointerEventData& event) = 0;
};

class PointerExitHandler {
  public:
    virtual ~PointerExitHandler() = default;
    virtual void onPointerExit(PointerEventData& event) = 0;
};

class PointerDownHandler {
  public:
    virtual ~PointerDownHandler() = default;
    virtual void onPointerDown(PointerEventData& event) = 0;
};

class PointerUpHandler {
  public:
    virtual ~PointerUpHandler() = default;
    virtual void onPointerUp(PointerEventData& event) = 0;
};

// A press and a release on the same object.
class PointerClickHandler {
  public:
    virtual ~PointerClickHandler() = default;
    virtual void onPointerClick(PointerEventData& event) = 0;
};

// Sent on press to the object that would be dragged.
class InitializePotentialDragHandler {
  public:
    virtual ~InitializePotentialDragHandler() = default;
    virtual void onInitializePotentialDrag(PointerEventData& event) = 0;
};

class BeginDragHandler {
  public:
    virtual ~BeginDragHandler() = default;
    virtual void onBeginDrag(PointerEventData& event) = 0;
};

// Implementing this makes an object draggable.
class DragHandler {
  public:
    virtual ~DragHandler() = default;
    virtual void onDrag(PointerEventData& event) = 0;
};

class EndDragHandler {
  public:
    virtual ~EndDragHandler() = default;
    virtual void onEndDrag(PointerEventData& event) = 0;
};

// A drag released over this object.
class DropHandler {
  public:
    virtual ~DropHandler() = default;
    virtual void onDrop(PointerEventData& event) = 0;
};

class ScrollHandler {
  public:
    virtual ~ScrollHandler() = default;
    virtual void onScroll(PointerEventData& event) = 0;
};

class SelectHandler {
  public:
    virtual ~SelectHandler() = default;
    virtual void onSelect(BaseEventData& event) = 0;
};

class DeselectHandler {
  public:
    virtual ~DeselectHandler() = default;
    virtual void onDeselect(BaseEventData& event) = 0;
};

class MoveHandler {
  public:
    virtual ~MoveHandler() = default;
    virtual void onMove(AxisEventData& event) = 0;
};

class SubmitHandler {
  public:
    virtual ~SubmitHandler() = default;
    virtual void onSubmit(BaseEventData& event) = 0;
};

class CancelHandler {
  public:
    virtual ~CancelHandler() = default;
    virtual void onCancel(BaseEventData& event) = 0;
};

// Delivering events to handlers. Game code may send events this way too.
class ExecuteEvents {
  public:
    // Whether an active, enabled component of the object implements the handler.
    template <class Handler>
    static bool canHandle(const SceneObject& object) {
        if (!object.activeInHierarchy()) {
            return false;
        }
        for (std::size_t i = 0; i < object.componentCount(); ++i) {
            Component& component = object.component(i);
            if (component.isActiveAndEnabled() && componentCast<Handler>(&component)) {
                return true;
            }
        }
        return false;
    }

    // Calls `send(handler)` on each active, enabled component of the object implementing the
    // handler, as they were when the call began. True when there was one.
    template <class Handler, class Send>
    static bool execute(SceneObject* object, Send&& send) {
        if (!object || !object->activeInHierarchy()) {
            return false;
        }
        std::vector<Ref<Component>> receivers;
        for (std::size_t i = 0; i < object->componentCount(); ++i) {
            Component& component = object->component(i);
            if (component.isActiveAndEnabled() && componentCast<Handler>(&component)) {
                receivers.emplace_back(&component);
            }
        }
        for (const Ref<Component>& receiver : receivers) {
            // An earlier handler may have destroyed or disabled a later one.
            if (Component* component = receiver.get();
                component && component->isActiveAndEnabled()) {
                send(*componentCast<Handler>(component));
            }
        }
        return !receivers.empty();
    }

    // The object itself or its nearest ancestor that handles the event.
    template <class Handler>
    static SceneObject* getEventHandler(SceneObject* start) {
        for (SceneObject* at = start; at; at = at->parent()) {
            if (canHandle<Handler>(*at)) {
                return at;
            }
        }
        return nullptr;
    }

    // Sends the event to getEventHandler(start); returns that object.
    template <class Handler, class Send>
    static SceneObject* executeHierarchy(SceneObject* start, Send&& send) {
        SceneObject* handler = getEventHandler<Handler>(start);
        if (handler) {
            execute<Handler>(handler, std::forward<Send>(send));
        }
        return handler;
    }
};

}  // namespace engine
