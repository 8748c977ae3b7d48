#pragma once

#include <string>

#include "engine/math/rect.hpp"
#include "engine/math/vector.hpp"

namespace engine {

// A region of a texture, as content describes it. Images share sprites; the renderer resolves the
// texture by path when drawing arrives.
struct Sprite {
    std::string name;
    std::string texturePath;    // resource path of the texture
    Rect rect;                  // the region, in texture pixels from the bottom left
    Vector2 pivot{0.5f, 0.5f};  // normalised within rect
    Vector4 border;             // nine-slice insets in pixels: left, bottom, right, top
    float pixelsPerUnit = 100.0f;

    Vector2 size() const { return rect.size(); }
    bool hasBorder() const { return border.x > 0 || border.y > 0 || border.z > 0 || border.w > 0; }
};

}  // namespace engine
