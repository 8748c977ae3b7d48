#pragma once

#include "engine/core/component.hpp"
#include "engine/math/rect.hpp"
#include "engine/math/vector.hpp"

namespace engine {

// Scales its element down, never up, until every graphic below it lies inside its parent's
// rect: an interface laid out for a larger screen than the one it lands on (a large interface
// size, a narrow window) shrinks instead of running off the edges. The element keeps covering
// the part of its parent it covered, its rect growing as it shrinks, so what stretches inside it
// still fills it and what hangs from one of its edges stays at that edge.
//
// Every graphic counts, shown or not, so that one appearing later does not make the element
// jump; below a RectMask only the mask's own rect counts. It fits when it is enabled, again at
// its first late update (after the components of its branch have started and built what they
// build) and whenever its parent's size changes. Needs a RectTransform under another one; a root
// canvas is left alone.
class ShrinkToFit : public Component {
  public:
    ShrinkToFit() = default;

    // Below this the content is left sticking out: a screen that small has no room for it.
    static constexpr float MIN_SCALE = 0.25f;

    // The scale applied: 1 while everything fits.
    float scale() const { return scale_; }
    // Fits now, whatever changed.
    void fit();
    // The bounds of the graphics below the element, in its parent's space; empty without any.
    Rect contentBounds() const;

  protected:
    void onEnabled() override;
    void lateUpdate() override;

  private:
    void apply(float scale);

    float scale_ = 1.0f;
    // The size delta the element had before it was first fitted.
    bool based_ = false;
    Vector2 baseSizeDelta_;
    Vector2 fittedFor_;
    bool pending_ = false;
};

}  // namespace engine
