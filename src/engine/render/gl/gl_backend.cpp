/*
 * Draws a frame plan with OpenGL: first the sun's depth map, then the cameras that draw into
 * textures, then those that draw to the screen, and last the interface on top. render() drives
 * this order, renderPass() sets what a whole camera shares, and drawItem() sets what changes per
 * object. Meshes, textures and render targets are uploaded on first use and kept in maps, with
 * frame_ deciding when a dynamic mesh is uploaded again. Lighting is worked out in linear colour,
 * so authored sRGB colours are decoded on the way in. Every method that touches GL, the
 * constructor and destructor included, needs the context to be current.
 */
#include "engine/render/gl/gl_backend.hpp"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "engine/core/content_path.hpp"
#include "engine/core/log.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/gl/gl_picture.hpp"
#include "engine/render/gl/gl_portal.hpp"
#include "engine/render/gl/gl_shared.hpp"
#include "engine/render/mesh_renderer.hpp"

namespace engine {

namespace {
// LIT_FS spells this size out as 1.0 / 2048.0 for its filter steps, so the two must change
// together.
constexpr int SHADOW_SIZE = 2048;
// Must equal the length of the uPoint arrays in LIT_FS, since renderPass() fills that many
// elements at most.
constexpr int MAX_POINT_LIGHTS = 4;

// Moves a vertex through skin, model and camera, and also into the shadow map's space. The six
// input locations must match the order in which meshFor() lays out its floats. Bone weights are
// used as given, so they need to sum to one for the position to keep its scale. In the colour
// decoding, step() picks the straight segment below 0.04045 and the power curve from there up, so
// 0.5 becomes about 0.214.
const char* LIT_VS = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 aBones;
layout(location = 5) in vec4 aWeights;
uniform mat4 uModel;
uniform int uSkinned;
uniform mat4 uBones[64];
uniform mat4 uNormalMatrix;
uniform mat4 uViewProj;
uniform mat4 uShadowMatrix;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec4 vShadow;
void main() {
    vec4 local = vec4(aPos, 1.0);
    vec3 normal = aNormal;
    if (uSkinned == 1) {
        mat4 skin = uBones[int(aBones.x)] * aWeights.x + uBones[int(aBones.y)] * aWeights.y +
                    uBones[int(aBones.z)] * aWeights.z + uBones[int(aBones.w)] * aWeights.w;
        local = skin * local;
        normal = mat3(skin) * normal;
    }
    vec4 world = uModel * local;
    vWorld = world.xyz;
    vNormal = mat3(uNormalMatrix) * normal;
    vUv = aUv;
    // Vertex colours are authored in sRGB; decoded here, once a vertex.
    vec3 c = max(aColor.rgb, vec3(0.0));
    vColor = vec4(mix(c / 12.92, pow((c + 0.055) / 1.055, vec3(2.4)), step(0.04045, c)), aColor.a);
    vShadow = uShadowMatrix * world;
    gl_Position = uViewProj * world;
}
)";

// Shades one pixel in linear light. uSunDir is the way the light travels, hence the minus signs.
// shadowAt() averages nine filtered comparisons and treats points outside the map as lit. A point
// light fades with the square of the remaining range: at distance 5 of range 10 it keeps 0.25. Fog
// leaves exp(-(density * distance)^2) of the colour, about 0.37 at density 0.02 and distance 50.
// Additive surfaces leave early and fade to black in fog, because adding the fog colour would
// brighten what lies behind them.
const char* LIT_FS = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec4 vShadow;
uniform sampler2D uTexture;
uniform int uTextureSrgb;
uniform sampler2DShadow uShadowMap;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform int uLit;
uniform int uAdditive;
uniform int uShadows;
uniform float uShininess;
uniform vec3 uCameraPos;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uSkyColor;
uniform vec3 uGroundColor;
uniform int uPointCount;
uniform vec3 uPointPos[4];
uniform vec3 uPointColor[4];
uniform float uPointRange[4];
uniform int uFog;
uniform vec3 uFogColor;
uniform float uFogDensity;
out vec4 fragColor;

float shadowAt(vec3 n) {
    if (uShadows == 0) return 1.0;
    vec3 p = vShadow.xyz / vShadow.w;
    if (p.x < 0.0 || p.x > 1.0 || p.y < 0.0 || p.y > 1.0 || p.z > 1.0) return 1.0;
    float bias = max(0.0015 * (1.0 - dot(n, -uSunDir)), 0.0006);
    float texel = 1.0 / 2048.0;
    float sum = 0.0;
    for (int x = -1; x <= 1; ++x)
        for (int y = -1; y <= 1; ++y)
            sum += texture(uShadowMap, vec3(p.xy + vec2(x, y) * texel * 1.5, p.z - bias));
    return sum / 9.0;
}

// Colours are authored in sRGB; light adds up in linear terms.
vec3 decodeSrgb(vec3 c) {
    return mix(c / 12.92, pow((c + 0.055) / 1.055, vec3(2.4)), step(0.04045, c));
}

void main() {
    vec4 texel = texture(uTexture, vUv);
    if (uTextureSrgb == 1) texel.rgb = decodeSrgb(texel.rgb);
    vec4 base = uColor * vColor * texel;
    vec3 toEye = uCameraPos - vWorld;
    float dist = length(toEye);
    vec3 v = toEye / max(dist, 1e-4);
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 colour;
    if (uAdditive == 1) {
        // Glows are brightest where the surface faces the eye and fade towards the rim.
        float facing = abs(dot(n, v));
        colour = (base.rgb * base.a + uEmission) * facing * facing;
        if (uFog == 1) colour *= exp(-pow(uFogDensity * dist, 2.0));
        fragColor = vec4(colour, 1.0);
        return;
    }
    if (uLit == 1) {
        vec3 ambient = mix(uGroundColor, uSkyColor, n.y * 0.5 + 0.5);
        float ndl = max(dot(n, -uSunDir), 0.0);
        float shadow = ndl > 0.0 ? shadowAt(n) : 0.0;
        vec3 h = normalize(v - uSunDir);
        float highlight = pow(max(dot(n, h), 0.0), 48.0) * uShininess;
        vec3 light = ambient + uSunColor * ndl * shadow;
        vec3 specular = uSunColor * highlight * shadow;
        for (int i = 0; i < uPointCount; ++i) {
            vec3 d = uPointPos[i] - vWorld;
            float len = length(d);
            float fall = clamp(1.0 - len / uPointRange[i], 0.0, 1.0);
            light += uPointColor[i] * max(dot(n, d / max(len, 1e-4)), 0.0) * fall * fall;
        }
        colour = base.rgb * light + specular;
    } else {
        colour = base.rgb;
    }
    colour += uEmission;
    if (uFog == 1) {
        float f = exp(-pow(uFogDensity * dist, 2.0));
        colour = mix(uFogColor, colour, f);
    }
    fragColor = vec4(colour, base.a);
}
)";

