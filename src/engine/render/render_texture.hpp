#pragma once

#include "engine/content/field_set_fwd.hpp"
#include "engine/core/result.hpp"

namespace engine {

// An off-screen colour and depth target a camera renders into and materials can sample. The
// instance is the texture: a camera and a material that share one (by content path, or the same
// pointer) share the pixels.
// Asset file ("type": "RenderTexture"): "width", "height", "followScreen", "screenScale".
// A texture that follows the screen takes the screen's size times screenScale (its aspect stays
// the screen's), so a surface can sample it at the fragment's screen position; width and height
// are then unused.
struct RenderTexture {
    int width = 256;
    int height = 256;
    bool followScreen = false;
    float screenScale = 1.0f;

    // The size the back end allocates now.
    int pixelWidth() const;
    int pixelHeight() const;

    // Each side in 1..MAX_SIZE: the back end allocates what the file asks for; a screen scale in
    // (0, 1].
    static constexpr int MAX_SIZE = 8192;
    Result<void> validate() const;

    static void describe(FieldSetBuilder<RenderTexture>& type);
};

}  // namespace engine
