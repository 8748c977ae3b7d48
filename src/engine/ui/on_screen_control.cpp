/*
 * Turns pointer presses and drags on UI elements into control values for the input system. The
 * stick and the button pass a Vector2 or a float to the base class, which writes it to the control
 * path and remembers the last value accepted. That memory lets the base class return the control
 * to rest when the element is disabled.
 */
#include "engine/ui/on_screen_control.hpp"

#include "engine/content/type_registry.hpp"
#include "engine/input/input_system.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/rect_transform_utility.hpp"

namespace engine {

void OnScreenControl::SendValueToControl(float value) {
    if (!InputSystem::exists() || !InputSystem::current().writeControl(m_ControlPath, value)) {
        return;
    }
    // A float is kept in x with y at zero, so onDisabled can test both kinds alike; sentFloat_
    // tells it which overload has to send the zero. A refused write returns before this and leaves
    // the earlier record standing.
    sent_ = {value, 0.0f};
    sentAny_ = true;
    sentFloat_ = true;
}

void OnScreenControl::SendValueToControl(Vector2 value) {
    if (!InputSystem::exists() || !InputSystem::current().writeControl(m_ControlPath, value)) {
        return;
    }
    sent_ = value;
    sentAny_ = true;
    sentFloat_ = false;
}

void OnScreenControl::onDisabled() {
    // A control left pressed by a hidden element would keep its action going.
    if (sentAny_ && (sent_.x != 0.0f || sent_.y != 0.0f)) {
        if (sentFloat_) {
            SendValueToControl(0.0f);
        } else {
            SendValueToControl(Vector2{});
        }
    }
}

Vector2 OnScreenControl::LocalPoint(RectTransform& rect, const PointerEventData& event) {
    Vector2 local;
    RectTransformUtility::screenPointToLocalPointInRectangle(rect, event.position,
                                                             event.eventCamera, local);
    return local;
}

void OnScreenStick::describe(FieldSetBuilder<OnScreenStick>& type) {
    type.property("controlPath", &OnScreenControl::setControlPath, &OnScreenControl::controlPath)
        .field("movementRange", &OnScreenStick::movementRange);
}

void OnScreenStick::onStart() {
    // Read once: every later drag offset is added to this position, and release returns the knob
    // to it.
    if (auto* rect = getComponent<RectTransform>()) {
        startPos_ = rect->anchoredPosition();
    }
}

void OnScreenStick::onPointerDown(PointerEventData& event) {
    auto* rect = getComponent<RectTransform>();
    auto* parent =
        rect && object().parent() ? object().parent()->getComponent<RectTransform>() : nullptr;
    // Taken in the parent's space because the knob itself moves during the drag. Without a parent
    // rect this is in screen pixels; onDrag makes the same choice, so the two points can be
    // subtracted.
    pointerDownPos_ = parent ? LocalPoint(*parent, event) : event.position;
}

void OnScreenStick::onDrag(PointerEventData& event) {
    auto* rect = getComponent<RectTransform>();
    auto* parent =
        rect && object().parent() ? object().parent()->getComponent<RectTransform>() : nullptr;
    const Vector2 at = parent ? LocalPoint(*parent, event) : event.position;
    Vector2 offset = at - pointerDownPos_;
    // A zero or negative range counts as 1, which keeps the division below defined.
    const float range = movementRange > 0.0f ? movementRange : 1.0f;
    // With a range of 50, an offset of (30, 40) is exactly 50 long and sends (0.6, 0.8); (60, 80)
    // is cut back to (30, 40) and sends the same.
    if (offset.magnitude() > range) {
        offset = offset.normalized() * range;
    }
    if (rect) {
        rect->setAnchoredPosition(startPos_ + offset);
    }
    SendValueToControl(offset / range);
}

void OnScreenStick::onPointerUp(PointerEventData&) {
    if (auto* rect = getComponent<RectTransform>()) {
        rect->setAnchoredPosition(startPos_);
    }
    SendValueToControl(Vector2{});
}

void OnScreenButton::describe(FieldSetBuilder<OnScreenButton>& type) {
    type.property("controlPath", &OnScreenControl::setControlPath, &OnScreenControl::controlPath);
}

void OnScreenButton::onPointerDown(PointerEventData&) {
    SendValueToControl(1.0f);
}

void OnScreenButton::onPointerUp(PointerEventData&) {
    SendValueToControl(0.0f);
}

}  // namespace engine
