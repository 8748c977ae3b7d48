// The screen's picture, from light to pixels:
//   1. screen cameras draw linear light (authored colours decoded from sRGB) into a packed float
//      target of the window's size times the render scale, multisampled at the quality's count;
//   2. a multisampled target is resolved (averaged) into a single-sample texture;
//   3. one full-window triangle samples it, scales by the exposure, maps it through the ACES
//      filmic curve (Narkowicz's fit) and encodes sRGB into the window's framebuffer;
// the UI is drawn after, in sRGB as authored.

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/render/gl/gl_picture.hpp"
#include "engine/render/gl/gl_shared.hpp"

namespace engine {

namespace {
// One triangle that covers the window; uv 0..1 over the visible part.
const char* FULL_SCREEN_VS = R"(#version 330 core
out vec2 vUv;
void main() {
    vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
    vUv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The clamp in aces keeps the input of encodeSrgb within 0 to 1, so pow gets no negative base and
// the result fits the window's range. At exposure 1, a light value of 1.0 becomes 2.54 / 3.16,
// about 0.80, and is encoded as about 0.91, which leaves room above it for brighter light.
const char* TONE_MAP_FS = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uScene;
uniform float uExposure;
out vec4 fragColor;
vec3 aces(vec3 x) {
    return clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0);
}
vec3 encodeSrgb(vec3 c) {
    return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(0.0031308, c));
}
void main() {
    vec3 light = max(texture(uScene, vUv).rgb, vec3(0.0)) * uExposure;
    fragColor = vec4(encodeSrgb(aces(light)), 1.0);
}
)";

// Gives 0 for no multisampling, else the wanted count capped at the driver's limit: 8 wanted where
// 4 is the most gives 4. Asking for storage beyond that limit would be a GL error.
int supportedSamples(int wanted) {
    if (wanted <= 0) {
        return 0;
    }
    GLint most = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &most);
    return std::min(wanted, static_cast<int>(most));
}
}  // namespace

// The inverse of encodeSrgb in the tone-mapping shader: 0.5 becomes about 0.214. Negative values
// take the straight part, so pow never sees them, and values above 1 are not clamped.
float srgbToLinear(float value) {
    if (value <= 0.04045f) {
        return value / 12.92f;
    }
    return std::pow((value + 0.055f) / 1.055f, 2.4f);
}

// Alpha is not light and passes through unchanged.
Color srgbToLinear(Color colour) {
    return {srgbToLinear(colour.r), srgbToLinear(colour.g), srgbToLinear(colour.b), colour.a};
}

// The vertex array stays empty because the triangle comes from gl_VertexID alone, but a core
// profile still needs one bound to draw. Everything that depends on size waits for bind().
GlScreenTarget::GlScreenTarget() {
    program_ = linkShaderProgram(FULL_SCREEN_VS, TONE_MAP_FS);
    glGenVertexArrays(1, &vao_);
}

GlScreenTarget::~GlScreenTarget() {
    release();
    glDeleteProgram(program_);
    glDeleteVertexArrays(1, &vao_);
}

// Without multisampling both framebuffer members hold the same name, which must be deleted once.
// GL ignores the name 0, so this also works before the first bind(), and the zeros left behind
// make the next bind() build anew.
void GlScreenTarget::release() {
    if (drawFbo_ != resolveFbo_) {
        glDeleteFramebuffers(1, &drawFbo_);
    }
    glDeleteFramebuffers(1, &resolveFbo_);
    glDeleteRenderbuffers(1, &msColor_);
    glDeleteRenderbuffers(1, &msDepth_);
    glDeleteTextures(1, &resolved_);
    glDeleteRenderbuffers(1, &resolveDepth_);
    drawFbo_ = msColor_ = msDepth_ = resolveFbo_ = resolved_ = resolveDepth_ = 0;
}

void GlScreenTarget::bind(int windowWidth, int windowHeight) {
    windowWidth_ = std::max(1, windowWidth);
    windowHeight_ = std::max(1, windowHeight);
    // A renderScale of 0.3 is raised to 0.5. At 0.75 a 1280 by 720 window gets a 960 by 540
    // target.
    scale_ = std::clamp(quality_.renderScale, 0.5f, 1.0f);
    const int width = std::max(1, static_cast<int>(std::lround(windowWidth_ * scale_)));
    const int height = std::max(1, static_cast<int>(std::lround(windowHeight_ * scale_)));
    const int samples = supportedSamples(quality_.msaaSamples);
    // Compares the capped sample count, not the wanted one, so a request above the driver's limit
    // doesn't rebuild the target every frame.
    if (width != width_ || height != height_ || samples != samples_ || resolveFbo_ == 0) {
        release();
        width_ = width;
        height_ = height;
        samples_ = samples;
        glGenTextures(1, &resolved_);
        glBindTexture(GL_TEXTURE_2D, resolved_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R11F_G11F_B10F, width_, height_, 0, GL_RGB, GL_FLOAT,
                     nullptr);
        // The texture has no mipmaps, and the default minifying filter would need them. Linear
        // filtering also smooths the enlargement when the scale is below 1.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glGenFramebuffers(1, &resolveFbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, resolved_, 0);
        // With no samples to average, the scene is drawn straight into the texture's framebuffer,
        // which then needs its own depth buffer.
        if (samples_ == 0) {
            glGenRenderbuffers(1, &resolveDepth_);
            glBindRenderbuffer(GL_RENDERBUFFER, resolveDepth_);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width_, height_);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                      resolveDepth_);
            drawFbo_ = resolveFbo_;
        } else {
            glGenRenderbuffers(1, &msColor_);
            glBindRenderbuffer(GL_RENDERBUFFER, msColor_);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_R11F_G11F_B10F, width_,
                                             height_);
            glGenRenderbuffers(1, &msDepth_);
            glBindRenderbuffer(GL_RENDERBUFFER, msDepth_);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_DEPTH_COMPONENT24,
                                             width_, height_);
            glGenFramebuffers(1, &drawFbo_);
            glBindFramebuffer(GL_FRAMEBUFFER, drawFbo_);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                      msColor_);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                      msDepth_);
        }
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            Log::error("the screen's picture framebuffer is incomplete");
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, drawFbo_);
}

// Relies on the sizes and framebuffers that bind() left, so bind() comes first.
void GlScreenTarget::present(float exposure) {
    if (drawFbo_ != resolveFbo_) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, drawFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
        // A multisampled blit can't scale, so both rectangles are the same size; any enlargement
        // happens when the triangle samples the texture.
        glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, windowWidth_, windowHeight_);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glUseProgram(program_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, resolved_);
    glUniform1i(glGetUniformLocation(program_, "uScene"), 0);
    glUniform1f(glGetUniformLocation(program_, "uExposure"), exposure);
    glBindVertexArray(vao_);
    // Vertices 0, 1 and 2 land at (-1, -1), (3, -1) and (-1, 3) in clip space.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    // Depth clears obey this mask too, so leaving it off would keep a later clear from working.
    glDepthMask(GL_TRUE);
}

}  // namespace engine
