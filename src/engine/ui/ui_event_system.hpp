#pragma once

#include <map>
#include <vector>

#include "engine/core/ref.hpp"
#include "engine/core/runtime.hpp"
#include "engine/math/vector.hpp"
#include "engine/ui/event_data.hpp"

namespace engine {

// Routes pointer and navigation input to the UI. The input layer (or a test) feeds it through
// the calls below; each is handled at once.
//
// Pointers: every mouse button is a pointer of its own (MOUSE_LEFT, MOUSE_RIGHT, MOUSE_MIDDLE,
// all at the one mouse position) and every touch finger is one (its finger index, from 0). A
// press goes to the topmost raycast target under the pointer and from there to the nearest
// object, itself or above it, that handles it; an element that is a raycast target but handles
// nothing swallows the press. A click needs the press and the release on the same handler, and
// a drag starts once the pointer has moved dragThreshold pixels from where it went down (at
// once, for handlers that ask). Dragging something other than the pressed object (a scroll view
// under a button, say) cancels the click.
//
// Navigation: one selected object; move picks the nearest selectable in the direction (the first
// selectable, when nothing is selected), submit presses it, cancel tells it.
//
// Each frame, in the ReadInput phase, it re-checks what the pointers are over (elements move
// under a still mouse) and forgets a selection that went inactive.
class UiEventSystem {
  public:
    static constexpr int MOUSE_LEFT = -1;
    static constexpr int MOUSE_RIGHT = -2;
    static constexpr int MOUSE_MIDDLE = -3;
    static constexpr float DEFAULT_DRAG_THRESHOLD = 10.0f;  // pixels
    static constexpr double DOUBLE_CLICK_TIME = 0.3;        // seconds between presses

    explicit UiEventSystem(Runtime& runtime);
    ~UiEventSystem();
    UiEventSystem(const UiEventSystem&) = delete;
    UiEventSystem& operator=(const UiEventSystem&) = delete;

    // The most recently made event system still alive, or null.
    static UiEventSystem* current();
    static void reset();

    void pointerDown(int pointerId, Vector2 screenPosition);
    void pointerMove(int pointerId, Vector2 screenPosition);
    void pointerUp(int pointerId, Vector2 screenPosition);
    // A touch the platform took away: the press ends without a click or a drop.
    void pointerCancel(int pointerId);
    // The mouse wheel, at the mouse position (+y away from the user).
    void scroll(Vector2 screenPosition, Vector2 delta);

    void move(MoveDirection direction);
    void submit();
    void cancel();

    SceneObject* selectedObject() const;
    void setSelectedObject(SceneObject* object);
    // Selected by the first move when nothing is selected.
    SceneObject* firstSelectedObject() const { return firstSelected_.get(); }
    void setFirstSelectedObject(SceneObject* object) { firstSelected_ = object; }
    bool sendNavigationEvents() const { return sendNavigationEvents_; }
    void setSendNavigationEvents(bool send) { sendNavigationEvents_ = send; }
    // While set, moves only reach selectables of this object's hierarchy, so a window that
    // navigates itself keeps the selection off the controls of a window shown below it.
    SceneObject* navigationScope() const { return navigationScope_.get(); }
    void setNavigationScope(SceneObject* scope) { navigationScope_ = scope; }

    float dragThreshold() const { return dragThreshold_; }
    void setDragThreshold(float pixels) { dragThreshold_ = pixels; }

    // Whether the pointer is over a raycast target (so the game can ignore a press meant for
    // the UI).
    bool isPointerOverObject(int pointerId) const;
    // The pointer's state, or null for a pointer that is not down (touch) or never seen.
    const PointerEventData* pointerData(int pointerId) const;

    // The raycast targets under the screen point, topmost first.
    void raycastAll(Vector2 screenPosition, std::vector<RaycastResult>& results) const;

  private:
    struct Pointer {
        PointerEventData data;
        bool pressed = false;
    };

    static bool isMouse(int pointerId) { return pointerId < 0; }
    Pointer& pointer(int pointerId);
    // Moves the mouse: all its buttons share the position; hovering is tracked on the left one.
    void moveMouse(Vector2 screenPosition);
    void raycastInto(PointerEventData& data) const;
    void updateHover(PointerEventData& data, SceneObject* entered);
    void press(Pointer& pointer);
    void drag(Pointer& pointer);
    void release(Pointer& pointer, bool cancelled);
    void deselectIfSelectionChanged(SceneObject* over);
    void frame();
    SceneObject* firstSelectable() const;

    Runtime* runtime_;
    Runtime::HookId hook_ = 0;
    std::map<int, Pointer> pointers_;
    Vector2 mousePosition_;
    bool mouseSeen_ = false;
    Ref<SceneObject> selected_;
    Ref<SceneObject> firstSelected_;
    Ref<SceneObject> navigationScope_;
    bool selecting_ = false;
    bool sendNavigationEvents_ = true;
    float dragThreshold_ = DEFAULT_DRAG_THRESHOLD;
};

}  // namespace engine
