/*
 * Tracks fingers in a fixed set of slots and derives the primary touch and the inherited pointer
 * controls from them. An update has three stages that must run in order: beginUpdate saves last
 * frame's states and frees ended slots, applyTouch feeds in each event, and endUpdate settles the
 * phases and copies out the primary touch. An ended touch therefore stays readable until the next
 * beginUpdate. The touch controls hold no values of their own here; their source names a slot and
 * a field, and touch() supplies the state behind it.
 */
#include "engine/input/touchscreen.hpp"

namespace engine {

namespace {

// Seconds of slack on both tap limits, so rounding in the subtraction of two clock times does not
// reject a release that falls exactly on the limit.
constexpr double TIME_TOLERANCE = 1e-6;

}  // namespace

Touchscreen::Touchscreen(std::string name)
    : Pointer(DeviceLayout::Touchscreen, std::move(name), true) {
    // The pointer controls follow the primary touch; only touch events change them.
    for (std::size_t i = 0; i < controlCount(); ++i) {
        // This loop has to come before the touch controls are added, since it marks whatever
        // exists at that point.
        setReadOnly(control(i));
    }
    using Kind = InputControl::Source::Kind;
    using Field = InputControl::TouchField;
    // Builds one parent control and its children, all sharing the same index and differing in
    // field. The parent's address is kept in primaryTouch_ or touches_ while more controls are
    // added, so controls must not move in memory.
    const auto addTouch = [this](const std::string& base, std::uint16_t index) {
        const auto field = [index](Field f) {
            return InputControl::Source{Kind::Touch, index, static_cast<std::uint16_t>(f)};
        };
        InputControl& whole = addControl(base, ControlType::Touch, field(Field::Whole), false);
        addControl(base + "/position", ControlType::Vector2, field(Field::Position), false);
        addControl(base + "/delta", ControlType::Vector2, field(Field::Delta), false);
        addControl(base + "/startPosition", ControlType::Vector2, field(Field::StartPosition),
                   false);
        addControl(base + "/press", ControlType::Button, field(Field::Press), false);
        addControl(base + "/tap", ControlType::Button, field(Field::Tap), false);
        addControl(base + "/tapCount", ControlType::Axis, field(Field::TapCount), false);
        addControl(base + "/phase", ControlType::Axis, field(Field::Phase), false);
        addControl(base + "/touchId", ControlType::Axis, field(Field::TouchId), false);
        return &whole;
    };
    primaryTouch_ = addTouch("primaryTouch", InputControl::PRIMARY_TOUCH);
    for (int i = 0; i < MAX_TOUCHES; ++i) {
        touches_[i] = addTouch("touch" + std::to_string(i), static_cast<std::uint16_t>(i));
    }
}

void Touchscreen::collectActiveTouches(std::vector<TouchState>& out) const {
    for (const Finger& finger : fingers_) {
        if (finger.state.active()) {
            out.push_back(finger.state);
        }
    }
}

// Matches only touches still held, so the default sourceId 0 of an empty slot is never mistaken
// for a finger, and an id whose touch has just ended can begin again in another slot.
int Touchscreen::findInProgress(std::int64_t sourceId) const {
    for (int i = 0; i < MAX_TOUCHES; ++i) {
        if (fingers_[i].sourceId == sourceId && fingers_[i].state.inProgress()) {
            return i;
        }
    }
    return -1;
}

bool Touchscreen::applyTouch(std::int64_t sourceId, TouchPhase phase, Vector2 position, double time,
                             const TouchSettings& settings) {
    const int index = findInProgress(sourceId);
    // A Began for a finger already held skips this block and is handled below as a move.
    if (phase == TouchPhase::Began && index < 0) {
        bool othersDown = false;
        int free = -1;
        for (int i = 0; i < MAX_TOUCHES; ++i) {
            othersDown = othersDown || fingers_[i].state.inProgress();
            // A slot whose touch ended in this update is still active, so it is not reused until
            // beginUpdate has cleared it.
            if (free < 0 && !fingers_[i].state.active()) {
                free = i;
            }
        }
        if (free < 0) {
            return true;  // more fingers than slots: the extra one is not tracked
        }
        Finger& finger = fingers_[free];
        finger = Finger{};
        finger.sourceId = sourceId;
        finger.began = true;
        TouchState& state = finger.state;
        state.touchId = nextTouchId_++;
        state.finger = free;
        state.phase = TouchPhase::Began;
        state.position = position;
        state.startPosition = position;
        state.startTime = time;
        // A touch soon after a tap, near it, carries the tap count on (double taps).
        if (lastTap_.valid && time - lastTap_.time <= settings.multiTapDelay + TIME_TOLERANCE &&
            Vector2::distance(position, lastTap_.position) <= settings.tapRadius) {
            // The count is carried over here but raised only on release: after a first tap (1),
            // the second touch starts at 1 and becomes 2 if it is a tap too.
            state.tapCount = lastTap_.count;
        }
        // primaryFinger_ stays set through the frame in which the primary lifts, so a touch
        // beginning in that same update does not become primary. Nor does a finger already down
        // get promoted later.
        if (primaryFinger_ < 0 && !othersDown) {
            primaryFinger_ = free;
        }
        return true;
    }
    if (index < 0) {
        return true;  // a finger we never saw go down
    }
    Finger& finger = fingers_[index];
    const bool ending = phase == TouchPhase::Ended || phase == TouchPhase::Canceled;
    // Returns before anything is changed, so the same event can be applied again in the next
    // update, once beginUpdate has cleared began.
    if (ending && finger.began) {
        return false;
    }
    TouchState& state = finger.state;
    if (position != state.position) {
        // Adds up over the update: moves from x 10 to 13 and then to 15 leave a delta of 5, not 2.
        state.delta += position - state.position;
        state.position = position;
        finger.moved = true;
    }
    if (ending) {
        state.phase = phase;
        // Only the release point is compared with the start, so a finger that wandered off and
        // came back in time still taps. Canceled never counts as a tap.
        if (phase == TouchPhase::Ended &&
            time - state.startTime <= static_cast<double>(settings.tapTime) + TIME_TOLERANCE &&
            Vector2::distance(state.position, state.startPosition) <= settings.tapRadius) {
            state.isTap = true;
            ++state.tapCount;
            lastTap_ = {true, time, state.position, state.tapCount};
        }
    }
    return true;
}

// Returns a pointer into live storage, whose contents change with later updates. PRIMARY_TOUCH is
// tested first because it is a marker, not a slot number.
const TouchState* Touchscreen::touch(std::uint16_t index, bool previous) const {
    if (index == InputControl::PRIMARY_TOUCH) {
        return previous ? &previousPrimary_ : &primary_;
    }
    if (index >= MAX_TOUCHES) {
        return nullptr;
    }
    return previous ? &previousTouches_[index] : &fingers_[index].state;
}

void Touchscreen::beginUpdate() {
    InputDevice::beginUpdate();
    previousPrimary_ = primary_;
    for (int i = 0; i < MAX_TOUCHES; ++i) {
        Finger& finger = fingers_[i];
        // Must be saved before the reset below, or the previous state of a touch that just ended
        // would be lost.
        previousTouches_[i] = finger.state;
        if (finger.state.ended()) {
            finger = Finger{};
            if (primaryFinger_ == i) {
                primaryFinger_ = -1;
            }
        }
        finger.state.delta = {};
        finger.began = false;
        finger.moved = false;
    }
}

void Touchscreen::endUpdate(const InputSystem&) {
    for (Finger& finger : fingers_) {
        if (finger.state.inProgress()) {
            // Began wins over Moved, so a finger that lands and moves in one update still shows
            // Began. Ended and Canceled were set by applyTouch and are left alone.
            finger.state.phase = finger.began   ? TouchPhase::Began
                                 : finger.moved ? TouchPhase::Moved
                                                : TouchPhase::Stationary;
        }
    }
    primary_ = primaryFinger_ >= 0 ? fingers_[primaryFinger_].state : TouchState{};
    // Still true in the frame of the lift, so the lift position is written while press already
    // reads 0.
    if (primary_.active()) {
        writeDirect(*position_, primary_.position);
    }
    writeDirect(*delta_, primary_.delta);
    writeDirect(*press_, primary_.inProgress() ? 1.0f : 0.0f);
}

}  // namespace engine