// Repeats the skinning of LIT_VS without normals or colours. The two must move vertices alike, or
// shadows would part from the animated bodies that cast them. Bones and weights keep locations 4
// and 5, so the same vertex arrays serve both programs.
const char* SHADOW_VS = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 4) in vec4 aBones;
layout(location = 5) in vec4 aWeights;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform int uSkinned;
uniform mat4 uBones[64];
void main() {
    vec4 local = vec4(aPos, 1.0);
    if (uSkinned == 1) {
        mat4 skin = uBones[int(aBones.x)] * aWeights.x + uBones[int(aBones.y)] * aWeights.y +
                    uBones[int(aBones.z)] * aWeights.z + uBones[int(aBones.w)] * aWeights.w;
        local = skin * local;
    }
    gl_Position = uViewProj * uModel * local;
}
)";

// Uploads a skinned item's bone matrices, or switches skinning off for a plain one.
void setSkin(GLuint program, const FramePlan& plan, const DrawItem& item) {
    const std::span<const Matrix4x4> skin = plan.skinOf(item);
    // glUniform calls write to the program in use, so the caller must have bound this one. The
    // flag is written for plain items too, because uniforms keep their values between draws and a
    // plain mesh would otherwise be bent by the previous item's bones.
    glUniform1i(glGetUniformLocation(program, "uSkinned"), skin.empty() ? 0 : 1);
    if (!skin.empty()) {
        glUniformMatrix4fv(glGetUniformLocation(program, "uBones"),
                           static_cast<GLsizei>(skin.size()), GL_FALSE, skin.front().m);
    }
}

// Empty because the shadow framebuffer has no colour attachment; the depth is written by the fixed
// part of the pipeline.
const char* SHADOW_FS = R"(#version 330 core
void main() {}
)";

// A failed compile is logged and the shader is returned all the same, so the link that follows
// fails and is logged as well. Messages are cut to the size of the buffer.
unsigned compile(GLenum kind, const char* source) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        Log::error(std::string("shader did not compile: ") + log);
    }
    return shader;
}
}  // namespace

// Builds a program from two sources. On failure it logs and still returns the program's name, so
// callers get no error value to check.
unsigned linkShaderProgram(const char* vertex, const char* fragment) {
    const GLuint program = glCreateProgram();
    const GLuint vs = compile(GL_VERTEX_SHADER, vertex);
    const GLuint fs = compile(GL_FRAGMENT_SHADER, fragment);
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        Log::error(std::string("shader did not link: ") + log);
    }
    // The shaders are still attached, so GL only marks them here and frees them together with the
    // program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    return program;
}

// The GPU copy of one mesh. It owns its three GL objects, so destroying or replacing the slot
// frees them.
struct GlBackend::GpuMesh {
    GLuint vao = 0;
    GLuint vbo = 0;
    GLuint ebo = 0;
    GLsizei count = 0;
    // Weak, so the cache does not keep a mesh alive. It also exposes a reused address: a new mesh
    // allocated where an old one lay does not match the expired pointer.
    std::weak_ptr<const Mesh> source;
    // Starts at the largest value, which no real frame number reaches, so a new slot never looks
    // already uploaded.
    std::uint64_t uploadedFrame = ~std::uint64_t{0};
    ~GpuMesh() {
        glDeleteBuffers(1, &vbo);
        glDeleteBuffers(1, &ebo);
        glDeleteVertexArrays(1, &vao);
    }
};

