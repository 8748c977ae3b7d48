#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/input/pointer.hpp"
#include "engine/input/touch.hpp"

namespace engine {

// Up to MAX_TOUCHES fingers, each in its own slot ("touch0".."touch9"), and the primary touch:
// the one that began while no other finger was down, until it lifts. The pointer controls
// (position, delta, press) follow the primary touch; position keeps its last value after a lift.
// A touch control (type Touch) reads a whole TouchState; its children read single fields:
// position, delta, startPosition, press, tap, tapCount, phase and touchId.
class Touchscreen : public Pointer {
  public:
    static constexpr int MAX_TOUCHES = 10;

    explicit Touchscreen(std::string name = "Touchscreen");

    InputControl& primaryTouch() const { return *primaryTouch_; }
    InputControl& touchControl(int finger) const { return *touches_[finger]; }

    const TouchState& primaryTouchState() const { return primary_; }
    const TouchState& touchState(int finger) const { return fingers_[finger].state; }
    // The touches on the screen this frame (including those ending in it), in finger order.
    void collectActiveTouches(std::vector<TouchState>& out) const;

  private:
    friend class InputSystem;

    struct Finger {
        std::int64_t sourceId = 0;  // the back end's id for the finger
        TouchState state;
        bool began = false;  // in this update
        bool moved = false;  // in this update
    };
    struct LastTap {
        bool valid = false;
        double time = 0.0;
        Vector2 position;
        int count = 0;
    };

    // False when the event must wait for the next update: a touch is seen in its Began phase for
    // one whole frame before it can end.
    bool applyTouch(std::int64_t sourceId, TouchPhase phase, Vector2 position, double time,
                    const TouchSettings& settings);
    int findInProgress(std::int64_t sourceId) const;

    const TouchState* touch(std::uint16_t index, bool previous) const override;
    void beginUpdate() override;
    void endUpdate(const InputSystem& input) override;

    std::array<Finger, MAX_TOUCHES> fingers_{};
    std::array<TouchState, MAX_TOUCHES> previousTouches_{};
    TouchState primary_;
    TouchState previousPrimary_;
    int primaryFinger_ = -1;
    int nextTouchId_ = 1;
    LastTap lastTap_;
    InputControl* primaryTouch_ = nullptr;
    std::array<InputControl*, MAX_TOUCHES> touches_{};
};

}  // namespace engine
