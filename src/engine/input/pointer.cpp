/*
 * Lays out the controls of a plain pointer and of a mouse, which reuses its left button as the
 * press.
 */
#include "engine/input/pointer.hpp"

namespace engine {

Pointer::Pointer(std::string name) : Pointer(DeviceLayout::Pointer, std::move(name), true) {}

Pointer::Pointer(DeviceLayout layout, std::string name, bool withPress)
    : InputDevice(layout, std::move(name)) {
    position_ = &addVector2("position", false, false);
    delta_ = &addVector2("delta", true, false);
    if (withPress) {
        press_ = &addButton("press");
    }
}

Mouse::Mouse(std::string name) : Pointer(DeviceLayout::Mouse, std::move(name), false) {
    buttons_[0] = &addButton("leftButton");
    buttons_[1] = &addButton("rightButton");
    buttons_[2] = &addButton("middleButton");
    buttons_[3] = &addButton("forwardButton");
    buttons_[4] = &addButton("backButton");
    // The base constructor left press_ null, and press() dereferences it.
    press_ = buttons_[0];
    // An alias rather than a second button, so both names reach the same control and slot.
    addAlias("press", *press_);
    // "scroll/up" and "scroll/down" press for one update per movement of the wheel.
    scroll_ = &addVector2("scroll", true, true);
}

}  // namespace engine
