/*
 * Checks the frame plan that the render system makes from the scene: which items it lists, which
 * camera passes draw them, and which lights, fog and skinning data go along. The fixture's back
 * end keeps the plans it is handed, so tests can inspect them without a GPU. Tests either run
 * frames and look at the back end's last plan, or build a plan directly. Passes refer to items by
 * index into the plan's shared list. The last test instead loads material and render texture
 * files, and expects unreasonable ones to be refused.
 */
#include "engine/render/render_system.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "../engine_fixture.hpp"
#include "engine/content/resources.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/light.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/render_texture.hpp"
#include "engine/render/render_types.hpp"
#include "engine/render/skinned_mesh_renderer.hpp"

namespace engine {
namespace {

class RenderSystemTest : public testing::EngineTest {
  protected:
    RenderSystemTest() {
        auto backend = std::make_unique<NullRenderBackend>(NullRenderBackend::Plans::Keep);
        // The raw pointer is taken before ownership moves to the render system. It is valid until
        // the system is reset.
        null = backend.get();
        system.emplace(*runtime, std::move(backend));
    }
    void TearDown() override {
        // The system holds on to the runtime it was built with, so it is destroyed before the base
        // fixture tears down.
        system.reset();
        EngineTest::TearDown();
    }

    SceneObject& shape(const char* name, Primitive primitive, int layer = 0) {
        SceneObject& object = runtime->createObject(name);
        object.setLayer(layer);
        // The filter supplies the mesh and the renderer draws it. An object needs both to become
        // an item.
        object.addComponent<MeshFilter>().setPrimitive(primitive);
        object.addComponent<MeshRenderer>();
        return object;
    }
    Camera& camera(float depth) {
        Camera& c = runtime->createObject("Camera").addComponent<Camera>();
        c.setDepth(depth);
        return c;
    }

