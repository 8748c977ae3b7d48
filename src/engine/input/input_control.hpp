#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

#include "engine/input/touch.hpp"
#include "engine/math/vector.hpp"

namespace engine {

class InputDevice;

enum class ControlType { Button, Axis, Vector2, Touch };

std::string_view toString(ControlType type);

// What a control or an action reads: nothing, a float (buttons and axes), a Vector2 or a touch.
using InputValue = std::variant<std::monostate, float, Vector2, TouchState>;

// How far an input value is from rest: |x| for floats, the length of a vector, 1 for a touch that
// is on the screen this frame.
float magnitudeOf(const InputValue& value);

// One control of a device, addressed by its name below the device ("leftStick", "leftStick/x",
// "dpad/down", "primaryTouch/position"). Values are those of the current input update; "this
// frame" compares with the update before.
class InputControl {
  public:
    // Buttons count as pressed from this actuation on.
    static constexpr float PRESS_POINT = 0.5f;

    // Where the value lives in the device's state. Derived kinds combine slots and cannot be
    // written: they follow the controls they are made of.
    struct Source {
        enum class Kind : std::uint8_t {
            Slot,      // a: one float
            Pair,      // a, b: x and y
            MaxOf,     // a, b: the larger of two buttons ("shift")
            AnyOf,     // slots a..b-1: the largest ("anyKey")
            Positive,  // a: clamp(v, 0, 1) (a stick's up or right)
            Negative,  // a: clamp(-v, 0, 1) (a stick's down or left)
            Dpad,      // a, b, c, d: up, down, left, right buttons as a vector, normalised
            DpadX,     // c, d: right - left
            DpadY,     // a, b: up - down
            Touch,     // a: touch index (PRIMARY_TOUCH for the primary one), b: TouchField
        };
        Kind kind = Kind::Slot;
        std::uint16_t a = 0;
        std::uint16_t b = 0;
        std::uint16_t c = 0;
        std::uint16_t d = 0;
    };
    enum class TouchField : std::uint16_t {
        Whole,
        Position,
        Delta,
        StartPosition,
        Press,
        Tap,
        TapCount,
        Phase,
        TouchId,
    };
    static constexpr std::uint16_t PRIMARY_TOUCH = 0xFFFF;

    InputControl(InputDevice& device, std::string name, ControlType type, Source source,
                 bool writable);
    InputControl(const InputControl&) = delete;
    InputControl& operator=(const InputControl&) = delete;

    InputDevice& device() const { return *device_; }
    const std::string& name() const { return name_; }
    ControlType type() const { return type_; }
    // "<Layout>/name", the form bindings use.
    std::string path() const;
    // Whether writes by path (virtual devices) and back ends may set it directly.
    bool writable() const { return writable_; }
    // Its place among the device's controls.
    std::size_t index() const { return index_; }

    InputValue readValue() const { return valueAt(false); }
    InputValue previousValue() const { return valueAt(true); }
    // Buttons and axes; a vector gives its length, a touch its press (0 or 1).
    float readFloat() const { return floatAt(false); }
    // Vectors; a touch gives its position, anything else zero.
    Vector2 readVector2() const { return vectorAt(false); }
    // Touch controls; anything else gives no touch.
    TouchState readTouch() const;
    float magnitude() const { return magnitudeOf(readValue()); }

    // A movement in this update (mouse motion, the wheel): back at rest at the start of each
    // update, so the same value two updates running is two movements.
    bool resetsEachFrame() const;

    bool isPressed() const { return pressedAt(false); }
    bool wasPressedThisFrame() const { return !pressedAt(true) && pressedAt(false); }
    bool wasReleasedThisFrame() const { return pressedAt(true) && !pressedAt(false); }

  private:
    friend class InputSystem;
    friend class InputDevice;

    InputValue valueAt(bool previous) const;
    float floatAt(bool previous) const;
    Vector2 vectorAt(bool previous) const;
    bool pressedAt(bool previous) const;
    float slot(std::uint16_t index, bool previous) const;

    // Whether the value fits this control (a float for buttons and axes, a Vector2 for vectors).
    bool accepts(const InputValue& value) const;
    // True when the write would put the control back where it stood at the start of this update
    // after an earlier event of the same update moved it: such a write waits for the next update,
    // so a press and release inside one frame are both seen.
    bool writeUndoesChange(const InputValue& value) const;
    // `accumulate` adds instead of replacing (deltas within one frame).
    void write(const InputValue& value, bool accumulate);

    InputDevice* device_;
    std::string name_;
    ControlType type_;
    Source source_;
    bool writable_;
    std::size_t index_ = 0;
};

}  // namespace engine
