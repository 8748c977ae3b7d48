#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/input/input_device.hpp"

namespace engine {

// Buttons by position, as on any pad: South is A on one make and Cross on another.
enum class GamepadButton : std::uint8_t {
    South,
    East,
    West,
    North,
    LeftShoulder,
    RightShoulder,
    LeftTrigger,
    RightTrigger,
    Start,
    Select,
    LeftStickPress,
    RightStickPress,
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight,
};
inline constexpr std::size_t GAMEPAD_BUTTON_COUNT = 16;

enum class GamepadStick : std::uint8_t { Left, Right };

// The button's control name ("buttonSouth", "dpad/down").
std::string_view controlName(GamepadButton button);

// Two sticks (each with x, y, up, down, left, right), analog triggers (buttons that read 0..1),
// face buttons (aliases a/b/x/y and cross/circle/square/triangle), shoulders, stick presses,
// start, select and a d-pad that reads as a normalised vector too.
class Gamepad : public InputDevice {
  public:
    // Sticks of real pads rest a little off centre: below the dead zone's length a stick write
    // reads (0, 0), and above it the rest of the range is stretched back to 0..1, so a slight
    // push still starts slowly. The window's pads use STICK_DEAD_ZONE; a new pad has none, so
    // scripts and on-screen sticks write exactly.
    static constexpr float STICK_DEAD_ZONE = 0.125f;
    static Vector2 applyDeadZone(Vector2 value, float deadZone);

    explicit Gamepad(std::string name = "Gamepad");

    float stickDeadZone() const { return stickDeadZone_; }
    // Clamped to 0..0.9.
    void setStickDeadZone(float deadZone);

    InputControl& button(GamepadButton button) const {
        return *buttons_[static_cast<std::size_t>(button)];
    }
    InputControl& stick(GamepadStick stick) const { return *sticks_[static_cast<int>(stick)]; }
    InputControl& leftStick() const { return stick(GamepadStick::Left); }
    InputControl& rightStick() const { return stick(GamepadStick::Right); }
    InputControl& leftTrigger() const { return button(GamepadButton::LeftTrigger); }
    InputControl& rightTrigger() const { return button(GamepadButton::RightTrigger); }
    InputControl& dpad() const { return *dpad_; }

  private:
    InputControl* buttons_[GAMEPAD_BUTTON_COUNT] = {};
    InputControl* sticks_[2] = {};
    InputControl* dpad_ = nullptr;
    float stickDeadZone_ = 0.0f;
};

}  // namespace engine
