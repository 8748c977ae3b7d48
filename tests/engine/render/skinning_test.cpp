#include <gtest/gtest.h>

#include <memory>

#include "../engine_fixture.hpp"
#include "engine/render/render_types.hpp"
#include "engine/render/skinned_mesh_renderer.hpp"

namespace engine::testing {
namespace {

// A mesh bound to named bones, each bone's bind pose taken from where it stands at rest.
std::shared_ptr<Mesh> meshFor(const std::vector<SceneObject*>& bones, const SceneObject& space) {
    auto mesh = std::make_shared<Mesh>();
    for (const SceneObject* bone : bones) {
        mesh->boneNames.push_back(bone->name());
        mesh->bindPoses.push_back(bone->transform().worldToLocalMatrix() *
                                  space.transform().localToWorldMatrix());
    }
    return mesh;
}

class Skinning : public EngineTest {
  protected:
    // Bot
    //   Hips
    //     Spine
    //       Head
    //     Sword (inactive)
    //     Pack
    //       Spine (a second one, later in the hierarchy)
    //   Body (where the renderer goes)
    SceneObject& bot = runtime->createObject("Bot");
    SceneObject& hips = child(bot, "Hips", {0, 1, 0});
    SceneObject& spine = child(hips, "Spine", {0, 0.2f, 0});
    SceneObject& head = child(spine, "Head", {0, 0.4f, 0});
    SceneObject& sword = child(hips, "Sword", {0.3f, 0, 0});
    SceneObject& pack = child(hips, "Pack", {0, 0, -0.2f});
    SceneObject& otherSpine = child(pack, "Spine", {0, 0.1f, 0});
    SceneObject& body = child(bot, "Body", {});

    Skinning() { sword.setActive(false); }

    SceneObject& child(SceneObject& parent, const char* name, Vector3 position) {
        SceneObject& object = runtime->createObject(name, &parent);
        object.transform().setLocalPosition(position);
        return object;
    }
};

TEST_F(Skinning, ReskinningBindsBonesByNameInTheSourcesOrder) {
    SkinnedMeshRenderer& renderer = body.addComponent<SkinnedMeshRenderer>();
    renderer.setSharedMesh(meshFor({&hips, &spine, &head}, body));
    renderer.setBones({&hips, &spine, &head});

    // The look to wear, on its own copy of a skeleton, bones listed in another order and one
    // of them ("Tail") unknown to the bot.
    SceneObject& look = runtime->createObject("Look");
    SceneObject& lookHips = child(look, "Hips", {0, 1, 0});
    SceneObject& lookHead = child(lookHips, "Head", {0, 0.6f, 0});
    SceneObject& lookTail = child(lookHips, "Tail", {0, 0, -0.3f});
    SceneObject& lookSword = child(lookHips, "Sword", {0.3f, 0, 0});
    SceneObject& lookSpine = child(lookHips, "Spine", {0, 0.2f, 0});
    SceneObject& lookBody = child(look, "Body", {});
    SkinnedMeshRenderer& source = lookBody.addComponent<SkinnedMeshRenderer>();
    const auto lookMesh =
        meshFor({&lookHead, &lookSword, &lookTail, &lookSpine, &lookHips}, lookBody);
    source.setSharedMesh(lookMesh);
    source.setBones({&lookHead, &lookSword, &lookTail, &lookSpine, &lookHips});

    reskin(renderer, source, bot);

    EXPECT_EQ(renderer.sharedMesh(), lookMesh);
    const SceneObject* expected[] = {&head, &sword, nullptr, &spine, &hips};
    ASSERT_EQ(renderer.bones().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(source.boneNames()[i]);
        // The bot's own bones: inactive ones count, the first of a name wins, no match is empty.
        EXPECT_EQ(renderer.bones()[i].get(), expected[i]);
    }
}

TEST_F(Skinning, AnEmptySourceSlotIsMatchedByTheMeshsBoneName) {
    SkinnedMeshRenderer& renderer = body.addComponent<SkinnedMeshRenderer>();
    SceneObject& look = runtime->createObject("Look");
    SkinnedMeshRenderer& source = look.addComponent<SkinnedMeshRenderer>();
    auto mesh = std::make_shared<Mesh>();
    mesh->boneNames = {"Head", "Hips"};
    mesh->bindPoses.resize(2);
    source.setSharedMesh(mesh);
    source.setBones({Ref<SceneObject>(), Ref<SceneObject>()});

    reskin(renderer, source, bot);

    ASSERT_EQ(renderer.bones().size(), 2u);
    EXPECT_EQ(renderer.bones()[0].get(), &head);
    EXPECT_EQ(renderer.bones()[1].get(), &hips);
}

TEST_F(Skinning, BakingFollowsTheBonesInTheRenderersSpace) {
    // One vertex on each bone, and one shared by both.
    auto mesh = meshFor({&spine, &head}, body);
    mesh->vertices = {{0.1f, 1.2f, 0}, {0, 1.7f, 0.1f}, {0, 1.5f, 0}};
    mesh->normals = {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}};
    mesh->boneWeights.resize(3);
    mesh->boneWeights[0] = {{0, 0, 0, 0}, {1, 0, 0, 0}};
    mesh->boneWeights[1] = {{1, 0, 0, 0}, {1, 0, 0, 0}};
    mesh->boneWeights[2] = {{0, 1, 0, 0}, {0.5f, 0.5f, 0, 0}};
    ASSERT_TRUE(mesh->validate().ok()) << mesh->validate().error();
    SkinnedMeshRenderer& renderer = body.addComponent<SkinnedMeshRenderer>();
    renderer.setSharedMesh(mesh);
    renderer.setBones({&spine, &head});

