#pragma once

#include <vector>

#include "engine/input/touch.hpp"

namespace engine {

// Per-finger touch tracking for game code, switched on by whoever needs it (the mobile controls).
class EnhancedTouch {
  public:
    static void enable();
    static void disable();
    static bool enabled();

    // This frame's touches of every touchscreen of the current InputSystem, including those that
    // end in this frame. Asking while disabled is a mistake: one error is logged and the list is
    // empty.
    static const std::vector<TouchState>& activeTouches();

    static void reset();
};

}  // namespace engine
