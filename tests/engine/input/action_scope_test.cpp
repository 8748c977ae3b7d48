// What an asset lets its actions hear: the bindings a mask passes, the devices it is given, and
// the control schemes it names; and a Button bound to a movement (the wheel) pressing once for
// each update the movement lasts.
#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "engine/input/held_controls.hpp"
#include "input_fixture.hpp"

namespace engine::testing {
namespace {

// One Button action "Fire" on a key and on a pad button, each in its own group, and a composite
// "Move" whose parts are split between the groups.
const char* const SCOPED_MAP = R"({
    "name": "Scoped",
    "maps": [{
        "name": "Play",
        "actions": [{"name": "Fire", "type": "Button"}, {"name": "Move", "type": "PassThrough"}],
        "bindings": [
            {"path": "<Keyboard>/f", "action": "Fire", "groups": "Keyboard&Mouse"},
            {"path": "<Gamepad>/buttonSouth", "action": "Fire", "groups": "Gamepad;Touch"},
            {"path": "2DVector", "action": "Move", "isComposite": true},
            {"name": "up", "path": "<Keyboard>/w", "action": "Move", "groups": "Keyboard&Mouse",
             "isPartOfComposite": true},
            {"name": "down", "path": "<Gamepad>/dpad/down", "action": "Move", "groups": "Gamepad",
             "isPartOfComposite": true}
        ]
    }],
    "controlSchemes": [
        {"name": "Keyboard&Mouse", "bindingGroup": "Keyboard&Mouse",
         "devices": [{"devicePath": "<Keyboard>"}, {"devicePath": "<Mouse>", "isOptional": true}]},
        {"name": "Gamepad", "devices": [{"devicePath": "<Gamepad>", "isOR": true}]}
    ]
})";

// Gives each test the small asset above, already enabled, on top of the scripted devices of
// InputTest. Its two Fire bindings sit in different groups and on different devices, so whether
// the key or the pad is heard shows which bindings a mask or a device list let through.
class ActionScopeTest : public InputTest {
  protected:
    void SetUp() override {
        auto read = InputActionAsset::fromJson(SCOPED_MAP);
        ASSERT_TRUE(read.ok()) << read.error();
        asset = std::move(read).value();
        // Enabled once here, so the tests can change the mask or the device list while the actions
        // are live and see the change take effect without enabling again.
        asset->enable();
    }
    void TearDown() override {
        // Goes before the base class tears down, because the actions refer to controls of the
        // fixture's devices. Left to the member's destructor, the asset would outlive TearDown.
        asset.reset();
        InputTest::TearDown();
    }
    // Dereferenced without a check: SCOPED_MAP defines Play/Fire, so the lookup finds it.
    InputAction& fire() { return *asset->findAction("Play/Fire"); }
    // How many presses of Fire the key and the pad's South give, one after the other.
    std::vector<std::string> pressesOfEach() {
        // The result has two entries in a fixed order, key then pad, with "-" where Fire stayed
        // silent. A mask that passes just the keyboard group gives {"key", "-"}.
        ActionRecorder recorder(fire());
        std::vector<std::string> heard;
        play(InputScript().keyDown(Key::F), 1);
        heard.push_back(recorder.take().empty() ? "-" : "key");
        play(InputScript().keyUp(Key::F), 1);
        // Drops whatever the key's release recorded; otherwise it could be taken for an answer to
        // the pad button pressed next.
        recorder.take();
        play(InputScript().gamepadButtonDown(GamepadButton::South), 1);
        heard.push_back(recorder.take().empty() ? "-" : "pad");
        play(InputScript().gamepadButtonUp(GamepadButton::South), 1);
        return heard;
    }

    std::unique_ptr<InputActionAsset> asset;
};

