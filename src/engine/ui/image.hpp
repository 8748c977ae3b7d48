#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "engine/content/asset_ref.hpp"
#include "engine/math/vector.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/sprite.hpp"

namespace engine {

// A sprite (or a plain colour without one) stretched over the rect; a sliced image keeps the
// sprite's nine-slice corners at their size and stretches its edges and centre. A filled image
// shows only part of its rect, as health bars, cooldown dials and progress rings do; with a
// bordered sprite it is sliced too, and the fill cuts through the slices.
class Image : public Graphic {
  public:
    enum class Type { Simple, Sliced, Tiled, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };
    // Fill origins, by method (the fill origin is one of these as an int). Radial90 turns round
    // a corner, Radial180 round the middle of an edge, Radial360 round the centre from a side.
    enum class OriginHorizontal { Left, Right };
    enum class OriginVertical { Bottom, Top };
    enum class Origin90 { BottomLeft, TopLeft, TopRight, BottomRight };
    enum class Origin180 { Bottom, Left, Top, Right };
    enum class Origin360 { Bottom, Right, Top, Left };

    // The sprite with the content path it was read from ("Sprites/Panel"); a sprite made in code
    // has an empty path.
    const AssetRef<const Sprite>& sprite() const { return sprite_; }
    void setSprite(AssetRef<const Sprite> sprite) { sprite_ = std::move(sprite); }
    Type type() const { return type_; }
    void setType(Type type) { type_ = type; }
    // Draws the sprite at its own width to height ratio inside the rect.
    bool preserveRatio() const { return preserveRatio_; }
    void setPreserveRatio(bool preserve) { preserveRatio_ = preserve; }

    FillMethod fillMethod() const { return fillMethod_; }
    void setFillMethod(FillMethod method) { fillMethod_ = method; }
    float fillAmount() const { return fillAmount_; }
    void setFillAmount(float amount);  // clamped to 0..1
    int fillOrigin() const { return fillOrigin_; }
    void setFillOrigin(int origin);  // taken modulo the method's origin count
    bool fillClockwise() const { return fillClockwise_; }
    void setFillClockwise(bool clockwise) { fillClockwise_ = clockwise; }

    // Sizes the rect to the sprite's pixel size.
    void setNativeSize();

    // The visible part of the rect, as a polygon in the rect's local space: the whole rect unless
    // filled; for a radial fill a fan from the centre of turning, in the order of the sweep. Empty
    // when nothing shows.
    std::vector<Vector2> visibleOutline() const;

  private:
    AssetRef<const Sprite> sprite_;
    Type type_ = Type::Simple;
    bool preserveRatio_ = false;
    FillMethod fillMethod_ = FillMethod::Radial360;
    float fillAmount_ = 1.0f;
    int fillOrigin_ = 0;
    bool fillClockwise_ = true;
};

}  // namespace engine
