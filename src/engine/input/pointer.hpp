#pragma once

#include <cstdint>
#include <string>

#include "engine/input/input_device.hpp"

namespace engine {

// Something that points at the screen: position in pixels from the bottom left, movement in this
// frame, and a press. Virtual pointers written by on-screen controls are plain Pointers.
class Pointer : public InputDevice {
  public:
    explicit Pointer(std::string name = "Pointer");

    InputControl& position() const { return *position_; }
    InputControl& delta() const { return *delta_; }
    InputControl& press() const { return *press_; }

  protected:
    // A mouse presses with its left button; it passes withPress false and names its own.
    Pointer(DeviceLayout layout, std::string name, bool withPress);

    InputControl* position_ = nullptr;
    InputControl* delta_ = nullptr;
    InputControl* press_ = nullptr;
};

enum class MouseButton : std::uint8_t { Left, Right, Middle, Forward, Back };

// Adds buttons and the scroll wheel (notches in this frame) to the pointer; "press" is the left
// button.
class Mouse : public Pointer {
  public:
    explicit Mouse(std::string name = "Mouse");

    InputControl& button(MouseButton button) const {
        return *buttons_[static_cast<std::size_t>(button)];
    }
    InputControl& leftButton() const { return button(MouseButton::Left); }
    InputControl& rightButton() const { return button(MouseButton::Right); }
    InputControl& middleButton() const { return button(MouseButton::Middle); }
    InputControl& scroll() const { return *scroll_; }

  private:
    InputControl* buttons_[5] = {};
    InputControl* scroll_ = nullptr;
};

}  // namespace engine