TEST_F(ActionScopeTest, AMaskPassesOnlyTheBindingsItMatches) {
    // The pad binding's groups are "Gamepad;Touch", so the mask "touch" shows that any one of a
    // binding's groups is enough and that case doesn't matter. In the row after it the list is on
    // the mask's side: a binding passes if it is in either group.
    const struct {
        const char* what;
        std::optional<InputBinding> mask;
        std::vector<std::string> heard;
    } cases[] = {
        {"no mask", std::nullopt, {"key", "pad"}},
        {"keyboard group", InputBinding::maskByGroup("Keyboard&Mouse"), {"key", "-"}},
        {"second of a binding's groups", InputBinding::maskByGroup("touch"), {"-", "pad"}},
        {"either of two groups",
         InputBinding::maskByGroup("Gamepad;Keyboard&Mouse"),
         {"key", "pad"}},
        {"a group no binding has", InputBinding::maskByGroup("Joystick"), {"-", "-"}},
        {"by path",
         [] {
             // Only the path is filled in, so the groups play no part in the match. The odd
             // capitals check that paths, too, are compared without regard to case.
             InputBinding mask;
             mask.path = "<gamepad>/BUTTONSOUTH";
             return std::optional<InputBinding>(mask);
         }(),
         {"-", "pad"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Replaces the mask of the previous case; masks don't add up.
        asset->setBindingMask(c.mask);
        EXPECT_EQ(pressesOfEach(), c.heard);
    }
    // A composite keeps the parts the mask passes.
    asset->setBindingMask(InputBinding::maskByGroup("Gamepad"));
    // W belongs to the keyboard group, so it must not even start the action. The pad's down part
    // still works and gives (0, -1), although the composite binding itself names no group for the
    // mask to match.
    InputAction& move = *asset->findAction("Play/Move");
    play(InputScript().keyDown(Key::W), 1);
    EXPECT_FALSE(move.inProgress());
    play(InputScript().keyUp(Key::W).gamepadButtonDown(GamepadButton::DpadDown), 1);
    EXPECT_EQ(move.readValue<Vector2>(), (Vector2{0.0f, -1.0f}));
}

TEST_F(ActionScopeTest, ADeviceListKeepsTheActionsToThoseDevices) {
    // Both pads fit "<Gamepad>/buttonSouth", so the path can't tell them apart and only the device
    // list can.
    Gamepad& second = input->addDevice<Gamepad>("Second pad");
    ActionRecorder recorder(fire());
    // Press and release go into separate frames and the release is thrown away, so each call
    // starts from rest and reports on its own press.
    const auto pressOn = [&](Gamepad& pad) {
        input->queueWrite(pad.button(GamepadButton::South), 1.0f);
        frames(1);
        const bool heard = !recorder.take().empty();
        input->queueWrite(pad.button(GamepadButton::South), 0.0f);
        frames(1);
        recorder.take();
        return heard;
    };
    // No value means no restriction, which is why both pads are heard at first.
    EXPECT_FALSE(asset->devices());
    EXPECT_TRUE(pressOn(gamepad()));
    EXPECT_TRUE(pressOn(second));

    asset->setDevices(std::vector<InputDevice*>{&second, &keyboard()});
    ASSERT_TRUE(asset->devices());
    EXPECT_EQ(asset->devices()->size(), 2u);
    EXPECT_FALSE(pressOn(gamepad()));
    EXPECT_TRUE(pressOn(second));

    // A listed device that goes leaves the list.
    input->removeDevice(second);
    // The list shrinks to the keyboard; it does not fall back to "no restriction". That is why the
    // first pad stays unheard on the next line.
    EXPECT_EQ(*asset->devices(), std::vector<InputDevice*>{&keyboard()});
    EXPECT_FALSE(pressOn(gamepad()));

    asset->setDevices(std::nullopt);
    EXPECT_TRUE(pressOn(gamepad()));
}

TEST_F(ActionScopeTest, ControlSchemesAreReadWithTheirDevices) {
    ASSERT_EQ(asset->controlSchemes().size(), 2u);
    const InputControlScheme* keys = asset->findControlScheme("keyboard&mouse");
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(keys->bindingGroup, "Keyboard&Mouse");
    ASSERT_EQ(keys->deviceRequirements.size(), 2u);
    EXPECT_EQ(keys->deviceRequirements[1].controlPath, "<Mouse>");
    EXPECT_TRUE(keys->deviceRequirements[1].isOptional);
    const InputControlScheme* pad = asset->findControlScheme("Gamepad");
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(pad->bindingGroup, "Gamepad");  // the name, when not given
    EXPECT_TRUE(pad->deviceRequirements[0].isOR);
    // "Touch" is a group on one of the bindings, but no scheme carries that name. Groups alone
    // don't create schemes.
    EXPECT_EQ(asset->findControlScheme("Touch"), nullptr);
}

TEST(InputActionAssetJson, BadControlSchemesAreErrorsNamingTheScheme) {
    // The empty map list is valid, so an error can only come from the schemes put in here.
    const auto withSchemes = [](const std::string& schemes) {
        return R"({"name": "Test", "maps": [], "controlSchemes": )" + schemes + "}";
    };
    // "Pad" and "pad" count as one name. The last row looks for the scheme's name in the message,
    // since a bad device path alone would not say which scheme to mend.
    const struct {
        const char* what;
        std::string text;
        const char* error;
    } cases[] = {
        {"not a list", withSchemes("{}"), "'controlSchemes' must be a list"},
        {"not an object", withSchemes("[3]"), "must be an object"},
        {"no name", withSchemes(R"([{"devices": []}])"), "missing 'name'"},
        {"an empty name", withSchemes(R"([{"name": ""}])"), "needs a name"},
        {"two of one name", withSchemes(R"([{"name": "Pad"}, {"name": "pad"}])"),
         "a second control scheme"},
        {"a device without a path", withSchemes(R"([{"name": "Pad", "devices": [{}]}])"),
         "missing 'devicePath'"},
        {"a control for a device", withSchemes(R"([{"name": "Pad", "devices":
                                                     [{"devicePath": "<Gamepad>/start"}]}])"),
         "'<Gamepad>/start' is not a known device layout"},
        {"an unknown device", withSchemes(R"([{"name": "Wheel", "devices":
                                                [{"devicePath": "<Joystick>"}]}])"),
         "('Wheel')"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto asset = InputActionAsset::fromJson(c.text);
        ASSERT_FALSE(asset.ok());
        EXPECT_NE(asset.error().find(c.error), std::string::npos) << asset.error();
    }
}

