/*
 * Reads and writes controls as views onto their device: the values live in the device's numbered
 * slots and touch records, and a control's source says which of them to combine and how. Reading
 * goes from valueAt, by control type, to floatAt or vectorAt, which switch on the source kind; the
 * previous flag selects the device's earlier state instead of the current one. Writing covers the
 * Slot, Pair and Dpad kinds. Check a value with accepts before passing it to writeUndoesChange or
 * write, since both unpack it with std::get, which throws on the wrong alternative.
 */
#include "engine/input/input_control.hpp"

#include <algorithm>
#include <cmath>

#include "engine/input/input_device.hpp"

namespace engine {

namespace {

// Opposite directions cancel out. Up and right at 1 give (1, 1) with squared magnitude 2, scaled
// to about (0.71, 0.71); right alone at 0.5 stays (0.5, 0), so partial values keep their size.
Vector2 dpadVector(float up, float down, float left, float right) {
    const Vector2 v{right - left, up - down};
    // Two buttons held together must not move faster than one.
    return v.sqrMagnitude() > 1.0f ? v.normalized() : v;
}

}  // namespace

std::string_view toString(ControlType type) {
    // There is no default case, so a compiler that checks enum switches can point out a newly
    // added type. Touch leaves the switch to give the function a return on its last line.
    switch (type) {
        case ControlType::Button:
            return "Button";
        case ControlType::Axis:
            return "Axis";
        case ControlType::Vector2:
            return "Vector2";
        case ControlType::Touch:
            break;
    }
    return "Touch";
}

// The sign of a float is lost, so -0.8 gives 0.8. A value holding none of the three types counts
// as 0, the same as a control at rest.
float magnitudeOf(const InputValue& value) {
    if (const float* f = std::get_if<float>(&value)) {
        return std::fabs(*f);
    }
    if (const Vector2* v = std::get_if<Vector2>(&value)) {
        return v->magnitude();
    }
    if (const TouchState* touch = std::get_if<TouchState>(&value)) {
        return touch->active() ? 1.0f : 0.0f;
    }
    return 0.0f;
}

InputControl::InputControl(InputDevice& device, std::string name, ControlType type, Source source,
                           bool writable)
    : device_(&device), name_(std::move(name)), type_(type), source_(source), writable_(writable) {}

// Names the device's layout and not the device itself, so the same control on two devices of one
// layout gives the same path.
std::string InputControl::path() const {
    return "<" + std::string(toString(device_->layout())) + ">/" + name_;
}

float InputControl::slot(std::uint16_t index, bool previous) const {
    return device_->slot(index, previous);
}

// Looks at the current state alone. The field in source_.b is ignored, so a control for a single
// touch field also returns the whole touch.
TouchState InputControl::readTouch() const {
    if (source_.kind != Source::Kind::Touch) {
        return {};
    }
    const TouchState* touch = device_->touch(source_.a, false);
    return touch ? *touch : TouchState{};
}

// The control type fixes which alternative the result holds: float for Button and Axis, Vector2
// for Vector2, TouchState for Touch, also when the device has no such touch.
InputValue InputControl::valueAt(bool previous) const {
    switch (type_) {
        case ControlType::Button:
        case ControlType::Axis:
            return floatAt(previous);
        case ControlType::Vector2:
            return vectorAt(previous);
        case ControlType::Touch:
            break;
    }
    const TouchState* touch = device_->touch(source_.a, previous);
    return touch ? *touch : TouchState{};
}

float InputControl::floatAt(bool previous) const {
    using Kind = Source::Kind;
    switch (source_.kind) {
        case Kind::Slot:
            return slot(source_.a, previous);
        case Kind::Pair:
        case Kind::Dpad:
            // A two-dimensional source read as a float gives its length, so slots of 0.6 and -0.8
            // read as about 1.
            return vectorAt(previous).magnitude();
        case Kind::MaxOf:
            return std::max(slot(source_.a, previous), slot(source_.b, previous));
        case Kind::AnyOf: {
            // The range is half open: a = 3 and b = 6 read slots 3, 4 and 5. Starting from 0 means
            // an empty range, or one with negative values alone, gives 0.
            float largest = 0.0f;
            for (std::uint16_t i = source_.a; i < source_.b; ++i) {
                largest = std::max(largest, slot(i, previous));
            }
            return largest;
        }
        // Positive and Negative are the two halves of one signed slot: at -0.7 the first reads 0
        // and the second 0.7.
        case Kind::Positive:
            return std::clamp(slot(source_.a, previous), 0.0f, 1.0f);
        case Kind::Negative:
            return std::clamp(-slot(source_.a, previous), 0.0f, 1.0f);
        // The operands a, b, c, d are up, down, left, right, as in the call of dpadVector. These
        // single axes are not normalised: up and right together read 1 on both, where the Dpad
        // vector has about 0.71.
        case Kind::DpadX:
            return slot(source_.d, previous) - slot(source_.c, previous);
        case Kind::DpadY:
            return slot(source_.a, previous) - slot(source_.b, previous);
        case Kind::Touch:
            break;
    }
    const TouchState* touch = device_->touch(source_.a, previous);
    if (!touch) {
        return 0.0f;
    }
    // Only the Touch kind gets this far, and for it source_.b holds a TouchField and not a slot
    // index.
    switch (static_cast<TouchField>(source_.b)) {
        case TouchField::Whole:
        case TouchField::Press:
            return touch->inProgress() ? 1.0f : 0.0f;
        case TouchField::Tap:
            return touch->isTap ? 1.0f : 0.0f;
        case TouchField::TapCount:
            return static_cast<float>(touch->tapCount);
        case TouchField::Phase:
            return static_cast<float>(touch->phase);
        case TouchField::TouchId:
            return static_cast<float>(touch->touchId);
        case TouchField::Position:
            return touch->position.magnitude();
        case TouchField::Delta:
            return touch->delta.magnitude();
        case TouchField::StartPosition:
            break;
    }
    return touch->startPosition.magnitude();
}

Vector2 InputControl::vectorAt(bool previous) const {
    using Kind = Source::Kind;
    switch (source_.kind) {
        case Kind::Pair:
            return {slot(source_.a, previous), slot(source_.b, previous)};
        case Kind::Dpad:
            return dpadVector(slot(source_.a, previous), slot(source_.b, previous),
                              slot(source_.c, previous), slot(source_.d, previous));
        case Kind::Touch: {
            const TouchState* touch = device_->touch(source_.a, previous);
            if (!touch) {
                return {};
            }
            switch (static_cast<TouchField>(source_.b)) {
                case TouchField::Delta:
                    return touch->delta;
                case TouchField::StartPosition:
                    return touch->startPosition;
                // Fields without a vector of their own, such as Whole or Press, read as the touch
                // position.
                default:
                    return touch->position;
            }
        }
        default:
            return {};
    }
}

bool InputControl::resetsEachFrame() const {
    switch (source_.kind) {
        case Source::Kind::Slot:
        case Source::Kind::Positive:
        case Source::Kind::Negative:
            return device_->resetsEachFrame(source_.a);
        case Source::Kind::Pair:
            // Both slots must reset for the pair to count as resetting. Kinds that fall to the
            // default report false without asking the device.
            return device_->resetsEachFrame(source_.a) && device_->resetsEachFrame(source_.b);
        default:
            return false;
    }
}

// A Vector2 control is pressed by its length, through floatAt. The comparison keeps the sign of an
// axis, unlike magnitudeOf.
bool InputControl::pressedAt(bool previous) const {
    if (type_ == ControlType::Touch) {
        const TouchState* touch = device_->touch(source_.a, previous);
        return touch && touch->inProgress();
    }
    return floatAt(previous) >= PRESS_POINT;
}

// The held type must match exactly, with no conversion between float and Vector2. Touch controls
// refuse every value, even when writable.
bool InputControl::accepts(const InputValue& value) const {
    if (!writable_) {
        return false;
    }
    if (type_ == ControlType::Vector2) {
        return std::holds_alternative<Vector2>(value);
    }
    return (type_ == ControlType::Button || type_ == ControlType::Axis) &&
           std::holds_alternative<float>(value);
}

// True when the control's slots have changed since the previous state and this value would set all
// of them back. For a slot that went from 0 to 1, writing 0 gives true, as the change would no
// longer show when the two states are compared; writing 1 gives false. The value is taken as
// absolute, not as an amount to add.
bool InputControl::writeUndoesChange(const InputValue& value) const {
    std::uint16_t slots[4] = {};
    float targets[4] = {};
    int count = 0;
    if (source_.kind == Source::Kind::Slot) {
        slots[0] = source_.a;
        targets[0] = std::get<float>(value);
        count = 1;
    } else if (source_.kind == Source::Kind::Pair) {
        const Vector2 v = std::get<Vector2>(value);
        slots[0] = source_.a;
        slots[1] = source_.b;
        targets[0] = v.x;
        targets[1] = v.y;
        count = 2;
    } else if (source_.kind == Source::Kind::Dpad) {
        const Vector2 v = std::get<Vector2>(value);
        slots[0] = source_.a;
        slots[1] = source_.b;
        slots[2] = source_.c;
        slots[3] = source_.d;
        // Splits the signed vector over four slots that run from 0 to 1: (-0.3, 1) becomes up 1,
        // down 0, left 0.3, right 0. The mapping must stay the same as in write, or the prediction
        // no longer fits what is written.
        targets[0] = std::clamp(v.y, 0.0f, 1.0f);
        targets[1] = std::clamp(-v.y, 0.0f, 1.0f);
        targets[2] = std::clamp(-v.x, 0.0f, 1.0f);
        targets[3] = std::clamp(v.x, 0.0f, 1.0f);
        count = 4;
    }
    bool changed = false;
    bool backToStart = true;
    for (int i = 0; i < count; ++i) {
        // One differing slot is enough for a change, but every slot must match its previous value
        // to be back at the start. The comparison is exact, so a nearly equal value does not
        // count.
        changed = changed || slot(slots[i], false) != slot(slots[i], true);
        backToStart = backToStart && targets[i] == slot(slots[i], true);
    }
    return count > 0 && changed && backToStart;
}

// With accumulate the value is added to what the slot holds now: 3 written onto 2 gives 5, and 3
// without it. Other source kinds are left alone silently, and writable_ is not checked here but in
// accepts.
void InputControl::write(const InputValue& value, bool accumulate) {
    const auto set = [this, accumulate](std::uint16_t index, float v) {
        device_->setSlot(index, accumulate ? device_->slot(index, false) + v : v);
    };
    if (source_.kind == Source::Kind::Slot) {
        set(source_.a, std::get<float>(value));
    } else if (source_.kind == Source::Kind::Pair) {
        const Vector2 v = std::get<Vector2>(value);
        set(source_.a, v.x);
        set(source_.b, v.y);
    } else if (source_.kind == Source::Kind::Dpad) {
        // All four directions are set each time, so a plain write of (1, 0) also clears up, down
        // and left.
        const Vector2 v = std::get<Vector2>(value);
        set(source_.a, std::clamp(v.y, 0.0f, 1.0f));
        set(source_.b, std::clamp(-v.y, 0.0f, 1.0f));
        set(source_.c, std::clamp(-v.x, 0.0f, 1.0f));
        set(source_.d, std::clamp(v.x, 0.0f, 1.0f));
    }
}

}  // namespace engine