// The framebuffer behind one render texture. The colour is a texture because materials sample it
// later; the depth is a renderbuffer because it is only needed while drawing.
struct GlBackend::Target {
    GLuint fbo = 0;
    GLuint color = 0;
    GLuint depth = 0;
    int width = 0;
    int height = 0;
    ~Target() {
        glDeleteFramebuffers(1, &fbo);
        glDeleteTextures(1, &color);
        glDeleteRenderbuffers(1, &depth);
    }
};

// Owns the linked programs. uiProgram_ holds a plain copy of the ui name, so it must not be
// deleted separately.
struct GlBackend::Programs {
    GLuint lit = 0;
    GLuint shadow = 0;
    GLuint ui = 0;
    ~Programs() {
        glDeleteProgram(lit);
        glDeleteProgram(shadow);
        glDeleteProgram(ui);
    }
};

GlBackend::GlBackend(std::filesystem::path resourcesFolder)
    : resources_(std::move(resourcesFolder)),
      programs_(std::make_unique<Programs>()),
      screenSpace_(std::make_unique<ScreenSpaceSurfaces>()),
      fonts_(std::make_unique<FontAtlas>(FontAtlas::defaultFonts())),
      screen_(std::make_unique<GlScreenTarget>()),
      sky_(std::make_unique<GlSky>()),
      particles_(std::make_unique<GlParticles>()) {
    programs_->lit = linkShaderProgram(LIT_VS, LIT_FS);
    programs_->shadow = linkShaderProgram(SHADOW_VS, SHADOW_FS);
    programs_->ui = linkShaderProgram(UI_VS, UI_FS);
    uiProgram_ = programs_->ui;

    // One white texel stands in wherever there is no image. Multiplying by it leaves the
    // material's colour unchanged, so the shader needs no untextured variant.
    const std::uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    glGenTextures(1, &shadowMap_);
    glBindTexture(GL_TEXTURE_2D, shadowMap_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, SHADOW_SIZE, SHADOW_SIZE, 0,
                 GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // With comparison on, sampling returns the share of texels that pass the depth test rather
    // than a depth, as sampler2DShadow requires. Together with linear filtering, each lookup
    // blends neighbouring results.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowMap_, 0);
    // This framebuffer has depth only, so colour drawing and reading are switched off for it. Both
    // settings belong to the bound framebuffer and do not affect the window's.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    glGenVertexArrays(1, &uiVao_);
    glGenBuffers(1, &uiVbo_);
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    // Eight floats to an interface vertex: position, texture coordinates and colour, starting at
    // bytes 0, 8 and 16 of 32.
    const GLsizei stride = sizeof(float) * 8;
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(sizeof(float) * 2));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(sizeof(float) * 4));
    glBindVertexArray(0);

    glGenTextures(1, &atlasTexture_);
    glBindTexture(GL_TEXTURE_2D, atlasTexture_);
    // The default minifying filter expects mipmaps, and a texture without them would be incomplete
    // and sample as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // One timer for the passes into textures, one for the screen; render() reads them a frame
    // later.
    glGenQueries(2, queries_);
}

GlBackend::~GlBackend() {
    // These helpers and the two caches are released before the loose GL names below. programs_
    // deletes its programs only after this body, when members are destroyed, so the context must
    // remain current until then.
    screen_.reset();
    sky_.reset();
    particles_.reset();
    meshes_.clear();
    targets_.clear();
    // Paths that failed to load map to white_, so its name can be deleted here and again below. GL
    // ignores names that no longer exist.
    for (auto& [path, texture] : textures_) {
        glDeleteTextures(1, &texture);
    }
    glDeleteTextures(1, &white_);
    glDeleteTextures(1, &shadowMap_);
    glDeleteTextures(1, &atlasTexture_);
    glDeleteFramebuffers(1, &shadowFbo_);
    glDeleteBuffers(1, &uiVbo_);
    glDeleteVertexArrays(1, &uiVao_);
    glDeleteQueries(2, queries_);
}

void GlBackend::setQuality(RenderQuality quality) {
    screen_->setQuality(quality);
}

