// The first-person hands as the player's camera sees them, through every clip their animator plays:
// each spell's cast (at the spell's own speed, released as the game releases it), the emotes and
// the idle. The hands are posed by the real animator and projected by the real camera, triangle
// by triangle, cut at the near plane.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "combat/character_attack_controller.hpp"
#include "combat/spell_config.hpp"
#include "combat_fixture.hpp"
#include "engine/animation/animator.hpp"
#include "engine/content/object_template.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/skinned_mesh_renderer.hpp"
#include "motion/character_input_controller.hpp"

namespace {

using ReviVar::Engines::RizaDed::Attack;
using ReviVar::Engines::RizaDed::CharacterAttackController;
using ReviVar::Engines::RizaDed::CharacterInputController;

// The crosshair's box: 56 of the HUD's 1080 units high, round the middle of the view.
constexpr float CROSSHAIR_BOTTOM = 0.5f - 28.0f / 1080.0f;
// The lower part of the view, where the hands keep to at the default field of view.
constexpr float LOWER_PART = 0.45f;

class FirstPersonHands : public arena::testing::CombatTest {
  protected:
    // The player's camera and, beside it as the player's template places them, the hands.
    void SetUp() override {
        auto player = resources->loadTemplate("Templates/Characters/Player");
        ASSERT_TRUE(player);
        // The prototype never runs; searching it changes nothing.
        auto& prototype = const_cast<engine::SceneObject&>(player->prototype());
        const auto* view = prototype.getComponentInChildren<engine::Camera>(true);
        ASSERT_NE(view, nullptr);
        const auto* hands = prototype.getComponentInChildren<engine::Animator>(true);
        ASSERT_NE(hands, nullptr);
        ASSERT_EQ(hands->object().parent(), view->object().parent());

        engine::SceneObject& eye = scene().createObject("Eye");
        camera_ = &eye.addComponent<engine::Camera>();
        camera_->setFieldOfView(view->fieldOfView());
        camera_->setNearClipPlane(view->nearClipPlane());
        auto model = resources->loadTemplate("Characters/HandsModel");
        ASSERT_TRUE(model);
        engine::SceneObject* placed = model->instantiate(&eye);
        ASSERT_NE(placed, nullptr);
        placed->transform().setLocalPosition(hands->object().transform().localPosition() -
                                             view->object().transform().localPosition());
        animator_ = placed->getComponent<engine::Animator>();
        renderers_ = placed->getComponentsInChildren<engine::SkinnedMeshRenderer>();
        ASSERT_EQ(renderers_.size(), 2u);  // the look's hands and their band
        frames(2);
        attack_ = animator_->getBehaviour<Attack>();
        ASSERT_NE(attack_, nullptr);
    }

    // The highest point of the hands on the view now, 0 at its bottom and 1 at its top.
    float top() {
        float highest = -1.0f;
        for (const engine::SkinnedMeshRenderer* renderer : renderers_) {
            renderer->bakeMesh(posed_);
            const engine::Matrix4x4 toWorld = renderer->transform().localToWorldMatrix();
            const float near = camera_->nearClipPlane();
            for (std::size_t t = 0; t + 2 < posed_.triangles.size(); t += 3) {
                std::array<engine::Vector3, 3> world;
                std::array<float, 3> depth;
                for (int k = 0; k < 3; ++k) {
                    world[k] = toWorld.multiplyPoint3x4(
                        posed_.vertices[static_cast<std::size_t>(posed_.triangles[t + k])]);
                    depth[k] = camera_->worldToViewportPoint(world[k]).z;
                }
                // The triangle's corners in front of the near plane, and where its edges cross it.
                for (int k = 0; k < 3; ++k) {
                    const int n = (k + 1) % 3;
                    if (depth[k] >= near) {
                        highest = std::max(highest, camera_->worldToViewportPoint(world[k]).y);
                    }
                    if ((depth[k] < near) != (depth[n] < near)) {
                        const float f = (near - depth[k]) / (depth[n] - depth[k]);
                        const engine::Vector3 crossing = world[k] + (world[n] - world[k]) * f;
                        highest = std::max(highest, camera_->worldToViewportPoint(crossing).y);
                    }
                }
            }
        }
        return highest;
    }

