// The sky behind a camera that clears to it: each fragment of one full-view triangle finds its
// view direction from the inverse view-projection (its near and far points), and takes
//   - above the horizon: horizon colour to zenith colour by the square root of the height,
//   - below it: horizon colour to ground colour, quickly, so the horizon stays a soft band,
//   - towards the sun: a bright disc with a glow around it, in the sun light's colour,
// all in linear light, before tone mapping; it writes no depth.

#include <epoxy/gl.h>

#include "engine/render/gl/gl_picture.hpp"
#include "engine/render/gl/gl_shared.hpp"

namespace engine {

namespace {
const char* SKY_VS = R"(#version 330 core
out vec2 vNdc;
void main() {
    vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2) * 2.0 - 1.0;
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* SKY_FS = R"(#version 330 core
in vec2 vNdc;
uniform mat4 uInverseViewProj;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uToSun;
uniform vec3 uSunColor;
uniform float uSunSize;
out vec4 fragColor;
void main() {
    vec4 nearPoint = uInverseViewProj * vec4(vNdc, -1.0, 1.0);
    vec4 farPoint = uInverseViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(farPoint.xyz / farPoint.w - nearPoint.xyz / nearPoint.w);
    vec3 colour;
    if (dir.y >= 0.0) {
        colour = mix(uHorizon, uZenith, sqrt(dir.y));
    } else {
        colour = mix(uHorizon, uGround, clamp(-dir.y * 6.0, 0.0, 1.0));
    }
    float toSun = max(dot(dir, uToSun), 0.0);
    float disc = smoothstep(cos(uSunSize), cos(uSunSize * 0.8), toSun);
    float glow = pow(toSun, 64.0) * 0.6 + pow(toSun, 6.0) * 0.08;
    colour += uSunColor * (disc * 12.0 + glow) * step(0.0, dir.y + 0.02);
    fragColor = vec4(colour, 1.0);
}
)";
}  // namespace

GlSky::GlSky() {
    program_ = linkShaderProgram(SKY_VS, SKY_FS);
    glGenVertexArrays(1, &vao_);
}

GlSky::~GlSky() {
    glDeleteProgram(program_);
    glDeleteVertexArrays(1, &vao_);
}

void GlSky::draw(const FramePlan& plan, const CameraPass& pass) {
    glUseProgram(program_);
    const Matrix4x4 inverse = (pass.projection * pass.view).inverse();
    glUniformMatrix4fv(glGetUniformLocation(program_, "uInverseViewProj"), 1, GL_FALSE, inverse.m);
    const auto set = [this](const char* name, Color authored) {
        const Color c = srgbToLinear(authored);
        glUniform3f(glGetUniformLocation(program_, name), c.r, c.g, c.b);
    };
    set("uZenith", plan.skyZenith);
    set("uHorizon", plan.skyHorizon);
    set("uGround", plan.skyGround);
    const Vector3 toSun = plan.sunDirection.normalized() * -1.0f;
    glUniform3f(glGetUniformLocation(program_, "uToSun"), toSun.x, toSun.y, toSun.z);
    const Color sun = plan.hasSun ? srgbToLinear(plan.sunColor) : Color::black();
    glUniform3f(glGetUniformLocation(program_, "uSunColor"), sun.r, sun.g, sun.b);
    glUniform1f(glGetUniformLocation(program_, "uSunSize"), plan.sunDiscDegrees * 0.0174533f);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(vao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
}

}  // namespace engine
