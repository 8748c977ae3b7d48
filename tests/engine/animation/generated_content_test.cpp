// The characters' generated animation content, as committed: it loads, it is consistent with the
// rig, and it plays the way the game drives it.
#include <gtest/gtest.h>

#include <set>

#include "animation_fixture.hpp"
#include "engine/animation/animation_clip.hpp"
#include "engine/animation/animation_system.hpp"
#include "engine/animation/avatar.hpp"
#include "engine/content/object_template.hpp"
#include "engine/core/log.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/skinned_mesh_renderer.hpp"

namespace engine::testing {
namespace {

// Stands in for the game's release-point watcher, which the cast states name.
class Attack : public StateBehaviour {
  public:
    // The count shows that a cast is entered once; the time is that of the last update and keeps
    // its value after the state is left.
    int entered = 0;
    float latest = 0.0f;
    void onStateEnter(Animator&, const AnimatorStateInfo&) override { ++entered; }
    void onStateUpdate(Animator&, const AnimatorStateInfo& state) override {
        latest = state.normalizedTime;
    }
};

// Folder names under Characters. Each holds the meshes Body and Hands and the templates Skin and
// HandsSkin.
const char* const LOOKS[] = {"Ember", "Frost", "Moss", "Sun"};

// Loads from the game's own content folder and writes nothing to it, unlike AnimationTest, which
// fills and deletes a folder of its own.
class GeneratedContent : public EngineTest {
  protected:
    GeneratedContent() {
        registerAnimationTypes();
        registerRenderTypes();
        // The cast states name this type, and a controller that names an unregistered behaviour is
        // refused, so it has to be known before the first load.
        StateBehaviourRegistry::add<Attack>("Attack");
    }
    void TearDown() override {
        resources.reset();
        EngineTest::TearDown();
    }
    template <class T>
    std::shared_ptr<const T> load(const std::string& path) {
        auto asset = resources->loadConfig<T>(path);
        // An ASSERT cannot be used in a function that returns a value, so a failed load is
        // recorded with its path and the pointer is returned as it is.
        EXPECT_TRUE(asset) << path;
        return asset;
    }
    Animator& model(const std::string& path = "Characters/Model") {
        auto tmpl = resources->loadTemplate(path);
        EXPECT_TRUE(tmpl);
        SceneObject* object = tmpl->instantiate();
        EXPECT_TRUE(object);
        return *object->getComponent<Animator>();
    }
    std::set<std::string> rigBones() {
        std::set<std::string> names;
        for (const AvatarBone& bone : load<Avatar>("Characters/Rig")->bones) {
            names.insert(bone.name);
        }
        return names;
    }

