#pragma once

#include "engine/content/field_set_fwd.hpp"

namespace engine {

// An off-screen colour and depth target a camera renders into and materials can sample. The
// instance is the texture: a camera and a material that share one (by content path, or the same
// pointer) share the pixels.
// Asset file ("type": "RenderTexture"): "width", "height".
struct RenderTexture {
    int width = 256;
    int height = 256;

    static void describe(FieldSetBuilder<RenderTexture>& type);
};

}  // namespace engine
