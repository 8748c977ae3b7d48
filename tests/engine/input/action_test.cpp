/*
 * Drives input actions through whole frames and checks which callbacks come out. A test queues
 * key, button or stick changes, by hand or from an InputScript, runs frames, and reads the notes
 * an ActionRecorder has gathered since the last take(). Queued changes reach an action only when a
 * frame runs, so the order of queue, frame and take gives each expected list its meaning. Other
 * tests switch actions off and on, or remove a device, while controls are held.
 */
#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "input_fixture.hpp"

namespace engine::testing {
namespace {

// Gives each test its own copy of the game's asset, already enabled. A fatal failure in SetUp
// keeps the test body from running, so tests may use `asset` without checking it.
class ActionTest : public InputTest {
  protected:
    void SetUp() override {
        asset = loadCharacterControl();
        ASSERT_TRUE(asset);
        asset->enable();
    }
    // The asset goes before the base fixture, because its actions refer to controls that belong to
    // the input devices.
    void TearDown() override {
        asset.reset();
        InputTest::TearDown();
    }
    // The path must name an action of the asset: findAction gives null for an unknown one, and the
    // result is dereferenced at once.
    InputAction& action(const char* path) { return *asset->findAction(path); }

    std::unique_ptr<InputActionAsset> asset;
};

// The held keys add up to a vector that is brought to length one: W and D give (1, 1), whose
// length is about 1.414, so each part becomes about 0.707. Opposite keys cancel first, so W, S and
// D give (1, 0) at full length.
TEST_F(ActionTest, WasdGivesUnitVectorsNormalisedOnDiagonals) {
    InputAction& move = action("Gameplay/Move");
    const struct {
        std::vector<Key> held;
        Vector2 expected;
    } cases[] = {
        {{Key::W}, {0, 1}},
        {{Key::S}, {0, -1}},
        {{Key::A}, {-1, 0}},
        {{Key::D}, {1, 0}},
        {{Key::W, Key::D}, {0.70710678f, 0.70710678f}},
        {{Key::W, Key::A}, {-0.70710678f, 0.70710678f}},
        {{Key::S, Key::D}, {0.70710678f, -0.70710678f}},
        {{Key::S, Key::A}, {-0.70710678f, -0.70710678f}},
        {{Key::W, Key::S}, {0, 0}},
        {{Key::W, Key::S, Key::D}, {1, 0}},
        {{Key::A, Key::D, Key::S}, {0, -1}},
    };
    ActionRecorder recorder(move);
    for (const auto& c : cases) {
        SCOPED_TRACE(describe(c.expected));
        for (Key key : c.held) {
            // All keys of a case go down before a single frame runs, so there must be one callback
            // for the combined direction and none for the keys on the way to it.
            input->queueKey(keyboard(), key, true);
        }
        frames(1);
        const std::vector<std::string> notes = recorder.take();
        if (c.expected == Vector2{}) {
            EXPECT_TRUE(notes.empty());  // keys that cancel out do not move
        } else {
            EXPECT_EQ(notes, std::vector<std::string>{"performed " + describe(c.expected)});
            // The recorder's text is rounded, 0.7071 showing as 0.71, so the value itself is
            // compared as well.
            EXPECT_TRUE(approxEqual(move.readValue<Vector2>(), c.expected, 1e-6f));
        }
        for (Key key : c.held) {
            input->queueKey(keyboard(), key, false);
        }
        frames(1);
        // Keys that cancelled out never performed, so their release has nothing to cancel.
        // Otherwise the keys of a diagonal go up in one frame, and no remaining direction is
        // reported in between.
        EXPECT_EQ(recorder.take(), c.expected == Vector2{}
                                       ? std::vector<std::string>{}
                                       : std::vector<std::string>{"canceled (0, 0)"});
    }
}

// Here the keys come up in separate steps. With W gone the vector is (1, 0), still away from rest,
// so the action performs again and is cancelled only when D comes up too.
TEST_F(ActionTest, ReleasingOneKeyOfADiagonalPerformsTheRemainingDirection) {
    InputAction& move = action("Gameplay/Move");
    ActionRecorder recorder(move);
    keys({{Key::W, true}, {Key::D, true}});
    keys({{Key::W, false}});
    keys({{Key::D, false}});
    EXPECT_EQ(recorder.take(), (std::vector<std::string>{"performed (0.71, 0.71)",
                                                         "performed (1, 0)", "canceled (0, 0)"}));
}

// Press, hold and release, for each kind of control the game's actions use.
TEST_F(ActionTest, PressesAndStickMovesArePerformedAndTheirReleasesCancelled) {
    // expected[n] is what the action reports in frame n, counted from the call to play(). An empty
    // list is a check too: a held control must not report again while its value stays the same.
    // PassThrough actions such as MoveGamepad skip 'started' and perform at each new value, even
    // the trigger's 0.25. Mouse moves within one frame add up, so (4, -2) and (1, 0) give (5, -2).
    const struct {
        const char* action;
        InputScript script;  // frames 0..4
        std::vector<std::string> expected[5];
    } cases[] = {
        {"Gameplay/Jump",
         InputScript().atFrame(1).keyDown(Key::Space).atFrame(3).keyUp(Key::Space),
         {{}, {"started 1", "performed 1"}, {}, {"canceled 0"}, {}}},
        {"Gameplay/JumpGamePad",
         InputScript()
             .atFrame(1)
             .gamepadButtonDown(GamepadButton::South)
             .atFrame(2)
             .gamepadButtonUp(GamepadButton::South),
         {{}, {"started 1", "performed 1"}, {"canceled 0"}, {}, {}}},
        {"Gameplay/MouseAttack",
         InputScript()
             .atFrame(0)
             .mouseButtonDown(MouseButton::Left)
             .atFrame(4)
             .mouseButtonUp(MouseButton::Left),
         {{"started 1", "performed 1"}, {}, {}, {}, {"canceled 0"}}},
        {"Gameplay/MoveGamepad",
         InputScript()
             .atFrame(1)
             .stick(GamepadStick::Left, {0.5f, 0})
             .atFrame(2)
             .stick(GamepadStick::Left, {1, 0})
             .atFrame(4)
             .stick(GamepadStick::Left, {0, 0}),
         {{}, {"performed (0.5, 0)"}, {"performed (1, 0)"}, {}, {"canceled (0, 0)"}}},
        {"Gameplay/CameraMoveGamepad",
         InputScript()
             .atFrame(0)
             .stick(GamepadStick::Right, {1, 0})
             .atFrame(1)
             .stick(GamepadStick::Right, {0, 0}),
         {{"performed (1, 0)"}, {"canceled (0, 0)"}, {}, {}, {}}},
        {"Gameplay/AttackGamepad",
         InputScript()
             .atFrame(0)
             .gamepadButtonDown(GamepadButton::RightTrigger, 0.25f)
             .atFrame(1)
             .gamepadButtonDown(GamepadButton::RightTrigger, 1.0f)
             .atFrame(2)
             .gamepadButtonUp(GamepadButton::RightTrigger),
         {{"performed 0.25"}, {"performed 1"}, {"canceled 0"}, {}, {}}},
        // Mouse movement lasts one frame: the next frame's rest cancels it.
        {"Gameplay/CameraMove",
         InputScript().atFrame(1).mouseMoveBy({4, -2}).mouseMoveBy({1, 0}),
         {{}, {"performed (5, -2)"}, {"canceled (0, 0)"}, {}, {}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        // The recorder lives for one case, and each script brings its control back to rest within
        // the five frames, so nothing held is carried into the next case.
        ActionRecorder recorder(action(c.action));
        scripted().play(c.script);
        for (int frame = 0; frame < 5; ++frame) {
            SCOPED_TRACE(frame);
            frames(1);
            EXPECT_EQ(recorder.take(), c.expected[frame]);
        }
    }
}

TEST_F(ActionTest, AnAnalogTriggerPressesAButtonActionAtThePressPointWithHysteresis) {
    // A Button action on a trigger: pressed at 0.5, released only below 0.375.
    auto text = readFile(characterControlPath());
    // The id after the type ties the match to AttackGamepad, since other actions are PassThrough
    // too. The line break and indentation inside the raw string are part of the match and must
    // agree with the asset file.
    const std::string from = R"("type": "PassThrough",
                    "id": "876e4a69)";
    ASSERT_NE(text.find(from), std::string::npos);
    text.replace(text.find(from), from.size(), R"("type": "Button",
                    "id": "876e4a69)");
    auto buttonAsset = InputActionAsset::fromJson(text);
    ASSERT_TRUE(buttonAsset.ok()) << buttonAsset.error();
    InputAction& attack = *(*buttonAsset)->findAction("Gameplay/AttackGamepad");
    attack.enable();
    ActionRecorder recorder(attack);
    // 0.3 is below the press point and 0.6 presses. 0.4 is under 0.5 but not under 0.375, so the
    // press holds, and 0.9 is a change within the same press, which a Button action does not
    // report. The second 0.3 releases, and 'canceled' carries that value and not zero.
    const struct {
        float trigger;
        std::vector<std::string> expected;
    } steps[] = {
        {0.3f, {}},
        {0.6f, {"started 0.6", "performed 0.6"}},
        {0.4f, {}},
        {0.9f, {}},
        {0.3f, {"canceled 0.3"}},
        {0.0f, {}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.trigger);
        input->queueWrite(gamepad().rightTrigger(), step.trigger);
        frames(1);
        EXPECT_EQ(recorder.take(), step.expected);
    }
}

// Four changes are queued for one frame but take three to play out, because a second change to the
// same key or stick waits. Frame one shows the key press, by frame two come the key release and
// the stick's push, and frame three brings the stick back to rest. Applied all at once, the tap
// and the flick would leave no trace.
TEST_F(ActionTest, APressAndReleaseInsideOneFrameAreBothSeen) {
    ActionRecorder jump(action("Gameplay/Jump"));
    ActionRecorder look(action("Gameplay/CameraMoveGamepad"));
    InputScript script;
    script.atFrame(0)
        .keyDown(Key::Space)
        .keyUp(Key::Space)
        .stick(GamepadStick::Right, {0, 1})
        .stick(GamepadStick::Right, {0, 0});
    scripted().play(script);
    frames(1);
    EXPECT_TRUE(input->keyPressedThisFrame(Key::Space));
    EXPECT_EQ(jump.take(), (std::vector<std::string>{"started 1", "performed 1"}));
    frames(1);
    EXPECT_TRUE(input->keyReleasedThisFrame(Key::Space));
    EXPECT_EQ(jump.take(), std::vector<std::string>{"canceled 0"});
    EXPECT_EQ(look.take(), std::vector<std::string>{"performed (0, 1)"});
    frames(1);
    EXPECT_EQ(look.take(), std::vector<std::string>{"canceled (0, 0)"});
}

TEST_F(ActionTest, AVirtualGamepadWrittenByPathFiresTheBoundActions) {
    ActionRecorder move(action("Gameplay/MoveGamepad"));
    ActionRecorder jump(action("Gameplay/JumpGamePad"));
    // The write names a layout and no device, so the input system supplies a virtual gamepad, and
    // the bound actions must respond to it as to any other.
    ASSERT_TRUE(input->writeControl("<Gamepad>/leftStick", Vector2{0, 1}));
    ASSERT_TRUE(input->writeControl("<Gamepad>/buttonSouth", 1.0f));
    frames(1);
    EXPECT_EQ(move.take(), std::vector<std::string>{"performed (0, 1)"});
    EXPECT_EQ(jump.take(), (std::vector<std::string>{"started 1", "performed 1"}));

    InputDevice* pad = input->virtualDevice(DeviceLayout::Gamepad);
    ASSERT_NE(pad, nullptr);
    EXPECT_TRUE(pad->isVirtual());
    EXPECT_EQ(&action("Gameplay/MoveGamepad").activeControl()->device(), pad);
    EXPECT_EQ(input->gamepad(), pad);  // the last gamepad used is the one polling reads

    // Values stay until written again, like a held stick.
    frames(3);
    EXPECT_TRUE(move.take().empty());
    ASSERT_TRUE(input->writeControl("<Gamepad>/leftStick", Vector2{0, 0}));
    ASSERT_TRUE(input->writeControl("<Gamepad>/buttonSouth", 0.0f));
    frames(1);
    EXPECT_EQ(move.take(), std::vector<std::string>{"canceled (0, 0)"});
    EXPECT_EQ(jump.take(), std::vector<std::string>{"canceled 0"});
    EXPECT_EQ(input->virtualDevice(DeviceLayout::Gamepad), pad);  // one virtual pad, reused
}

TEST_F(ActionTest, WritesByPathThatCannotBeDoneAreErrors) {
    // Three kinds of refusal: a path that leads to no control, a value whose type does not fit the
    // control, and a control such as shift that is worked out from others and cannot be written
    // itself.
    const struct {
        const char* path;
        InputValue value;
        const char* error;
    } cases[] = {
        {"Gamepad/leftStick", Vector2{1, 0}, "does not start with a <Layout>"},
        {"<Joystick>/stick", Vector2{1, 0}, "names no known layout"},
        {"<Gamepad>/rightPaddle", 1.0f, "has no control 'rightPaddle'"},
        {"<Gamepad>/buttonSouth", Vector2{1, 0}, "cannot write a Vector2"},
        {"<Gamepad>/leftStick", 1.0f, "cannot write a float"},
        {"<Keyboard>/shift", 1.0f, "it follows other state"},
        {"<Touchscreen>/primaryTouch/position", Vector2{1, 0}, "it follows other state"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        ScopedLogCapture capture;
        const bool written = std::holds_alternative<float>(c.value)
                                 ? input->writeControl(c.path, std::get<float>(c.value))
                                 : input->writeControl(c.path, std::get<Vector2>(c.value));
        EXPECT_FALSE(written);
        EXPECT_TRUE(capture.sink().contains(LogSeverity::Error, c.error));
    }
}

TEST_F(ActionTest, DisabledActionsAndMapsStaySilentAndDisablingCancelsWhatIsHeld) {
    InputAction& jump = action("Gameplay/Jump");
    InputAction& dash = action("Gameplay/Dash");
    ActionRecorder jumps(jump);
    ActionRecorder dashes(dash);

    // Only Jump is off while its map stays on, so the same input must be reported by Dash and not
    // by Jump.
    jump.disable();
    keys({{Key::Space, true}, {Key::LeftShift, true}});
    EXPECT_TRUE(jumps.take().empty());
    EXPECT_EQ(dashes.take(), (std::vector<std::string>{"started 1", "performed 1"}));
    EXPECT_EQ(jump.phase(), InputActionPhase::Disabled);
    EXPECT_EQ(dash.phase(), InputActionPhase::Performed);

    asset->map(0).disable();  // shift still held
    // No frame runs between the disable and this check, so the cancel has to be sent from within
    // disable() itself.
    EXPECT_EQ(dashes.take(), std::vector<std::string>{"canceled 0"});
    EXPECT_FALSE(asset->map(0).enabled());
    keys({{Key::Space, false}, {Key::LeftShift, false}});
    // Space goes down while the whole map is off and stays down, which sets up the enabling of
    // Jump over a held key below.
    keys({{Key::Space, true}});
    EXPECT_TRUE(jumps.take().empty());
    EXPECT_TRUE(dashes.take().empty());

    // A key already down when its action comes on is not a press; the next one is.
    jump.enable();
    frames(1);
    EXPECT_TRUE(jumps.take().empty());
    // The press was never reported, so letting go must not give a 'canceled' either.
    keys({{Key::Space, false}});
    EXPECT_TRUE(jumps.take().empty());
    keys({{Key::Space, true}});
    EXPECT_EQ(jumps.take(), (std::vector<std::string>{"started 1", "performed 1"}));
}

TEST_F(ActionTest, AValueActionReportsAControlAlreadyActuatedWhenEnabled) {
    // Value actions check where their controls stand; PassThrough ones wait for a change.
    auto text = readFile(characterControlPath());
    const std::string from = R"("type": "PassThrough",
                    "id": "4558b6b3)";
    ASSERT_NE(text.find(from), std::string::npos);
    text.replace(text.find(from), from.size(), R"("type": "Value",
                    "id": "4558b6b3)");
    auto valueAsset = InputActionAsset::fromJson(text);
    ASSERT_TRUE(valueAsset.ok()) << valueAsset.error();
    InputAction& valueMove = *(*valueAsset)->findAction("Gameplay/MoveGamepad");
    InputAction& passMove = action("Gameplay/MoveGamepad");
    // Both actions have to be off while the stick is pushed; valueMove has not been enabled yet,
    // but SetUp has enabled this one.
    passMove.disable();

    input->queueWrite(gamepad().leftStick(), Vector2{0, -1});
    frames(1);
    ActionRecorder value(valueMove);
    ActionRecorder pass(passMove);
    valueMove.enable();
    passMove.enable();
    frames(1);
    EXPECT_EQ(value.take(), (std::vector<std::string>{"started (0, -1)", "performed (0, -1)"}));
    EXPECT_TRUE(pass.take().empty());
    input->queueWrite(gamepad().leftStick(), Vector2{0, 0});
    frames(1);
    EXPECT_EQ(value.take(), std::vector<std::string>{"canceled (0, 0)"});
    EXPECT_TRUE(pass.take().empty());  // it never saw the stick leave rest
}

TEST_F(ActionTest, RemovingADeviceCancelsWhatItWasHolding) {
    Gamepad& pad = input->addDevice<Gamepad>("Second Pad");
    ActionRecorder move(action("Gameplay/MoveGamepad"));
    ActionRecorder jump(action("Gameplay/JumpGamePad"));
    input->queueWrite(pad.leftStick(), Vector2{1, 0});
    input->queueWrite(pad.button(GamepadButton::South), 1.0f);
    frames(1);
    EXPECT_EQ(move.take(), std::vector<std::string>{"performed (1, 0)"});
    EXPECT_EQ(jump.take(), (std::vector<std::string>{"started 1", "performed 1"}));
    input->removeDevice(pad);
    // Checked before the next frame: removal must drop the pointer to the pad's control at once,
    // while the 'canceled' callbacks are looked for after a frame.
    EXPECT_EQ(action("Gameplay/MoveGamepad").activeControl(), nullptr);
    frames(1);
    EXPECT_EQ(move.take(), std::vector<std::string>{"canceled (0, 0)"});
    EXPECT_EQ(jump.take(), std::vector<std::string>{"canceled 0"});
}

TEST_F(ActionTest, ListenersMayDisableTheirOwnMapWhileTheFrameRuns) {
    // As the round's end does from inside an input notification.
    InputAction& dash = action("Gameplay/Dash");
    ActionRecorder jumps(action("Gameplay/Jump"));
    // Switches the asset off from inside a callback, while the frame is still going through the
    // actions, so that walk has to cope with actions being disabled under it.
    dash.performed.subscribe([this](const InputAction::CallbackContext&) { asset->disable(); });
    keys({{Key::Space, true}, {Key::LeftShift, true}});
    EXPECT_FALSE(asset->enabled());
    EXPECT_TRUE(jumps.take().empty());  // Jump comes after Dash and was switched off first
    // Shift is still down, and a held key is no press for an action just enabled, so Dash stays
    // silent and its listener does not disable the asset again. Space has to come up first for the
    // same reason.
    asset->enable();
    keys({{Key::Space, false}});
    keys({{Key::Space, true}});
    EXPECT_EQ(jumps.take(), (std::vector<std::string>{"started 1", "performed 1"}));
}

TEST_F(ActionTest, ReadingAValueOfTheWrongTypeIsAnError) {
    keys({{Key::Space, true}});
    InputAction& jump = action("Gameplay/Jump");
    EXPECT_EQ(jump.readValue<float>(), 1.0f);
    // A mismatch gives a zero vector and a logged error. The capture starts after the float read,
    // which is the valid one.
    ScopedLogCapture capture;
    EXPECT_EQ(jump.readValue<Vector2>(), Vector2{});
    EXPECT_TRUE(capture.sink().contains(
        LogSeverity::Error,
        "cannot read a Vector2 from action 'Gameplay/Jump': its bindings give"));
}

}  // namespace
}  // namespace engine::testing