// Returns the GPU copy of an item's mesh, uploading it when needed. A static mesh is keyed by its
// own address, so items that share it share one copy. A dynamic mesh is keyed by its owner. The
// call may change the bound vertex array, so callers bind theirs afterwards.
GlBackend::GpuMesh& GlBackend::meshFor(const DrawItem& item) {
    const void* key = item.dynamic ? item.owner : item.mesh.get();
    auto& slot = meshes_[key];
    // Stale means the slot is new or was filled from another mesh object. Changing a static mesh
    // in place does not count, so new contents need a new Mesh.
    const bool stale = !slot || slot->source.lock() != item.mesh;
    if (stale) {
        slot = std::make_unique<GpuMesh>();
        glGenVertexArrays(1, &slot->vao);
        glGenBuffers(1, &slot->vbo);
        glGenBuffers(1, &slot->ebo);
        slot->source = item.mesh;
    }
    // A dynamic mesh is uploaded once a frame: with a shadow pass and two cameras, the first call
    // does the work and the other two return here.
    if (!stale && (!item.dynamic || slot->uploadedFrame == frame_)) {
        return *slot;
    }
    const Mesh& mesh = *item.mesh;
    // Reused between calls so that uploading dynamic meshes each frame need not allocate again
    // once the buffer has grown.
    std::vector<float>& data = vertexScratch_;
    data.clear();
    data.reserve(mesh.vertices.size() * 20);
    for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
        const Vector3 p = mesh.vertices[i];
        // Attribute lists may be shorter than the vertex list. The gaps get an upward normal, zero
        // texture coordinates and white, so every vertex still fills its 20 floats.
        const Vector3 n = i < mesh.normals.size() ? mesh.normals[i] : Vector3::up();
        const Vector2 uv = i < mesh.uvs.size() ? mesh.uvs[i] : Vector2::zero();
        const Color c = i < mesh.colors.size() ? mesh.colors[i] : Color::white();
        data.insert(data.end(), {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y, c.r, c.g, c.b, c.a});
        BoneWeight w;
        if (i < mesh.boneWeights.size()) {
            w = mesh.boneWeights[i];
        }
        for (int k = 0; k < BoneWeight::MAX_INFLUENCES; ++k) {
            // Slots past the skeleton would read outside the bone array.
            const bool valid =
                w.boneIndex[k] >= 0 && static_cast<std::size_t>(w.boneIndex[k]) < MAX_GPU_BONES;
            // An index out of range becomes bone 0. Indices travel as floats, and the shader turns
            // them back with int().
            data.push_back(valid ? static_cast<float>(w.boneIndex[k]) : 0.0f);
        }
        for (int k = 0; k < BoneWeight::MAX_INFLUENCES; ++k) {
            data.push_back(w.weight[k]);
        }
    }
    glBindVertexArray(slot->vao);
    glBindBuffer(GL_ARRAY_BUFFER, slot->vbo);
    // Passing new data replaces the old storage, so the driver need not wait for draws that still
    // read the previous contents.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
                 item.dynamic ? GL_STREAM_DRAW : GL_STATIC_DRAW);
    // Indices and layout are set once per slot and remembered by the vertex array. A dynamic mesh
    // may therefore move its vertices, but a new triangle list needs a new Mesh object.
    if (stale) {
        std::vector<GLuint> indices(mesh.triangles.begin(), mesh.triangles.end());
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, slot->ebo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(indices.size() * sizeof(GLuint)), indices.data(),
                     GL_STATIC_DRAW);
        slot->count = static_cast<GLsizei>(indices.size());
        const GLsizei stride = sizeof(float) * 20;
        // Counted in floats, each offset being the sum of the sizes before it: 3 + 3 = 6, + 2 = 8,
        // + 4 = 12, + 4 = 16, and the last 4 complete the 20. They become bytes below.
        const std::size_t offsets[6] = {0, 3, 6, 8, 12, 16};
        const GLint sizes[6] = {3, 3, 2, 4, 4, 4};
        for (GLuint a = 0; a < 6; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribPointer(a, sizes[a], GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<const void*>(offsets[a] * sizeof(float)));
        }
    }
    // The element buffer binding is part of the bound vertex array, so leaving this one bound
    // would let later code change it by accident.
    glBindVertexArray(0);
    slot->uploadedFrame = frame_;
    return *slot;
}

