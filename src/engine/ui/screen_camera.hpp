#pragma once

#include "engine/math/vector.hpp"

namespace engine {

struct ScreenRay {
    Vector3 origin;
    Vector3 direction;
};

// What the UI needs from a camera that renders a canvas or a rect in the world: turning screen
// pixels into rays and back. The render system's cameras provide it; a null camera means a
// screen-space overlay, where screen pixels are world units in the canvas plane.
class ScreenCamera {
  public:
    virtual ~ScreenCamera() = default;
    // Screen pixels count from the bottom left.
    virtual ScreenRay screenPointToRay(Vector2 screenPoint) const = 0;
    virtual Vector2 worldToScreenPoint(Vector3 worldPoint) const = 0;
};

}  // namespace engine
