// Particle billboards: a billboard mesh carries each particle's centre four times with the quad's
// corners. Per frame its vertices are packed (centre, width, corner, colour) into the emitter's
// buffer, whose index buffer already holds the two triangles of every quad it has room for; the
// vertex shader moves each corner out from the centre in eye space, so every quad faces the
// camera of the pass, and the fragment shader fades a disc from the centre (no texture), adding
// colour times alpha. Depth is tested, not written, so glows sit behind solid things and never
// hide each other.

#include <epoxy/gl.h>

#include <algorithm>

#include "engine/render/gl/gl_picture.hpp"
#include "engine/render/gl/gl_shared.hpp"

namespace engine {

namespace {
const char* PARTICLE_VS = R"(#version 330 core
layout(location = 0) in vec3 aCentre;
layout(location = 1) in float aSize;
layout(location = 2) in vec2 aCorner;
layout(location = 3) in vec4 aColor;
uniform mat4 uView;
uniform mat4 uProjection;
out vec2 vCorner;
out vec4 vColor;
void main() {
    vec4 eye = uView * vec4(aCentre, 1.0);
    eye.xy += aCorner * (aSize * 0.5);
    vCorner = aCorner;
    vColor = aColor;
    gl_Position = uProjection * eye;
}
)";

const char* PARTICLE_FS = R"(#version 330 core
in vec2 vCorner;
in vec4 vColor;
out vec4 fragColor;
vec3 decodeSrgb(vec3 c) {
    return mix(c / 12.92, pow((c + 0.055) / 1.055, vec3(2.4)), step(0.04045, c));
}
void main() {
    float r2 = dot(vCorner, vCorner);
    if (r2 >= 1.0) discard;
    float fade = (1.0 - r2) * (1.0 - r2);
    fragColor = vec4(decodeSrgb(max(vColor.rgb, vec3(0.0))) * (vColor.a * fade), 1.0);
}
)";

constexpr std::size_t FLOATS_PER_VERTEX = 10;
// Emitters away this many frames give their buffers back.
constexpr std::uint64_t FORGET_AFTER = 120;
}  // namespace

GlParticles::GlParticles() {
    program_ = linkShaderProgram(PARTICLE_VS, PARTICLE_FS);
}

GlParticles::~GlParticles() {
    for (auto& [owner, buffers] : buffers_) {
        release(buffers);
    }
    glDeleteProgram(program_);
}

void GlParticles::release(Buffers& buffers) {
    glDeleteBuffers(1, &buffers.vbo);
    glDeleteBuffers(1, &buffers.ebo);
    glDeleteVertexArrays(1, &buffers.vao);
}

GlParticles::Buffers& GlParticles::buffersFor(const DrawItem& item, std::uint64_t frame) {
    Buffers& b = buffers_[item.owner];
    b.used = frame;
    const Mesh& mesh = *item.mesh;
    const std::size_t quads = mesh.vertices.size() / 4;
    if (b.vao == 0) {
        glGenVertexArrays(1, &b.vao);
        glGenBuffers(1, &b.vbo);
        glGenBuffers(1, &b.ebo);
        glBindVertexArray(b.vao);
        glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
        const GLsizei stride = sizeof(float) * FLOATS_PER_VERTEX;
        const std::size_t offsets[4] = {0, 3, 4, 6};
        const GLint sizes[4] = {3, 1, 2, 4};
        for (GLuint a = 0; a < 4; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribPointer(a, sizes[a], GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<const void*>(offsets[a] * sizeof(float)));
        }
        glBindVertexArray(0);
    }
    if (quads > b.quads) {
        b.quads = std::max(quads, b.quads * 2);
        indices_.resize(b.quads * 6);
        for (std::size_t q = 0; q < b.quads; ++q) {
            const auto first = static_cast<unsigned>(q * 4);
            const unsigned corners[6] = {first, first + 1, first + 2, first, first + 2, first + 3};
            std::copy(corners, corners + 6, indices_.begin() + static_cast<std::ptrdiff_t>(q * 6));
        }
        glBindVertexArray(b.vao);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.ebo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(indices_.size() * sizeof(unsigned)), indices_.data(),
                     GL_STATIC_DRAW);
        glBindVertexArray(0);
        b.uploaded = ~std::uint64_t{0};
    }
    if (b.uploaded == frame) {
        return b;  // another camera already drew it this frame
    }
    scratch_.resize(mesh.vertices.size() * FLOATS_PER_VERTEX);
    float* out = scratch_.data();
    for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
        const Vector3 p = mesh.vertices[i];
        const float size = i < mesh.normals.size() ? mesh.normals[i].x : 0.0f;
        const Vector2 corner = i < mesh.uvs.size() ? mesh.uvs[i] : Vector2::zero();
        const Color c = i < mesh.colors.size() ? mesh.colors[i] : Color::white();
        const float vertex[FLOATS_PER_VERTEX] = {p.x,      p.y, p.z, size, corner.x,
                                                 corner.y, c.r, c.g, c.b,  c.a};
        std::copy(vertex, vertex + FLOATS_PER_VERTEX, out);
        out += FLOATS_PER_VERTEX;
    }
    glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
    // A fresh store each frame: the driver need not wait for last frame's draw to finish.
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(b.quads * 4 * FLOATS_PER_VERTEX * sizeof(float)), nullptr,
                 GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(scratch_.size() * sizeof(float)),
                    scratch_.data());
    b.uploaded = frame;
    return b;
}

void GlParticles::draw(const CameraPass& pass, const DrawItem& item, std::uint64_t frame) {
    if (!item.mesh || item.mesh->vertices.size() < 4) {
        return;
    }
    Buffers& b = buffersFor(item, frame);
    glUseProgram(program_);
    glUniformMatrix4fv(glGetUniformLocation(program_, "uView"), 1, GL_FALSE, pass.view.m);
    glUniformMatrix4fv(glGetUniformLocation(program_, "uProjection"), 1, GL_FALSE,
                       pass.projection.m);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(b.vao);
    const auto count = static_cast<GLsizei>(item.mesh->vertices.size() / 4 * 6);
    glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
}

void GlParticles::sweep(std::uint64_t frame) {
    for (auto it = buffers_.begin(); it != buffers_.end();) {
        if (frame > it->second.used + FORGET_AFTER) {
            release(it->second);
            it = buffers_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine
