#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/runtime.hpp"
#include "engine/math/color.hpp"
#include "engine/math/matrix4x4.hpp"
#include "engine/math/rect.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"

namespace engine {

class Camera;
class SkinnedMeshRenderer;

// One mesh to draw this frame, in world space.
struct DrawItem {
    std::shared_ptr<const Mesh> mesh;
    // True when the mesh is rebuilt every frame (a skinned mesh baked on the CPU).
    bool dynamic = false;
    // Skinned on the GPU: per bone slot, rest pose to posed, in the renderer's space.
    std::vector<Matrix4x4> skinMatrices;
    const void* owner = nullptr;
    Matrix4x4 model;
    const Material* material = nullptr;
    Color tint = Color::white();
    int layer = 0;
    bool castShadows = true;
    Vector3 boundsCentre;  // world space
    float boundsRadius = 0.0f;
};

struct CameraPass {
    const Camera* camera = nullptr;
    Matrix4x4 view;
    Matrix4x4 projection;
    Vector3 position;
    Rect pixelRect;
    Vector2 targetSize;
    // Null for the screen.
    const RenderTexture* target = nullptr;
    int clearFlags = 0;  // CameraClear
    Color background;
    // Indices into FramePlan::items the camera's culling mask lets through.
    std::vector<std::size_t> items;
};

struct PointLightInfo {
    Vector3 position;
    Color color;
    float range = 10.0f;
};

// Everything a back end needs to draw one frame, gathered from the scene.
struct FramePlan {
    std::vector<DrawItem> items;
    std::vector<CameraPass> passes;
    bool hasSun = false;
    Vector3 sunDirection{0.0f, -1.0f, 0.0f};  // where the light travels
    Color sunColor = Color::black();
    bool sunShadows = false;
    std::vector<PointLightInfo> pointLights;
    Color ambientSky;
    Color ambientGround;
    bool fog = false;
    Color fogColor;
    float fogDensity = 0.0f;
};

// Skeletons up to this many bones are skinned on the GPU; bigger ones are baked on the CPU.
inline constexpr std::size_t MAX_GPU_BONES = 64;

class RenderBackend {
  public:
    virtual ~RenderBackend() = default;
    virtual void render(const FramePlan& plan) = 0;
};

// Headless: draws nothing, keeps the last plan so that tests can look at what would be drawn.
class NullRenderBackend : public RenderBackend {
  public:
    void render(const FramePlan& plan) override {
        last_ = plan;
        ++frames_;
    }
    const FramePlan& lastPlan() const { return last_; }
    std::uint64_t frames() const { return frames_; }

  private:
    FramePlan last_;
    std::uint64_t frames_ = 0;
};

// Gathers cameras, meshes and lights in the render phase of every frame and hands the plan to
// the back end.
class RenderSystem {
  public:
    RenderSystem(Runtime& runtime, std::unique_ptr<RenderBackend> backend);
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;
    ~RenderSystem();

    RenderBackend& backend() const { return *backend_; }
    // The plan of the current scene state, without drawing it.
    FramePlan buildPlan();
    void renderNow();

  private:
    void addSkinned(FramePlan& plan, SkinnedMeshRenderer& renderer);

    Runtime& runtime_;
    std::unique_ptr<RenderBackend> backend_;
    Runtime::HookId hook_ = 0;
    std::unordered_map<const void*, std::shared_ptr<Mesh>> baked_;
    std::vector<Material> skinnedMaterials_;
};

// Centre and radius of a sphere around the mesh's vertices in its own space (cached per mesh).
void meshBounds(const Mesh& mesh, Vector3& centre, float& radius);

}  // namespace engine