    Mesh baked;
    renderer.bakeMesh(baked);
    for (std::size_t v = 0; v < mesh->vertices.size(); ++v) {
        EXPECT_TRUE(approxEqual(baked.vertices[v], mesh->vertices[v], 1e-5f)) << "at rest " << v;
    }

    // The head leans 90 degrees to the right about the spine's top, and the whole bot walks
    // off and turns: the snapshot is in the renderer's space, so only the lean shows.
    spine.transform().setLocalRotation(Quaternion::euler(0, 0, -90));
    bot.transform().setPositionAndRotation({5, 0, -2}, Quaternion::euler(0, 45, 0));
    renderer.bakeMesh(baked);
    const Vector3 headVertex = {0.5f, 1.2f, 0.1f};  // was 0.5 above the spine, 0.1 ahead
    const Vector3 spineVertex = {0, 1.1f, 0};       // was 0.1 to the right of the spine
    const Vector3 sharedVertex = (Vector3{0.3f, 1.2f, 0} + Vector3{0.3f, 1.2f, 0}) / 2.0f;
    EXPECT_TRUE(approxEqual(baked.vertices[0], spineVertex, 1e-5f)) << baked.vertices[0];
    EXPECT_TRUE(approxEqual(baked.vertices[1], headVertex, 1e-5f)) << baked.vertices[1];
    EXPECT_TRUE(approxEqual(baked.vertices[2], sharedVertex, 1e-5f)) << baked.vertices[2];
    EXPECT_TRUE(approxEqual(baked.normals[0], {0, -1, 0}, 1e-5f)) << baked.normals[0];
    EXPECT_TRUE(approxEqual(baked.normals[1], {0, 0, 1}, 1e-5f)) << baked.normals[1];

    // A bone slot left empty keeps its vertices at rest.
    renderer.setBones({&spine, Ref<SceneObject>()});
    renderer.bakeMesh(baked);
    EXPECT_TRUE(approxEqual(baked.vertices[1], mesh->vertices[1], 1e-5f)) << baked.vertices[1];
}

TEST_F(Skinning, CopiesOfACharacterUseTheirOwnBones) {
    registerRenderTypes();  // copies take what the types describe
    SkinnedMeshRenderer& renderer = body.addComponent<SkinnedMeshRenderer>();
    renderer.setBones({&hips, &head});
    renderer.setRootBone(&hips);
    SceneObject* copy = runtime->instantiate(bot);
    ASSERT_NE(copy, nullptr);
    auto* copied = copy->findChild("Body")->getComponent<SkinnedMeshRenderer>();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->bones()[0].get(), copy->findChild("Hips"));
    EXPECT_EQ(copied->bones()[1].get(), copy->findChild("Hips/Spine/Head"));
    EXPECT_EQ(copied->rootBone(), copy->findChild("Hips"));
}

}  // namespace
}  // namespace engine::testing
