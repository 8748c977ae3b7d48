/*
 * Drives the look, shake, aim and camera-switching components in a simulated scene and checks the
 * rotations, positions and stick values that come out. In the body tests, look input enters
 * through MoveCamera, which holds it over frames, or RotateView, which turns at once; yaw then
 * shows on the body and pitch on its pivot. The on-screen tests go another way: scripted touches
 * reach two controls on one full-screen area, which write to the sticks of a virtual gamepad that
 * the tests read back. Components are mostly added to inactive objects, so that activation finds
 * their references set.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "combat/target.hpp"
#include "engine/content/resources.hpp"
#include "engine/math/mathf.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "motion/on_screen_controls.hpp"
#include "motion/player_input.hpp"
#include "motion_fixture.hpp"

namespace arena::testing {
namespace {

using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;
using ReviVar::Engines::RizaDed::CamController;
using ReviVar::Engines::RizaDed::CameraShake;
using ReviVar::Engines::RizaDed::HealthController;
using ReviVar::Engines::RizaDed::MobileCamera;
using ReviVar::Engines::RizaDed::OnScreenAttack;
using ReviVar::Engines::RizaDed::OnScreenCamera;

// The pitch of a local rotation about X, in -180..180.
float pitchOf(Quaternion q) {
    float x = q.eulerAngles().x;
    // Looking straight up reads as 270 and becomes -90, while 30 stays 30. Without this, a pitch
    // just above level would look like almost a full turn.
    return x > 180.0f ? x - 360.0f : x;
}

class CameraTest : public MotionTest {
  protected:
    // Attaches the look component to a body that already exists. The body is inactive meanwhile,
    // so the component does not start before its references are set, and one frame runs before the
    // caller gets it. The settings are copied into a config of the body's own, so changing them in
    // one test cannot reach another.
    RigidbodyFirstPersonController& addLook(Body& body, MouseLook settings = {}) {
        body.object->setActive(false);
        auto& look = body.object->addComponent<RigidbodyFirstPersonController>();
        look.characterInputController = body.input;
        look.groundChecker = body.ground;
        look.cam = body.pivot;
        look.lookSettings = {"Configs/TestLook", std::make_shared<MouseLook>(settings)};
        body.object->setActive(true);
        frames(1);
        return look;
    }
};

TEST_F(CameraTest, HeldInputTurnsByTheSameAmountEveryFrameWhateverTheFrameTime) {
    makeFloor();
    Body body = makeBody();
    auto& look = addLook(body);
    look.MoveCamera({0.5f, 0.0f});
    // Ten frames at 0.5 make 5 degrees, although the first five last four times as long as the
    // rest. A turn scaled by frame time would give the slow frames four times the share of the
    // fast ones.
    for (int i = 0; i < 5; ++i) {
        runtime->frame(1.0f / 30.0f);
    }
    for (int i = 0; i < 5; ++i) {
        runtime->frame(1.0f / 120.0f);
    }
    EXPECT_NEAR(body.object->transform().eulerAngles().y, 5.0f, 1e-3f);
    // Held input goes on turning until a zero replaces it, so the yaw must stay put for the three
    // frames after this call.
    look.MoveCamera({});
    frames(3);
    EXPECT_NEAR(body.object->transform().eulerAngles().y, 5.0f, 1e-3f);
}

TEST_F(CameraTest, PitchStopsAtItsLimitAndYawIsNeverClamped) {
    Body body = makeBody();
    auto& look = addLook(body);
    look.MoveCamera({100.0f, 30.0f});
    frames(20);  // 600 degrees up asked, 2000 of yaw
    // Positive vertical input looks up, which is a negative pitch about X.
    EXPECT_NEAR(pitchOf(body.pivot->transform().localRotation()), -90.0f, 0.05f);
    // 2000 degrees are five full turns and 200 more, so the yaw reads 200.
    EXPECT_NEAR(body.object->transform().eulerAngles().y, std::fmod(2000.0f, 360.0f), 0.05f);
    // Five frames ask for 250 degrees down, enough to go from -90 past the other limit. Had the
    // 600 degrees asked before been stored beyond the limit, these 250 would not bring the view
    // back at all.
    look.MoveCamera({0.0f, -50.0f});
    frames(5);
    EXPECT_NEAR(pitchOf(body.pivot->transform().localRotation()), 90.0f, 0.05f);
}

TEST_F(CameraTest, LookLimitsBeyondNinetyDegreesAreRefusedAtLoad) {
    // Each refused row breaks one rule: a minimum below -90, a maximum above 90, a minimum above
    // the maximum, a speed factor of zero or less, or a couldown of zero.
    const struct {
        const char* json;
        bool loads;
    } cases[] = {
        {R"({"type": "MouseLook", "MinimumX": -80, "MaximumX": 80})", true},
        {R"({"type": "MouseLook", "MinimumX": -100, "MaximumX": 80})", false},
        {R"({"type": "MouseLook", "MinimumX": -80, "MaximumX": 91})", false},
        {R"({"type": "MouseLook", "MinimumX": 30, "MaximumX": -30})", false},
        {R"({"type": "DashConfig", "speedMultplayer": 2, "duration": 0.3, "couldown": 1})", true},
        {R"({"type": "DashConfig", "speedMultplayer": 0, "duration": 0.3, "couldown": 1})", false},
        {R"({"type": "DashConfig", "speedMultplayer": -1, "duration": 0.3, "couldown": 1})", false},
        {R"({"type": "DashConfig", "speedMultplayer": 2, "duration": 0.3, "couldown": 0})", false},
    };
    const auto folder = std::filesystem::temp_directory_path() / "arena-motion-settings";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "resources" / "Configs");
    // Resources of the cases' own folder, over the game's.
    std::optional<engine::Resources> written(std::in_place, *runtime, folder);
    int index = 0;
    for (const auto& c : cases) {
        const std::string name = "Configs/Case" + std::to_string(index++);
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the loader opens it.
        std::ofstream(folder / "resources" / (name + ".json")) << c.json;
        // loadConfig needs its type at compile time, so the branch is chosen by looking for the
        // type's name in the text.
        const bool look = std::string(c.json).find("MouseLook") != std::string::npos;
        const bool loaded = look ? written->loadConfig<MouseLook>(name) != nullptr
                                 : written->loadConfig<DashConfig>(name) != nullptr;
        EXPECT_EQ(loaded, c.loads) << c.json;
    }
    // The resources go before the folder they read from is deleted.
    written.reset();
    std::filesystem::remove_all(folder);
}

TEST_F(CameraTest, TurningOnTheGroundTurnsTheRunAndInTheAirItDoesNot) {
    makeFloor();
    Body body = makeBody();
    auto& look = addLook(body);
    settle();
    body.rigidbody->setVelocity({0.0f, 0.0f, 8.0f});
    // A quarter turn to the right carries the run from +Z to +X at the same speed of 8. No frame
    // is needed in between, since RotateView acts at once.
    look.RotateView({90.0f, 0.0f});
    EXPECT_NEAR(body.rigidbody->velocity().x, 8.0f, 1e-3f);
    EXPECT_NEAR(body.rigidbody->velocity().z, 0.0f, 1e-3f);

    // Set by hand, with no frame run afterwards, so the ground checker gets no chance to put it
    // back before the turn.
    body.ground->SetIsGrounded(false);
    body.rigidbody->setVelocity({0.0f, 0.0f, 8.0f});
    look.RotateView({90.0f, 0.0f});
    EXPECT_NEAR(body.rigidbody->velocity().z, 8.0f, 1e-3f);

    engine::Time::setTimeScale(0.0f);
    const float yaw = body.object->transform().eulerAngles().y;
    // With time stopped, a direct turn is ignored too, so a paused game keeps its view.
    look.RotateView({45.0f, 0.0f});
    EXPECT_FLOAT_EQ(body.object->transform().eulerAngles().y, yaw);
}

TEST_F(CameraTest, ASecondHitRestartsTheShakeFromLevelAndThePitchSurvivesIt) {
    Body body = makeBody();
    addLook(body);
    engine::SceneObject& shaker = *body.camera->object().parent();
    ASSERT_EQ(&shaker, body.pivot);
    // The shaking object sits between the pivot and the camera.
    engine::SceneObject& shake = scene().createObject("Shake", body.pivot);
    body.camera->object().transform().setParent(&shake.transform(), false);
    auto& health = body.object->addComponent<HealthController>();
    shake.setActive(false);
    auto& shaking = shake.addComponent<CameraShake>();
    shaking.healthController = &health;
    shaking.shakeAmount = 5.0f;
    shaking.shakeDuration = 0.5f;
    shake.setActive(true);
    frames(1);
    ASSERT_NE(health.Health(), nullptr);

    // Pitch belongs to the pivot and the shake to the object below it, so neither overwrites the
    // other. These 30 degrees must still be there at the end.
    body.pivot->transform().setLocalEulerAngles({30.0f, 0.0f, 0.0f});
    health.Health()->OnTakeDamage.raise();
    seconds(0.1f);
    EXPECT_GT(Quaternion::angle(shake.transform().localRotation(), Quaternion::identity()), 0.0f);
    const float shaken =
        Quaternion::angle(shake.transform().localRotation(), Quaternion::identity());
    // Counted while the first shake runs. The same count after the second hit means that the old
    // sequence was replaced, not joined by another.
    const std::size_t running = engine::SequenceScheduler::current().runningCount();
    health.Health()->OnTakeDamage.raise();
    // Back at level, then one easing step of the new shake: a small part of the way.
    EXPECT_LT(Quaternion::angle(shake.transform().localRotation(), Quaternion::identity()),
              std::max(shaken * 0.5f, 0.6f));
    EXPECT_EQ(engine::SequenceScheduler::current().runningCount(), running);
    EXPECT_TRUE(shaking.Shaking());
    // Longer than the shake's 0.5 seconds, counted from the second hit.
    seconds(0.6f);
    EXPECT_FALSE(shaking.Shaking());
    // Compared exactly, so that no small remainder can build up over many hits.
    EXPECT_EQ(shake.transform().localRotation(), Quaternion::identity());
    EXPECT_NEAR(pitchOf(body.pivot->transform().localRotation()), 30.0f, 1e-3f);
}

TEST_F(CameraTest, TheViewFollowsTheBodyBetweenFixedSteps) {
    makeFloor();
    Body body = makeBody();
    addLook(body);
    settle();
    body.rigidbody->setVelocity({0.0f, 0.0f, 5.0f});
    std::vector<float> eyes;
    for (int i = 0; i < 12; ++i) {
        // Movement is switched off and the speed set again before each frame, so the body keeps 5
        // units a second and the distances below can be predicted.
        body.mover->SetCanMove(false);
        body.rigidbody->setVelocity({0.0f, 0.0f, 5.0f});
        frames(1);
        eyes.push_back(body.pivot->transform().position().z);
    }
    // At 60 frames a second over 50 steps a second, the body moves on four frames of five; the
    // view moves on every one, by about the same distance.
    for (std::size_t i = 2; i < eyes.size(); ++i) {
        EXPECT_NEAR(eyes[i] - eyes[i - 1], 5.0f / 60.0f, 0.04f) << i;
    }
}

TEST_F(CameraTest, ThreeFingersDownAtOnceCycleTheCamerasOfAHandheld) {
    engine::Device::setDeviceTypeOverride(engine::DeviceType::Handheld);
    engine::SceneObject& rig = scene().createObject("Rig");
    rig.setActive(false);
    auto& first = scene().createObject("Main").addComponent<engine::Camera>();
    auto& portal = scene().createObject("Portal").addComponent<engine::Camera>();
    // Off at the start, so that finding it on later shows the controller's work.
    portal.setEnabled(false);
    auto& controller = rig.addComponent<CamController>();
    controller.MainCamera = &first;
    controller.PortalCameras = {&portal};
    controller.MobileCamera = {"Configs/TestMobile", std::make_shared<MobileCamera>()};
    rig.setActive(true);
    frames(1);
    // Two fingers are not enough and leave the index at 0, the main camera. They are lifted before
    // the next script, so that its three touches begin together.
    play(engine::InputScript().touchBegin(0, {100, 100}).touchBegin(1, {300, 100}), 3);
    EXPECT_EQ(controller.CameraIndex(), 0);
    play(engine::InputScript().touchEnd(0).touchEnd(1), 3);
    play(engine::InputScript()
             .touchBegin(0, {100, 100})
             .touchBegin(1, {300, 100})
             .touchBegin(2, {500, 100}),
         2);
    // Index 1 is the first portal camera; switching turns the old camera off as well as the new
    // one on.
    EXPECT_EQ(controller.CameraIndex(), 1);
    EXPECT_FALSE(first.enabled());
    EXPECT_TRUE(portal.enabled());
}

TEST_F(CameraTest, TheAimGoesThroughTriggerVolumesToTheWallBehind) {
    Body body = makeBody();
    // There is no floor here, so a kinematic body keeps the eyes from falling away from the height
    // of the targets.
    body.rigidbody->setIsKinematic(true);
    engine::SceneObject& trigger = scene().createObject("Portal zone");
    trigger.transform().setPosition({0.0f, 1.6f, 5.0f});
    auto& zone = trigger.addComponent<engine::BoxCollider>();
    zone.setSize({4.0f, 4.0f, 1.0f});
    zone.setIsTrigger(true);
    engine::SceneObject& wall = scene().createObject("Wall");
    wall.transform().setPosition({0.0f, 1.6f, 10.0f});
    wall.addComponent<engine::BoxCollider>().setSize({10.0f, 10.0f, 1.0f});
    frames(2);
    const Vector3 aimed = ReviVar::Engines::RizaDed::MouseCalculate::GetTarget({0.5f, 0.5f});
    // The wall's centre is at 10 and it is 1 deep, so its near face is at 9.5. A ray stopped by
    // the trigger would end at 4.5.
    EXPECT_NEAR(aimed.z, 9.5f, 1e-3f);
    const Vector3 cast = ReviVar::Engines::RizaDed::PlayerTarget({0.5f, 0.5f}).GetTarget();
    EXPECT_NEAR(cast.z, 9.5f, 1e-3f);
}

TEST_F(CameraTest, APlainMouseLookKeepsAStartInsideItsLimitsAndClampsOneOutside) {
    struct Case {
        float startPitch;  // degrees, positive looks down
        float pitch;       // after a fixed step without mouse movement
    };
    // The last two rows show the limits of 80 degrees either way: 85 is pulled back to 80, and the
    // rows inside stay as they are.
    const Case cases[] = {{-10.0f, -10.0f}, {10.0f, 10.0f},   {-79.0f, -79.0f}, {45.0f, 45.0f},
                          {0.0f, 0.0f},     {-85.0f, -80.0f}, {85.0f, 80.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.startPitch);
        engine::SceneObject& object = scene().createObject("Look");
        object.setActive(false);
        // The start rotation is set before the component exists, because the component takes its
        // first pitch from it.
        object.transform().setRotation(Quaternion::euler(c.startPitch, 30.0f, 0.0f));
        auto& look = object.addComponent<SimpleMouseLook>();
        object.setActive(true);
        frames(2);
        EXPECT_NEAR(look.RotX(), c.pitch, 1e-3f);
        const Vector3 angles = object.transform().eulerAngles();
        // Euler angles may come back as 350 for a pitch of -10; the signed difference from 0 makes
        // the two comparable.
        EXPECT_NEAR(engine::mathf::deltaAngle(0.0f, angles.x), c.pitch, 1e-2f);
        EXPECT_NEAR(angles.y, 30.0f, 1e-2f);
        runtime->destroy(object);
    }
}

class OnScreenCameraTest : public MotionTest {
  protected:
    // Puts both controls on one area as large as the screen, so a touch position maps directly to
    // a fraction of the screen, and one touch reaches both. They write to different sticks, which
    // keeps their results apart.
    void SetUp() override {
        engine::Device::setScreenSize(1920, 1080);
        engine::SceneObject& canvas = scene().createObject("Hud");
        canvas.addComponent<engine::RectTransform>();
        canvas.addComponent<engine::Canvas>();
        engine::SceneObject& area = scene().createObject("Look", &canvas);
        area.setActive(false);
        auto& rect = area.addComponent<engine::RectTransform>();
        rect.setSizeDelta({1920, 1080});
        area.addComponent<engine::Image>();
        camera = &area.addComponent<OnScreenCamera>();
        camera->setControlPath("<Gamepad>/rightStick");
        attack = &area.addComponent<OnScreenAttack>();
        attack->setControlPath("<Gamepad>/leftStick");
        area.setActive(true);
    }
    // Reads what the on-screen controls wrote. Without a virtual gamepad the result is zero, the
    // same as a stick at rest.
    Vector2 stick(const char* name) {
        engine::InputDevice* pad =
            engine::InputSystem::current().virtualDevice(engine::DeviceLayout::Gamepad);
        return pad ? pad->findControl(name)->readVector2() : Vector2{};
    }

    OnScreenCamera* camera = nullptr;
    OnScreenAttack* attack = nullptr;
    static constexpr Vector2 CENTRE{960.0f, 540.0f};
};

TEST_F(OnScreenCameraTest, EachDragStepWritesItsMovementOverFiftyUnclamped) {
    const struct {
        float step;
        float value;
    } cases[] = {{25.0f, 0.5f}, {100.0f, 2.0f}};
    for (const auto& c : cases) {
        // The finger lands in the first frame and moves in the second; the third makes the written
        // value readable. A step of 100 gives 2, beyond the usual stick range of 1, so fast drags
        // are not cut off.
        play(engine::InputScript().touchBegin(0, CENTRE).atFrame(1).touchMove(
                 0, CENTRE + Vector2{c.step, 0.0f}),
             3);
        EXPECT_FLOAT_EQ(stick("rightStick").x, c.value) << c.step;
        play(engine::InputScript().touchEnd(0), 2);
        EXPECT_FLOAT_EQ(stick("rightStick").x, 0.0f);
    }
}

TEST_F(OnScreenCameraTest, AFingerAtRestStopsTheTurnInTheThirdFrame) {
    play(engine::InputScript().touchBegin(0, CENTRE).atFrame(1).touchMove(
             0, CENTRE + Vector2{25.0f, 0.0f}),
         2);
    // The script has used two frames, so these samples are the third to the sixth.
    std::vector<float> held;
    for (int i = 0; i < 4; ++i) {
        frames(1);
        held.push_back(stick("rightStick").x);
    }
    // The drag step is written in the second frame and read from the third; the check finds
    // the finger at rest two frames later.
    EXPECT_EQ(held, (std::vector<float>{0.5f, 0.5f, 0.0f, 0.0f}));
}

TEST_F(OnScreenCameraTest, AReleaseAtTheCentreOfAFullScreenAreaIsTheViewportCentre) {
    play(engine::InputScript().touchBegin(0, CENTRE).atFrame(1).touchEnd(0), 3);
    EXPECT_FLOAT_EQ(stick("leftStick").x, 0.5f);
    EXPECT_FLOAT_EQ(stick("leftStick").y, 0.5f);
    // 480 of 1920 is 0.25 and 810 of 1080 is 0.75. The stick carries a place on the screen from 0
    // to 1 here, not a deflection around zero.
    play(engine::InputScript().touchBegin(0, {480, 810}).atFrame(1).touchEnd(0), 3);
    EXPECT_FLOAT_EQ(stick("leftStick").x, 0.25f);
    EXPECT_FLOAT_EQ(stick("leftStick").y, 0.75f);
}

}  // namespace
}  // namespace arena::testing
