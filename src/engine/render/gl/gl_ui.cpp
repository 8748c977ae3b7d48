/*
 * Draws the visible canvases' images and text over the finished picture in the default
 * framebuffer. drawUi walks the graphics in draw order and turns each into screen-space triangles
 * in one vertex list, which its flush step uploads and draws. Text and plain colours share the
 * font atlas and gather into one batch, while a textured image gets a batch of its own. Depth
 * testing is off, so the order of the draws alone decides what covers what.
 */
#include <epoxy/gl.h>

#include <algorithm>

#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/render/gl/gl_backend.hpp"
#include "engine/render/gl/gl_shared.hpp"
#include "engine/render/screen.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/image_mesh.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"

namespace engine {

// Positions arrive in screen pixels with the origin at the bottom left and are mapped to clip
// space: on a screen 1920 wide, x = 960 gives 960 / 1920 * 2 - 1 = 0, the middle.
const char* const UI_VS = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// With uRgba at 1 the texel tints the vertex colour; otherwise the texture is the one-channel
// atlas, whose red value is coverage and scales alpha only.
const char* const UI_FS = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
uniform int uRgba;
out vec4 fragColor;
void main() {
    vec4 t = texture(uTexture, vUv);
    fragColor = uRgba == 1 ? vColor * t : vec4(vColor.rgb, vColor.a * t.r);
}
)";

namespace {
struct UiVertex {
    float x, y, u, v, r, g, b, a;
};

// Where text starts inside its rect for each anchor: 0 left/bottom, 0.5 centre, 1 right/top.
Vector2 anchorFactors(TextAnchor anchor) {
    // The arithmetic relies on the enum running left to right, then top to bottom, in threes:
    // index 5 gives column 2 and row 1, so {1, 0.5}, the middle of the right edge.
    const int index = static_cast<int>(anchor);
    const float column = static_cast<float>(index % 3) * 0.5f;
    const float row = 1.0f - static_cast<float>(index / 3) * 0.5f;
    return {column, row};
}
}  // namespace

void GlBackend::warnIfMisstated(const Sprite& sprite, Vector2 actual) {
    // The path is inserted only when the sizes differ, and a failed insert means it was already
    // reported, so a texture is warned about once and not every frame.
    if (sprite.textureSize == actual || !misstatedTextures_.insert(sprite.texturePath).second) {
        return;
    }
    const auto pixels = [](Vector2 size) {
        return std::to_string(static_cast<int>(size.x)) + " x " +
               std::to_string(static_cast<int>(size.y));
    };
    Log::warning("the texture \"" + sprite.texturePath + "\" is " + pixels(actual) +
                 " pixels, but a sprite gives it as " + pixels(sprite.textureSize) +
                 ": its rect and border are read in the texture's own pixels");
}

