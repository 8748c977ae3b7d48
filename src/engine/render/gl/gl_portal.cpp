#include "engine/render/gl/gl_portal.hpp"

// A screen-space surface: the vertex stage places the mesh as any other; the fragment stage takes
// its own pixel position inside the pass's viewport as the texture coordinate, so the texture
// (rendered for the same viewport shape) shows exactly what lies behind the surface on screen.
// Unlit: the picture was lit when it was rendered.

#include <epoxy/gl.h>

#include "engine/render/gl/gl_picture.hpp"
#include "engine/render/gl/gl_shared.hpp"
#include "engine/render/render_system.hpp"

namespace engine {

namespace {
const char* SCREEN_SPACE_VS = R"(#version 330 core
layout(location = 0) in vec3 aPos;
uniform mat4 uModel;
uniform mat4 uViewProj;
void main() {
    gl_Position = uViewProj * uModel * vec4(aPos, 1.0);
}
)";

const char* SCREEN_SPACE_FS = R"(#version 330 core
uniform sampler2D uTexture;
uniform vec4 uViewport;
uniform vec4 uTint;
uniform vec3 uEmission;
out vec4 fragColor;
void main() {
    vec2 uv = (gl_FragCoord.xy - uViewport.xy) / uViewport.zw;
    vec3 colour = texture(uTexture, uv).rgb * uTint.rgb + uEmission;
    fragColor = vec4(colour, 1.0);
}
)";
}  // namespace

ScreenSpaceSurfaces::ScreenSpaceSurfaces() {
    program_ = linkShaderProgram(SCREEN_SPACE_VS, SCREEN_SPACE_FS);
    viewProj_ = glGetUniformLocation(program_, "uViewProj");
    model_ = glGetUniformLocation(program_, "uModel");
    viewport_ = glGetUniformLocation(program_, "uViewport");
    tint_ = glGetUniformLocation(program_, "uTint");
    emission_ = glGetUniformLocation(program_, "uEmission");
    texture_ = glGetUniformLocation(program_, "uTexture");
}

ScreenSpaceSurfaces::~ScreenSpaceSurfaces() {
    glDeleteProgram(program_);
}

void ScreenSpaceSurfaces::draw(const CameraPass& pass, const DrawItem& item,
                               const Material& material, unsigned vao, int count,
                               unsigned texture) {
    GLint previous = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &previous);
    glUseProgram(program_);
    const Matrix4x4 viewProj = pass.projection * pass.view;
    glUniformMatrix4fv(viewProj_, 1, GL_FALSE, viewProj.m);
    glUniformMatrix4fv(model_, 1, GL_FALSE, item.model.m);
    // The viewport as drawn: the screen's picture may be drawn at a fraction of the window's size.
    GLint viewport[4] = {0, 0, 1, 1};
    glGetIntegerv(GL_VIEWPORT, viewport);
    glUniform4f(viewport_, static_cast<float>(viewport[0]), static_cast<float>(viewport[1]),
                static_cast<float>(viewport[2]), static_cast<float>(viewport[3]));
    // Light is linear here; the colours were authored in sRGB.
    const Color tint = srgbToLinear(material.color) * srgbToLinear(item.tint);
    glUniform4f(tint_, tint.r, tint.g, tint.b, tint.a);
    const Color emission = srgbToLinear(material.emission);
    glUniform3f(emission_, emission.r, emission.g, emission.b);
    glUniform1i(texture_, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Seen from either side: the opening has no back.
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glBindVertexArray(vao);
    glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr);
    glUseProgram(static_cast<GLuint>(previous));
}

}  // namespace engine
