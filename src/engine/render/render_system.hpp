#pragma once

#include <cstdint>
#include <memory>
#include <span>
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
class Light;
class MeshRenderer;
class ParticleSystem;
class RenderSettings;
class SkinnedMeshRenderer;

// One mesh to draw this frame, in world space.
struct DrawItem {
    std::shared_ptr<const Mesh> mesh;
    // True when the mesh is rebuilt every frame (a skinned mesh baked on the CPU).
    bool dynamic = false;
    // Skinned on the GPU: per bone slot, rest pose to posed, in the renderer's space; a range of
    // FramePlan::skinMatrices (see FramePlan::skinOf), none when not skinned on the GPU.
    std::size_t skinFirst = 0;
    std::size_t skinCount = 0;
    const void* owner = nullptr;
    Matrix4x4 model;
    const Material* material = nullptr;
    Color tint = Color::white();
    int layer = 0;
    bool castShadows = true;
    // A particle emitter's quads (ParticleSystem::buildMesh): the back end turns each to face the
    // camera it draws for.
    bool billboards = false;
    // A sphere around everything the item draws, posed skins included.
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
    // Indices into FramePlan::items the camera's culling mask lets through and whose bounds
    // reach into its view.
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
    // The bone matrices of every item skinned on the GPU, one range per item.
    std::vector<Matrix4x4> skinMatrices;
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
    // The sky of cameras that clear to it, colours as authored (sRGB).
    Color skyZenith;
    Color skyHorizon;
    Color skyGround;
    float sunDiscDegrees = 2.5f;
    // Linear light is scaled by this before tone mapping.
    float exposure = 1.0f;

    std::span<const Matrix4x4> skinOf(const DrawItem& item) const {
        return std::span<const Matrix4x4>(skinMatrices).subspan(item.skinFirst, item.skinCount);
    }
};

// Skeletons up to this many bones are skinned on the GPU; bigger ones are baked on the CPU.
inline constexpr std::size_t MAX_GPU_BONES = 64;

class RenderBackend {
  public:
    virtual ~RenderBackend() = default;
    // False for a back end that would throw the plan away: the render phase then gathers nothing.
    virtual bool wantsPlans() const { return true; }
    virtual void render(const FramePlan& plan) = 0;
};

// Headless: draws nothing. By default it asks for no plans, so a headless frame spends nothing on
// drawing; one made with Plans::Keep takes every frame's plan and keeps the last, so that tests
// can look at what would be drawn.
class NullRenderBackend : public RenderBackend {
  public:
    enum class Plans { Skip, Keep };

    explicit NullRenderBackend(Plans plans = Plans::Skip) : keep_(plans == Plans::Keep) {}
    bool wantsPlans() const override { return keep_; }
    void render(const FramePlan& plan) override {
        last_ = plan;
        ++frames_;
    }
    const FramePlan& lastPlan() const { return last_; }
    std::uint64_t frames() const { return frames_; }

  private:
    bool keep_;
    FramePlan last_;
    std::uint64_t frames_ = 0;
};

// In the render phase of every frame, when the back end wants one, gathers cameras, meshes and
// lights into a plan and hands it over. Renderers, lights and cameras come from their component
// lists (Runtime::components), never from a search of the scenes, and the plan's storage is kept
// from frame to frame.
class RenderSystem {
  public:
    RenderSystem(Runtime& runtime, std::unique_ptr<RenderBackend> backend);
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;
    ~RenderSystem();

    RenderBackend& backend() const { return *backend_; }
    // The plan of the current scene state, without drawing it. Valid until the next plan.
    const FramePlan& buildPlan();
    void renderNow();
    // How many plans were gathered so far.
    std::uint64_t plansBuilt() const { return plansBuilt_; }

  private:
    struct Baked {
        std::shared_ptr<Mesh> mesh;
        std::uint64_t plan = 0;  // the last plan that drew it
    };

    void addMeshes();
    void addSkinned(SkinnedMeshRenderer& renderer);
    void addParticles();
    void addLights();
    void addPasses();

    Runtime& runtime_;
    std::unique_ptr<RenderBackend> backend_;
    Runtime::HookId hook_ = 0;
    ComponentList<MeshRenderer>& meshRenderers_;
    ComponentList<SkinnedMeshRenderer>& skinnedRenderers_;
    ComponentList<Light>& lights_;
    ComponentList<RenderSettings>& settings_;
    ComponentList<ParticleSystem>& particleSystems_;
    FramePlan plan_;
    std::uint64_t plansBuilt_ = 0;
    std::unordered_map<const void*, Baked> baked_;
    std::vector<Matrix4x4> skinScratch_;
    std::vector<Camera*> cameras_;
};

}  // namespace engine
