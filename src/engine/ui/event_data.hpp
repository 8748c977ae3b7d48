#pragma once

#include <vector>

#include "engine/core/ref.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/math/vector.hpp"
#include "engine/ui/graphic.hpp"

namespace engine {

class ScreenCamera;

enum class PointerButton { Left, Right, Middle };
enum class MoveDirection { Left, Up, Right, Down, None };

// One graphic under a screen point.
struct RaycastResult {
    Ref<SceneObject> object;
    Ref<Graphic> graphic;
    Vector2 screenPosition;
    Vector3 worldPosition;
    int sortingOrder = 0;  // of its root canvas
    int depth = 0;         // draw index within its root canvas

    bool isValid() const { return object.alive(); }
};

// What every UI event carries.
class BaseEventData {
  public:
    virtual ~BaseEventData() = default;
    bool used() const { return used_; }
    // A handler marks the event as dealt with, for the handlers after it to see.
    void use() { used_ = true; }
    void reset() { used_ = false; }

  private:
    bool used_ = false;
};

// The state of one pointer (a mouse button or a touch finger) as its handlers see it.
class PointerEventData : public BaseEventData {
  public:
    int pointerId = 0;
    PointerButton button = PointerButton::Left;
    Vector2 position;  // screen pixels from the bottom left
    Vector2 delta;     // since the previous position
    Vector2 pressPosition;
    Vector2 scrollDelta;  // for scroll events; +y is away from the user

    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    Ref<SceneObject> pointerEnter;     // the object the pointer is over
    Ref<SceneObject> pointerPress;     // the object that took the press (handles down or click)
    Ref<SceneObject> rawPointerPress;  // the object hit when pressing, handler or not
    Ref<SceneObject> pointerDrag;      // the object that handles dragging from the press
    Ref<SceneObject> lastPress;        // the object that took the previous press
    std::vector<Ref<SceneObject>> hovered;  // pointerEnter and its ancestors that were entered

    bool eligibleForClick = false;
    bool dragging = false;
    // Handlers of the potential-drag event clear this to drag from the first movement.
    bool useDragThreshold = true;
    int clickCount = 0;
    double clickTime = 0.0;  // real time of the last press
    // The camera of the canvas under the pointer; null for screen-space overlay canvases.
    const ScreenCamera* eventCamera = nullptr;

    bool isPointerMoving() const { return delta.sqrMagnitude() > 0.0f; }
};

// A navigation move from keys or a pad.
class AxisEventData : public BaseEventData {
  public:
    MoveDirection moveDir = MoveDirection::None;
    Vector2 moveVector;
};

}  // namespace engine
