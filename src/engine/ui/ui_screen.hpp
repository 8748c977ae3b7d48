#pragma once

#include "engine/math/vector.hpp"

namespace engine {

// The screen that screen-space canvases cover, in pixels, and the player's interface scale. The
// desktop runtime sets the size from its window; headless runs and tests set it themselves.
// Process-wide state, reset with every new runtime.
class UiScreen {
  public:
    static constexpr Vector2 DEFAULT_SIZE{1920.0f, 1080.0f};

    static Vector2 size();
    // Sizes without area are refused with an error. Canvases follow at once.
    static void setSize(Vector2 pixels);

    // Multiplies the scale of every canvas with a scaler; 1 by default. Non-positive scales are
    // refused with an error.
    static float userScale();
    static void setUserScale(float scale);

    static void reset();
};

}  // namespace engine
