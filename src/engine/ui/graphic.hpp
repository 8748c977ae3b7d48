#pragma once

#include "engine/core/component.hpp"
#include "engine/math/color.hpp"
#include "engine/math/vector.hpp"

namespace engine {

class Canvas;
class RectTransform;
class ScreenCamera;

// Something the UI draws in its rect transform's rect: the base of images and texts. A graphic
// that is a raycast target catches the pointer over its rect, for itself or the nearest handler
// above it, and hides what lies below.
class Graphic : public Component {
  public:
    Color color() const { return color_; }
    void setColor(Color color) { color_ = color; }
    bool raycastTarget() const { return raycastTarget_; }
    void setRaycastTarget(bool target) { raycastTarget_ = target; }

    RectTransform* rectTransform() const;
    Canvas* canvas() const;
    // The colour to draw with: the canvas groups above fade its alpha.
    Color finalColor() const;

    // Whether the screen point falls on the graphic: inside its rect and every rect mask above
    // it. Reads the layout as it stands (the event system lays out before it asks).
    virtual bool raycast(Vector2 screenPoint, const ScreenCamera* camera) const;

  protected:
    Graphic() = default;
    Graphic(const Graphic&) = default;

  private:
    Color color_ = Color::white();
    bool raycastTarget_ = true;
};

}  // namespace engine
