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

    // The tint of the selectable that drives this graphic, for its state (hovered, pressed,
    // selected, disabled); white when none does. A channel up to 1 multiplies the colour's; one
    // above 1 takes the colour that much of the way to full (1.2: a fifth of the way), so a
    // saturated face grows lighter without changing its hue. Run-time state: a copy starts
    // untinted.
    Color stateTint() const { return stateTint_; }
    void setStateTint(Color tint) { stateTint_ = tint; }

    RectTransform* rectTransform() const;
    Canvas* canvas() const;
    // The colour to draw with: its own colour times its state tint, the canvas groups above
    // fading its alpha.
    Color finalColor() const;

    // Whether the screen point falls on the graphic: inside its rect and every rect mask above
    // it. Reads the layout as it stands (the event system lays out before it asks).
    virtual bool raycast(Vector2 screenPoint, const ScreenCamera* camera) const;

  protected:
    Graphic() = default;

  private:
    Color color_ = Color::white();
    bool raycastTarget_ = true;
    Color stateTint_;  // Color{} is white
};

}  // namespace engine
