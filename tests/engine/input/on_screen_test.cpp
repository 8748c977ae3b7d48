/*
 * Plays scripted touches, mouse events and stick positions through the input system and the UI
 * bridge, then checks what on-screen buttons and sticks do to the gamepad actions bound in a small
 * JSON map. A touch travels from the scripted backend to the UI element under it, the on-screen
 * control writes to its control path, and the action bound to that path reports the change.
 * Subscriptions or readings are checked after a fixed number of frames, since nothing moves along
 * this path until frames run. The last tests compare stick dead zones on scripted and virtual pads
 * and check the device type override.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "../ui/ui_fixture.hpp"
#include "engine/input/cursor.hpp"
#include "engine/input/input_action.hpp"
#include "engine/input/input_system.hpp"
#include "engine/input/scripted_input.hpp"
#include "engine/platform/device.hpp"
#include "engine/ui/on_screen_control.hpp"
#include "engine/ui/ui_input_bridge.hpp"

namespace engine::testing {
namespace {

// The bindings name the same gamepad paths the on-screen controls are given below, so an action
// firing shows that the control wrote to its path. Jump is a button with a clear press and
// release, while Move passes a two-axis value through.
constexpr const char* ONE_ACTION_MAP = R"({"name": "Test", "maps": [{"name": "Play", "id": "1",
  "actions": [
    {"name": "Jump", "type": "Button", "id": "a1", "expectedControlType": "Button",
     "processors": "", "interactions": ""},
    {"name": "Move", "type": "PassThrough", "id": "a2", "expectedControlType": "Vector2",
     "processors": "", "interactions": ""}],
  "bindings": [
    {"name": "", "id": "b1", "path": "<Gamepad>/buttonSouth", "interactions": "",
     "processors": "", "groups": "", "action": "Jump", "isComposite": false,
     "isPartOfComposite": false},
    {"name": "", "id": "b2", "path": "<Gamepad>/leftStick", "interactions": "",
     "processors": "", "groups": "", "action": "Move", "isComposite": false,
     "isPartOfComposite": false}]}], "controlSchemes": []})";

// Scripted devices, the bridge and the UI's event system, in the order the app makes them.
class OnScreenTest : public UiTest {
  protected:
    // The base class goes first because the input system and the bridge are both built on its
    // runtime. The fatal assertion stops here if the map does not parse, before the asset is taken
    // out of the result.
    void SetUp() override {
        UiTest::SetUp();
        input.emplace(*runtime);
        scripted = &input->addBackend<ScriptedInput>();
        bridge.emplace(*runtime);
        auto loaded = InputActionAsset::fromJson(ONE_ACTION_MAP);
        ASSERT_TRUE(loaded.ok()) << loaded.error();
        asset = std::move(loaded).value();
        asset->enable();
        canvas = &makeCanvas("Hud").object();
    }
    // Undoes SetUp in reverse: the asset goes before the bridge, the bridge before the input
    // system, and the base class last, since the others were built on its runtime.
    void TearDown() override {
        asset.reset();
        bridge.reset();
        input.reset();
        UiTest::TearDown();
    }
    // The lookup result is dereferenced unchecked, so the name has to be one that the map above
    // defines.
    InputAction& action(const char* name) { return *asset->findAction(name); }
    // Frame 0 of the script falls in the first of the frames run here, so the count must be at
    // least the script's last frame plus one. Larger counts leave time for effects to settle.
    void play(InputScript script, int count) {
        scripted->play(std::move(script));
        frames(count);
    }

    std::optional<InputSystem> input;
    ScriptedInput* scripted = nullptr;
    std::optional<UiInputBridge> bridge;
    std::unique_ptr<InputActionAsset> asset;
    SceneObject* canvas = nullptr;
};

TEST_F(OnScreenTest, AScriptedTouchOnAButtonPressesTheVirtualPadUntilTheFingerLifts) {
    auto& button = makeElement<Image>(*canvas, "Jump", {0, 0}, {200, 200})
                       .object()
                       .addComponent<OnScreenButton>();
    button.setControlPath("<Gamepad>/buttonSouth");
    int performed = 0;
    int cancelled = 0;
    action("Jump").performed.subscribe([&](const InputAction::CallbackContext&) { ++performed; });
    action("Jump").canceled.subscribe([&](const InputAction::CallbackContext&) { ++cancelled; });

    // The finger stays down for three frames, yet performed is counted once: holding does not
    // repeat the press.
    play(InputScript().touchBegin(0, CENTRE), 3);
    EXPECT_EQ(performed, 1);
    EXPECT_EQ(cancelled, 0);
    play(InputScript().touchEnd(0), 3);
    EXPECT_EQ(performed, 1);
    EXPECT_EQ(cancelled, 1);

    // A touch beside the button presses nothing.
    play(InputScript().touchBegin(1, {100, 100}).atFrame(1).touchEnd(1), 3);
    EXPECT_EQ(performed, 1);
}

TEST_F(OnScreenTest, TheStickKnobStopsAtItsRangeAndTheControlReadsTheOffsetOverTheRange) {
    auto& stick = makeElement<Image>(*canvas, "Stick", {0, 0}, {100, 100})
                      .object()
                      .addComponent<OnScreenStick>();
    stick.setControlPath("<Gamepad>/leftStick");
    // One frame runs before the subscription, so whatever the action reports in it stays out of
    // moves.
    frames(1);
    std::vector<Vector2> moves;
    action("Move").performed.subscribe([&](const InputAction::CallbackContext& context) {
        moves.push_back(context.readValue<Vector2>());
    });

    // The finger ends 80 to the right of where it went down, beyond the knob's range of 50. The
    // knob therefore stops at 50 and the control reads 50 / 50 = 1, not 80 / 50 = 1.6.
    play(InputScript()
             .touchBegin(0, CENTRE)
             .atFrame(1)
             .touchMove(0, CENTRE + Vector2{40, 0})
             .atFrame(2)
             .touchMove(0, CENTRE + Vector2{80, 0}),
         4);
    auto& rect = *stick.getComponent<RectTransform>();
    EXPECT_FLOAT_EQ(rect.anchoredPosition().x, 50.0f);
    // Fatal, because calling back() on an empty vector is undefined.
    ASSERT_FALSE(moves.empty());
    EXPECT_FLOAT_EQ(moves.back().x, 1.0f);
    EXPECT_FLOAT_EQ(moves.back().y, 0.0f);

    // Lifting the finger brings both the knob and the control value back to zero.
    play(InputScript().touchEnd(0), 3);
    EXPECT_FLOAT_EQ(rect.anchoredPosition().x, 0.0f);
    EXPECT_FLOAT_EQ(action("Move").readValue<Vector2>().x, 0.0f);
}

TEST_F(OnScreenTest, AHiddenControlLetsGoOfItsControl) {
    auto& button = makeElement<Image>(*canvas, "Jump", {0, 0}, {200, 200})
                       .object()
                       .addComponent<OnScreenButton>();
    button.setControlPath("<Gamepad>/buttonSouth");
    play(InputScript().touchBegin(0, CENTRE), 2);
    ASSERT_TRUE(action("Jump").inProgress());
    // The finger is still down here, so the release that follows can come only from hiding the
    // object, not from a touch ending.
    button.object().setActive(false);
    frames(2);
    EXPECT_FALSE(action("Jump").inProgress());
}

TEST_F(OnScreenTest, MouseClicksReachTheInterfaceOnlyWhileTheCursorIsFree) {
    Button& button = makeButton(*canvas, "Ok", {0, 0});
    int clicks = 0;
    button.onClick().addListener([&] { ++clicks; });

    // Moving, pressing and releasing get a frame each, and the fourth frame gives the click time
    // to arrive.
    play(InputScript()
             .mouseMoveTo(CENTRE)
             .atFrame(1)
             .mouseButtonDown(MouseButton::Left)
             .atFrame(2)
             .mouseButtonUp(MouseButton::Left),
         4);
    EXPECT_EQ(clicks, 1);

    // The pointer was left over the button, so the same press and release would click again if the
    // lock did not hold it back.
    Cursor::setLockState(CursorLockMode::Locked);
    play(InputScript()
             .mouseButtonDown(MouseButton::Left)
             .atFrame(1)
             .mouseButtonUp(MouseButton::Left),
         3);
    EXPECT_EQ(clicks, 1);
}

// A stick position as the script sets it, and what the control should read once the dead zone is
// applied.
struct DeadZoneCase {
    Vector2 raw;
    Vector2 read;
};

TEST_F(OnScreenTest, APadWithADeadZoneStretchesTheRestOfItsRangeAndVirtualPadsHaveNone) {
    // The third case shows the stretching: with a dead zone of 0.125, a raw 0.5625 reads (0.5625 -
    // 0.125) / (1 - 0.125) = 0.5. A raw value right on the edge still reads 0, and full deflection
    // still reads 1.
    scripted->gamepad().setStickDeadZone(Gamepad::STICK_DEAD_ZONE);
    const DeadZoneCase cases[] = {
        {{0.1f, 0.0f}, {0.0f, 0.0f}},
        {{0.0f, -0.125f}, {0.0f, 0.0f}},
        {{0.5625f, 0.0f}, {0.5f, 0.0f}},
        {{0.0f, 1.0f}, {0.0f, 1.0f}},
    };
    for (const DeadZoneCase& c : cases) {
        play(InputScript().stick(GamepadStick::Left, c.raw), 2);
        const Vector2 read = scripted->gamepad().leftStick().readVector2();
        EXPECT_NEAR(read.x, c.read.x, 1e-5f) << c.raw.x << ", " << c.raw.y;
        EXPECT_NEAR(read.y, c.read.y, 1e-5f) << c.raw.x << ", " << c.raw.y;
    }
    // The same 0.1 that the scripted pad turned into 0 above must come back unchanged from the
    // virtual pad.
    input->writeControl("<Gamepad>/leftStick", Vector2{0.1f, 0.0f});
    frames(1);
    EXPECT_FLOAT_EQ(
        input->virtualDevice(DeviceLayout::Gamepad)->findControl("leftStick")->readVector2().x,
        0.1f);
}

TEST(DeviceTypeTest, TestsCanPlayAHandheldDeviceUntilTheNextRuntime) {
    // Held in an optional so that the runtime can be destroyed and built again within one test.
    std::optional<Runtime> runtime{std::in_place};
    EXPECT_EQ(Device::deviceType(), DeviceType::Desktop);
    EXPECT_FALSE(Device::touchSupported());
    Device::setDeviceTypeOverride(DeviceType::Handheld);
    EXPECT_EQ(Device::deviceType(), DeviceType::Handheld);
    EXPECT_TRUE(Device::touchSupported());
    // The override is never cleared by hand; the return to Desktop below has to come from
    // replacing the runtime.
    runtime.reset();
    runtime.emplace();
    EXPECT_EQ(Device::deviceType(), DeviceType::Desktop);
}

}  // namespace
}  // namespace engine::testing