// Finds or builds the framebuffer for a render texture. A change of size replaces the slot, which
// frees the old GL objects and ends the life of references to it. Building leaves framebuffer 0
// bound, so the caller binds the result afterwards.
GlBackend::Target& GlBackend::targetFor(const RenderTexture& texture) {
    auto& slot = targets_[&texture];
    // A texture that follows the screen is made again when the screen's size changes.
    const int width = std::max(1, texture.pixelWidth());
    // At least one pixel, since a texture with a zero side cannot make a complete framebuffer.
    const int height = std::max(1, texture.pixelHeight());
    if (slot && slot->width == width && slot->height == height) {
        return *slot;
    }
    slot = std::make_unique<Target>();
    slot->width = width;
    slot->height = height;
    glGenTextures(1, &slot->color);
    glBindTexture(GL_TEXTURE_2D, slot->color);
    // Linear light kept sRGB-encoded (GL encodes on drawing and decodes on sampling), so its
    // darks keep their steps in eight bits.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_SRGB8_ALPHA8, slot->width, slot->height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenRenderbuffers(1, &slot->depth);
    glBindRenderbuffer(GL_RENDERBUFFER, slot->depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, slot->width, slot->height);
    glGenFramebuffers(1, &slot->fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, slot->fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, slot->color, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, slot->depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        Log::error("a render texture framebuffer is incomplete");
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return *slot;
}

// Loads a resource image once and returns its GL name. Empty paths give white_, and so do images
// that cannot be loaded. That result is cached as well, so a bad path is not tried again on every
// draw.
unsigned GlBackend::textureFor(const std::string& path) {
    if (path.empty()) {
        return white_;
    }
    auto found = textures_.find(path);
    if (found != textures_.end()) {
        return found->second;
    }
    GLuint texture = white_;
    const std::optional<std::filesystem::path> file = contentFile(resources_, path, ".png");
    if (!file) {
        Log::error("the texture path \"" + path + "\" must stay inside the resources folder");
    }
    // A rejected path yields an empty image, and the width check below then leaves white_ in
    // place.
    ImagePixels image = file ? readImage(*file) : ImagePixels{};
    if (image.width > 0) {
        // GL's rows run from the bottom.
        const std::size_t row = static_cast<std::size_t>(image.width) * 4;
        std::vector<std::uint8_t> flipped(image.rgba.size());
        for (int y = 0; y < image.height; ++y) {
            // With a height of 4, row 0 of the copy comes from row 3 of the image and row 3 from
            // row 0.
            std::memcpy(flipped.data() + row * static_cast<std::size_t>(y),
                        image.rgba.data() + row * static_cast<std::size_t>(image.height - 1 - y),
                        row);
        }
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, flipped.data());
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        // Keyed by GL name rather than by path. white_ gets no entry here.
        textureSizes_[texture] = {static_cast<float>(image.width),
                                  static_cast<float>(image.height)};
    }
    textures_[path] = texture;
    return texture;
}

