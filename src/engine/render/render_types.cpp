/*
 * Connects the render components and assets to the content system. The describe functions pair the
 * keys of a content file with members, the validate functions turn down values outside the
 * accepted ranges, and registerRenderTypes enters the types in the global registry under their
 * content names. The pixel size of a render texture is also worked out here, either fixed or taken
 * from Screen at the moment of the call.
 */
#include "engine/render/render_types.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/content/type_registry.hpp"
#include "engine/core/content_path.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/light.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/render/render_texture.hpp"
#include "engine/render/screen.hpp"
#include "engine/render/skinned_mesh_renderer.hpp"

namespace engine {

void RenderTexture::describe(FieldSetBuilder<RenderTexture>& type) {
    type.field("width", &RenderTexture::width)
        .field("height", &RenderTexture::height)
        .field("followScreen", &RenderTexture::followScreen)
        .field("screenScale", &RenderTexture::screenScale);
}

// Nothing is cached: a texture that follows the screen reads Screen on each call, so after a
// resize the next call gives the new size.
int RenderTexture::pixelWidth() const {
    if (!followScreen) {
        return width;
    }
    // Rounding can reach 0 for a tiny scale: 1280 * 0.0001 is 0.128, which rounds to 0 and is
    // raised to 1. The upper bound holds back a very large screen.
    return std::clamp(static_cast<int>(std::lround(Screen::width() * screenScale)), 1, MAX_SIZE);
}

int RenderTexture::pixelHeight() const {
    if (!followScreen) {
        return height;
    }
    return std::clamp(static_cast<int>(std::lround(Screen::height() * screenScale)), 1, MAX_SIZE);
}

void Material::describe(FieldSetBuilder<Material>& type) {
    type.field("color", &Material::color)
        .field("emission", &Material::emission)
        .field("texture", &Material::texture)
        .field("renderTexture", &Material::renderTexture)
        .field("blend", &Material::blend,
               {{"Opaque", BlendMode::Opaque},
                {"Transparent", BlendMode::Transparent},
                {"Additive", BlendMode::Additive}})
        .field("lit", &Material::lit)
        .field("doubleSided", &Material::doubleSided)
        .field("shininess", &Material::shininess)
        .field("screenSpaceTexture", &Material::screenSpaceTexture);
}

Result<void> RenderTexture::validate() const {
    // Written as a negated range so that NaN, which fails both comparisons, is turned down too.
    if (!(screenScale > 0.0f && screenScale <= 1.0f)) {
        return Error{"\"screenScale\" must lie in (0, 1], found " + std::to_string(screenScale)};
    }
    // Checked for a texture that follows the screen as well, although its own width and height are
    // then unused; the defaults of 256 pass.
    if (width < 1 || width > MAX_SIZE || height < 1 || height > MAX_SIZE) {
        return Error{"\"width\" and \"height\" must lie in 1.." + std::to_string(MAX_SIZE) +
                     ", found " + std::to_string(width) + " x " + std::to_string(height)};
    }
    return {};
}

Result<void> Material::validate() const {
    // An empty path passes, so a material may go without a texture file.
    if (!texture.empty() && !isSafeContentPath(texture)) {
        return Error{"the \"texture\" \"" + texture + "\" must stay inside the resources folder"};
    }
    return {};
}

void registerRenderTypes() {
    TypeRegistry& registry = TypeRegistry::global();
    registry.addAsset<RenderTexture>("RenderTexture");
    registry.addAsset<Material>("Material");
    registry.addComponent<Camera>("Camera");
    registry.addComponent<MeshFilter>("MeshFilter");
    registry.addComponent<MeshRenderer>("MeshRenderer");
    registry.addComponent<Light>("Light");
    registry.addComponent<RenderSettings>("RenderSettings");
    registry.addComponent<SkinnedMeshRenderer>("SkinnedMeshRenderer");
    registry.addComponent<ParticleSystem>("ParticleSystem");
    registry.addAsset<Mesh>("Mesh");
}

}  // namespace engine
