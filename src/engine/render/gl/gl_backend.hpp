#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/render/font_atlas.hpp"
#include "engine/render/image_file.hpp"
#include "engine/render/render_quality.hpp"
#include "engine/render/render_system.hpp"

namespace engine {

struct Sprite;
class GlParticles;
class GlScreenTarget;
class GlSky;
class ScreenSpaceSurfaces;

// Forward renderer on OpenGL 3.3 core. Needs a current context for its whole life. Draws each
// camera pass (render-texture passes first), a shadow map for the sun, then the UI canvases.
// Lighting adds up in linear light; screen passes draw into a multisampled floating-point
// target that is tone mapped into the window before the UI goes on top as authored.
class GlBackend : public RenderBackend {
  public:
    // Textures named by materials and sprites are read from below resourcesFolder.
    explicit GlBackend(std::filesystem::path resourcesFolder);
    ~GlBackend() override;
    GlBackend(const GlBackend&) = delete;
    GlBackend& operator=(const GlBackend&) = delete;

    void render(const FramePlan& plan) override;
    void setDrawUi(bool draw) { drawUi_ = draw; }
    // Multisampling and render scale of the screen's picture; takes effect at the next frame.
    void setQuality(RenderQuality quality);

    // The default framebuffer as it is now, rows from the top.
    ImagePixels readScreen(int width, int height) const;
    // GPU time of the last frame's render-texture passes and screen passes in milliseconds (0
    // until timer queries have answered).
    double offscreenMilliseconds() const { return offscreenMs_; }
    double screenMilliseconds() const { return screenMs_; }

    FontAtlas& fonts() { return *fonts_; }

  private:
    struct GpuMesh;
    struct Target;
    struct Programs;

    GpuMesh& meshFor(const DrawItem& item);
    Target& targetFor(const RenderTexture& texture);
    unsigned textureFor(const std::string& path);
    void renderShadows(const FramePlan& plan);
    void renderPass(const FramePlan& plan, const CameraPass& pass);
    void drawItem(const FramePlan& plan, const CameraPass& pass, const DrawItem& item);
    void drawUi();
    void warnIfMisstated(const Sprite& sprite, Vector2 actual);

    std::filesystem::path resources_;
    std::unique_ptr<Programs> programs_;
    std::unique_ptr<ScreenSpaceSurfaces> screenSpace_;
    std::unordered_map<const void*, std::unique_ptr<GpuMesh>> meshes_;
    std::unordered_map<const RenderTexture*, std::unique_ptr<Target>> targets_;
    std::unordered_map<std::string, unsigned> textures_;
    std::unordered_map<unsigned, Vector2> textureSizes_;
    // Textures a sprite gave the wrong size for, warned about once each.
    std::unordered_set<std::string> misstatedTextures_;
    std::unique_ptr<FontAtlas> fonts_;
    std::unique_ptr<GlScreenTarget> screen_;
    std::unique_ptr<GlSky> sky_;
    std::unique_ptr<GlParticles> particles_;
    unsigned uiProgram_ = 0;
    unsigned white_ = 0;
    unsigned shadowFbo_ = 0;
    unsigned shadowMap_ = 0;
    float shadowMatrix_[16] = {};
    bool shadowsOn_ = false;
    unsigned uiVao_ = 0;
    unsigned uiVbo_ = 0;
    unsigned atlasTexture_ = 0;
    std::uint64_t atlasVersion_ = ~std::uint64_t{0};
    unsigned queries_[2] = {0, 0};
    bool queriesPending_ = false;
    double offscreenMs_ = 0.0;
    double screenMs_ = 0.0;
    bool drawUi_ = true;
    std::uint64_t frame_ = 0;
    // Vertex data on its way to the GPU, kept between uploads: skinned meshes upload every frame.
    std::vector<float> vertexScratch_;
};

}  // namespace engine