// Draws the depth of all casters as seen from the sun and leaves the matrix that renderPass()
// needs to look it up. It runs before the passes, and the single map serves all of them.
void GlBackend::renderShadows(const FramePlan& plan) {
    // Cleared first so that each early return leaves shadows off; the shader then ignores the old
    // map and matrix.
    shadowsOn_ = false;
    if (!plan.hasSun || !plan.sunShadows) {
        return;
    }
    // Fit the light's box around the casters near the main view.
    Vector3 lo{1e9f, 1e9f, 1e9f};
    Vector3 hi{-1e9f, -1e9f, -1e9f};
    bool any = false;
    for (const DrawItem& item : plan.items) {
        // Very large casters, such as a ground plane, would stretch the box and waste the map's
        // resolution. They are left out of the fit only; the drawing loop below still includes
        // them.
        if (!item.castShadows || item.boundsRadius > 200.0f) {
            continue;
        }
        const Vector3 r{item.boundsRadius, item.boundsRadius, item.boundsRadius};
        lo = Vector3::min(lo, item.boundsCentre - r);
        hi = Vector3::max(hi, item.boundsCentre + r);
        any = true;
    }
    if (!any) {
        return;
    }
    const Vector3 centre = (lo + hi) * 0.5f;
    // Half the diagonal gives a radius that holds the box from any sun direction: sides of 2, 10
    // and 11 have a diagonal of 15 and a radius of 7.5. The cap of 60 keeps the texels small, and
    // what lies beyond it counts as lit.
    const float radius = std::min((hi - lo).magnitude() * 0.5f, 60.0f);
    const Vector3 dir = plan.sunDirection.normalized();
    // An up vector parallel to the view direction defines no rotation, so a nearly vertical sun
    // uses forward instead.
    const Quaternion facing =
        Quaternion::lookRotation(dir, std::abs(dir.y) > 0.99f ? Vector3::forward() : Vector3::up());
    const Matrix4x4 lightToWorld =
        Matrix4x4::trs(centre - dir * radius * 2.0f, facing, Vector3::one());
    // The engine looks along +z and GL's eye space along -z, so z is flipped.
    const Matrix4x4 view = Matrix4x4::scale({1, 1, -1}) * lightToWorld.inverse();
    const Matrix4x4 projection =
        Matrix4x4::ortho(-radius, radius, -radius, radius, 0.1f, radius * 4.0f);
    const Matrix4x4 viewProj = projection * view;
    // Clip coordinates run from -1 to 1 and texture coordinates from 0 to 1: -1 becomes -0.5 + 0.5
    // = 0, and 1 becomes 1.
    const Matrix4x4 bias =
        Matrix4x4::translate({0.5f, 0.5f, 0.5f}) * Matrix4x4::scale({0.5f, 0.5f, 0.5f});
    const Matrix4x4 shadowMatrix = bias * viewProj;
    std::memcpy(shadowMatrix_, shadowMatrix.m, sizeof shadowMatrix_);

    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glViewport(0, 0, SHADOW_SIZE, SHADOW_SIZE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    // Both sides of a surface are drawn, so a thin sheet casts a shadow whichever way it faces the
    // sun.
    glDisable(GL_CULL_FACE);
    // Pushes the stored depths slightly away from the light, so that a lit surface does not shadow
    // itself through rounding. The shader's bias adds to this.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    glUseProgram(programs_->shadow);
    glUniformMatrix4fv(glGetUniformLocation(programs_->shadow, "uViewProj"), 1, GL_FALSE,
                       viewProj.m);
    const GLint model = glGetUniformLocation(programs_->shadow, "uModel");
    for (const DrawItem& item : plan.items) {
        if (!item.castShadows) {
            continue;
        }
        // Fetched before the vertex array is bound, because an upload inside meshFor() unbinds it.
        GpuMesh& mesh = meshFor(item);
        setSkin(programs_->shadow, plan, item);
        glUniformMatrix4fv(model, 1, GL_FALSE, item.model.m);
        glBindVertexArray(mesh.vao);
        glDrawElements(GL_TRIANGLES, mesh.count, GL_UNSIGNED_INT, nullptr);
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    shadowsOn_ = true;
}

// Draws one item. It expects renderPass() to have bound the lit program and set the camera, light
// and fog uniforms, and it sets only what differs between items.
void GlBackend::drawItem(const FramePlan& plan, const CameraPass& pass, const DrawItem& item) {
    const GLuint p = programs_->lit;
    if (item.billboards) {
        particles_->draw(pass, item, frame_);
        // Particles draw with a program of their own, so the lit one is bound again for the next
        // item.
        glUseProgram(p);
        return;
    }
    const Material& material = item.material ? *item.material : defaultMaterial();
    if (material.screenSpaceTexture && material.renderTexture) {
        // Looked up without creating: a render texture that no pass has drawn into has no entry,
        // and white takes its place.
        auto found = targets_.find(material.renderTexture.get());
        GpuMesh& mesh = meshFor(item);
        screenSpace_->draw(pass, item, material, mesh.vao, mesh.count,
                           found != targets_.end() ? found->second->color : white_);
        return;
    }
    // Both colours are decoded before they are multiplied, so the tint acts on linear light.
    const Color c = srgbToLinear(material.color) * srgbToLinear(item.tint);
    glUniform4f(glGetUniformLocation(p, "uColor"), c.r, c.g, c.b, c.a);
    const Color emission = srgbToLinear(material.emission);
    glUniform3f(glGetUniformLocation(p, "uEmission"), emission.r, emission.g, emission.b);
    glUniform1i(glGetUniformLocation(p, "uLit"), material.lit ? 1 : 0);
    glUniform1i(glGetUniformLocation(p, "uAdditive"), material.blend == BlendMode::Additive);
    glUniform1f(glGetUniformLocation(p, "uShininess"), material.shininess);
    glUniformMatrix4fv(glGetUniformLocation(p, "uModel"), 1, GL_FALSE, item.model.m);
    // The inverse transpose keeps normals perpendicular under uneven scale. Scaling x by 2 turns
    // the slope (1, -1, 0) into (2, -1, 0) and the normal (1, 1, 0) into (0.5, 1, 0), whose dot
    // product is still 0.
    const Matrix4x4 normalMatrix = item.model.inverse().transpose();
    glUniformMatrix4fv(glGetUniformLocation(p, "uNormalMatrix"), 1, GL_FALSE, normalMatrix.m);
    // Must come before textureFor(), which binds a newly loaded image to the active unit.
    // renderPass() leaves unit 1 active, so the load would otherwise replace the shadow map.
    glActiveTexture(GL_TEXTURE0);
    GLuint texture = textureFor(material.texture);
    // A render texture takes precedence over the material's image path.
    if (material.renderTexture) {
        auto found = targets_.find(material.renderTexture.get());
        texture = found != targets_.end() ? found->second->color : white_;
    }
    // Render textures hold linear light already; the plain white needs no decoding.
    glUniform1i(glGetUniformLocation(p, "uTextureSrgb"),
                material.renderTexture || texture == white_ ? 0 : 1);
    glBindTexture(GL_TEXTURE_2D, texture);
    if (material.doubleSided || material.blend != BlendMode::Opaque) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
    }
    switch (material.blend) {
        case BlendMode::Opaque:
            glDisable(GL_BLEND);
            glDepthMask(GL_TRUE);
            break;
        case BlendMode::Transparent:
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            // Blended surfaces still test against the opaque depth but do not write their own, so
            // a near one does not block another drawn after it.
            glDepthMask(GL_FALSE);
            break;
        case BlendMode::Additive:
            glEnable(GL_BLEND);
            // The shader has already multiplied the colour by its alpha, so it is added as it
            // stands.
            glBlendFunc(GL_ONE, GL_ONE);
            glDepthMask(GL_FALSE);
            break;
    }
    setSkin(p, plan, item);
    GpuMesh& mesh = meshFor(item);
    glBindVertexArray(mesh.vao);
    glDrawElements(GL_TRIANGLES, mesh.count, GL_UNSIGNED_INT, nullptr);
}

// Draws one camera's view. The order of steps matters: choose the framebuffer, clear the camera's
// rectangle, draw the sky, set the shared uniforms, then draw opaque and blended items.
void GlBackend::renderPass(const FramePlan& plan, const CameraPass& pass) {
    float scale = 1.0f;
    if (pass.target) {
        glBindFramebuffer(GL_FRAMEBUFFER, targetFor(*pass.target).fbo);
        // Turns the linear output into sRGB when writing to the GL_SRGB8_ALPHA8 target. The screen
        // path leaves this off and passes through screen_->present() instead.
        glEnable(GL_FRAMEBUFFER_SRGB);
    } else {
        glDisable(GL_FRAMEBUFFER_SRGB);
        screen_->bind(static_cast<int>(pass.targetSize.x), static_cast<int>(pass.targetSize.y));
        scale = screen_->scale();
    }
    // The screen image may be drawn at another resolution than the window: at a scale of 2, a
    // rectangle at x = 100 with width 400 becomes 200 and 800. Texture targets keep a scale of 1.
    const GLint x = static_cast<GLint>(pass.pixelRect.x * scale);
    const GLint y = static_cast<GLint>(pass.pixelRect.y * scale);
    const GLsizei w = static_cast<GLsizei>(pass.pixelRect.width * scale);
    const GLsizei h = static_cast<GLsizei>(pass.pixelRect.height * scale);
    // A camera with an empty rectangle draws nothing; GL rejects negative sizes.
    if (w <= 0 || h <= 0) {
        return;
    }
    glViewport(x, y, w, h);
    // glClear ignores the viewport, so without the scissor a split-screen camera would wipe the
    // others' areas.
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, w, h);
    // Clearing depth obeys the depth mask, so writes must be on before the clears below.
    glDepthMask(GL_TRUE);
    if (pass.clearFlags == static_cast<int>(CameraClear::SolidColor)) {
        const Color background = srgbToLinear(pass.background);
        glClearColor(background.r, background.g, background.b, background.a);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else if (pass.clearFlags == static_cast<int>(CameraClear::Depth) ||
               pass.clearFlags == static_cast<int>(CameraClear::Skybox)) {
        // Colour stays as it is here: a depth-only camera draws over earlier ones, and the sky is
        // drawn next for the skybox. Other flag values clear nothing.
        glClear(GL_DEPTH_BUFFER_BIT);
    }
    glDisable(GL_SCISSOR_TEST);
    if (pass.clearFlags == static_cast<int>(CameraClear::Skybox)) {
        sky_->draw(plan, pass);
    }
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Left-handed space: front faces wind clockwise on screen.
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);

    const GLuint p = programs_->lit;
    // Bound after the sky has been drawn, and before the uniforms below, which go to the program
    // in use.
    glUseProgram(p);
    const Matrix4x4 viewProj = pass.projection * pass.view;
    glUniformMatrix4fv(glGetUniformLocation(p, "uViewProj"), 1, GL_FALSE, viewProj.m);
    glUniformMatrix4fv(glGetUniformLocation(p, "uShadowMatrix"), 1, GL_FALSE, shadowMatrix_);
    glUniform1i(glGetUniformLocation(p, "uShadows"), shadowsOn_ ? 1 : 0);
    // The two samplers have different types, and GL refuses to draw if both point at one unit, as
    // they would with their default of 0.
    glUniform1i(glGetUniformLocation(p, "uTexture"), 0);
    glUniform1i(glGetUniformLocation(p, "uShadowMap"), 1);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowMap_);
    glUniform3f(glGetUniformLocation(p, "uCameraPos"), pass.position.x, pass.position.y,
                pass.position.z);
    const Vector3 sun = plan.sunDirection.normalized();
    glUniform3f(glGetUniformLocation(p, "uSunDir"), sun.x, sun.y, sun.z);
    // Without a sun its colour is black, which removes both its diffuse and its highlight term.
    const Color sc = plan.hasSun ? srgbToLinear(plan.sunColor) : Color::black();
    glUniform3f(glGetUniformLocation(p, "uSunColor"), sc.r, sc.g, sc.b);
    const Color sky = srgbToLinear(plan.ambientSky);
    glUniform3f(glGetUniformLocation(p, "uSkyColor"), sky.r, sky.g, sky.b);
    const Color ground = srgbToLinear(plan.ambientGround);
    glUniform3f(glGetUniformLocation(p, "uGroundColor"), ground.r, ground.g, ground.b);
    // Lights past the fourth are dropped, so the order of the plan's list decides which ones
    // count.
    const int points = std::min(static_cast<int>(plan.pointLights.size()), MAX_POINT_LIGHTS);
    glUniform1i(glGetUniformLocation(p, "uPointCount"), points);
    for (int i = 0; i < points; ++i) {
        const PointLightInfo& light = plan.pointLights[static_cast<std::size_t>(i)];
        const std::string index = "[" + std::to_string(i) + "]";
        glUniform3f(glGetUniformLocation(p, ("uPointPos" + index).c_str()), light.position.x,
                    light.position.y, light.position.z);
        const Color pc = srgbToLinear(light.color);
        glUniform3f(glGetUniformLocation(p, ("uPointColor" + index).c_str()), pc.r, pc.g, pc.b);
        glUniform1f(glGetUniformLocation(p, ("uPointRange" + index).c_str()), light.range);
    }
    glUniform1i(glGetUniformLocation(p, "uFog"), plan.fog ? 1 : 0);
    const Color fog = srgbToLinear(plan.fogColor);
    glUniform3f(glGetUniformLocation(p, "uFogColor"), fog.r, fog.g, fog.b);
    glUniform1f(glGetUniformLocation(p, "uFogDensity"), plan.fogDensity);

    // Opaque first, then blended surfaces from far to near.
    std::vector<std::pair<float, std::size_t>> blended;
    for (std::size_t index : pass.items) {
        const DrawItem& item = plan.items[index];
        const BlendMode blend = item.material ? item.material->blend : BlendMode::Opaque;
        if (item.material && item.material->renderTexture.get() == pass.target && pass.target) {
            continue;  // a surface never samples the texture it is being drawn into
        }
        if (blend == BlendMode::Opaque) {
            drawItem(plan, pass, item);
        } else {
            // Squared distances sort in the same order as real ones, 9 before 25 like 3 before 5,
            // and save a square root.
            blended.push_back({(item.boundsCentre - pass.position).sqrMagnitude(), index});
        }
    }
    // Sorted by the centres of the bounds, so large surfaces that cross each other are ordered
    // only roughly. Items at equal distance come in no fixed order.
    std::sort(blended.begin(), blended.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [distance, index] : blended) {
        drawItem(plan, pass, plan.items[index]);
    }
    // renderShadows() clears its map before it sets the mask itself, so the last blended item's
    // setting must not linger here.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