// Wheel notches in consecutive frames are as many presses; a frame without one releases.
TEST_F(InputTest, AButtonOnTheWheelPressesOncePerFrameTheWheelTurns) {
    const auto asset = loadCharacterControl();
    ASSERT_TRUE(asset);
    InputAction& next = *asset->findAction("Gameplay/NextSpellWheel");
    InputAction& previous = *asset->findAction("Gameplay/PreviousSpellWheel");
    next.enable();
    previous.enable();
    int nextPresses = 0;
    int previousPresses = 0;
    next.performed.subscribe([&](const InputAction::CallbackContext&) { ++nextPresses; });
    previous.performed.subscribe([&](const InputAction::CallbackContext&) { ++previousPresses; });
    // The counts are running totals, not presses per frame. Turning by -2 in one frame still adds
    // a single press, 2 to 3. The still frame adds none, and the turn after it makes 4. When the
    // direction flips, only the other action counts on.
    const struct {
        float notches;
        int next;
        int previous;
    } frames_[] = {
        {-1.0f, 1, 0}, {-1.0f, 2, 0}, {-2.0f, 3, 0}, {0.0f, 3, 0},
        {-1.0f, 4, 0}, {1.0f, 4, 1},  {1.0f, 4, 2},  {0.0f, 4, 2},
    };
    for (const auto& f : frames_) {
        // A still frame queues nothing at all, not a scroll of zero, so the wheel has to come back
        // to rest by itself.
        if (f.notches != 0.0f) {
            input->queueScroll(scripted().mouse(), {0.0f, f.notches});
        }
        frames(1);
        EXPECT_EQ(nextPresses, f.next);
        EXPECT_EQ(previousPresses, f.previous);
    }
    EXPECT_FALSE(next.inProgress());
    EXPECT_FALSE(previous.inProgress());
}

// Held at the capture: kept until let go once, even when pressed again before anyone asks.
TEST_F(InputTest, ControlsHeldAtACaptureCountUntilTheyAreLetGoOnce) {
    // Three controls at different depths: a key fully down, a stick at 0.9 and a trigger at 0.4.
    // The first two count as held at the capture; the trigger isn't far enough down.
    play(InputScript()
             .keyDown(Key::Space)
             .stick(GamepadStick::Left, {0.0f, 0.9f})
             .gamepadButtonDown(GamepadButton::RightTrigger, 0.4f),
         1);
    HeldControls held;
    held.capture(*input);
    EXPECT_TRUE(held.held(keyboard().key(Key::Space)));
    EXPECT_TRUE(held.held(gamepad().leftStick()));
    EXPECT_FALSE(held.held(gamepad().button(GamepadButton::RightTrigger)));  // not pressed
    EXPECT_FALSE(held.held(keyboard().key(Key::Enter)));

    play(InputScript().keyUp(Key::Space).stick(GamepadStick::Left, {0.0f, 0.6f}), 1);
    // Run after the frame with the release in it. Space is up by now and drops out, while the
    // stick at 0.6 is still far enough out to stay.
    held.forgetReleased(*input);
    EXPECT_FALSE(held.held(keyboard().key(Key::Space)));
    EXPECT_TRUE(held.held(gamepad().leftStick()));  // eased, not let go
    play(InputScript().keyDown(Key::Space), 1);
    held.forgetReleased(*input);
    EXPECT_FALSE(held.held(keyboard().key(Key::Space)));  // a new press
    // No script has let the stick go, so clear() has to drop a control that is still held.
    held.clear();
    EXPECT_TRUE(held.empty());
}

}  // namespace
}  // namespace engine::testing
