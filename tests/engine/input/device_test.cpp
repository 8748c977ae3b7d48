/*
 * Tests the layer below the actions: control paths, the values of devices and their derived
 * controls, the frame-by-frame queries of the input system, the cursor, and the lifetime of the
 * system itself. Input is queued or scripted and becomes visible when a frame runs, so the tests
 * alternate between feeding input, running frames and reading. Devices keep their state between
 * frames, which is why the table loops put controls back to rest before the next row.
 */
#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "engine/input/control_path.hpp"
#include "engine/input/cursor.hpp"
#include "engine/input/enhanced_touch.hpp"
#include "input_fixture.hpp"

namespace engine::testing {
namespace {

using DeviceTest = InputTest;

// Needs no engine, since parsing works on the text alone.
TEST(ControlPathTest, PathsParseIntoLayoutAndControl) {
    const struct {
        const char* text;
        const char* layout;  // null: malformed
        const char* control;
    } cases[] = {
        {"<Keyboard>/w", "Keyboard", "w"},
        {"<Gamepad>/dpad/down", "Gamepad", "dpad/down"},
        {"<Touchscreen>/primaryTouch/position", "Touchscreen", "primaryTouch/position"},
        {"Keyboard/w", nullptr, nullptr},
        {"<Keyboard>", nullptr, nullptr},
        {"<Keyboard>/", nullptr, nullptr},
        {"<>/w", nullptr, nullptr},
        {"<Gamepad>/dpad//down", nullptr, nullptr},
        {"<Gamepad/leftStick", nullptr, nullptr},
        {"", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const Result<ControlPath> path = ControlPath::parse(c.text);
        // The layout column doubles as the expected outcome: null means that parsing must fail.
        ASSERT_EQ(path.ok(), c.layout != nullptr) << path.error();
        if (path) {
            EXPECT_EQ(path->layout, c.layout);
            EXPECT_EQ(path->control, c.control);
            // A parsed path must turn back into the same text, so nothing is lost or rewritten on
            // the way.
            EXPECT_EQ(path->toString(), c.text);
        }
    }
}

TEST_F(DeviceTest, PathsFindControlsOnEveryDeviceOfTheirLayout) {
    // Results are compared by address and order. South answers to both a and cross, and Pointer
    // covers the mouse and the touchscreen, with the mouse first. An unknown control or layout
    // gives an empty list.
    const struct {
        const char* path;
        std::vector<const InputControl*> expected;
    } cases[] = {
        {"<Keyboard>/w", {&keyboard().key(Key::W)}},
        {"<keyboard>/W", {&keyboard().key(Key::W)}},  // as case-blind as the bindings
        {"<Gamepad>/a", {&gamepad().button(GamepadButton::South)}},
        {"<Gamepad>/cross", {&gamepad().button(GamepadButton::South)}},
        {"<Gamepad>/triangle", {&gamepad().button(GamepadButton::North)}},
        {"<Mouse>/press", {&scripted().mouse().leftButton()}},
        {"<Pointer>/position", {&scripted().mouse().position(), &touchscreen().position()}},
        {"<Gamepad>/nothing", {}},
        {"<Joystick>/trigger", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const std::vector<InputControl*> found = input->findControls(c.path);
        // A vector of plain pointers does not convert to one of const pointers, hence the
        // element-wise copy.
        EXPECT_EQ(std::vector<const InputControl*>(found.begin(), found.end()), c.expected);
    }
}

TEST_F(DeviceTest, DerivedControlsFollowTheControlsTheyAreMadeOf) {
    // Each row writes one control and reads a related one a frame later. A stick at x = -0.5 reads
    // 0.5 on left and 0 on right, since a direction never goes negative. The pad at (1, -1) reads
    // as a vector of length 1, yet its down button is a full 1.
    const struct {
        const char* write;
        InputValue value;
        const char* read;
        InputValue expected;
    } cases[] = {
        {"<Gamepad>/leftStick", Vector2{-0.5f, 0.25f}, "<Gamepad>/leftStick/left", 0.5f},
        {"<Gamepad>/leftStick", Vector2{-0.5f, 0.25f}, "<Gamepad>/leftStick/right", 0.0f},
        {"<Gamepad>/leftStick", Vector2{-0.5f, 0.25f}, "<Gamepad>/leftStick/up", 0.25f},
        {"<Gamepad>/leftStick", Vector2{-0.5f, 0.25f}, "<Gamepad>/leftStick/x", -0.5f},
        {"<Gamepad>/dpad/up", 1.0f, "<Gamepad>/dpad", Vector2{0, 1}},
        {"<Gamepad>/dpad", Vector2{1, -1}, "<Gamepad>/dpad", Vector2{0.70710678f, -0.70710678f}},
        {"<Gamepad>/dpad", Vector2{1, -1}, "<Gamepad>/dpad/down", 1.0f},
        {"<Gamepad>/dpad", Vector2{-1, 0}, "<Gamepad>/dpad/x", -1.0f},
        {"<Keyboard>/rightShift", 1.0f, "<Keyboard>/shift", 1.0f},
        {"<Keyboard>/leftCtrl", 1.0f, "<Keyboard>/ctrl", 1.0f},
        {"<Keyboard>/f5", 1.0f, "<Keyboard>/anyKey", 1.0f},
        {"<Keyboard>/f5", 1.0f, "<Keyboard>/alt", 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.write) + " -> " + c.read);
        InputControl* written = input->findControl(c.write);
        ASSERT_NE(written, nullptr);
        if (std::holds_alternative<float>(c.value)) {
            input->queueWrite(*written, std::get<float>(c.value));
        } else {
            input->queueWrite(*written, std::get<Vector2>(c.value));
        }
        frames(1);
        const InputValue read = input->findControl(c.read)->readValue();
        // Comparing the descriptions rounds vectors to two decimals, so 0.70710678 and a close
        // result both read 0.71, and a mismatch in type shows up as well.
        EXPECT_EQ(describe(read), describe(c.expected));
        // Back to rest for the next case.
        if (std::holds_alternative<float>(c.value)) {
            // A control left pressed would leak into later rows; a held key, for example, keeps
            // anyKey at 1.
            input->queueWrite(*written, 0.0f);
        } else {
            input->queueWrite(*written, Vector2{});
        }
        frames(1);
    }
}

TEST_F(DeviceTest, KeysArePressedHeldAndReleasedFrameByFrame) {
    InputScript script;
    // Script frames count from the next frame run. Down at 0 and up at 3 means held in frames 0, 1
    // and 2, released in frame 3 and quiet in frame 4.
    script.atFrame(0).keyDown(Key::Escape).atFrame(3).keyUp(Key::Escape);
    scripted().play(script);
    const struct {
        bool pressed, held, released;
    } expected[] = {
        {true, true, false},  {false, true, false},  {false, true, false},
        {false, false, true}, {false, false, false},
    };
    for (std::size_t frame = 0; frame < std::size(expected); ++frame) {
        SCOPED_TRACE(frame);
        frames(1);
        EXPECT_EQ(input->keyPressedThisFrame(Key::Escape), expected[frame].pressed);
        EXPECT_EQ(input->keyHeld(Key::Escape), expected[frame].held);
        EXPECT_EQ(input->keyReleasedThisFrame(Key::Escape), expected[frame].released);
        EXPECT_FALSE(input->keyHeld(Key::Space));
    }
}

TEST_F(DeviceTest, MouseMovementAndScrollLastOneFrameAndThePositionStays) {
    InputScript script;
    script.atFrame(0).mouseMoveTo({100, 50}).mouseButtonDown(MouseButton::Right);
    // Movements and scrolls within one frame add up: (3, 4) + (1, 1) = (4, 5), and 1 + 2 = 3 for
    // the scroll.
    script.atFrame(1).mouseMoveBy({3, 4}).mouseMoveBy({1, 1}).scroll({0, 1}).scroll({0, 2});
    scripted().play(script);
    // The jump from the origin to (100, 50) counts as movement too. The axis is a tenth of the
    // horizontal delta: 100 gives 10 and 4 gives 0.4. The last row has no input, so all but the
    // position falls back to zero.
    const struct {
        Vector2 position, delta, scroll;
        float axisX;
    } expected[] = {
        {{100, 50}, {100, 50}, {0, 0}, 10.0f},
        {{104, 55}, {4, 5}, {0, 3}, 0.4f},
        {{104, 55}, {0, 0}, {0, 0}, 0.0f},
    };
    for (std::size_t frame = 0; frame < std::size(expected); ++frame) {
        SCOPED_TRACE(frame);
        frames(1);
        EXPECT_EQ(input->mousePosition(), expected[frame].position);
        EXPECT_EQ(input->mouseDelta(), expected[frame].delta);
        EXPECT_EQ(input->mouseScroll(), expected[frame].scroll);
        EXPECT_FLOAT_EQ(input->axis("Mouse X"), expected[frame].axisX);
        EXPECT_TRUE(input->mouseButtonHeld(MouseButton::Right));
        // The button is never released in the script, so it stays held, but it counts as pressed
        // in the first frame alone.
        EXPECT_EQ(input->mouseButtonPressedThisFrame(MouseButton::Right), frame == 0);
    }
}

TEST_F(DeviceTest, ALockedCursorStaysWhereItIsAndIsHidden) {
    play(InputScript().atFrame(0).mouseMoveTo({200, 100}), 1);
    Cursor::setLockState(CursorLockMode::Locked);
    // The visible setting is left untouched by the lock, while shown() takes both into account.
    // Unlocking therefore needs no second call to bring the cursor back.
    EXPECT_TRUE(Cursor::visible());
    EXPECT_FALSE(Cursor::shown());
    // Movement while locked still arrives as a delta, as a camera needs it, but does not move the
    // position.
    play(InputScript().atFrame(0).mouseMoveBy({-5, 2}), 1);
    EXPECT_EQ(input->mousePosition(), (Vector2{200, 100}));
    EXPECT_EQ(input->mouseDelta(), (Vector2{-5, 2}));
    Cursor::setLockState(CursorLockMode::None);
    Cursor::setVisible(false);
    EXPECT_FALSE(Cursor::shown());
    Cursor::setVisible(true);
    EXPECT_TRUE(Cursor::shown());
}

TEST_F(DeviceTest, NamedAxesCombineKeysAndTheLeftStick) {
    // Opposite keys cancel out. A key and the stick in the same direction do not add up past the
    // end of the axis: D with the stick at 0.5 gives 1, not 1.5.
    const struct {
        std::vector<Key> keys;
        Vector2 stick;
        float horizontal, vertical;
    } cases[] = {
        {{Key::D}, {}, 1, 0},         {{Key::LeftArrow, Key::W}, {}, -1, 1},
        {{Key::A, Key::D}, {}, 0, 0}, {{}, {0.5f, -0.25f}, 0.5f, -0.25f},
        {{Key::D}, {0.5f, 0}, 1, 0},
    };
    for (const auto& c : cases) {
        for (Key key : c.keys) {
            input->queueKey(keyboard(), key, true);
        }
        input->queueWrite(gamepad().leftStick(), c.stick);
        frames(1);
        EXPECT_FLOAT_EQ(input->axis("Horizontal"), c.horizontal);
        EXPECT_FLOAT_EQ(input->axis("Vertical"), c.vertical);
        for (Key key : c.keys) {
            input->queueKey(keyboard(), key, false);
        }
        input->queueWrite(gamepad().leftStick(), Vector2{});
        frames(1);
    }
    ScopedLogCapture capture;
    // An unknown axis reads as 0. It is asked for twice because the error must be logged the first
    // time only; a game that polls it would otherwise flood the log.
    EXPECT_EQ(input->axis("Fire1"), 0.0f);
    EXPECT_EQ(input->axis("Fire1"), 0.0f);
    EXPECT_EQ(capture.sink().count(LogSeverity::Error), 1u);
}

TEST_F(DeviceTest, AFreshEngineForgetsCursorAndTouchSettings) {
    // These settings are static, so they would outlive the engine unless a new one resets them.
    Cursor::setLockState(CursorLockMode::Locked);
    Cursor::setVisible(false);
    EnhancedTouch::enable();
    restart();
    EXPECT_EQ(Cursor::lockState(), CursorLockMode::None);
    EXPECT_TRUE(Cursor::visible());
    EXPECT_FALSE(EnhancedTouch::enabled());
}

TEST_F(DeviceTest, DestroyingTheInputSystemTakesItOutOfTheFrame) {
    input.reset();
    EXPECT_FALSE(InputSystem::exists());
    frames(2);  // no hook left behind to call into it
    // Unlike restart(), this adds no back end, so there are no devices and the fixture's device
    // accessors must not be used from here on.
    input.emplace(*runtime);
    EXPECT_EQ(input->deviceCount(), 0u);
    frames(1);
    // One frame, one update: the earlier system's hook is not running alongside the new one.
    EXPECT_EQ(input->updateCount(), 1u);
}

// A layout naming one control twice: the first control stays, the second name adds nothing.
class TwiceNamedDevice : public InputDevice {
  public:
    TwiceNamedDevice() : InputDevice(DeviceLayout::Keyboard, "TwiceNamed") {
        // The two names differ in case alone. Control names are compared without regard to case,
        // so the second call returns the control made by the first.
        first = &addButton("fire");
        second = &addButton("Fire");
    }
    InputControl* first;
    InputControl* second;
};

TEST_F(DeviceTest, MisuseIsLoggedOnceAndTheWorkingStateStays) {
    {
        ScopedLogCapture log;
        // The fixture's system already exists, so this one is refused with an error and does not
        // become the current system.
        std::optional<InputSystem> another(std::in_place, *runtime);
        EXPECT_EQ(&InputSystem::current(), &*input);
        // Destroying the refused system must not unregister the working one, which is checked
        // right after this block by pressing a key.
        another.reset();
        EXPECT_EQ(log.sink().count(LogSeverity::Error), 1u);
        EXPECT_TRUE(log.sink().contains(LogSeverity::Error, "only one input system"));
    }
    ASSERT_TRUE(InputSystem::exists());
    keys({{Key::Space, true}});
    EXPECT_TRUE(keyboard().key(Key::Space).isPressed());

    ScopedLogCapture log;
    const TwiceNamedDevice device;
    EXPECT_EQ(device.second, device.first);
    EXPECT_EQ(device.controlCount(), 1u);
    EXPECT_EQ(log.sink().count(LogSeverity::Error), 1u);
    EXPECT_TRUE(log.sink().contains(LogSeverity::Error, "names control 'Fire' twice"));
}

}  // namespace
}  // namespace engine::testing
