#include "engine/render/render_system.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/light.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/skinned_mesh_renderer.hpp"

namespace engine {

void meshBounds(const Mesh& mesh, Vector3& centre, float& radius) {
    if (mesh.vertices.empty()) {
        centre = Vector3::zero();
        radius = 0.0f;
        return;
    }
    Vector3 lo = mesh.vertices.front();
    Vector3 hi = lo;
    for (const Vector3& v : mesh.vertices) {
        lo = Vector3::min(lo, v);
        hi = Vector3::max(hi, v);
    }
    centre = (lo + hi) * 0.5f;
    radius = (hi - lo).magnitude() * 0.5f;
}

namespace {
void placeBounds(DrawItem& item) {
    Vector3 centre;
    float radius = 0.0f;
    meshBounds(*item.mesh, centre, radius);
    item.boundsCentre = item.model.multiplyPoint3x4(centre);
    const Vector3 scale = item.model.lossyScale();
    const float largest = std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)});
    item.boundsRadius = radius * largest;
}
}  // namespace

RenderSystem::RenderSystem(Runtime& runtime, std::unique_ptr<RenderBackend> backend)
    : runtime_(runtime), backend_(std::move(backend)) {
    hook_ = runtime_.addHook(FramePhase::Render, [this] { renderNow(); });
}

RenderSystem::~RenderSystem() {
    if (Runtime::exists()) {
        runtime_.removeHook(hook_);
    }
}

void RenderSystem::renderNow() {
    const FramePlan plan = buildPlan();
    backend_->render(plan);
}

void RenderSystem::addSkinned(FramePlan& plan, SkinnedMeshRenderer& renderer) {
    const std::shared_ptr<const Mesh>& mesh = renderer.sharedMesh();
    if (!mesh || mesh->triangles.empty()) {
        return;
    }
    DrawItem item;
    item.owner = &renderer;
    item.model = renderer.transform().localToWorldMatrix();
    item.tint = renderer.color();
    item.layer = renderer.object().layer();
    if (mesh->bindPoses.size() <= MAX_GPU_BONES) {
        item.mesh = mesh;
        renderer.computeSkinMatrices(item.skinMatrices);
    } else {
        auto& baked = baked_[&renderer];
        if (!baked) {
            baked = std::make_shared<Mesh>();
        }
        renderer.bakeMesh(*baked);
        item.mesh = baked;
        item.dynamic = true;
    }
    placeBounds(item);
    plan.items.push_back(std::move(item));
}

FramePlan RenderSystem::buildPlan() {
    FramePlan plan;
    for (MeshRenderer* renderer : runtime_.findObjectsOfType<MeshRenderer>()) {
        if (!renderer->enabled()) {
            continue;
        }
        auto* filter = renderer->getComponent<MeshFilter>();
        std::shared_ptr<const Mesh> mesh = filter ? filter->sharedMesh() : nullptr;
        if (!mesh || mesh->triangles.empty()) {
            continue;
        }
        DrawItem item;
        item.mesh = std::move(mesh);
        item.owner = renderer;
        item.model = renderer->transform().localToWorldMatrix();
        item.material = &renderer->material();
        item.layer = renderer->object().layer();
        item.castShadows = renderer->castShadows() && item.material->blend == BlendMode::Opaque;
        placeBounds(item);
        plan.items.push_back(std::move(item));
    }
    std::unordered_map<const void*, std::shared_ptr<Mesh>> seen;
    for (SkinnedMeshRenderer* renderer : runtime_.findObjectsOfType<SkinnedMeshRenderer>()) {
        if (renderer->enabled()) {
            addSkinned(plan, *renderer);
            auto found = baked_.find(renderer);
            if (found != baked_.end()) {
                seen[renderer] = found->second;
            }
        }
    }
    // Forget the baked meshes of renderers that went away.
    baked_.swap(seen);

    for (Light* light : runtime_.findObjectsOfType<Light>()) {
        if (!light->enabled()) {
            continue;
        }
        const Color c = light->color();
        const float k = light->intensity();
        const Color scaled{c.r * k, c.g * k, c.b * k, 1.0f};
        if (light->type() == LightType::Directional) {
            if (!plan.hasSun) {
                plan.hasSun = true;
                plan.sunDirection = light->transform().forward();
                plan.sunColor = scaled;
                plan.sunShadows = light->shadows();
            }
        } else {
            plan.pointLights.push_back({light->transform().position(), scaled, light->range()});
        }
    }
    RenderSettings defaults;
    const RenderSettings* settings = runtime_.findObjectOfType<RenderSettings>();
    if (!settings) {
        settings = &defaults;
    }
    plan.ambientSky = settings->ambientSky;
    plan.ambientGround = settings->ambientGround;
    plan.fog = settings->fog;
    plan.fogColor = settings->fogColor;
    plan.fogDensity = settings->fogDensity;

    for (Camera* camera : Camera::allCameras()) {
        CameraPass pass;
        pass.camera = camera;
        pass.view = camera->worldToCameraMatrix();
        pass.projection = camera->projectionMatrix();
        pass.position = camera->transform().position();
        pass.pixelRect = camera->pixelRect();
        pass.targetSize = camera->targetSize();
        pass.target = camera->targetTexture().get();
        pass.clearFlags = static_cast<int>(camera->clearFlags());
        pass.background = camera->backgroundColor();
        for (std::size_t i = 0; i < plan.items.size(); ++i) {
            if (camera->sees(plan.items[i].layer)) {
                pass.items.push_back(i);
            }
        }
        plan.passes.push_back(std::move(pass));
    }
    return plan;
}

}  // namespace engine
