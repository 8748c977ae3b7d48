// Gathering a frame plan, when the back end wants one:
//   1. every enabled mesh renderer and skinned mesh renderer becomes a draw item with its world
//      matrix and a bounding sphere from the mesh's cached bounds (a GPU-skinned item's sphere
//      covers the rest sphere carried by every bone, a CPU-baked one's the baked vertices);
//   2. every enabled particle emitter with live particles becomes one billboard item after them,
//      its mesh rebuilt now (only plans pay for particle meshes);
//   3. the first enabled directional light is the sun, every enabled point light is listed, and
//      the first enabled RenderSettings gives ambient light and fog;
//   4. each enabled camera, in drawing order, gets a pass listing the items on layers it sees
//      whose spheres reach into its view.
// Everything is reused from the plan before, so steady frames do not allocate.

#include "engine/render/render_system.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/frustum.hpp"
#include "engine/render/light.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/render/skinned_mesh_renderer.hpp"

namespace engine {

namespace {
// How far the matrix stretches anything at most, taken as its longest axis.
float largestScale(const Matrix4x4& m) {
    float longest = 0.0f;
    for (int col = 0; col < 3; ++col) {
        const float x = m(0, col);
        const float y = m(1, col);
        const float z = m(2, col);
        longest = std::max(longest, x * x + y * y + z * z);
    }
    return std::sqrt(longest);
}

MeshBounds transformed(const MeshBounds& bounds, const Matrix4x4& m) {
    return {m.multiplyPoint3x4(bounds.centre), bounds.radius * largestScale(m)};
}

// A skinned vertex is a weighted mean of the bones' versions of it, so it lies within the sphere
// around the rest sphere as each bone carries it.
MeshBounds posedBounds(const MeshBounds& rest, std::span<const Matrix4x4> skin) {
    if (skin.empty()) {
        return rest;
    }
    Vector3 lo{INFINITY, INFINITY, INFINITY};
    Vector3 hi{-INFINITY, -INFINITY, -INFINITY};
    for (const Matrix4x4& bone : skin) {
        const MeshBounds carried = transformed(rest, bone);
        const Vector3 r{carried.radius, carried.radius, carried.radius};
        lo = Vector3::min(lo, carried.centre - r);
        hi = Vector3::max(hi, carried.centre + r);
    }
    MeshBounds all{(lo + hi) * 0.5f, 0.0f};
    for (const Matrix4x4& bone : skin) {
        const MeshBounds carried = transformed(rest, bone);
        all.radius =
            std::max(all.radius, (carried.centre - all.centre).magnitude() + carried.radius);
    }
    return all;
}

void place(DrawItem& item, const MeshBounds& local) {
    const MeshBounds world = transformed(local, item.model);
    item.boundsCentre = world.centre;
    item.boundsRadius = world.radius;
}

// The look of a scene without a RenderSettings.
const RenderSettings& defaultSettings() {
    static const RenderSettings settings;
    return settings;
}
}  // namespace

RenderSystem::RenderSystem(Runtime& runtime, std::unique_ptr<RenderBackend> backend)
    : runtime_(runtime),
      backend_(std::move(backend)),
      meshRenderers_(runtime.components<MeshRenderer>()),
      skinnedRenderers_(runtime.components<SkinnedMeshRenderer>()),
      lights_(runtime.components<Light>()),
      settings_(runtime.components<RenderSettings>()),
      particleSystems_(runtime.components<ParticleSystem>()) {
    hook_ = runtime_.addHook(FramePhase::Render, [this] { renderNow(); });
}

RenderSystem::~RenderSystem() {
    if (Runtime::exists()) {
        runtime_.removeHook(hook_);
    }
}

void RenderSystem::renderNow() {
    if (!backend_->wantsPlans()) {
        return;
    }
    backend_->render(buildPlan());
}

const FramePlan& RenderSystem::buildPlan() {
    ++plansBuilt_;
    plan_.items.clear();
    plan_.skinMatrices.clear();
    plan_.pointLights.clear();
    addMeshes();
    skinnedRenderers_.forEach([this](SkinnedMeshRenderer& renderer) { addSkinned(renderer); });
    // Forget the baked meshes of renderers that went away.
    std::erase_if(baked_, [this](const auto& entry) { return entry.second.plan != plansBuilt_; });
    addParticles();
    addLights();
    addPasses();
    return plan_;
}

void RenderSystem::addMeshes() {
    meshRenderers_.forEach([this](MeshRenderer& renderer) {
        auto* filter = renderer.getComponent<MeshFilter>();
        std::shared_ptr<const Mesh> mesh = filter ? filter->sharedMesh() : nullptr;
        if (!mesh || mesh->triangles.empty()) {
            return;
        }
        DrawItem& item = plan_.items.emplace_back();
        item.owner = &renderer;
        item.model = renderer.transform().localToWorldMatrix();
        item.material = &renderer.material();
        item.layer = renderer.object().layer();
        item.castShadows = renderer.castShadows() && item.material->blend == BlendMode::Opaque;
        place(item, mesh->bounds());
        item.mesh = std::move(mesh);
    });
}

void RenderSystem::addSkinned(SkinnedMeshRenderer& renderer) {
    const std::shared_ptr<const Mesh>& mesh = renderer.sharedMesh();
    if (!mesh || mesh->triangles.empty()) {
        return;
    }
    DrawItem& item = plan_.items.emplace_back();
    item.owner = &renderer;
    item.model = renderer.transform().localToWorldMatrix();
    item.tint = renderer.color();
    item.layer = renderer.object().layer();
    if (mesh->bindPoses.size() <= MAX_GPU_BONES) {
        item.mesh = mesh;
        renderer.computeSkinMatrices(skinScratch_);
        item.skinFirst = plan_.skinMatrices.size();
        item.skinCount = skinScratch_.size();
        plan_.skinMatrices.insert(plan_.skinMatrices.end(), skinScratch_.begin(),
                                  skinScratch_.end());
        place(item, posedBounds(mesh->bounds(), skinScratch_));
    } else {
        Baked& baked = baked_[&renderer];
        if (!baked.mesh) {
            baked.mesh = std::make_shared<Mesh>();
        }
        baked.plan = plansBuilt_;
        renderer.bakeMesh(*baked.mesh);
        item.mesh = baked.mesh;
        item.dynamic = true;
        place(item, baked.mesh->bounds());
    }
}

void RenderSystem::addParticles() {
    particleSystems_.forEach([this](ParticleSystem& emitter) {
        if (emitter.particleCount() == 0) {
            return;
        }
        DrawItem& item = plan_.items.emplace_back();
        MeshBounds bounds;
        item.mesh = emitter.buildMesh(bounds);
        item.owner = &emitter;
        item.dynamic = true;
        item.billboards = true;
        item.model = Matrix4x4::identity();
        item.material = &ParticleSystem::material();
        item.layer = emitter.object().layer();
        item.castShadows = false;
        item.boundsCentre = bounds.centre;
        item.boundsRadius = bounds.radius;
    });
}

void RenderSystem::addLights() {
    plan_.hasSun = false;
    plan_.sunDirection = {0.0f, -1.0f, 0.0f};
    plan_.sunColor = Color::black();
    plan_.sunShadows = false;
    lights_.forEach([this](Light& light) {
        const Color c = light.color();
        const float k = light.intensity();
        const Color scaled{c.r * k, c.g * k, c.b * k, 1.0f};
        if (light.type() == LightType::Directional) {
            if (!plan_.hasSun) {
                plan_.hasSun = true;
                plan_.sunDirection = light.transform().forward();
                plan_.sunColor = scaled;
                plan_.sunShadows = light.shadows();
            }
        } else {
            plan_.pointLights.push_back({light.transform().position(), scaled, light.range()});
        }
    });
    const RenderSettings* settings = settings_.first();
    if (!settings) {
        settings = &defaultSettings();
    }
    plan_.ambientSky = settings->ambientSky;
    plan_.ambientGround = settings->ambientGround;
    plan_.fog = settings->fog;
    plan_.fogColor = settings->fogColor;
    plan_.fogDensity = settings->fogDensity;
    plan_.skyZenith = settings->skyZenith;
    plan_.skyHorizon = settings->skyHorizon;
    plan_.skyGround = settings->skyGround;
    plan_.sunDiscDegrees = settings->sunDiscSize;
    plan_.exposure = settings->exposure;
}

void RenderSystem::addPasses() {
    Camera::allCameras(cameras_);
    // Passes keep their item lists' storage; only the count follows the cameras.
    if (plan_.passes.size() > cameras_.size()) {
        plan_.passes.resize(cameras_.size());
    }
    while (plan_.passes.size() < cameras_.size()) {
        plan_.passes.emplace_back();
    }
    for (std::size_t c = 0; c < cameras_.size(); ++c) {
        const Camera& camera = *cameras_[c];
        CameraPass& pass = plan_.passes[c];
        pass.camera = &camera;
        pass.view = camera.worldToCameraMatrix();
        pass.projection = camera.projectionMatrix();
        pass.position = camera.transform().position();
        pass.pixelRect = camera.pixelRect();
        pass.targetSize = camera.targetSize();
        pass.target = camera.targetTexture().get();
        pass.clearFlags = static_cast<int>(camera.clearFlags());
        pass.background = camera.backgroundColor();
        pass.items.clear();
        const Frustum view(pass.projection * pass.view);
        for (std::size_t i = 0; i < plan_.items.size(); ++i) {
            const DrawItem& item = plan_.items[i];
            if (camera.sees(item.layer) &&
                view.intersectsSphere(item.boundsCentre, item.boundsRadius)) {
                pass.items.push_back(i);
            }
        }
    }
}

}  // namespace engine
