/*
 * Plays scripted keyboard, mouse, gamepad and touch input and checks which gameplay events come
 * out. A CharacterInputController on a scene object supplies the controller for the device type in
 * force, so tests that need a handheld override the type before they make the holder. An EventLog
 * then turns the events into short texts, a script runs for a number of frames, and the texts are
 * compared in order. Further tests cover what surrounds this path: the locks that silence input,
 * the user's stored settings and rebindings, the cursor, and the wrapper around the action map.
 */
#include "motion/input_controller.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "battle/battle_controller.hpp"
#include "combat/character.hpp"
#include "engine/input/binding_overrides.hpp"
#include "engine/input/cursor.hpp"
#include "engine/platform/data_folders.hpp"
#include "engine/platform/file_io.hpp"
#include "engine/settings/settings.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/on_screen_control.hpp"
#include "engine/ui/rect_transform.hpp"
#include "motion/player_input.hpp"
#include "motion_fixture.hpp"

namespace arena::testing {
namespace {

using engine::GamepadButton;
using engine::GamepadStick;
using engine::InputScript;
using engine::Key;
using engine::MouseButton;
using engine::Vector2;
using ReviVar::Engines::RizaDed::InputController;
using ReviVar::Engines::RizaDed::TouchDisabler;

std::string text(Vector2 v) {
    // Two decimals hide small float errors. Adding 0.0f turns a negative zero into a plain one:
    // -0.001 rounds to -0, which would otherwise print as "-0" and fail the comparison.
    const auto round = [](float c) { return std::round(c * 100.0f) / 100.0f + 0.0f; };
    return "(" + fmt::format("{:g}", round(v.x)) + ", " + fmt::format("{:g}", round(v.y)) + ")";
}

// Writes down the events of a controller as "move (1, 0)", "jump true", "attack (0.5, 0.5)",
// "spell 2".
struct EventLog {
    // The callbacks hold this log's address, so a log must not be moved or copied while input is
    // still played.
    explicit EventLog(InputController& controller) {
        controller.OnMove.subscribe([this](Vector2 v) { notes.push_back("move " + text(v)); });
        controller.OnCameraMove.subscribe(
            [this](Vector2 v) { notes.push_back("camera " + text(v)); });
        controller.OnJump.subscribe(
            [this](bool down) { notes.push_back(down ? "jump true" : "jump false"); });
        controller.OnDash.subscribe([this] { notes.push_back("dash"); });
        controller.OnSelectNextSpell.subscribe([this] { notes.push_back("next spell"); });
        controller.OnSelectPreviousSpell.subscribe([this] { notes.push_back("previous spell"); });
        // The event counts from 0 and the note from 1, so the note matches the key: Digit3 raises
        // 2 and is written as "spell 3".
        controller.OnSelectSpell.subscribe(
            [this](std::size_t at) { notes.push_back("spell " + std::to_string(at + 1)); });
        controller.OnAtack.subscribe([this](Vector2 v) { notes.push_back("attack " + text(v)); });
    }
    // Hands over the notes and leaves the list empty, so the next case starts from nothing.
    std::vector<std::string> take() { return std::exchange(notes, {}); }
    std::vector<std::string> notes;
};

// One row of a table test. The events must match exactly in number and order, and an empty list
// means that the input has to stay without effect.
struct Case {
    const char* name;
    InputScript script;
    std::vector<std::string> events;
};

class ControllerTest : public MotionTest {
  protected:
    // The holder's object is active from the start, so settings, rebindings and the device type
    // that a test wants to apply have to be in place before this call.
    CharacterInputController& makeHolder() {
        engine::SceneObject& object = scene().createObject("Player");
        return object.addComponent<CharacterInputController>();
    }
    // A touch of the screen at fractions of its size.
    static Vector2 at(float u, float v) {
        return {u * static_cast<float>(engine::Device::screenWidth()),
                v * static_cast<float>(engine::Device::screenHeight())};
    }
};

TEST_F(ControllerTest, OnlyTapsStrictlyInsideTheMiddleRegionAreAttacks) {
    // The middle region runs from 0.3 to 0.8 both ways with the borders left out: 0.3 and 0.8 are
    // refused, while 0.31 and 0.79 still count.
    const struct {
        float u, v;
        bool attack;
    } cases[] = {
        {0.5f, 0.5f, true},  {0.3f, 0.5f, false},  {0.8f, 0.5f, false}, {0.5f, 0.3f, false},
        {0.5f, 0.8f, false}, {0.31f, 0.79f, true}, {0.1f, 0.9f, false},
    };
    for (const auto& c : cases) {
        // An accepted touch comes back as fractions of the screen. A refused one comes back as (0,
        // 0), which cannot be mistaken for a hit because that corner lies outside the region.
        const Vector2 result = TouchDisabler::Touch(at(c.u, c.v));
        if (c.attack) {
            EXPECT_NEAR(result.x, c.u, 1e-4f);
            EXPECT_NEAR(result.y, c.v, 1e-4f);
        } else {
            EXPECT_EQ(text(result), "(0, 0)") << c.u << ", " << c.v;
        }
    }
}

TEST_F(ControllerTest, TheHandheldControllerMapsThePadAndTapsToTheSixEvents) {
    engine::Device::setDeviceTypeOverride(engine::DeviceType::Handheld);
    CharacterInputController& holder = makeHolder();
    EventLog log(*holder.InputController());
    // A full right stick gives a camera move of 5, while the left stick passes through unscaled.
    // Jump reports press and release, dash and the spell steps the press alone. A tap counts when
    // the finger lifts after two frames but not after a whole second.
    const Case cases[] = {
        {"right stick",
         InputScript()
             .stick(GamepadStick::Right, {1, 0})
             .atFrame(2)
             .stick(GamepadStick::Right, {0, 0}),
         {"camera (5, 0)", "camera (0, 0)"}},
        {"left stick",
         InputScript()
             .stick(GamepadStick::Left, {0, 1})
             .atFrame(2)
             .stick(GamepadStick::Left, {0, 0}),
         {"move (0, 1)", "move (0, 0)"}},
        {"jump",
         InputScript()
             .gamepadButtonDown(GamepadButton::South)
             .atFrame(2)
             .gamepadButtonUp(GamepadButton::South),
         {"jump true", "jump false"}},
        {"dash", InputScript().gamepadButtonDown(GamepadButton::East), {"dash"}},
        {"next spell", InputScript().gamepadButtonDown(GamepadButton::DpadDown), {"next spell"}},
        {"shoulders",
         InputScript()
             .gamepadButtonDown(GamepadButton::RightShoulder)
             .atFrame(2)
             .gamepadButtonDown(GamepadButton::LeftShoulder),
         {"next spell", "previous spell"}},
        {"tap in the middle",
         InputScript().touchBegin(0, at(0.5f, 0.5f)).atFrame(2).touchEnd(0),
         {"attack (0.5, 0.5)"}},
        {"tap at the region's edge",
         InputScript().touchBegin(0, at(0.3f, 0.5f)).atFrame(2).touchEnd(0),
         {}},
        {"long press in the middle",
         InputScript().touchBegin(0, at(0.5f, 0.5f)).atTime(1.0).touchEnd(0),
         {}},
        // Keyboard and mouse are not the handheld's.
        {"keys", InputScript().keyDown(Key::W).atFrame(2).keyUp(Key::W), {}},
    };
    for (const Case& c : cases) {
        // 90 frames are a second and a half at 60 a second, so the long press is also released
        // within its own case.
        play(c.script, 90);
        EXPECT_EQ(log.take(), c.events) << c.name;
        // Some cases leave a button down. It has to come up here, or a later case could not press
        // it anew: "shoulders" and "next spell" would then depend on the order of the rows.
        play(InputScript()
                 .gamepadButtonUp(GamepadButton::East)
                 .gamepadButtonUp(GamepadButton::DpadDown)
                 .gamepadButtonUp(GamepadButton::RightShoulder)
                 .gamepadButtonUp(GamepadButton::LeftShoulder),
             3);
        // Drops whatever the clean-up itself raised.
        log.take();
    }
}

TEST_F(ControllerTest, TheDesktopControllerTakesKeysMouseAndPad) {
    CharacterInputController& holder = makeHolder();
    EventLog log(*holder.InputController());
    // Ten pixels of mouse movement give a camera move of 2, followed by a zero once the mouse
    // rests. Number keys that go down in the same frame come out in ascending order, so 4 pressed
    // together with 2 gives "spell 2" first, and 5 gives nothing. Keys, clicks and the trigger all
    // aim at (0.5, 0.5), the middle of the view.
    const Case cases[] = {
        {"keys",
         InputScript().keyDown(Key::D).atFrame(2).keyUp(Key::D),
         {"move (1, 0)", "move (0, 0)"}},
        {"mouse", InputScript().mouseMoveBy({10, 0}), {"camera (2, 0)", "camera (0, 0)"}},
        {"jump key",
         InputScript().keyDown(Key::Space).atFrame(2).keyUp(Key::Space),
         {"jump true", "jump false"}},
        {"dash key",
         InputScript().keyDown(Key::LeftShift).atFrame(2).keyUp(Key::LeftShift),
         {"dash"}},
        {"next spell key", InputScript().keyDown(Key::Q).atFrame(2).keyUp(Key::Q), {"next spell"}},
        {"number keys",
         InputScript()
             .keyDown(Key::Digit3)
             .atFrame(2)
             .keyUp(Key::Digit3)
             .keyDown(Key::Digit1)
             .atFrame(4)
             .keyUp(Key::Digit1)
             .keyDown(Key::Digit4)
             .keyDown(Key::Digit2)
             .atFrame(6)
             .keyUp(Key::Digit4)
             .keyUp(Key::Digit2)
             .keyDown(Key::Digit5),
         {"spell 3", "spell 1", "spell 2", "spell 4"}},
        // Two notches in a row are two steps.
        {"wheel",
         InputScript().scroll({0, -1}).atFrame(1).scroll({0, -1}).atFrame(3).scroll({0, 1}),
         {"next spell", "next spell", "previous spell"}},
        {"pad shoulders",
         InputScript()
             .gamepadButtonDown(GamepadButton::LeftShoulder)
             .atFrame(2)
             .gamepadButtonUp(GamepadButton::LeftShoulder)
             .gamepadButtonDown(GamepadButton::RightShoulder)
             .atFrame(4)
             .gamepadButtonUp(GamepadButton::RightShoulder),
         {"previous spell", "next spell"}},
        {"attack key",
         InputScript().keyDown(Key::E).atFrame(2).keyUp(Key::E),
         {"attack (0.5, 0.5)"}},
        {"mouse click casts on release",
         InputScript()
             .mouseButtonDown(MouseButton::Left)
             .atFrame(2)
             .mouseButtonUp(MouseButton::Left),
         {"attack (0.5, 0.5)"}},
        {"pad stick",
         InputScript()
             .stick(GamepadStick::Right, {1, 0})
             .atFrame(2)
             .stick(GamepadStick::Right, {0, 0}),
         {"camera (5, 0)", "camera (0, 0)"}},
        {"pad jump",
         InputScript()
             .gamepadButtonDown(GamepadButton::South)
             .atFrame(2)
             .gamepadButtonUp(GamepadButton::South),
         {"jump true", "jump false"}},
        // The trigger is squeezed on, eased and squeezed again without being let go: one cast.
        {"trigger",
         InputScript()
             .gamepadButtonDown(GamepadButton::RightTrigger, 0.6f)
             .atFrame(1)
             .gamepadButtonDown(GamepadButton::RightTrigger, 0.8f)
             .atFrame(2)
             .gamepadButtonDown(GamepadButton::RightTrigger, 0.55f)
             .atFrame(3)
             .gamepadButtonDown(GamepadButton::RightTrigger, 1.0f)
             .atFrame(4)
             .gamepadButtonUp(GamepadButton::RightTrigger)
             .atFrame(5)
             .gamepadButtonDown(GamepadButton::RightTrigger, 0.9f)
             .atFrame(6)
             .gamepadButtonUp(GamepadButton::RightTrigger),
         {"attack (0.5, 0.5)", "attack (0.5, 0.5)"}},
    };
    // No clean-up is needed between these cases: they release what they press, except Digit5,
    // which raises no event here.
    for (const Case& c : cases) {
        play(c.script, 10);
        EXPECT_EQ(log.take(), c.events) << c.name;
    }
}

// The wrapper's binding mask, device list and control schemes are its asset's.
TEST_F(ControllerTest, TheActionMapWrapperHandsItsMaskDevicesAndSchemesToItsAsset) {
    // Starts from the real content file, read up to a limit of one megabyte, so the test works on
    // the game's own actions. value() fails the test if the file cannot be read.
    std::string text =
        engine::readFile(resources->contentRoot() / CharacterControl::CONTENT_FILE, 1u << 20)
            .value();
    const std::string none = "\"controlSchemes\": []";
    // The replacement below needs a valid position, so a file that already lists schemes, or
    // writes the empty list in another way, must stop the test here.
    ASSERT_NE(text.find(none), std::string::npos);
    text.replace(
        text.find(none), none.size(),
        R"("controlSchemes": [{"name": "Gamepad", "devices": [{"devicePath": "<Gamepad>"}]}])");
    CharacterControl control(text);
    ASSERT_TRUE(control.valid());
    ASSERT_EQ(control.controlSchemes().size(), 1u);
    // The inserted scheme has no binding group of its own, so its name serves as one.
    EXPECT_EQ(control.controlSchemes()[0].bindingGroup, "Gamepad");

    control.Enable();
    int jumps = 0;
    // Keyboard and gamepad jumps are two separate actions, and one counter listens to both.
    // Pressing both ways therefore gives 2, and 1 when one of the devices is shut out.
    const auto counting = [&jumps](const engine::InputAction::CallbackContext&) { ++jumps; };
    control.Gameplay().Jump()->performed.subscribe(counting);
    control.Gameplay().JumpGamePad()->performed.subscribe(counting);
    // Starts the count at zero, then presses and releases Space and the pad's south button one
    // after the other. The four frames also let both come up again, so the next call begins with
    // nothing held.
    const auto jumpBothWays = [&] {
        jumps = 0;
        play(InputScript()
                 .keyDown(Key::Space)
                 .atFrame(1)
                 .keyUp(Key::Space)
                 .gamepadButtonDown(GamepadButton::South)
                 .atFrame(2)
                 .gamepadButtonUp(GamepadButton::South),
             4);
        return jumps;
    };
    EXPECT_EQ(jumpBothWays(), 2);
    // With the gamepad as the sole device, Space is no longer heard and one jump remains.
    control.setDevices(std::vector<engine::InputDevice*>{&scripted->gamepad()});
    EXPECT_EQ(control.devices()->size(), 1u);
    EXPECT_EQ(control.asset()->devices()->front(), &scripted->gamepad());
    EXPECT_EQ(jumpBothWays(), 1);
    // The device limit is lifted before the mask is set, so the next count shows the effect of the
    // mask alone.
    control.setDevices(std::nullopt);
    engine::InputBinding space;
    space.path = "<Keyboard>/space";
    // The mask lets through just the binding whose path is Space, so this time the pad's jump is
    // the one that drops out.
    control.setBindingMask(space);
    EXPECT_EQ(control.asset()->bindingMask()->path, "<Keyboard>/space");
    EXPECT_EQ(jumpBothWays(), 1);
    // Clearing the mask brings both jumps back, which shows that neither restriction changed the
    // bindings themselves.
    control.setBindingMask(std::nullopt);
    EXPECT_FALSE(control.bindingMask());
    EXPECT_EQ(jumpBothWays(), 2);
}

TEST_F(ControllerTest, ReleasingAKeyDoesNotStopAStickStillHeld) {
    CharacterInputController& holder = makeHolder();
    std::vector<Vector2> moves;
    const auto listening =
        holder.InputController()->OnMove.subscribe([&](Vector2 v) { moves.push_back(v); });
    // The stick is held up the whole time while A goes down and up. If releasing A simply reported
    // zero, the character would stop although the stick still points forward.
    play(InputScript()
             .stick(GamepadStick::Left, {0, 1})
             .atFrame(2)
             .keyDown(Key::A)
             .atFrame(4)
             .keyUp(Key::A),
         8);
    holder.InputController()->OnMove.unsubscribe(listening);  // `moves` goes before the holder
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(text(moves.back()), "(0, 1)");
}

TEST_F(ControllerTest, SwitchingInputOffWhileTheButtonIsHeldCastsNothing) {
    CharacterInputController& holder = makeHolder();
    EventLog log(*holder.InputController());
    play(InputScript().mouseButtonDown(MouseButton::Left), 2);
    // The cast comes on release, so the lock falls between the press and the event it would lead
    // to. The release during the lock must not be kept for later either.
    holder.Lock(InputLock::Paused);
    play(InputScript().mouseButtonUp(MouseButton::Left), 2);
    EXPECT_EQ(log.take(), std::vector<std::string>{});
    holder.Unlock(InputLock::Paused);
    // A complete click after unlocking gives exactly one attack, so the interrupted press neither
    // adds a cast nor blocks the next one.
    play(InputScript()
             .mouseButtonDown(MouseButton::Left)
             .atFrame(1)
             .mouseButtonUp(MouseButton::Left),
         3);
    EXPECT_EQ(log.take(), std::vector<std::string>{"attack (0.5, 0.5)"});
}

TEST_F(ControllerTest, EveryFingersTapIsOneAttack) {
    engine::Device::setDeviceTypeOverride(engine::DeviceType::Handheld);
    CharacterInputController& holder = makeHolder();
    EventLog log(*holder.InputController());
    // The first finger rests outside the region while a second one taps twice in it.
    play(InputScript()
             .touchBegin(0, at(0.1f, 0.1f))
             .atFrame(3)
             .touchBegin(1, at(0.5f, 0.5f))
             .atFrame(5)
             .touchEnd(1)
             .atFrame(30)
             .touchBegin(2, at(0.6f, 0.6f))
             .atFrame(32)
             .touchEnd(2),
         40);
    EXPECT_EQ(log.take(), (std::vector<std::string>{"attack (0.5, 0.5)", "attack (0.6, 0.6)"}));
}

TEST_F(ControllerTest, TapsAndClicksOnInterfaceControlsAreNoAttacks) {
    engine::SceneObject& canvas = scene().createObject("Hud");
    canvas.addComponent<engine::RectTransform>();
    canvas.addComponent<engine::Canvas>();
    engine::SceneObject& button = scene().createObject("Jump", &canvas);
    button.addComponent<engine::RectTransform>().setSizeDelta({300, 300});
    button.addComponent<engine::Image>();
    button.addComponent<engine::OnScreenButton>().setControlPath("<Gamepad>/buttonSouth");
    const Vector2 middle{960, 540};  // the button, in the middle of the attack region
    // Makes the point (960, 540) the exact centre of the screen, where a tap would be an attack if
    // the button were not there.
    engine::Device::setScreenSize(1920, 1080);

    engine::Device::setDeviceTypeOverride(engine::DeviceType::Handheld);
    CharacterInputController& touch = makeHolder();
    EventLog touches(*touch.InputController());
    play(InputScript().touchBegin(0, middle).atFrame(2).touchEnd(0), 6);
    EXPECT_EQ(touches.take(), (std::vector<std::string>{"jump true", "jump false"}));
    // The first holder stays in the scene. Locked, it no longer answers the input that is meant
    // for the second one.
    touch.Lock(InputLock::Paused);

    engine::Device::setDeviceTypeOverride(engine::DeviceType::Desktop);
    CharacterInputController& mouse = makeHolder();
    EventLog clicks(*mouse.InputController());
    play(InputScript()
             .mouseMoveTo(middle)
             .atFrame(2)
             .mouseButtonDown(MouseButton::Left)
             .atFrame(3)
             .mouseButtonUp(MouseButton::Left),
         6);
    std::vector<std::string> clicked = clicks.take();
    // Moving the mouse to the button also turns the camera. Those notes are dropped, because the
    // test asks only whether the click became a jump or an attack; an attack would still be left
    // in the list.
    std::erase_if(clicked, [](const std::string& e) { return e.rfind("camera", 0) == 0; });
    EXPECT_EQ(clicked, (std::vector<std::string>{"jump true", "jump false"}));
}

TEST_F(ControllerTest, InputStaysOffForEveryReasonUntilEachIsCleared) {
    engine::SceneObject& arena = scene().createObject("Arena");
    arena.setActive(false);
    auto& battle = arena.addComponent<BattleController>();
    CharacterInputController& holder = makeHolder();
    // The leading colons pick the global class. The plain name means the controller class from the
    // using declaration above, which is a different type.
    auto& switcher = arena.addComponent<::InputController>();
    switcher.gameplayInputController = &holder;
    switcher.battleController = &battle;
    // Activated after both references are set, so the switcher finds the battle and can lock the
    // holder from the start.
    arena.setActive(true);
    EventLog log(*holder.InputController());

    // Off from the start until the round's countdown ends.
    play(InputScript().keyDown(Key::Space).atFrame(1).keyUp(Key::Space), 3);
    EXPECT_TRUE(log.take().empty()) << "before the countdown's end";
    EXPECT_TRUE(holder.IsLocked(InputLock::Countdown));
    // Raised by hand in place of a real countdown; this clears one reason, and with no other set
    // the input comes on.
    battle.OnCountdownEnd.raise();
    EXPECT_FALSE(holder.IsLocked(InputLock::Countdown));

    switcher.DisableInputs();
    play(InputScript().keyDown(Key::Space).atFrame(1).keyUp(Key::Space), 3);
    EXPECT_TRUE(log.take().empty()) << "paused";
    switcher.EnableInputs();
    play(InputScript().keyDown(Key::Space).atFrame(1).keyUp(Key::Space), 3);
    // One press gives two notes, the jump's start and its end, so input is live again after the
    // pause.
    EXPECT_EQ(log.take().size(), 2u);

    battle.OnRoundEnd.raise();
    // Unpausing takes back just the pause. The reason set by the round's end remains, so neither
    // the key nor the stick gets through, which a single on/off flag could not manage.
    switcher.DisableInputs();  // the round's end window pauses and unpauses
    switcher.EnableInputs();
    play(InputScript()
             .keyDown(Key::Space)
             .atFrame(1)
             .keyUp(Key::Space)
             .stick(GamepadStick::Left, {1, 0}),
         3);
    EXPECT_TRUE(log.take().empty()) << "after the round's end";
    EXPECT_FALSE(holder.IsLive());
}

TEST_F(ControllerTest, ThePlayersOwnDeathSwitchesItsInputOff) {
    engine::SceneObject& object = scene().createObject("Player");
    object.setActive(false);
    auto& character = object.addComponent<ReviVar::Engines::RizaDed::Player>();
    auto& holder = object.addComponent<CharacterInputController>();
    object.setActive(true);
    // Gives the components a frame to start before the death is raised.
    frames(1);
    ASSERT_TRUE(holder.IsLive());
    // The event names the character that died. It is the one on the holder's own object, so the
    // holder locks itself for Dead.
    character.OnDead.raise(&character);
    EXPECT_FALSE(holder.IsLive());
    EXPECT_TRUE(holder.IsLocked(InputLock::Dead));
}

TEST_F(ControllerTest, AfterThreeReloadsOnePressGivesOneEvent) {
    for (int round = 0; round < 3; ++round) {
        engine::SceneObject& object = scene().createObject("Player");
        // Asks for the controller explicitly, so that each round really builds one and leaves
        // something to take down.
        object.addComponent<CharacterInputController>().InputController();
        frames(2);
        runtime->destroy(object);
        // The object is destroyed in the course of a frame, so one has to run before the next
        // round.
        frames(1);
    }
    CharacterInputController& holder = makeHolder();
    int jumps = 0;
    // Counts presses and skips releases. A subscription left over from an earlier round would show
    // up as a second jump.
    holder.InputController()->OnJump.subscribe([&](bool down) { jumps += down ? 1 : 0; });
    play(InputScript().keyDown(Key::Space).atFrame(1).keyUp(Key::Space), 3);
    EXPECT_EQ(jumps, 1);
}

TEST_F(ControllerTest, UserLookSettingsAreReadFiniteAndClamped) {
    const struct {
        float stored;
        float read;
    } cases[] = {{2.0f, 2.0f}, {0.0f, 0.1f}, {1000.0f, 10.0f}, {NAN, 1.0f}, {INFINITY, 1.0f}};
    for (const auto& c : cases) {
        engine::Settings::instance().setFloat(CharacterInputController::MOUSE_SENSITIVITY_KEY,
                                              c.stored);
        EXPECT_FLOAT_EQ(
            CharacterInputController::ReadSetting(CharacterInputController::MOUSE_SENSITIVITY_KEY,
                                                  1.0f, CharacterInputController::MIN_SENSITIVITY,
                                                  CharacterInputController::MAX_SENSITIVITY),
            c.read)
            << c.stored;
    }
    // Stored before the holder is made. At a sensitivity of 2, ten pixels give 4, twice what the
    // desktop test gets with the default.
    engine::Settings::instance().setFloat(CharacterInputController::MOUSE_SENSITIVITY_KEY, 2.0f);
    CharacterInputController& holder = makeHolder();
    EventLog log(*holder.InputController());
    play(InputScript().mouseMoveBy({10, 0}), 2);
    EXPECT_EQ(log.take().front(), "camera (4, 0)");
}

TEST_F(ControllerTest, TheUsersRebindingsApplyToTheActionMap) {
    const auto folder = std::filesystem::temp_directory_path() / "arena-motion-rebinding";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    engine::DataFolders::setUserData(folder);
    {
        CharacterControl original;
        ASSERT_TRUE(original.valid());
        // Replaces the first binding of the jump action. The inner block ends after saving, so
        // what reaches the holder below can only have come through the file in the user folder.
        ASSERT_TRUE(original.asset()->applyBindingOverride("Gameplay/Jump", 0, "<Keyboard>/j"));
        ASSERT_TRUE(engine::saveBindingOverrides(
            *original.asset(), engine::bindingOverridesPath(folder, *original.asset())));
    }
    CharacterInputController& holder = makeHolder();
    EventLog log(*holder.InputController());
    play(InputScript().keyDown(Key::Space).atFrame(1).keyUp(Key::Space), 3);
    // The new key takes the place of the old one and is not added to it, so Space must be silent
    // now.
    EXPECT_TRUE(log.take().empty());
    play(InputScript().keyDown(Key::J).atFrame(1).keyUp(Key::J), 3);
    EXPECT_EQ(log.take(), (std::vector<std::string>{"jump true", "jump false"}));
    std::filesystem::remove_all(folder);
}

TEST_F(ControllerTest, TheCursorIsLockedWhileFightingAndFreeOtherwise) {
    engine::SceneObject& arena = scene().createObject("Arena");
    CharacterInputController& holder = makeHolder();
    arena.setActive(false);
    // No battle is attached here, so no countdown holds the input back and the cursor is locked
    // after the first frame.
    auto& switcher = arena.addComponent<::InputController>();
    switcher.gameplayInputController = &holder;
    arena.setActive(true);
    frames(1);
    EXPECT_EQ(engine::Cursor::lockState(), engine::CursorLockMode::Locked);
    EXPECT_FALSE(engine::Cursor::shown());
    switcher.DisableInputs();  // a window that needs the pointer
    frames(1);
    EXPECT_TRUE(engine::Cursor::shown());
    switcher.EnableInputs();
    // Inputs are enabled again at this point, so the lost focus alone must free the cursor. When
    // focus returns, the lock comes back without a further call.
    engine::Device::notifyFocus(false);
    frames(1);
    EXPECT_TRUE(engine::Cursor::shown());
    engine::Device::notifyFocus(true);
    frames(1);
    EXPECT_EQ(engine::Cursor::lockState(), engine::CursorLockMode::Locked);
}

TEST_F(ControllerTest, AMapWithoutOneOfItsActionsLeavesTheWrapperEmpty) {
    // This text is well-formed and has the right map, but the map lists no actions. The wrapper
    // then reports itself invalid and hands out null for an action, so callers have to check
    // valid() first.
    CharacterControl broken(R"({"name": "CharacterControl", "maps": [{"name": "Gameplay",
        "id": "x", "actions": [], "bindings": []}], "controlSchemes": []})");
    EXPECT_FALSE(broken.valid());
    EXPECT_EQ(broken.Gameplay().Move(), nullptr);
    // Text that cannot be parsed ends in the same invalid state, without an exception from the
    // constructor.
    CharacterControl notJson("{");
    EXPECT_FALSE(notJson.valid());
}

}  // namespace
}  // namespace arena::testing
