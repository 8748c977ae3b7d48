#pragma once

#include <string>

#include "engine/content/field_set_fwd.hpp"
#include "engine/core/result.hpp"
#include "engine/math/rect.hpp"
#include "engine/math/vector.hpp"

namespace engine {

// A region of a texture, as content describes it. Images share sprites; the renderer resolves the
// texture by path when drawing arrives.
// Asset file ("type": "Sprite", content/resources/Sprites/<Name>.json): "texture" (a PNG below
// resources, without its extension), "textureSize" (its pixel size, so that the region can be
// checked without reading the image), "rect" ([x, y, width, height] from the bottom left; the
// whole texture when left out), "pivot", "border" (nine-slice insets: left, bottom, right, top),
// "pixelsPerUnit". A sprite without a texture draws the plain colour.
struct Sprite {
    // Canvas units per sprite pixel are REFERENCE_PIXELS_PER_UNIT / pixelsPerUnit: at the default
    // a nine-slice corner of 24 pixels is 24 units of its canvas.
    static constexpr float REFERENCE_PIXELS_PER_UNIT = 100.0f;
    static constexpr float MAX_TEXTURE_SIZE = 8192.0f;

    std::string name;
    std::string texturePath;    // resource path of the texture
    Vector2 textureSize;        // the texture's pixel size
    Rect rect;                  // the region, in texture pixels from the bottom left
    Vector2 pivot{0.5f, 0.5f};  // normalised within rect
    Vector4 border;             // nine-slice insets in pixels: left, bottom, right, top
    float pixelsPerUnit = 100.0f;

    // The region drawn: rect, or the whole texture when rect is empty.
    Rect region() const {
        return rect.width > 0 && rect.height > 0 ? rect : Rect{0, 0, textureSize.x, textureSize.y};
    }
    Vector2 size() const { return region().size(); }
    bool hasBorder() const { return border.x > 0 || border.y > 0 || border.z > 0 || border.w > 0; }

    // The texture path stays inside the resources folder, the numbers are finite, the texture size
    // is whole pixels, the region lies inside the texture and the border fits the region.
    Result<void> validate() const;

    static void describe(FieldSetBuilder<Sprite>& type);
};

}  // namespace engine