    // The base class is constructed first, so runtime can be used here. It is optional so that
    // TearDown can drop it ahead of the runtime.
    std::optional<Resources> resources{std::in_place, *runtime, ARENA_CONTENT_DIR};
};

TEST_F(GeneratedContent, TheRigMeshesAndClipsAgree) {
    auto rig = load<Avatar>("Characters/Rig");
    EXPECT_TRUE(rig->validate().ok()) << rig->validate().error();
    EXPECT_GE(rig->bones.size(), 18u);
    const std::set<std::string> bones = rigBones();
    for (const char* look : LOOKS) {
        for (const char* part : {"Body", "Hands"}) {
            const std::string path = std::string("Characters/") + look + "/" + part;
            SCOPED_TRACE(path);
            auto mesh = load<Mesh>(path);
            EXPECT_TRUE(mesh->validate().ok()) << mesh->validate().error();
            EXPECT_GT(mesh->triangles.size(), 300u);
            EXPECT_EQ(mesh->boneWeights.size(), mesh->vertices.size());
            // Meshes and clips refer to bones by name, so a name the rig lacks would leave
            // vertices or curves with nothing to follow.
            for (const std::string& bone : mesh->boneNames) {
                EXPECT_TRUE(bones.count(bone)) << bone;
            }
        }
    }
    // The clips are listed from the folder instead of being named here, so a newly generated one
    // is checked without a change to the test.
    for (const std::string& path : resources->list("Animations")) {
        SCOPED_TRACE(path);
        auto clip = load<AnimationClip>(path);
        EXPECT_TRUE(clip->validate().ok()) << clip->validate().error();
        for (const BoneCurve& curve : clip->curves) {
            EXPECT_TRUE(bones.count(curve.bone)) << curve.bone;
        }
    }
}

TEST_F(GeneratedContent, ControllersHaveWhatTheGameDrives) {
    using Type = AnimatorParameterType;
    struct Expected {
        const char* controller;
        const char* parameter;
        Type type;
    };
    // The game sets these by name, and a wrong name or type brings a warning and no effect, so a
    // rename in the generated controllers has to fail here.
    const Expected expected[] = {
        {"Animators/Character", "Forward", Type::Float},
        {"Animators/Character", "Turn", Type::Float},
        {"Animators/Character", "Jump", Type::Float},
        {"Animators/Character", "JumpLeg", Type::Float},
        {"Animators/Character", "OnGround", Type::Bool},
        {"Animators/Character", "AnimationTime", Type::Float},
        {"Animators/Character", "Damage", Type::Trigger},
        {"Animators/Character", "Dead", Type::Trigger},
        {"Animators/Character", "Random", Type::Int},
        {"Animators/Character", "CastFire", Type::Bool},
        {"Animators/Hands", "AnimationTime", Type::Float},
        {"Animators/Hands", "Random", Type::Int},
        {"Animators/Hands", "CastFire", Type::Bool},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(std::string(e.controller) + " " + e.parameter);
        auto controller = load<AnimatorController>(e.controller);
        const AnimatorParameter* parameter = controller->findParameter(e.parameter);
        // Stops the test, since the next line reads through the pointer.
        ASSERT_NE(parameter, nullptr);
        EXPECT_EQ(parameter->type, e.type);
    }
    for (const char* path : {"Animators/Character", "Animators/Hands"}) {
        SCOPED_TRACE(path);
        ScopedLogCapture capture;
        EXPECT_TRUE(load<AnimatorController>(path)->errors().empty());
    }
    EXPECT_NE(load<AnimatorController>("Animators/Character")->findState("Grounded", 0), nullptr);
}

TEST_F(GeneratedContent, TheModelPlaysWhatTheGameAsksFor) {
    Animator& animator = model();
    auto* attack = animator.getBehaviour<Attack>();
    ASSERT_NE(attack, nullptr);
    frames(1);
    EXPECT_TRUE(animator.currentStateInfo(0).isName("Grounded"));
    // Every bone a clip moves is found in the model.
    EXPECT_GE(animator.boneCount(), 12u);
    for (std::size_t i = 0; i < animator.boneCount(); ++i) {
        EXPECT_NE(animator.bone(i), nullptr) << animator.boneName(i);
    }

    // A one-second cast at twice the speed reaches its release point in 0.4 s.
    animator.setFloat("AnimationTime", 2.0f);
    animator.setBool("CastFire", true);
    // The cast may still be blending in after two frames, so it is accepted as either the next or
    // the current state.
    frames(2);
    EXPECT_TRUE(animator.nextStateInfo(1).isName("CastFire") ||
                animator.currentStateInfo(1).isName("CastFire"));
    EXPECT_EQ(attack->entered, 1);
    // 24 frames of 1/60 s are 0.4 s, which at twice the speed is 0.8 of the cast. One frame is
    // worth about 0.033, so the tolerance of 0.05 allows for being one frame off.
    frames(24);
    EXPECT_NEAR(attack->latest, 0.8f, 0.05f);
    animator.setBool("CastFire", false);
    frames(30);
    // The cast plays on layer 1, which goes back to "Empty" once the bool is off.
    EXPECT_TRUE(animator.currentStateInfo(1).isName("Empty"));

    // Emotes by number, then back to the ground.
    for (int emote = 1; emote <= 3; ++emote) {
        SCOPED_TRACE(emote);
        animator.setInt("Random", emote);
        frames(1);
        // The number is held for one frame. Left in place, it would still be asking for the emote
        // when the character is back in Grounded.
        animator.setInt("Random", 0);
        frames(30);
        EXPECT_TRUE(animator.currentStateInfo(0).isName(
            std::vector<std::string>{"EmoteWave", "EmoteCheer", "EmoteBow"}[emote - 1]));
        // Three more seconds let the emote play out and blend back, so the next one starts from
        // Grounded.
        frames(180);
        EXPECT_TRUE(animator.currentStateInfo(0).isName("Grounded"));
    }

    animator.setBool("OnGround", false);
    animator.setFloat("Jump", 5.0f);
    frames(12);
    EXPECT_TRUE(animator.currentStateInfo(0).isName("Airborne"));
    animator.setBool("OnGround", true);
    frames(12);
    EXPECT_TRUE(animator.currentStateInfo(0).isName("Grounded"));

    // Triggers need no clearing here, unlike the bools and the number above: the transition that
    // fires uses them up.
    animator.setTrigger("Damage");
    frames(6);
    EXPECT_TRUE(animator.currentStateInfo(0).isName("Damage"));
    animator.setTrigger("Dead");
    frames(60);
    EXPECT_TRUE(animator.currentStateInfo(0).isName("Dead"));
    // Both would lead to another state from Grounded, as shown above, so staying in Dead for a
    // second shows that neither has a way out of it.
    animator.setTrigger("Damage");
    animator.setInt("Random", 1);
    frames(60);
    EXPECT_TRUE(animator.currentStateInfo(0).isName("Dead"));  // nothing wakes the dead
}

TEST_F(GeneratedContent, WalkingForwardMovesAtTheWalksPace) {
    Animator& animator = model();
    // Lets the clip's motion move the object itself, so the walk can be measured by its position.
    animator.setApplyRootMotion(true);
    animator.setFloat("Forward", 0.5f);  // exactly the walk
    frames(31);                          // settle into the cycle
    // Measured after the settling frames, so the start of the walk does not lower the average.
    const Vector3 start = animator.transform().position();
    frames(120);
    const Vector3 moved = animator.transform().position() - start;
    // 120 frames are 2 s, and at 1.4 units a second that is 2.8 units along z.
    EXPECT_NEAR(moved.z, 1.4f * 2.0f, 0.02f);
    EXPECT_NEAR(moved.x, 0.0f, 1e-3f);
    EXPECT_NEAR(moved.y, 0.0f, 1e-6f);
}

TEST_F(GeneratedContent, EveryLookReskinsTheModelCompletely) {
    Animator& animator = model();
    auto* renderer = animator.object().findChild("Body")->getComponent<SkinnedMeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    // The same renderer is reskinned time after time without being reset, so nothing of the look
    // before may remain.
    for (const char* look : LOOKS) {
        for (const char* skin : {"Skin", "HandsSkin"}) {
            const std::string path = std::string("Characters/") + look + "/" + skin;
            SCOPED_TRACE(path);
            auto tmpl = resources->loadTemplate(path);
            ASSERT_TRUE(tmpl);
            SceneObject* source = tmpl->instantiate();
            auto* sourceRenderer = source->getComponentInChildren<SkinnedMeshRenderer>();
            ASSERT_NE(sourceRenderer, nullptr);
            reskin(*renderer, *sourceRenderer, animator.object());
            EXPECT_EQ(renderer->sharedMesh(), sourceRenderer->sharedMesh());
            // One bone for each name in the new mesh: its weights refer to bones by index, so a
            // list of another length would not match them.
            ASSERT_EQ(renderer->bones().size(), sourceRenderer->sharedMesh()->boneNames.size());
            for (std::size_t i = 0; i < renderer->bones().size(); ++i) {
                ASSERT_TRUE(renderer->bones()[i]);
                // The bones must be the model's own. Those of the source are destroyed at the end
                // of this pass, while the renderer carries on.
                EXPECT_TRUE(renderer->bones()[i]->isDescendantOf(animator.object()));
            }
            Mesh baked;
            // Baking puts the mesh through its bones, so the new mesh and bone list are used
            // together and not merely stored.
            renderer->bakeMesh(baked);
            EXPECT_EQ(baked.vertices.size(), renderer->sharedMesh()->vertices.size());
            runtime->destroyImmediate(*source);
        }
    }
}

}  // namespace
}  // namespace engine::testing
