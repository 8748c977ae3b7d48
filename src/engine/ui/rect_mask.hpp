#pragma once

#include "engine/core/component.hpp"
#include "engine/math/vector.hpp"

namespace engine {

class ScreenCamera;

// Clips the elements below it to its own rect: the renderer will cut them there, and the pointer
// does not reach the parts outside (the rows of a scroll view scrolled out of sight, say). Needs a
// RectTransform on the same object.
class RectMask : public Component {
  public:
    // Whether the screen point lies inside every enabled mask above the object. Reads the layout
    // as it stands (the event system lays out before it asks).
    static bool passes(const SceneObject& object, Vector2 screenPoint, const ScreenCamera* camera);
};

}  // namespace engine