    // Frames until the hands are back at rest, the highest they reach on the way and at the
    // release (if one comes), for fields of view `fovs`.
    struct Reach {
        std::vector<float> highest;
        std::vector<float> atRelease;
        int releases = 0;
    };
    template <class Begin>
    Reach play(const std::vector<float>& fovs, Begin begin, const std::string& parameter) {
        Reach reach{std::vector<float>(fovs.size(), -1.0f), std::vector<float>(fovs.size(), -1.0f)};
        const auto measure = [&](std::vector<float>& into) {
            for (std::size_t i = 0; i < fovs.size(); ++i) {
                camera_->setFieldOfView(fovs[i]);
                into[i] = std::max(into[i], top());
            }
        };
        const engine::Subscription released = attack_->OnAttack.subscribe([&] {
            ++reach.releases;
            // The pose drawn this frame is the one the spell leaves from.
            measure(reach.atRelease);
            if (!parameter.empty()) {
                animator_->setBool(parameter, false);
            }
        });
        begin();
        frames(1);
        for (int frame = 0; frame < 600; ++frame) {
            measure(reach.highest);
            if (frame > 10 && animator_->currentStateInfo().isName("Idle") &&
                !animator_->isInTransition()) {
                break;
            }
            frames(1);
        }
        attack_->OnAttack.unsubscribe(released);
        return reach;
    }

    engine::Camera* camera_ = nullptr;
    engine::Animator* animator_ = nullptr;
    Attack* attack_ = nullptr;
    std::vector<engine::SkinnedMeshRenderer*> renderers_;
    engine::Mesh posed_;
};

const std::vector<float>& fieldsOfView() {
    static const std::vector<float> fovs = {70.0f, CharacterInputController::MAX_FIELD_OF_VIEW};
    return fovs;
}

TEST_F(FirstPersonHands, EveryCastKeepsTheHandsLowAndTheCrosshairClear) {
    for (const char* id : {"FireBolt", "FrostLob", "ArcaneOrb", "LightningSpark"}) {
        SCOPED_TRACE(id);
        auto spell = resources->loadConfig<ReviVar::Engines::RizaDed::SpellConfig>(
            std::string("Configs/Spells/") + id);
        ASSERT_TRUE(spell);
        const auto& data = *spell->Data();
        const Reach reach = play(
            fieldsOfView(),
            [&] {
                animator_->setFloat(CharacterAttackController::ANIMATION_TIME,
                                    1.0f / data.castTime);
                animator_->setBool(data.animation, true);
            },
            data.animation);
        EXPECT_EQ(reach.releases, 1);
        EXPECT_LT(reach.atRelease[1], CROSSHAIR_BOTTOM) << "at the release";
        EXPECT_LT(reach.highest[1], CROSSHAIR_BOTTOM) << "through the cast";
        EXPECT_LT(reach.highest[0], LOWER_PART) << "through the cast";
        EXPECT_GT(reach.highest[0], 0.0f) << "the hands are seen";
    }
}

TEST_F(FirstPersonHands, EmotesAndTheIdleKeepTheHandsLowToo) {
    for (int emote = 1; emote <= 3; ++emote) {
        SCOPED_TRACE(emote);
        const Reach reach = play(
            fieldsOfView(),
            [&] {
                animator_->setInt("Random", emote);
                frames(1);
                animator_->setInt("Random", 0);
            },
            "");
        EXPECT_EQ(reach.releases, 0);
        EXPECT_LT(reach.highest[1], CROSSHAIR_BOTTOM);
        EXPECT_LT(reach.highest[0], LOWER_PART);
    }
    float idle = -1.0f;
    for (int frame = 0; frame < 150; ++frame) {
        idle = std::max(idle, top());
        frames(1);
    }
    EXPECT_LT(idle, LOWER_PART);
    EXPECT_GT(idle, 0.0f);
}

}  // namespace
