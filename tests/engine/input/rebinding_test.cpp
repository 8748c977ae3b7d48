/*
 * Drives an interactive rebinding from start to outcome with scripted keyboard, mouse and pad
 * input. A test starts listening on a binding slot, plays a script, and polls once after each
 * frame until an outcome arrives or the frames run out. A bound outcome has already put the new
 * path on the binding; a cancelled one leaves the binding as it was. Slots point into the
 * fixture's asset, so they are good only while it lives. The tables restart the devices between
 * cases, because a control still held down would not count as a new press.
 */
#include "engine/input/rebinding.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "engine/core/log.hpp"
#include "input_fixture.hpp"

namespace engine::testing {
namespace {

using Status = InteractiveRebinding::Status;

// The player's real action map, listened for with the scripted devices.
class RebindingTest : public InputTest {
  protected:
    void SetUp() override {
        asset = loadCharacterControl();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use the
        // asset without checking it again.
        ASSERT_TRUE(asset);
    }
    void TearDown() override {
        asset.reset();
        InputTest::TearDown();
    }
    // Pairs an action with an index into that action's own bindings, not the map's. For
    // Gameplay/Move, 0 is the composite and 1 its first part. The index is not checked here;
    // start() refuses a bad one.
    BindingSlot slot(std::string_view action, std::size_t index) const {
        return {asset->findAction(action), index};
    }
    // Plays the script, polling after every frame; the outcome, or nothing while it listens.
    std::optional<InteractiveRebinding::Outcome> run(InputScript script, int count = 3) {
        // One poll follows each frame, so a press is looked at in the very update it happens. The
        // first outcome ends the run early. With the default of three frames, a script may place
        // events on later frames and still be heard.
        scripted().play(std::move(script));
        for (int i = 0; i < count; ++i) {
            frames(1);
            if (auto outcome = rebinding.poll(*input)) {
                return outcome;
            }
        }
        // Nothing means the rebinding kept listening through all the frames; it does not mean a
        // cancel, which is an outcome of its own.
        return std::nullopt;
    }

