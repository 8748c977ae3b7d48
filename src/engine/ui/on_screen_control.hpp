#pragma once

#include <string>

#include "engine/content/field_set_fwd.hpp"
#include "engine/core/component.hpp"
#include "engine/math/vector.hpp"
#include "engine/ui/event_handlers.hpp"

namespace engine {

class RectTransform;

// A UI element that plays a control of a virtual device: what it sends is written into the
// control at its path ("<Gamepad>/leftStick"), so actions bound to that control fire as if a
// real device had changed. Disabling the element puts the control back at rest.
class OnScreenControl : public Component {
  public:
    OnScreenControl() = default;

    const std::string& controlPath() const { return m_ControlPath; }
    void setControlPath(std::string path) { m_ControlPath = std::move(path); }

    // The last value sent, as the control should read it from the next input update.
    Vector2 sentValue() const { return sent_; }

  protected:
    void SendValueToControl(float value);
    void SendValueToControl(Vector2 value);
    void onDisabled() override;

    // The press, drag or release point in `rect`'s local space.
    static Vector2 LocalPoint(RectTransform& rect, const PointerEventData& event);

    std::string m_ControlPath;

  private:
    Vector2 sent_;
    bool sentAny_ = false;
    bool sentFloat_ = false;
};

// A stick knob: dragging moves it up to movementRange from where it rests and sends the offset
// divided by the range (each component in -1..1); letting go recentres it and sends (0, 0).
class OnScreenStick : public OnScreenControl,
                      public PointerDownHandler,
                      public DragHandler,
                      public PointerUpHandler {
  public:
    OnScreenStick() = default;

    float movementRange = 50.0f;

    void onPointerDown(PointerEventData& event) override;
    void onDrag(PointerEventData& event) override;
    void onPointerUp(PointerEventData& event) override;

    static void describe(FieldSetBuilder<OnScreenStick>& type);

  protected:
    void onStart() override;

  private:
    Vector2 startPos_;
    Vector2 pointerDownPos_;
};

// A button: 1 while pressed, 0 once released.
class OnScreenButton : public OnScreenControl, public PointerDownHandler, public PointerUpHandler {
  public:
    OnScreenButton() = default;

    void onPointerDown(PointerEventData& event) override;
    void onPointerUp(PointerEventData& event) override;

    static void describe(FieldSetBuilder<OnScreenButton>& type);
};

}  // namespace engine
