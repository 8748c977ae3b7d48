/*
 * Builds a pad's controls in its constructor and keeps pointers to the buttons, sticks and d-pad
 * for direct access. The buttons go in first because the d-pad vector and its axes are computed
 * from the slots of the four direction buttons. The dead zone is a separate, static calculation on
 * a stick value.
 */
#include "engine/input/gamepad.hpp"

#include <algorithm>
#include <array>

namespace engine {

namespace {

// Indexed by GamepadButton, so the order must match the enum.
constexpr std::array<std::string_view, GAMEPAD_BUTTON_COUNT> BUTTON_NAMES{
    "buttonSouth", "buttonEast",   "buttonWest", "buttonNorth", "leftShoulder",   "rightShoulder",
    "leftTrigger", "rightTrigger", "start",      "select",      "leftStickPress", "rightStickPress",
    "dpad/up",     "dpad/down",    "dpad/left",  "dpad/right",
};

}  // namespace

std::string_view controlName(GamepadButton button) {
    return BUTTON_NAMES[static_cast<std::size_t>(button)];
}

Gamepad::Gamepad(std::string name) : InputDevice(DeviceLayout::Gamepad, std::move(name)) {
    using Kind = InputControl::Source::Kind;
    for (std::size_t i = 0; i < GAMEPAD_BUTTON_COUNT; ++i) {
        buttons_[i] = &addButton(std::string(BUTTON_NAMES[i]));
    }
    sticks_[0] = &addVector2("leftStick", false, true);
    sticks_[1] = &addVector2("rightStick", false, true);

    const auto slotOf = [](GamepadButton b) {
        return static_cast<std::uint16_t>(static_cast<std::size_t>(b));
    };
    // Buttons were added first, one slot each, so a button's slot is its enum value.
    const std::uint16_t up = slotOf(GamepadButton::DpadUp);
    const std::uint16_t down = slotOf(GamepadButton::DpadDown);
    const std::uint16_t left = slotOf(GamepadButton::DpadLeft);
    const std::uint16_t right = slotOf(GamepadButton::DpadRight);
    dpad_ = &addControl("dpad", ControlType::Vector2, {Kind::Dpad, up, down, left, right}, true);
    addControl("dpad/x", ControlType::Axis, {Kind::DpadX, up, down, left, right}, false);
    addControl("dpad/y", ControlType::Axis, {Kind::DpadY, up, down, left, right}, false);

    const std::pair<std::string_view, GamepadButton> aliases[] = {
        {"a", GamepadButton::South}, {"cross", GamepadButton::South},
        {"b", GamepadButton::East},  {"circle", GamepadButton::East},
        {"x", GamepadButton::West},  {"square", GamepadButton::West},
        {"y", GamepadButton::North}, {"triangle", GamepadButton::North},
    };
    for (const auto& [alias, target] : aliases) {
        addAlias(alias, button(target));
    }
}

void Gamepad::setStickDeadZone(float deadZone) {
    // The cap keeps the divisor 1 - deadZone in applyDeadZone() at about 0.1 or more; a negative
    // or NaN zone fails the comparison and becomes 0.
    stickDeadZone_ = deadZone > 0.0f ? std::min(deadZone, 0.9f) : 0.0f;
}

Vector2 Gamepad::applyDeadZone(Vector2 value, float deadZone) {
    const float length = value.magnitude();
    if (deadZone <= 0.0f) {
        return value;
    }
    // Written as a negation so that a NaN length also reads as rest.
    if (!(length > deadZone)) {
        return {};
    }
    // With a zone of 0.125, a length of 0.5625 becomes 0.4375 / 0.875 = 0.5, in the same
    // direction. The limit of 1 catches a corner push such as (1, 1).
    const float stretched = std::min(1.0f, (length - deadZone) / (1.0f - deadZone));
    return value * (stretched / length);
}

}  // namespace engine