    std::unique_ptr<InputActionAsset> asset;
    InteractiveRebinding rebinding;
};

struct Heard {
    const char* name;
    const char* action;
    std::size_t binding;
    RebindDevices devices;
    std::function<void(InputScript&)> press;
    // The path bound; empty for a cancel.
    const char* bound;
};

TEST_F(RebindingTest, TheNextControlOfTheDeviceKindIsBoundAndEscapeOrStartCancels) {
    // The left Ctrl row expects "<Keyboard>/ctrl": the path bound is that of the modifier as a
    // whole, not of the side pressed. The Move row rebinds a single part of the composite and
    // leaves its siblings alone.
    const Heard cases[] = {
        {"key", "Gameplay/Jump", 0, RebindDevices::KeyboardMouse,
         [](InputScript& s) { s.keyDown(Key::K); }, "<Keyboard>/k"},
        {"mouse button", "Gameplay/Jump", 0, RebindDevices::KeyboardMouse,
         [](InputScript& s) { s.mouseButtonDown(MouseButton::Right); }, "<Mouse>/rightButton"},
        {"a side of a modifier key", "Gameplay/Dash", 0, RebindDevices::KeyboardMouse,
         [](InputScript& s) { s.keyDown(Key::LeftCtrl); }, "<Keyboard>/ctrl"},
        {"part of WASD", "Gameplay/Move", 1, RebindDevices::KeyboardMouse,
         [](InputScript& s) { s.keyDown(Key::UpArrow); }, "<Keyboard>/upArrow"},
        {"pad button", "Gameplay/JumpGamePad", 0, RebindDevices::Gamepad,
         [](InputScript& s) { s.gamepadButtonDown(GamepadButton::North); },
         "<Gamepad>/buttonNorth"},
        {"trigger", "Gameplay/AttackGamepad", 0, RebindDevices::Gamepad,
         [](InputScript& s) { s.gamepadButtonDown(GamepadButton::LeftTrigger); },
         "<Gamepad>/leftTrigger"},
        {"d-pad direction", "Gameplay/NextSpellGamepad", 0, RebindDevices::Gamepad,
         [](InputScript& s) { s.gamepadButtonDown(GamepadButton::DpadUp); }, "<Gamepad>/dpad/up"},
        {"stick for a stick", "Gameplay/MoveGamepad", 0, RebindDevices::Gamepad,
         [](InputScript& s) {
             s.stick(GamepadStick::Right, {0.0f, -0.9f});
         },
         "<Gamepad>/rightStick"},
        {"escape", "Gameplay/Jump", 0, RebindDevices::KeyboardMouse,
         [](InputScript& s) { s.keyDown(Key::Escape); }, ""},
        {"pad start", "Gameplay/JumpGamePad", 0, RebindDevices::Gamepad,
         [](InputScript& s) { s.gamepadButtonDown(GamepadButton::Start); }, ""},
    };
    for (const Heard& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes the binding made by the case before, so the path kept below and any comparison
        // start from the map's own bindings.
        asset->removeAllBindingOverrides();
        const BindingSlot target = slot(c.action, c.binding);
        // Copied before listening starts, so a cancel can be checked against what was really
        // there.
        const std::string before = target.binding().effectivePath();
        ASSERT_TRUE(rebinding.start(target, c.devices));
        InputScript script;
        c.press(script);
        const auto outcome = run(std::move(script));
        ASSERT_TRUE(outcome);
        EXPECT_FALSE(rebinding.listening());
        // An empty string marks the cancel cases, so looking at its first character is enough.
        if (*c.bound) {
            EXPECT_EQ(outcome->status, Status::Bound);
            EXPECT_EQ(outcome->path, c.bound);
            // Read from the binding itself, which shows that the path was applied along with the
            // outcome and that the caller has nothing left to do.
            EXPECT_EQ(target.binding().effectivePath(), c.bound);
        } else {
            EXPECT_EQ(outcome->status, Status::Cancelled);
            EXPECT_EQ(target.binding().effectivePath(), before);
        }
        restart();  // every control back at rest for the next case
    }
}

TEST_F(RebindingTest, NoiseAndTheOtherDeviceKindAreNotHeard) {
    // The values sit below what counts as a deliberate press: a stick at (0.3, 0.2) is about 0.36
    // from the centre, and the trigger goes to 0.3. The stick at full tilt fails for another
    // reason: the binding wants a button. The last row is the reverse, a button offered to a stick
    // binding.
    const Heard cases[] = {
        {"mouse motion", "Gameplay/Jump", 0, RebindDevices::KeyboardMouse,
         [](InputScript& s) {
             s.mouseMoveBy({40.0f, 12.0f}).atFrame(1).mouseMoveTo({5, 5});
         },
         ""},
        {"scroll wheel", "Gameplay/Jump", 0, RebindDevices::KeyboardMouse,
         [](InputScript& s) {
             s.scroll({0.0f, 2.0f});
         },
         ""},
        {"a pad button for the keyboard", "Gameplay/Jump", 0, RebindDevices::KeyboardMouse,
         [](InputScript& s) { s.gamepadButtonDown(GamepadButton::South); }, ""},
        {"a key for the pad", "Gameplay/JumpGamePad", 0, RebindDevices::Gamepad,
         [](InputScript& s) { s.keyDown(Key::Space); }, ""},
        {"a stick resting off centre", "Gameplay/MoveGamepad", 0, RebindDevices::Gamepad,
         [](InputScript& s) {
             s.stick(GamepadStick::Left, {0.3f, 0.2f});
         },
         ""},
        {"a stick for a button", "Gameplay/JumpGamePad", 0, RebindDevices::Gamepad,
         [](InputScript& s) {
             s.stick(GamepadStick::Left, {1.0f, 0.0f});
         },
         ""},
        {"a trigger brushed", "Gameplay/JumpGamePad", 0, RebindDevices::Gamepad,
         [](InputScript& s) { s.gamepadButtonDown(GamepadButton::RightTrigger, 0.3f); }, ""},
        {"a button for a stick", "Gameplay/MoveGamepad", 0, RebindDevices::Gamepad,
         [](InputScript& s) { s.gamepadButtonDown(GamepadButton::South); }, ""},
    };
    for (const Heard& c : cases) {
        SCOPED_TRACE(c.name);
        const BindingSlot target = slot(c.action, c.binding);
        const std::string before = target.binding().effectivePath();
        ASSERT_TRUE(rebinding.start(target, c.devices));
        InputScript script;
        c.press(script);
        EXPECT_FALSE(run(std::move(script)));
        EXPECT_TRUE(rebinding.listening());
        EXPECT_EQ(target.binding().effectivePath(), before);
        // cancel() ends the listening, and the next poll hands out the result, so calling code can
        // treat it like a cancel made by the player.
        rebinding.cancel();
        const auto cancelled = rebinding.poll(*input);
        ASSERT_TRUE(cancelled);
        EXPECT_EQ(cancelled->status, Status::Cancelled);
        restart();
    }
}

TEST_F(RebindingTest, OnlyAPressAfterListeningStartsCounts) {
    // Held before, and pressed in the very update listening starts: neither binds.
    play(InputScript().keyDown(Key::K), 1);
    input->queueKey(keyboard(), Key::L, true);
    // Updated by hand instead of through a script, so that start() and the first poll both fall
    // after this update and before the next one.
    input->update();
    ASSERT_TRUE(rebinding.start(slot("Gameplay/Jump", 0), RebindDevices::KeyboardMouse));
    EXPECT_FALSE(rebinding.poll(*input));
    // Two more frames with K and L still down: a key held over from before must not bind late
    // either.
    EXPECT_FALSE(run(InputScript(), 2));
    // Letting K go is not a press, so M is the first thing to count.
    const auto outcome = run(InputScript().keyUp(Key::K).keyDown(Key::M));
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->path, "<Keyboard>/m");
}

TEST_F(RebindingTest, TheOutcomeNamesTheOtherBindingsOnThatControlAndTheBindingWorks) {
    asset->enable();
    const BindingSlot jump = slot("Gameplay/Jump", 0);
    ASSERT_TRUE(rebinding.start(jump, RebindDevices::KeyboardMouse));
    auto outcome = run(InputScript().keyDown(Key::E));
    ASSERT_TRUE(outcome);
    // Attack is on E in the map itself. The slot being rebound is on E as well by now, but it is
    // left out of its own conflicts.
    ASSERT_EQ(outcome->conflicts.size(), 1u);
    EXPECT_EQ(outcome->conflicts[0], slot("Gameplay/Attack", 0));
    // With an empty slot nothing is left out, so both Jump, now on E, and Attack are found.
    EXPECT_EQ(bindingConflicts(*asset->findActionMap("Gameplay"), "<KEYBOARD>/E", {}).size(), 2u)
        << "paths compare without regard to case";
    EXPECT_TRUE(bindingConflicts(*asset->findActionMap("Gameplay"), "", {}).empty());

    // E is still down from the rebinding. It has to come up first, or the press counted below
    // would not be a new one.
    play(InputScript().keyUp(Key::E), 2);
    int jumps = 0;
    const Subscription token = jump.action->performed.subscribe([&](const auto&) { ++jumps; });
    // Space was Jump's own key; once overridden, it must no longer work the action.
    play(InputScript().keyDown(Key::Space).atFrame(1).keyUp(Key::Space), 3);
    EXPECT_EQ(jumps, 0);
    play(InputScript().keyDown(Key::E).atFrame(1).keyUp(Key::E), 3);
    EXPECT_EQ(jumps, 1);
    jump.action->performed.unsubscribe(token);

    // Choosing the map's own control again is no override at all.
    ASSERT_TRUE(rebinding.start(jump, RebindDevices::KeyboardMouse));
    outcome = run(InputScript().keyDown(Key::Space));
    ASSERT_TRUE(outcome);
    // The override is removed, not set to the same path as the map's, so the binding counts as
    // unchanged again.
    EXPECT_FALSE(jump.binding().overridePath);
    EXPECT_TRUE(outcome->conflicts.empty());
}

// Either key of Shift, Ctrl or Alt binds both, as the map's own Dash has Shift: the other key
// works the action too, and Dash is back on its own binding from either Shift key.
TEST_F(RebindingTest, EitherKeyOfAModifierBindsBothSides) {
    const struct {
        Key pressed;
        Key other;
        const char* bound;
    } cases[] = {
        {Key::LeftShift, Key::RightShift, "<Keyboard>/shift"},
        {Key::RightShift, Key::LeftShift, "<Keyboard>/shift"},
        {Key::LeftCtrl, Key::RightCtrl, "<Keyboard>/ctrl"},
        {Key::RightCtrl, Key::LeftCtrl, "<Keyboard>/ctrl"},
        {Key::LeftAlt, Key::RightAlt, "<Keyboard>/alt"},
        {Key::RightAlt, Key::LeftAlt, "<Keyboard>/alt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(controlName(c.pressed)));
        // The case before left Jump, and perhaps Dash, on another modifier. Without this the
        // conflicts found at the end would depend on the order of the cases.
        asset->removeAllBindingOverrides();
        asset->enable();
        const BindingSlot jump = slot("Gameplay/Jump", 0);
        ASSERT_TRUE(rebinding.start(jump, RebindDevices::KeyboardMouse));
        const auto jumped = run(InputScript().keyDown(c.pressed));
        ASSERT_TRUE(jumped);
        EXPECT_EQ(jumped->path, c.bound);
        EXPECT_EQ(jump.binding().effectivePath(), c.bound);
        // Brings the first key up, so that the press of the other side stands alone. Both feed the
        // same combined control, which would otherwise be held already.
        play(InputScript().keyUp(c.pressed), 2);
        int jumps = 0;
        const Subscription token = jump.action->performed.subscribe([&](const auto&) { ++jumps; });
        play(InputScript().keyDown(c.other).atFrame(1).keyUp(c.other), 3);
        EXPECT_EQ(jumps, 1) << "the other key works it too";
        // The callback holds a reference to this pass's counter, so it must be gone before the
        // counter is.
        jump.action->performed.unsubscribe(token);

        const BindingSlot dash = slot("Gameplay/Dash", 0);
        ASSERT_TRUE(rebinding.start(dash, RebindDevices::KeyboardMouse));
        const auto dashed = run(InputScript().keyDown(c.pressed));
        ASSERT_TRUE(dashed);
        EXPECT_EQ(dash.binding().effectivePath(), c.bound);
        // Dash is on Shift in the map, so choosing Shift clears its override, while Ctrl and Alt
        // leave one behind.
        const bool shift = std::string_view(c.bound) == "<Keyboard>/shift";
        EXPECT_EQ(dash.binding().overridePath.has_value(), !shift)
            << "Shift is the map's own binding for Dash";
        // Jump was put on the same modifier a few lines up, so it is the one conflict; Dash, the
        // slot being bound, is not listed.
        EXPECT_EQ(dashed->conflicts, (std::vector<BindingSlot>{jump}));
        restart();
    }
}

// A side key kept in an overrides file from before (Jump on Left Shift alone) shares its press
// with Shift, and not with the other side.
TEST_F(RebindingTest, ASideKeySharesItsPressWithBothSidesOnly) {
    const BindingSlot jump = slot("Gameplay/Jump", 0);
    const BindingSlot dash = slot("Gameplay/Dash", 0);
    // Set directly, because listening would turn a left Shift press into "<Keyboard>/shift" and
    // never produce a side key.
    ASSERT_TRUE(jump.action->applyBindingOverride(0, "<Keyboard>/leftShift"));
    const InputActionMap& map = *asset->findActionMap("Gameplay");
    // The slot passed last is left out of the answer. Asking for Shift without Dash finds Jump on
    // the left key; asking for the left key without Jump finds Dash on Shift, so the overlap
    // counts from both directions.
    EXPECT_EQ(bindingConflicts(map, "<Keyboard>/shift", dash), (std::vector<BindingSlot>{jump}));
    EXPECT_EQ(bindingConflicts(map, "<keyboard>/LEFTSHIFT", jump),
              (std::vector<BindingSlot>{dash}));
    // Nothing is left out here, yet Jump is missing: the left and the right key share no press.
    // Dash is found because Shift covers both.
    EXPECT_EQ(bindingConflicts(map, "<Keyboard>/rightShift", {}), (std::vector<BindingSlot>{dash}));
    EXPECT_TRUE(bindingConflicts(map, "<Keyboard>/leftCtrl", {}).empty());
}

TEST_F(RebindingTest, ACompositeOrAMissingBindingIsRefused) {
    ScopedLogCapture capture;
    // Three ways for a slot to be unusable: a composite, which has no control of its own to
    // replace; index 1 on an action with a single binding; and an empty slot with no action.
    EXPECT_FALSE(rebinding.start(slot("Gameplay/Move", 0), RebindDevices::KeyboardMouse));
    EXPECT_FALSE(rebinding.start(slot("Gameplay/Jump", 1), RebindDevices::KeyboardMouse));
    EXPECT_FALSE(rebinding.start({}, RebindDevices::Gamepad));
    EXPECT_FALSE(rebinding.listening());
    // Exactly one error for each refused start.
    EXPECT_EQ(capture.sink().count(LogSeverity::Error), 3u);
    // A refused start never listened, so there is no outcome to collect, not even a cancelled one.
    EXPECT_FALSE(rebinding.poll(*input));
}

}  // namespace
}  // namespace engine::testing