    NullRenderBackend* null = nullptr;
    std::optional<RenderSystem> system;
};

TEST_F(RenderSystemTest, EveryFrameHandsThePlanToTheBackEnd) {
    shape("Cube", Primitive::Cube);
    camera(0);
    frames(3);
    EXPECT_EQ(null->frames(), 3u);
    EXPECT_EQ(system->plansBuilt(), 3u);
    ASSERT_EQ(null->lastPlan().passes.size(), 1u);
    EXPECT_EQ(null->lastPlan().items.size(), 1u);
}

TEST_F(RenderSystemTest, AHeadlessFrameBuildsNoPlanUnlessAsked) {
    // The fixture's own system is dropped first, so the headless one built below is the only one
    // to answer the frames.
    system.reset();
    // Built without the Keep option, this back end does not want plans, and frames must then skip
    // the work of building them.
    auto backend = std::make_unique<NullRenderBackend>();
    NullRenderBackend& headless = *backend;
    RenderSystem render(*runtime, std::move(backend));
    shape("Cube", Primitive::Cube);
    camera(0);
    frames(3);
    EXPECT_EQ(render.plansBuilt(), 0u);
    EXPECT_EQ(headless.frames(), 0u);
    EXPECT_EQ(render.buildPlan().items.size(), 1u);  // asking still works
}

TEST_F(RenderSystemTest, CamerasDrawOnlyTheLayersTheySee) {
    shape("World", Primitive::Cube, 0);
    shape("Hidden", Primitive::Sphere, 8);
    Camera& all = camera(0);
    Camera& some = camera(1);
    // The mask has one bit per layer, so this camera sees layer 8 and nothing else.
    some.setCullingMask(1u << 8);
    const FramePlan plan = system->buildPlan();
    ASSERT_EQ(plan.passes.size(), 2u);
    EXPECT_EQ(plan.passes[0].camera, &all);
    EXPECT_EQ(plan.passes[0].items.size(), 2u);
    ASSERT_EQ(plan.passes[1].items.size(), 1u);
    // The pass stores an index, which has to be looked up in the plan's items to reach the
    // object's layer.
    EXPECT_EQ(plan.items[plan.passes[1].items[0]].layer, 8);
}

TEST_F(RenderSystemTest, PassesLeaveOutWhatTheirCameraCannotSee) {
    // The camera sits at the origin looking along +Z, 60 degrees high, 0.3 to 1000 metres.
    struct Case {
        const char* name;
        Vector3 position;
        float scale;
        bool seen;
    };
    // FarOff lies past the 1000 metre far plane. WellLeft is 40 aside and 10 ahead, about 76
    // degrees off the view axis, and OverTheEdge stands on the same spot, so size alone makes the
    // difference between them.
    const Case cases[] = {
        {"InFront", {0, 0, 10}, 1, true},        {"Behind", {0, 0, -10}, 1, false},
        {"FarOff", {0, 0, 1200}, 1, false},      {"WellLeft", {-40, 0, 10}, 1, false},
        {"OverTheEdge", {-40, 0, 10}, 80, true},  // big enough to reach into view
        {"Around", {0, 0, 0}, 1, true},
    };
    for (const Case& c : cases) {
        Transform& placed = shape(c.name, Primitive::Cube).transform();
        placed.setPosition(c.position);
        placed.setLocalScale({c.scale, c.scale, c.scale});
    }
    camera(0);
    const FramePlan& plan = system->buildPlan();
    ASSERT_EQ(plan.passes.size(), 1u);
    // Culled objects are still items of the plan. Culling shows just in the pass's list of
    // indices.
    ASSERT_EQ(plan.items.size(), std::size(cases));
    // Item i is taken to be case i, which relies on the plan listing objects in the order they
    // were created.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& listed = plan.passes[0].items;
        const bool seen = std::find(listed.begin(), listed.end(), i) != listed.end();
        EXPECT_EQ(seen, cases[i].seen) << cases[i].name;
    }
}

TEST_F(RenderSystemTest, RenderTexturePassesComeFirstWithTheirTarget) {
    camera(-1);
    // By depth alone, 5 would come after -1. The target texture is what must put this pass first,
    // so that its picture is ready when the screen is drawn.
    Camera& portal = camera(5);
    auto texture = std::make_shared<RenderTexture>();
    texture->width = 320;
    texture->height = 200;
    portal.setTargetTexture(texture);
    const FramePlan plan = system->buildPlan();
    ASSERT_EQ(plan.passes.size(), 2u);
    EXPECT_EQ(plan.passes[0].target, texture.get());
    // The pass takes its size from the texture, not from the screen.
    EXPECT_FLOAT_EQ(plan.passes[0].pixelRect.width, 320.0f);
    EXPECT_EQ(plan.passes[1].target, nullptr);
}

TEST_F(RenderSystemTest, PlanCarriesLightsFogAndMaterials) {
    SceneObject& sun = runtime->createObject("Sun");
    sun.transform().setRotation(Quaternion::euler(90, 0, 0));
    Light& light = sun.addComponent<Light>();
    light.setColor({1, 0.5f, 0.25f, 1});
    // The plan's sun colour is already multiplied by intensity: green is 0.5 * 2 = 1.
    light.setIntensity(2);
    Light& lamp = runtime->createObject("Lamp").addComponent<Light>();
    lamp.setType(LightType::Point);
    lamp.setRange(7);
    RenderSettings& settings = runtime->createObject("Settings").addComponent<RenderSettings>();
    settings.fog = true;
    settings.fogDensity = 0.1f;
    settings.skyZenith = {0.1f, 0.2f, 0.9f, 1};
    settings.skyHorizon = {0.7f, 0.8f, 0.9f, 1};
    settings.exposure = 1.5f;
    SceneObject& glow = shape("Glow", Primitive::Sphere);
    auto additive = std::make_shared<Material>();
    additive->blend = BlendMode::Additive;
    glow.getComponent<MeshRenderer>()->setMaterial(additive);
    // The expected radius is half the diagonal of a box 2 on a side, sqrt(3) or about 1.732,
    // rather than the radius of 1 that would just enclose the sphere.
    glow.transform().setLocalScale({2, 2, 2});

    const FramePlan plan = system->buildPlan();
    EXPECT_TRUE(plan.hasSun);
    EXPECT_NEAR(plan.sunDirection.y, -1.0f, 1e-4f);  // pitched down 90 degrees
    EXPECT_FLOAT_EQ(plan.sunColor.g, 1.0f);
    ASSERT_EQ(plan.pointLights.size(), 1u);
    EXPECT_FLOAT_EQ(plan.pointLights[0].range, 7.0f);
    EXPECT_TRUE(plan.fog);
    EXPECT_FLOAT_EQ(plan.fogDensity, 0.1f);
    EXPECT_FLOAT_EQ(plan.skyZenith.b, 0.9f);
    EXPECT_FLOAT_EQ(plan.skyHorizon.r, 0.7f);
    EXPECT_FLOAT_EQ(plan.exposure, 1.5f);
    ASSERT_EQ(plan.items.size(), 1u);
    EXPECT_EQ(plan.items[0].material, additive.get());
    // Glows never cast shadows; bounds follow the scale.
    EXPECT_FALSE(plan.items[0].castShadows);
    EXPECT_NEAR(plan.items[0].boundsRadius, std::sqrt(3.0f), 1e-3f);
}

TEST_F(RenderSystemTest, DisabledRenderersAndEmptyFiltersDrawNothing) {
    // Two separate reasons to draw nothing: a renderer that is switched off, and a filter without
    // a mesh.
    shape("Off", Primitive::Cube).getComponent<MeshRenderer>()->setEnabled(false);
    shape("Empty", Primitive::None);
    EXPECT_TRUE(system->buildPlan().items.empty());
}

// Adds a small skinned body to the render fixture, with its first bone kept at hand. Tests move
// that bone and see whether the plan follows it.
class SkinnedPlanTest : public RenderSystemTest {
  protected:
    // A triangle that follows `bones` bones, all weight on the first.
    SkinnedMeshRenderer& skinned(std::size_t bones) {
        auto mesh = std::make_shared<Mesh>();
        mesh->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        mesh->normals = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
        mesh->triangles = {0, 2, 1};
        BoneWeight weight;
        weight.weight[0] = 1.0f;
        mesh->boneWeights = {weight, weight, weight};
        std::vector<Ref<SceneObject>> slots;
        for (std::size_t i = 0; i < bones; ++i) {
            mesh->boneNames.push_back("Bone" + std::to_string(i));
            // With identity bind poses, a bone's world position is added straight to the vertices
            // it carries, which makes the expected numbers easy to read off.
            mesh->bindPoses.push_back(Matrix4x4::identity());
            slots.emplace_back(&runtime->createObject(mesh->boneNames.back()));
        }
        // Read before the slots are moved into the renderer, after which the vector can no longer
        // be relied on.
        bone = slots.front().get();
        auto& renderer = runtime->createObject("Body").addComponent<SkinnedMeshRenderer>();
        renderer.setSharedMesh(mesh);
        renderer.setBones(std::move(slots));
        return renderer;
    }
    SceneObject* bone = nullptr;
};

TEST_F(SkinnedPlanTest, SmallSkeletonsGoToTheGpuWithTheirBoneMatrices) {
    auto& renderer = skinned(3);
    bone->transform().setPosition({0, 3, 0});
    FramePlan plan = system->buildPlan();
    ASSERT_EQ(plan.items.size(), 1u);
    EXPECT_FALSE(plan.items[0].dynamic);
    EXPECT_EQ(plan.items[0].mesh, renderer.sharedMesh());  // the shared mesh, not a copy
    // One matrix per bone. The first, with its bone at y 3, takes the vertex (1, 0, 0) to y 3.
    ASSERT_EQ(plan.skinOf(plan.items[0]).size(), 3u);
    EXPECT_NEAR(plan.skinOf(plan.items[0])[0].multiplyPoint({1, 0, 0}).y, 3.0f, 1e-4f);
    bone->transform().setPosition({0, 5, 0});
    // Built again with nothing but the bone moved, so matrices kept from the first plan would fail
    // the next check.
    plan = system->buildPlan();
    EXPECT_NEAR(plan.skinOf(plan.items[0])[0].multiplyPoint({1, 0, 0}).y, 5.0f, 1e-4f);
}

TEST_F(SkinnedPlanTest, CullingFollowsThePoseNotTheRestPose) {
    // The body stays behind the camera while its bone carries the skin into view, and back.
    auto& renderer = skinned(1);
    renderer.transform().setPosition({0, 0, -30});
    camera(0);
    bone->transform().setPosition({0, 0, 5});
    // Bounds taken from the body's own place at z -30 would cull it here, while those of the pose,
    // at z 5, are in view.
    EXPECT_EQ(system->buildPlan().passes[0].items.size(), 1u);
    bone->transform().setPosition({0, 0, -30});
    EXPECT_TRUE(system->buildPlan().passes[0].items.empty());
}

TEST_F(SkinnedPlanTest, BigSkeletonsAreBakedOnTheCpuEachFrame) {
    // One bone over the limit is the smallest skeleton that has to take the CPU path.
    skinned(MAX_GPU_BONES + 1);
    bone->transform().setPosition({0, 3, 0});
    FramePlan plan = system->buildPlan();
    ASSERT_EQ(plan.items.size(), 1u);
    EXPECT_TRUE(plan.items[0].dynamic);
    // The vertices are already posed, so a bone matrix sent along would move them a second time.
    EXPECT_TRUE(plan.skinOf(plan.items[0]).empty());
    EXPECT_NEAR(plan.items[0].mesh->vertices[1].y, 3.0f, 1e-4f);
    // The triangle is 1 high, so with the bone at y 3 it spans 3 to 4 and its centre is 3.5.
    EXPECT_NEAR(plan.items[0].boundsCentre.y, 3.5f, 1e-4f);
    bone->transform().setPosition({0, 5, 0});
    plan = system->buildPlan();
    EXPECT_NEAR(plan.items[0].mesh->vertices[1].y, 5.0f, 1e-4f);
    // The baked vertices moved, so their bounds did too.
    EXPECT_NEAR(plan.items[0].boundsCentre.y, 5.5f, 1e-4f);
}

// The back end reads what these files ask for: a texture by its path, a render target of the
// asked size. Files that ask for something outside the resources or beyond reason are refused.
TEST(RenderAssets, MaterialsAndRenderTexturesOutOfBoundsAreRefused) {
    struct Case {
        const char* what;
        const char* file;
        bool loads;
    };
    // Each refused row breaks one limit: a path that climbs out of the resources, an absolute
    // path, too great a width, or a height of zero.
    const Case cases[] = {
        {"material", R"({"type": "Material", "texture": "Showcase/Textures/Floor"})", true},
        {"texture outside", R"({"type": "Material", "texture": "../../../../outside/x"})", false},
        {"absolute texture", R"({"type": "Material", "texture": "/etc/x"})", false},
        {"render texture", R"({"type": "RenderTexture", "width": 512, "height": 256})", true},
        {"render texture too wide", R"({"type": "RenderTexture", "width": 1000000})", false},
        {"render texture of no height", R"({"type": "RenderTexture", "height": 0})", false},
    };
    // Registered before anything loads, so that the type named in each file is known.
    registerRenderTypes();
    const std::filesystem::path root =
        std::filesystem::path(::testing::TempDir()) / "arena-render-assets";
    std::filesystem::create_directories(root / "resources");
    Runtime runtime;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The temporary stream closes with this statement, so the file is complete before it is
        // loaded.
        std::ofstream(root / "resources" / "Asset.json") << c.file;
        // The cases share one asset name, so each gets new Resources, and nothing loaded for an
        // earlier case can answer for it.
        Resources resources(runtime, root);
        ScopedLogCapture capture;
        // The file's own text picks the type to load. None of the render texture rows contains the
        // word Material.
        const bool loaded = std::string(c.file).find("Material") != std::string::npos
                                ? resources.loadConfig<Material>("Asset") != nullptr
                                : resources.loadConfig<RenderTexture>("Asset") != nullptr;
        EXPECT_EQ(loaded, c.loads);
        // A refusal must log exactly one error, and a good file none.
        EXPECT_EQ(capture.sink().count(LogSeverity::Error), c.loads ? 0u : 1u);
        if (!c.loads) {
            EXPECT_TRUE(capture.sink().contains("Asset.json"));
        }
    }
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace engine
