#pragma once

#include <string_view>

#include "engine/math/vector.hpp"

namespace engine {

enum class TouchPhase { None, Began, Moved, Stationary, Ended, Canceled };

std::string_view toString(TouchPhase phase);

// One finger's touch as seen in one frame. A touch shows Began in its first frame (even when it
// also moved then), Moved or Stationary while held, and Ended or Canceled in its last frame.
struct TouchState {
    int touchId = 0;  // unique for each touch; 0 when there is none
    int finger = -1;  // the slot on its screen, 0..Touchscreen::MAX_TOUCHES-1
    TouchPhase phase = TouchPhase::None;
    Vector2 position;
    Vector2 delta;  // movement in this frame, pixels
    Vector2 startPosition;
    double startTime = 0.0;  // seconds of the real-time clock
    int tapCount = 0;
    bool isTap = false;  // on the last frame only: released soon enough and close enough

    bool active() const { return phase != TouchPhase::None; }
    bool inProgress() const {
        return phase == TouchPhase::Began || phase == TouchPhase::Moved ||
               phase == TouchPhase::Stationary;
    }
    bool ended() const { return phase == TouchPhase::Ended || phase == TouchPhase::Canceled; }

    bool operator==(const TouchState&) const = default;
};

// What makes a tap, and when taps chain into a double tap.
struct TouchSettings {
    float tapTime = 0.2f;         // seconds from press to release
    float tapRadius = 10.0f;      // pixels from the press position
    float multiTapDelay = 0.75f;  // seconds from one tap's release to the next touch
};

}  // namespace engine
