#pragma once

// The GL back end's picture pieces beside the lit pipeline: the screen's linear HDR target with
// its multisampling and the tone-mapping pass, the sky, and particle billboards.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/render/render_quality.hpp"
#include "engine/render/render_system.hpp"

namespace engine {

// sRGB-encoded colour (as authored) to linear light, per channel.
float srgbToLinear(float value);
Color srgbToLinear(Color colour);

// The screen cameras draw linear light into a packed floating-point (11-11-10 bit) target of the
// window's size times the render scale, multisampled when the quality asks; present() resolves it,
// applies exposure and the ACES filmic curve, encodes sRGB and writes the window's framebuffer.
class GlScreenTarget {
  public:
    GlScreenTarget();
    ~GlScreenTarget();
    GlScreenTarget(const GlScreenTarget&) = delete;
    GlScreenTarget& operator=(const GlScreenTarget&) = delete;

    void setQuality(RenderQuality quality) { quality_ = quality; }
    const RenderQuality& quality() const { return quality_; }
    // Makes the target fit a window of this size and binds it for drawing.
    void bind(int windowWidth, int windowHeight);
    // The render scale in effect for the target bound last.
    float scale() const { return scale_; }
    void present(float exposure);

  private:
    void release();

    RenderQuality quality_;
    int width_ = 0;
    int height_ = 0;
    int samples_ = -1;
    float scale_ = 1.0f;
    int windowWidth_ = 0;
    int windowHeight_ = 0;
    unsigned drawFbo_ = 0;  // multisampled when samples_ > 0, else the resolved one
    unsigned msColor_ = 0;
    unsigned msDepth_ = 0;
    unsigned resolveFbo_ = 0;
    unsigned resolved_ = 0;
    unsigned resolveDepth_ = 0;
    unsigned program_ = 0;
    unsigned vao_ = 0;
};

// A vertical gradient from the ground colour through the horizon to the zenith, with the sun's
// disc and glow where the sun light comes from; drawn behind everything of a camera that clears
// to the sky.
class GlSky {
  public:
    GlSky();
    ~GlSky();
    GlSky(const GlSky&) = delete;
    GlSky& operator=(const GlSky&) = delete;

    void draw(const FramePlan& plan, const CameraPass& pass);

  private:
    unsigned program_ = 0;
    unsigned vao_ = 0;
};

// Draws billboard items (particle emitters' meshes): each quad turned to face the camera, a soft
// round glow worked out per fragment, added to what is there. Buffers are kept per emitter and
// grow only when an emitter has more particles than ever before.
class GlParticles {
  public:
    GlParticles();
    ~GlParticles();
    GlParticles(const GlParticles&) = delete;
    GlParticles& operator=(const GlParticles&) = delete;

    void draw(const CameraPass& pass, const DrawItem& item, std::uint64_t frame);
    // Forgets the buffers of emitters not drawn for a while.
    void sweep(std::uint64_t frame);

  private:
    struct Buffers {
        unsigned vao = 0;
        unsigned vbo = 0;
        unsigned ebo = 0;
        std::size_t quads = 0;  // room for this many
        std::uint64_t uploaded = ~std::uint64_t{0};
        std::uint64_t used = 0;
    };
    Buffers& buffersFor(const DrawItem& item, std::uint64_t frame);
    static void release(Buffers& buffers);

    unsigned program_ = 0;
    std::unordered_map<const void*, Buffers> buffers_;
    std::vector<float> scratch_;
    std::vector<unsigned> indices_;
};

}  // namespace engine
