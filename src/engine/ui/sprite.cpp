/*
 * Binds a sprite's members to their names in asset files and checks the loaded numbers. validate()
 * returns the first problem it finds as a readable message. Its tests build on one another, so
 * their order matters: finite numbers come first, then the texture size, the region inside it and
 * the border inside the region.
 */
#include "engine/ui/sprite.hpp"

#include <cmath>
#include <string>

#include "engine/content/type_registry.hpp"
#include "engine/core/content_path.hpp"

namespace engine {

namespace {
// std::to_string writes six decimals, so 8192.000000 is cut to 8192 and 0.500000 to 0.5. The
// decimal point stops the trimming, so the zeros of a whole number such as 10 survive.
std::string number(float value) {
    std::string text = std::to_string(value);
    text.erase(text.find_last_not_of('0') + 1);
    if (!text.empty() && text.back() == '.') {
        text.pop_back();
    }
    return text;
}

bool finite(Vector2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}
}  // namespace

void Sprite::describe(FieldSetBuilder<Sprite>& type) {
    // These strings are the keys of the asset format, so changing one breaks the files that use
    // it.
    type.field("texture", &Sprite::texturePath)
        .field("textureSize", &Sprite::textureSize)
        .field("rect", &Sprite::rect)
        .field("pivot", &Sprite::pivot)
        .field("border", &Sprite::border)
        .field("pixelsPerUnit", &Sprite::pixelsPerUnit);
}

Result<void> Sprite::validate() const {
    if (!texturePath.empty() && !isSafeContentPath(texturePath)) {
        return Error{"the \"texture\" \"" + texturePath +
                     "\" must stay inside the resources folder"};
    }
    // Must come before the range tests: comparisons with NaN are false, so a NaN would slip past a
    // check such as width < 0.
    if (!finite(textureSize) || !finite(rect.position()) || !finite(rect.size()) ||
        !finite(pivot) || !std::isfinite(border.x) || !std::isfinite(border.y) ||
        !std::isfinite(border.z) || !std::isfinite(border.w) || !std::isfinite(pixelsPerUnit)) {
        return Error{"every number must be finite"};
    }
    const auto wholePixels = [](float v) {
        // Zero passes here because a sprite without a texture may leave its size out; the next
        // check asks for at least one pixel once a texture is named.
        return v == std::floor(v) && v >= 0.0f && v <= MAX_TEXTURE_SIZE;
    };
    if (!wholePixels(textureSize.x) || !wholePixels(textureSize.y)) {
        return Error{"\"textureSize\" must be whole pixels in 0.." + number(MAX_TEXTURE_SIZE) +
                     ", found " + number(textureSize.x) + " x " + number(textureSize.y)};
    }
    if (!texturePath.empty() && (textureSize.x < 1.0f || textureSize.y < 1.0f)) {
        return Error{"a sprite with a \"texture\" needs its \"textureSize\""};
    }
    // Tested before region() is used, because region() replaces a rect without a positive size by
    // the whole texture and would hide a negative one.
    if (rect.width < 0.0f || rect.height < 0.0f) {
        return Error{"the \"rect\" must not have a negative size"};
    }
    const Rect r = region();
    // A region at x 200 and 100 wide ends at 300 and is refused for a texture 256 wide. A rect
    // left out becomes the whole texture and passes.
    if (r.x < 0.0f || r.y < 0.0f || r.xMax() > textureSize.x || r.yMax() > textureSize.y) {
        return Error{"the \"rect\" (" + number(r.x) + ", " + number(r.y) + ", " + number(r.width) +
                     ", " + number(r.height) + ") must lie inside the texture of " +
                     number(textureSize.x) + " x " + number(textureSize.y)};
    }
    if (border.x < 0.0f || border.y < 0.0f || border.z < 0.0f || border.w < 0.0f) {
        return Error{"the \"border\" insets must not be negative"};
    }
    // Opposite insets are added up, since they share the same extent: 20 on the left and 20 on the
    // right overlap in a region 32 wide.
    if (border.x + border.z > r.width || border.y + border.w > r.height) {
        return Error{"the \"border\" (" + number(border.x) + ", " + number(border.y) + ", " +
                     number(border.z) + ", " + number(border.w) + ") must fit the rect of " +
                     number(r.width) + " x " + number(r.height)};
    }
    if (!(pixelsPerUnit > 0.0f)) {
        return Error{"\"pixelsPerUnit\" must be above 0, found " + number(pixelsPerUnit)};
    }
    return {};
}

}  // namespace engine
