/*
 * Checks that input scripts play their events when they should, and that malformed JSON scripts
 * are turned down with a useful message. A script is parsed or built first, then handed to the
 * scripted backend, and its events take effect as frames are run one by one. Device state is read
 * between frames, so the checks depend on the exact number of frames run so far.
 */
#include <gtest/gtest.h>

#include "input_fixture.hpp"

namespace engine::testing {
namespace {

using ScriptedInputTest = InputTest;

TEST_F(ScriptedInputTest, AScriptFromJsonPlaysItsEventsAtTheirFramesAndTimes) {
    // The events are not listed in playing order: an event's frame or time decides when it plays,
    // not its place in the list. Key names are accepted in either case. The one timed event, at
    // 0.05 s, lands on frame 3, since 3 / 60 = 0.05.
    const auto script = InputScript::fromJson(R"({"events": [
        {"frame": 0, "type": "keyDown", "key": "W"},
        {"frame": 2, "type": "keyUp", "key": "w"},
        {"time": 0.05, "type": "gamepadButtonDown", "button": "buttonEast"},
        {"frame": 1, "type": "stick", "stick": "right", "value": [0.5, -0.5]},
        {"frame": 1, "type": "touchBegin", "finger": 2, "position": [10, 20]},
        {"frame": 2, "type": "touchMove", "finger": 2, "position": [15, 20]},
        {"frame": 4, "type": "touchEnd", "finger": 2},
        {"frame": 3, "type": "write", "path": "<Gamepad>/leftTrigger", "value": 0.75},
        {"frame": 3, "type": "mouseButtonDown", "button": "middle"}
    ]})");
    // Fatal, because a failed parse leaves no script to use below.
    ASSERT_TRUE(script.ok()) << script.error();
    EXPECT_EQ(script->size(), 9u);
    scripted().play(*script);

    frames(1);  // frame 0
    EXPECT_TRUE(input->keyHeld(Key::W));
    EXPECT_EQ(touchscreen().primaryTouchState().phase, TouchPhase::None);
    frames(1);  // frame 1
    EXPECT_EQ(gamepad().rightStick().readVector2(), (Vector2{0.5f, -0.5f}));
    EXPECT_EQ(touchscreen().primaryTouchState().phase, TouchPhase::Began);
    EXPECT_FALSE(gamepad().button(GamepadButton::East).isPressed());
    frames(1);  // frame 2, 0.033 s in
    EXPECT_TRUE(input->keyReleasedThisFrame(Key::W));
    EXPECT_EQ(touchscreen().primaryTouchState().phase, TouchPhase::Moved);
    EXPECT_FALSE(gamepad().button(GamepadButton::East).isPressed());
    frames(1);  // frame 3, 0.05 s in
    EXPECT_TRUE(gamepad().button(GamepadButton::East).wasPressedThisFrame());
    EXPECT_TRUE(input->mouseButtonPressedThisFrame(MouseButton::Middle));
    // The write event goes to a virtual gamepad, separate from the scripted one, and that device
    // is checked for null before use.
    ASSERT_NE(input->virtualDevice(DeviceLayout::Gamepad), nullptr);
    EXPECT_FLOAT_EQ(
        input->virtualDevice(DeviceLayout::Gamepad)->findControl("leftTrigger")->readFloat(),
        0.75f);
    // The touch still has to end on frame 4, so the script is not finished although its other
    // events have played.
    EXPECT_FALSE(scripted().finished());
    frames(1);  // frame 4
    EXPECT_EQ(touchscreen().primaryTouchState().phase, TouchPhase::Ended);
    // The touchEnd event gave no position, so the touch ends where it last moved to.
    EXPECT_EQ(touchscreen().primaryTouchState().position, (Vector2{15, 20}));
    EXPECT_TRUE(scripted().finished());
}

TEST_F(ScriptedInputTest, FramesCountFromWhenTheScriptStarts) {
    // If frames were counted from the start of the program, frame 1 would be long past and Q would
    // go down at once. Counted from play, Q goes down in the second frame after it.
    frames(10);
    scripted().play(InputScript().atFrame(1).keyDown(Key::Q));
    frames(1);
    EXPECT_FALSE(input->keyHeld(Key::Q));
    frames(1);
    EXPECT_TRUE(input->keyPressedThisFrame(Key::Q));
}

TEST(InputScriptJson, BadScriptsGiveAnErrorNamingTheEvent) {
    // The expected text is only a fragment looked for inside the message, so messages may say
    // more. Some rows also pin the index of the event at fault.
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"{", "input script"},
        {R"({"steps": []})", "an 'events' list"},
        {R"({"events": [{"type": "keyDown", "key": "w"}]})", "events[0]: give either"},
        {R"({"events": [{"frame": 1, "time": 1, "type": "keyDown", "key": "w"}]})",
         "give either 'frame' or 'time'"},
        {R"({"events": [{"frame": -1, "type": "keyDown", "key": "w"}]})", "'frame' must be"},
        {R"({"events": [{"frame": 0, "type": "keyDown", "key": "wasd"}]})", "no key named 'wasd'"},
        {R"({"events": [{"frame": 0, "type": "jump"}]})", "unknown event type 'jump'"},
        {R"({"events": [{"frame": 0, "type": "stick", "stick": "left", "value": [1]}]})",
         "'value' must be [x, y]"},
        {R"({"events": [{"frame": 0, "type": "touchBegin", "position": [1, 1]}]})",
         "missing 'finger'"},
        {R"({"events": [{"frame": 0, "type": "mouseButtonDown", "button": "side"}]})",
         "no mouse button 'side'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto script = InputScript::fromJson(c.text);
        // Fatal, since the error text is read next and exists only for a failed parse.
        ASSERT_FALSE(script.ok());
        EXPECT_NE(script.error().find(c.error), std::string::npos) << script.error();
    }
}

}  // namespace
}  // namespace engine::testing