// Draws one frame. It raises frame_ first, because meshFor() compares against that number to
// decide whether a dynamic mesh has been uploaded yet.
void GlBackend::render(const FramePlan& plan) {
    ++frame_;
    if (queriesPending_) {
        GLuint64 offscreen = 0;
        GLuint64 screen = 0;
        // Reads the previous frame's timers. This call waits until the result is ready, and a
        // frame's delay makes a long wait less likely. The first frame has nothing to read.
        glGetQueryObjectui64v(queries_[0], GL_QUERY_RESULT, &offscreen);
        glGetQueryObjectui64v(queries_[1], GL_QUERY_RESULT, &screen);
        // Nanoseconds to milliseconds: 2500000 becomes 2.5.
        offscreenMs_ = static_cast<double>(offscreen) / 1e6;
        screenMs_ = static_cast<double>(screen) / 1e6;
    }
    // Runs before the first timer starts, so neither figure includes the shadow map.
    renderShadows(plan);
    glBeginQuery(GL_TIME_ELAPSED, queries_[0]);
    // Texture passes come first, whatever their place in the plan, so that screen cameras sample
    // images drawn this frame.
    for (const CameraPass& pass : plan.passes) {
        if (pass.target) {
            renderPass(plan, pass);
        }
    }
    glDisable(GL_FRAMEBUFFER_SRGB);
    // GL allows one active query per type, so this timer must end before the next begins.
    glEndQuery(GL_TIME_ELAPSED);
    glBeginQuery(GL_TIME_ELAPSED, queries_[1]);
    bool screenDrawn = false;
    for (const CameraPass& pass : plan.passes) {
        if (!pass.target) {
            renderPass(plan, pass);
            screenDrawn = true;
        }
    }
    if (screenDrawn) {
        screen_->present(plan.exposure);
    }
    // The interface goes straight to the window, after present(), so exposure does not affect it.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // With no screen camera nothing has covered the window, so it is blacked out to keep an old
    // image from showing.
    if (!screenDrawn) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    if (drawUi_) {
        drawUi();
    }
    glEndQuery(GL_TIME_ELAPSED);
    queriesPending_ = true;
    particles_->sweep(frame_);
    // Drop GPU copies of meshes nobody draws any more.
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        // erase() returns the next valid iterator; advancing the erased one would be undefined.
        it = it->second->source.expired() ? meshes_.erase(it) : std::next(it);
    }
}

// Copies the window's pixels into an image whose first row is the top. Call it after render() and
// before the buffers are swapped, since a swap may leave the back buffer undefined.
ImagePixels GlBackend::readScreen(int width, int height) const {
    ImagePixels image;
    image.width = width;
    image.height = height;
    image.rgba.resize(static_cast<std::size_t>(width) * height * 4);
    std::vector<std::uint8_t> bottomUp(image.rgba.size());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    for (int y = 0; y < height; ++y) {
        // GL returns the bottom row first, so at a height of 4 the image's row 0 comes from row 3.
        std::memcpy(image.rgba.data() + row * static_cast<std::size_t>(y),
                    bottomUp.data() + row * static_cast<std::size_t>(height - 1 - y), row);
    }
    // Blending can leave any alpha in the window, so bytes 3, 7, 11 and so on are set to opaque to
    // keep the picture from turning see-through.
    for (std::size_t i = 3; i < image.rgba.size(); i += 4) {
        image.rgba[i] = 255;
    }
    return image;
}

}  // namespace engine