void GlBackend::drawUi() {
    const float screenW = static_cast<float>(Screen::width());
    const float screenH = static_cast<float>(Screen::height());
    std::vector<UiVertex> vertices;
    // Half a texel in from the corner is the centre of the first texel, so filtering cannot blend
    // in its neighbours.
    const float whiteU = 0.5f / FontAtlas::SIZE;

    // Draws and empties the pending vertices with one texture. An empty list returns at once, so
    // callers need not check first.
    auto flush = [&](GLuint texture, bool rgba) {
        if (vertices.empty()) {
            return;
        }
        // Looking up glyphs can leave the CPU atlas newer than the GPU copy, so it is uploaded
        // before the draw that samples it.
        if (fonts_->version() != atlasVersion_) {
            glBindTexture(GL_TEXTURE_2D, atlasTexture_);
            // Rows are one byte per pixel without padding; the default alignment of 4 would skew
            // the upload for widths not divisible by four.
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, FontAtlas::SIZE, FontAtlas::SIZE, 0, GL_RED,
                         GL_UNSIGNED_BYTE, fonts_->pixels().data());
            atlasVersion_ = fonts_->version();
        }
        glUniform1i(glGetUniformLocation(uiProgram_, "uRgba"), rgba ? 1 : 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture);
        glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(UiVertex)),
                     vertices.data(), GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
        vertices.clear();
    };

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, Screen::width(), Screen::height());
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own source factor so that coverage accumulates: 0.5 over 0.5 gives 0.5 + 0.5 *
    // 0.5 = 0.75, where GL_SRC_ALPHA would give 0.5.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(uiProgram_);
    glUniform2f(glGetUniformLocation(uiProgram_, "uScreen"), screenW, screenH);
    glUniform1i(glGetUniformLocation(uiProgram_, "uTexture"), 0);
    glBindVertexArray(uiVao_);

    for (Canvas* canvas : Canvas::rootCanvasesInDrawOrder()) {
        for (Graphic* graphic : canvas->graphicsInDrawOrder()) {
            const Color c = graphic->finalColor();
            if (c.a <= 0.0f) {
                continue;
            }
            const Matrix4x4 toScreen = graphic->transform().localToWorldMatrix();
            if (auto* image = dynamic_cast<Image*>(graphic)) {
                GLuint texture = atlasTexture_;
                bool rgba = false;
                Vector2 textureSize;
                // A sprite without a texture path is treated like no sprite: the image stays a
                // plain colour drawn from the atlas.
                if (image->sprite() && !image->sprite()->texturePath.empty()) {
                    texture = textureFor(image->sprite()->texturePath);
                    rgba = true;
                    auto size = textureSizes_.find(texture);
                    if (size != textureSizes_.end()) {
                        textureSize = size->second;
                        warnIfMisstated(*image->sprite(), textureSize);
                    }
                }
                const std::vector<ImageVertex> triangles = imageTriangles(*image, textureSize);
                // Whatever is waiting in the atlas batch lies beneath this image, so it has to be
                // drawn before the image's vertices join the list.
                if (rgba) {
                    flush(atlasTexture_, false);
                }
                for (const ImageVertex& corner : triangles) {
                    const Vector3 s =
                        toScreen.multiplyPoint3x4({corner.position.x, corner.position.y, 0});
                    // Plain colours sample the atlas's white texel.
                    const Vector2 uv = rgba ? corner.uv : Vector2{whiteU, whiteU};
                    vertices.push_back(UiVertex{s.x, s.y, uv.x, uv.y, c.r, c.g, c.b, c.a});
                }
                if (rgba) {
                    flush(texture, true);
                }
            } else if (auto* text = dynamic_cast<Text*>(graphic)) {
                const int size = text->fontSize();
                const auto advance = [&](char32_t cp) { return fonts_->advance(cp, size); };
                const std::vector<std::string> lines = text->lines(advance);
                const Rect local = text->rectTransform() ? text->rectTransform()->rect() : Rect{};
                const float lineHeight = fonts_->lineHeight(size) * text->lineSpacing();
                const Vector2 anchor = anchorFactors(text->alignment());
                const float blockHeight = lineHeight * static_cast<float>(lines.size());
                // y grows upwards, and the space left over is shared out by the anchor: a rect 100
                // high with a 40 high block starts its first line at 100 for a top anchor, 70 for
                // centre and 40 for bottom.
                float top =
                    local.y + local.height - (local.height - blockHeight) * (1.0f - anchor.y);
                for (const std::string& line : lines) {
                    const std::u32string points = Text::decodeUtf8(line);
                    // The line is measured before any glyph is placed, because centred and
                    // right-aligned text need the full width to find the starting pen position.
                    float width = 0.0f;
                    for (char32_t cp : points) {
                        width += fonts_->advance(cp, size);
                    }
                    // In a rect 200 wide, an 80 wide line starts 60 in when centred. A line wider
                    // than the rect makes the difference negative and sticks out on both sides.
                    float pen = local.x + (local.width - width) * anchor.x;
                    const float baseline = top - fonts_->ascent(size);
                    for (char32_t cp : points) {
                        const FontAtlas::Glyph& g = fonts_->glyph(cp, size);
                        // A glyph without width adds no quad, but the pen still moves on by its
                        // advance.
                        if (g.width > 0) {
                            const float x0 = pen + g.left;
                            const float y0 = baseline + g.bottom;
                            const float x1 = x0 + g.width;
                            const float y1 = y0 + g.height;
                            const Vector3 p00 = toScreen.multiplyPoint3x4({x0, y0, 0});
                            const Vector3 p11 = toScreen.multiplyPoint3x4({x1, y1, 0});
                            // v1 belongs to the bottom edge and v0 to the top, since v runs down
                            // the glyph while y runs up.
                            const UiVertex a{p00.x, p00.y, g.u0, g.v1, c.r, c.g, c.b, c.a};
                            const UiVertex b{p11.x, p00.y, g.u1, g.v1, c.r, c.g, c.b, c.a};
                            const UiVertex d{p11.x, p11.y, g.u1, g.v0, c.r, c.g, c.b, c.a};
                            const UiVertex e{p00.x, p11.y, g.u0, g.v0, c.r, c.g, c.b, c.a};
                            vertices.insert(vertices.end(), {a, b, d, a, d, e});
                        }
                        pen += g.advance;
                    }
                    top -= lineHeight;
                }
            }
        }
    }
    // Draws the text and plain colours gathered since the last textured image.
    flush(atlasTexture_, false);
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
}

}  // namespace engine
