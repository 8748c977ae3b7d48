#pragma once

#include <string>

#include "engine/content/asset_ref.hpp"
#include "engine/content/field_set_fwd.hpp"
#include "engine/core/result.hpp"
#include "engine/math/color.hpp"
#include "engine/render/render_texture.hpp"

namespace engine {

enum class BlendMode {
    Opaque,
    Transparent,  // alpha blended, drawn after opaque geometry, back to front
    Additive,     // glows: adds light, writes no depth
};

// How a surface looks: a colour (times vertex colours and the texture), light it gives off, and
// optionally another camera's view through a render texture.
// Asset file ("type": "Material"): "color", "emission", "texture" (an image below resources),
// "renderTexture" (a RenderTexture path), "blend", "lit", "doubleSided", "shininess",
// "screenSpaceTexture" (the render texture is sampled at the fragment's screen position, unlit:
// a window onto another camera's view of the same screen, as a portal's surface is).
struct Material {
    Color color = Color::white();
    Color emission = Color::black();
    std::string texture;
    AssetRef<const RenderTexture> renderTexture;
    BlendMode blend = BlendMode::Opaque;
    bool lit = true;
    bool doubleSided = false;
    float shininess = 0.25f;
    bool screenSpaceTexture = false;

    // The texture's path stays inside the resources folder.
    Result<void> validate() const;

    static void describe(FieldSetBuilder<Material>& type);
};

}  // namespace engine
