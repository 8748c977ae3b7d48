/*
 * Builds a keyboard's controls from one macro list of keys and translates between Key values and
 * control names. The code relies on a key's number being its index in the name table, its slot and
 * its control index alike. Combined controls such as "shift" own no slot and are worked out from
 * the key slots when read.
 */
#include "engine/input/keyboard.hpp"

#include <array>

namespace engine {

namespace {

constexpr std::array<std::string_view, KEY_COUNT> KEY_NAMES{
#define ARENA_INPUT_KEY_NAME(name, control) control,
    ARENA_INPUT_KEYS(ARENA_INPUT_KEY_NAME)
#undef ARENA_INPUT_KEY_NAME
};

std::uint16_t slotOf(Key key) {
    return static_cast<std::uint16_t>(key);
}

}  // namespace

std::string_view controlName(Key key) {
    return KEY_NAMES[static_cast<std::size_t>(key)];
}

std::optional<Key> parseKey(std::string_view controlName) {
    for (std::size_t i = 0; i < KEY_COUNT; ++i) {
        if (equalsIgnoreCase(KEY_NAMES[i], controlName)) {
            return static_cast<Key>(i);
        }
    }
    return std::nullopt;
}

std::optional<std::string_view> bothSidesControlName(Key key) {
    switch (key) {
        case Key::LeftShift:
        case Key::RightShift:
            return "shift";
        case Key::LeftCtrl:
        case Key::RightCtrl:
            return "ctrl";
        case Key::LeftAlt:
        case Key::RightAlt:
            return "alt";
        default:
            return std::nullopt;
    }
}

Keyboard::Keyboard(std::string name) : InputDevice(DeviceLayout::Keyboard, std::move(name)) {
    using Kind = InputControl::Source::Kind;
    // Key controls come first, in enum order, so key(k) is control(k) and slot k.
    for (std::string_view keyName : KEY_NAMES) {
        // Names must differ ignoring case: a repeated one would take a slot but add no control,
        // and later keys' control indices would fall behind their slots.
        addButton(std::string(keyName));
    }
    // The names bothSidesControlName gives.
    shift_ = &addControl("shift", ControlType::Button,
                         {Kind::MaxOf, slotOf(Key::LeftShift), slotOf(Key::RightShift)}, false);
    // The larger side counts, so letting go of one Ctrl while the other is held keeps this
    // pressed.
    ctrl_ = &addControl("ctrl", ControlType::Button,
                        {Kind::MaxOf, slotOf(Key::LeftCtrl), slotOf(Key::RightCtrl)}, false);
    alt_ = &addControl("alt", ControlType::Button,
                       {Kind::MaxOf, slotOf(Key::LeftAlt), slotOf(Key::RightAlt)}, false);
    // The end of the range is exclusive: slots 0 to KEY_COUNT - 1, which are the keys just added.
    anyKey_ = &addControl("anyKey", ControlType::Button,
                          {Kind::AnyOf, 0, static_cast<std::uint16_t>(KEY_COUNT)}, false);
}

}  // namespace engine
