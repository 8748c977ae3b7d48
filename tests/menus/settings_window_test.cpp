/*
 * Drives the settings window and the controls page as a player does, then reads back labels,
 * selection, stored settings and saved bindings. The fixture gives a test its own user folder, and
 * open() puts a window manager in the scene and returns the window's root object. Tests then press
 * buttons directly or play scripted key, mouse and pad input against that root. Bindings are
 * checked on both sides: on the page's rows, and in a CharacterControl made afterwards or a player
 * already running. Anything meant to be loaded, such as a stored value, a language or an overrides
 * file, has to be in place before open() runs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>

#include "../motion/motion_fixture.hpp"
#include "engine/content/object_template.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/input/binding_overrides.hpp"
#include "engine/input/gamepad.hpp"
#include "engine/input/keyboard.hpp"
#include "engine/input/pointer.hpp"
#include "engine/platform/data_folders.hpp"
#include "engine/settings/settings.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_event_system.hpp"
#include "localisation/localizator.hpp"
#include "menus/settings/controls_page.hpp"
#include "menus/settings/language_selector.hpp"
#include "menus/settings/setting_slider.hpp"
#include "menus/settings/window_navigation.hpp"
#include "windows/window.hpp"
#include "windows/window_agregator.hpp"

namespace arena::testing {
namespace {

using Column = ControlsPage::Column;
using engine::InputScript;
using engine::Key;
using ReviVar::UserInterfaceManager::WindowAgregator;
using ReviVar::UserInterfaceManager::WindowAsset;

// The two windows from their assets, opened by a window manager as a menu would, with a user
// folder for the settings and the overrides.
class SettingsWindowTest : public MotionTest {
  protected:
    // The folder carries the running test's name, so two tests of this fixture never share
    // settings or overrides. User data and settings are pointed at it here, before a test body can
    // store a value or open a window.
    SettingsWindowTest() {
        folder = std::filesystem::temp_directory_path() /
                 ("arena-menus-window-" +
                  std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // A run that was killed never reached the destructor, so leftovers of the same test are
        // cleared before the settings are opened on the folder.
        std::filesystem::remove_all(folder);
        engine::DataFolders::setUserData(folder);
        engine::Settings::open(folder);
    }
    ~SettingsWindowTest() override { std::filesystem::remove_all(folder); }

    // A window manager that opens the window first, as a menu scene's would.
    engine::SceneObject& open(const std::string& id) {
        engine::SceneObject& windows = scene().createObject("Windows");
        // The object is switched off while the manager is added and its fields are filled, so that
        // it comes to life with its canvas and start window already set.
        windows.setActive(false);
        // Each call to open() adds another manager and points this member at it. A test that opens
        // two windows must keep the earlier pointer itself if it still needs it.
        manager = &windows.addComponent<WindowAgregator>();
        manager->StateLoad = WindowAgregator::TypeLoad::ResourceLoad;
        manager->Canvas = {"Templates/UI/Canvas", resources->loadTemplate("Templates/UI/Canvas")};
        manager->StartWindow = {"WindowAssets/" + id,
                                resources->loadConfig<WindowAsset>("WindowAssets/" + id)};
        EXPECT_TRUE(manager->StartWindow) << id;
        windows.setActive(true);
        // The manager gets two frames to start and open its window before the pool is searched for
        // it.
        frames(2);
        auto* window = manager->SearchWindowInPool(id);
        EXPECT_NE(window, nullptr) << id;
        return window->object();
    }
    // Walks the RectTransforms, so it finds objects that have one, and returns the first with the
    // name. A miss records a failure and returns the root, which keeps the reference valid and
    // lets the test run on.
    static engine::SceneObject& named(engine::SceneObject& root, const std::string& name) {
        for (auto* rect : root.getComponentsInChildren<engine::RectTransform>(true)) {
            if (rect->object().name() == name) {
                return rect->object();
            }
        }
        ADD_FAILURE() << "no " << name;
        return root;
    }
    // Returns the first component of type T whose object has the name. Names can repeat inside a
    // window, as the rows' parts do, so a caller after one row's part passes that row as the root,
    // as with named(window, "FieldOfView"). A miss records a failure and gives null.
    template <class T>
    static T* find(engine::SceneObject& root, const std::string& name) {
        for (T* found : root.getComponentsInChildren<T>(true)) {
            if (found->object().name() == name) {
                return found;
            }
        }
        ADD_FAILURE() << "no " << name;
        return nullptr;
    }
    // Where the saved bindings live under the user folder. Tests look for this file after a
    // rebind, delete it to get the default bindings back, or write it themselves before the page
    // opens.
    std::filesystem::path overridesFile() const {
        return folder / "input" / "CharacterControl.bindings.json";
    }

    std::filesystem::path folder;
    // The manager made by the latest open(), null until then.
    WindowAgregator* manager = nullptr;
    // Collects the log for the length of the test, so that a test can end by checking that no
    // error was logged along the way.
    engine::ScopedLogCapture capture;
};

TEST_F(SettingsWindowTest, TheSettingsWindowShowsTheStoredValuesAndSwitchesTheLanguage) {
    // Stored before the window opens, so the slider has to pick the value up from the settings
    // while it is being set up.
    SettingSlider::Store(SettingSlider::Setting::FieldOfView, 85.0f);
    engine::SceneObject& window = open("Settings");
    EXPECT_EQ(capture.sink().count(engine::LogSeverity::Error), 0u);
    EXPECT_EQ(find<engine::Text>(window, "Title")->text(), "Settings");

    const auto sliders = window.getComponentsInChildren<SettingSlider>();
    // The count stops the test here if a slider is missing, since the loop below would otherwise
    // pass on fewer sliders, or on none.
    ASSERT_EQ(sliders.size(), 4u);
    for (SettingSlider* slider : sliders) {
        // Compares a slider with the stored value of its own setting, which catches a row wired to
        // the wrong setting as well as one that never loaded.
        EXPECT_FLOAT_EQ(slider->slider.get()->value(), SettingSlider::Stored(slider->setting));
    }
    EXPECT_EQ(find<engine::Text>(named(window, "FieldOfView"), "Value")->text(), "85°");

    // The language row: the next language is German, and the whole window reads German.
    auto* next = find<engine::Button>(window, "Next");
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(find<engine::Text>(window, "Name")->text(), "English");
    // No frame runs between the press and the checks, so the texts have to change within the press
    // itself.
    next->press();
    EXPECT_EQ(find<engine::Text>(window, "Name")->text(), "Deutsch");
    EXPECT_EQ(find<engine::Text>(window, "Title")->text(), "Einstellungen");
    // The choice is stored as the language's English name, not as the word the row displays, which
    // is "Deutsch" at this point.
    EXPECT_EQ(engine::Settings::instance().getString(Localizator::PLAYER_LANGUAGE_KEY), "German");
    find<engine::Button>(window, "Previous")->press();
    EXPECT_EQ(find<engine::Text>(window, "Title")->text(), "Settings");
    EXPECT_EQ(capture.sink().count(engine::LogSeverity::Error), 0u);
}

TEST_F(SettingsWindowTest, KeysAndThePadReachEveryControlAndStepTheSliders) {
    engine::SceneObject& window = open("Settings");
    const auto selectables = window.getComponentsInChildren<engine::Selectable>();
    // The exact count makes a new control in the window show up here, where its place in the
    // navigation is checked too.
    ASSERT_EQ(selectables.size(), 16u);
    engine::UiEventSystem& ui = *engine::UiEventSystem::current();
    ASSERT_NE(ui.selectedObject(), nullptr) << "the window selects its first control";
    EXPECT_EQ(ui.selectedObject()->name(), "Slider");

    // From the first control, the four directions lead everywhere in the window.
    std::vector<engine::Selectable*> reached{
        ui.selectedObject()->getComponent<engine::Selectable>()};
    // A breadth-first walk over the navigation links. The vector grows inside the loop, so it is
    // read by index: push_back may move its storage and would invalidate iterators.
    for (std::size_t i = 0; i < reached.size(); ++i) {
        engine::Selectable* from = reached[i];
        for (engine::Selectable* to :
             {from->findSelectableOnUp(), from->findSelectableOnDown(),
              from->findSelectableOnLeft(), from->findSelectableOnRight()}) {
            // A direction may lead nowhere and give null. Controls already found are not added
            // again, so the walk ends even though the links run in circles.
            if (to && std::find(reached.begin(), reached.end(), to) == reached.end()) {
                reached.push_back(to);
            }
        }
    }
    for (engine::Selectable* control : selectables) {
        // A control missing from the walk could not be selected without a mouse. The message names
        // the parent too, because a name like "Slider" alone does not tell which row it is.
        EXPECT_NE(std::find(reached.begin(), reached.end(), control), reached.end())
            << control->object().parent()->name() << "/" << control->object().name();
    }

    // The right arrow steps the selected sensitivity up and stores it; the pad's d-pad moves on.
    const float before = SettingSlider::Stored(SettingSlider::Setting::MouseSensitivity);
    // The key goes down and up again within one play, so the next tap counts as a fresh press and
    // not as a key still held.
    play(InputScript().keyDown(Key::RightArrow).atFrame(1).keyUp(Key::RightArrow), 3);
    // Checks the direction and not the amount, so the slider's step size can change without
    // touching this test.
    EXPECT_GT(SettingSlider::Stored(SettingSlider::Setting::MouseSensitivity), before);
    play(InputScript()
             .gamepadButtonDown(engine::GamepadButton::DpadDown)
             .atFrame(1)
             .gamepadButtonUp(engine::GamepadButton::DpadDown),
         3);
    // The selected object is the slider itself, and its row is told by the parent's name.
    EXPECT_EQ(ui.selectedObject()->parent()->name(), "PadSensitivity");

    // Enter on the controls button opens the controls page at its first row; Escape comes back.
    play(InputScript().keyDown(Key::DownArrow).atFrame(1).keyUp(Key::DownArrow), 3);
    play(InputScript().keyDown(Key::DownArrow).atFrame(1).keyUp(Key::DownArrow), 3);
    play(InputScript().keyDown(Key::DownArrow).atFrame(1).keyUp(Key::DownArrow), 3);
    play(InputScript().keyDown(Key::DownArrow).atFrame(1).keyUp(Key::DownArrow), 3);
    // Four steps down from the pad sensitivity end on Back, and one to the left of it is Controls.
    // Adding or moving a row changes this count of taps.
    EXPECT_EQ(ui.selectedObject()->name(), "Back");
    play(InputScript().keyDown(Key::LeftArrow).atFrame(1).keyUp(Key::LeftArrow), 3);
    ASSERT_EQ(ui.selectedObject()->name(), "Controls");
    play(InputScript().keyDown(Key::Enter).atFrame(1).keyUp(Key::Enter), 3);
    // This window was opened by the button and not by open(), so it is looked up in the same
    // manager's pool.
    auto* controls = manager->SearchWindowInPool("Controls");
    ASSERT_NE(controls, nullptr);
    auto* page = controls->getComponent<ControlsPage>();
    EXPECT_EQ(ui.selectedObject(), &page->RowAt(0)->keyboardButton->object());
    play(InputScript().keyDown(Key::Escape).atFrame(1).keyUp(Key::Escape), 3);
    seconds(0.6f);  // the window's fade out
    EXPECT_FALSE(controls->object().activeInHierarchy());
    EXPECT_TRUE(window.activeInHierarchy());
    // Coming back selects the window's first control again, not the Controls button the player
    // left from.
    EXPECT_EQ(ui.selectedObject()->parent()->name(), "MouseSensitivity");
}

// The frame a pad player sees round the selection sits on the control under the mouse while
// there is one, and goes back to the selection when the mouse leaves the controls.
TEST_F(SettingsWindowTest, TheFrameSitsOnTheControlUnderThePointerElseOnTheSelection) {
    engine::SceneObject& window = open("Settings");
    auto* navigation = window.getComponent<WindowNavigation>();
    ASSERT_NE(navigation, nullptr);
    engine::RectTransform* frame = navigation->highlight.get();
    ASSERT_NE(frame, nullptr);
    // The centre in world space serves both to compare places and, further down, as the point the
    // mouse is moved to.
    const auto centre = [](const engine::SceneObject& object) {
        return object.getComponent<engine::RectTransform>()->worldBounds().center();
    };
    // True when the frame is shown and its centre lies less than one unit from the control's. The
    // frame's size is not compared.
    const auto framing = [&](const engine::SceneObject& control) {
        return frame->object().activeInHierarchy() &&
               (frame->worldBounds().center() - centre(control)).magnitude() < 1.0f;
    };
    engine::SceneObject* selected = engine::UiEventSystem::current()->selectedObject();
    ASSERT_NE(selected, nullptr);
    // Gives the frame a chance to settle on the selection before it is measured.
    frames(1);
    EXPECT_TRUE(framing(*selected));

    auto* controls = find<engine::Button>(window, "Controls");
    ASSERT_NE(controls, nullptr);
    play(InputScript().mouseMoveTo(centre(controls->object())), 2);
    EXPECT_TRUE(framing(controls->object()));
    // Hovering moves the frame and leaves the selection alone, so keys and pad go on from where
    // they were.
    EXPECT_EQ(engine::UiEventSystem::current()->selectedObject(), selected);  // unmoved
    // The title is a text and not a control, so the pointer rests inside the window with no
    // control under it.
    play(InputScript().mouseMoveTo(centre(named(window, "Title"))), 2);
    EXPECT_TRUE(framing(*selected));
}

// A row as the page shows it: the action's words and its two bindings.
struct ShownRow {
    const char* action;
    const char* keyboard;
    const char* gamepad;
};

TEST_F(SettingsWindowTest, TheControlsPageShowsEveryBindingOfThePlayersMap) {
    engine::SceneObject& window = open("Controls");
    auto* page = window.getComponent<ControlsPage>();
    ASSERT_NE(page, nullptr);
    // The order matters as much as the words, because other tests address rows by index: 0 is Move
    // forward, 5 Look, 6 Jump, 7 Dash, 8 Cast and 10 Next spell. A row inserted here shifts those
    // numbers.
    const ShownRow expected[] = {
        {"Move forward", "W", "-"},
        {"Move back", "S", "-"},
        {"Move left", "A", "-"},
        {"Move right", "D", "-"},
        {"Move", "-", "Left stick"},
        {"Look", "Mouse", "Right stick"},
        {"Jump", "Space", "A"},
        {"Dash", "Shift", "B"},
        {"Cast", "E", "RT"},
        {"Cast (mouse)", "Left click", "-"},
        {"Next spell", "Q", "D-pad down"},
        {"Next spell (alt.)", "Wheel down", "RB"},
        {"Previous spell", "Wheel up", "LB"},
        {"Spell 1", "1", "-"},
        {"Spell 2", "2", "-"},
        {"Spell 3", "3", "-"},
        {"Spell 4", "4", "-"},
    };
    // Stops the test when the tables differ in length, so that the index below stays within both.
    ASSERT_EQ(ControlsPage::Rows().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        ControlsRow* row = page->RowAt(i);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->actionLabel->text(), expected[i].action);
        EXPECT_EQ(row->keyboardLabel->text(), expected[i].keyboard) << expected[i].action;
        EXPECT_EQ(row->gamepadLabel->text(), expected[i].gamepad) << expected[i].action;
        // The default bindings share no key or button, so no row starts with a conflict mark.
        EXPECT_EQ(row->conflictLabel->text(), "");
    }
    // Every binding a player can rebind has its row, on the column of its device.
    CharacterControl& control = *page->Control();
    for (std::size_t a = 0; a < control.Gameplay().Get()->actionCount(); ++a) {
        engine::InputAction& action = control.Gameplay().Get()->action(a);
        for (std::size_t b = 0; b < action.bindingCount(); ++b) {
            const std::string& path = action.binding(b).path;
            // A composite is the parent of its parts, and the parts carry the keys, so it has no
            // row of its own. Touch bindings are passed over because the page has just a keyboard
            // and a gamepad column.
            if (action.binding(b).isComposite || path.starts_with("<Touchscreen>")) {
                continue;
            }
            // Everything that is not a gamepad path goes to the keyboard column, mouse paths
            // included, which is why "Left click" stands there.
            const Column column =
                path.starts_with("<Gamepad>") ? Column::Gamepad : Column::Keyboard;
            int shown = 0;
            for (std::size_t r = 0; r < ControlsPage::Rows().size(); ++r) {
                // A slot is an action together with a binding's index in it, so two bindings of
                // one action count as different slots.
                shown += page->Slot(r, column) == engine::BindingSlot{&action, b} ? 1 : 0;
            }
            // Exactly one: 0 would mean a binding the player cannot see, and 2 the same binding
            // offered on two rows.
            EXPECT_EQ(shown, 1) << action.name() << " " << b;
        }
    }
    EXPECT_FALSE(page->Rebindable(5, Column::Keyboard)) << "the mouse look stays the mouse's";
    EXPECT_FALSE(page->RowAt(5)->keyboardButton->interactable());
    // Moving forward has no pad binding of its own, as the stick sits on the Move row, so there is
    // nothing in that slot to rebind.
    EXPECT_FALSE(page->Rebindable(0, Column::Gamepad));
    EXPECT_EQ(capture.sink().count(engine::LogSeverity::Error), 0u);
}

TEST_F(SettingsWindowTest, AClickListensAndTheNewKeyIsSavedWithItsConflictShown) {
    engine::SceneObject& window = open("Controls");
    auto* page = window.getComponent<ControlsPage>();
    ASSERT_NE(page, nullptr);
    ControlsRow& jump = *page->RowAt(6);
    jump.keyboardButton->press();
    EXPECT_TRUE(page->Listening());
    EXPECT_EQ(page->statusLabel->text(), "Press a key...");
    EXPECT_EQ(jump.keyboardLabel->text(), "...");
    // The page's controls are off while it listens, so the key being bound cannot also work a
    // button.
    EXPECT_FALSE(page->inputGroup->interactable());

    // The key is pressed and not released: the binding is taken on the press, and the checks below
    // look at the page while E is still down.
    play(InputScript().keyDown(Key::E), 2);
    EXPECT_FALSE(page->Listening());
    EXPECT_EQ(jump.keyboardLabel->text(), "E");
    // A key already in use is accepted and marked on both rows. The other binding is neither
    // removed nor changed.
    EXPECT_EQ(jump.conflictLabel->text(), "!");
    EXPECT_EQ(page->RowAt(8)->conflictLabel->text(), "!") << "the cast row shares E";
    EXPECT_EQ(page->statusLabel->text(), "Also used by: Cast");
    EXPECT_FALSE(page->inputGroup->interactable()) << "E is still held";
    play(InputScript().keyUp(Key::E), 2);
    EXPECT_TRUE(page->inputGroup->interactable());

    // Saved at once: a player's map made now has Jump on E.
    ASSERT_TRUE(std::filesystem::exists(overridesFile()));
    {
        // A new map reads the saved overrides as it is made, so it shows what reached the file and
        // not just what the page holds in memory.
        CharacterControl fresh;
        EXPECT_EQ(fresh.Gameplay().Jump()->binding(0).effectivePath(), "<Keyboard>/e");
    }

    // A pad button, then escape: the pad row waits and keeps its binding.
    ControlsRow& dash = *page->RowAt(7);
    dash.gamepadButton->press();
    EXPECT_EQ(page->statusLabel->text(), "Press a button...");
    play(InputScript().keyDown(Key::Escape), 2);
    EXPECT_TRUE(page->Listening()) << "the pad's listening hears the pad's start only";
    // Escape is let go and the pad's north button pressed in one script, while the page is still
    // listening from the press above.
    play(InputScript().keyUp(Key::Escape).gamepadButtonDown(engine::GamepadButton::North), 2);
    EXPECT_EQ(dash.gamepadLabel->text(), "Y");
    play(InputScript().gamepadButtonUp(engine::GamepadButton::North), 2);

    find<engine::Button>(window, "Reset")->press();
    EXPECT_EQ(jump.keyboardLabel->text(), "Space");
    EXPECT_EQ(dash.gamepadLabel->text(), "B");
    EXPECT_EQ(jump.conflictLabel->text(), "");
    {
        CharacterControl fresh;
        // Reset takes the override away. An override that merely repeated the default would show
        // the same "Space" on the row but fail here.
        EXPECT_FALSE(fresh.Gameplay().Jump()->binding(0).overridePath);
    }
    EXPECT_EQ(capture.sink().count(engine::LogSeverity::Error), 0u);
}

TEST_F(SettingsWindowTest, KeysAloneRebindAndEscapeCancelsWithoutLeavingThePage) {
    engine::SceneObject& window = open("Controls");
    auto* page = window.getComponent<ControlsPage>();
    ASSERT_NE(page, nullptr);
    // One full press and release, so a tap leaves no key held down for the next one.
    const auto tap = [this](Key key) { play(InputScript().keyDown(key).atFrame(1).keyUp(key), 3); };
    tap(Key::Enter);  // on the first row, selected when the page opened
    ASSERT_TRUE(page->Listening());
    tap(Key::Enter);  // Enter is a key like any other, and binding it starts nothing
    EXPECT_FALSE(page->Listening());
    EXPECT_EQ(page->RowAt(0)->keyboardLabel->text(), "Enter");
    // Listening starts again from the same row, which shows that it kept the selection through the
    // first rebind.
    tap(Key::Enter);
    ASSERT_TRUE(page->Listening());
    tap(Key::Escape);
    EXPECT_FALSE(page->Listening());
    EXPECT_EQ(page->RowAt(0)->keyboardLabel->text(), "Enter");
    // Escape also closes this page when nothing is listening. Here the same key must end the
    // listening and go no further, so the window stays open and focused.
    EXPECT_TRUE(window.activeInHierarchy());
    EXPECT_TRUE(page->inputGroup->interactable());
    EXPECT_TRUE(window.getComponent<ReviVar::UserInterfaceManager::Window>()->Focus());

    // Hidden while it listens, the page comes back idle and taking clicks.
    tap(Key::Enter);
    ASSERT_TRUE(page->Listening());
    window.setActive(false);
    // Switched off and on with no frame between, so the listening has to end through the switching
    // itself, not in a later update.
    window.setActive(true);
    EXPECT_FALSE(page->Listening());
    EXPECT_TRUE(page->inputGroup->interactable());
    EXPECT_EQ(page->RowAt(0)->keyboardLabel->text(), "Enter");
    EXPECT_EQ(page->statusLabel->text(), "");
}

// The spell rows rebind like the others: a number key's row takes a letter, the wheel's a key,
// and the running player picks and steps with them at once.
TEST_F(SettingsWindowTest, TheSpellRowsRebindAndTheRunningPlayerUsesTheNewKeys) {
    // The player exists before the page is opened, so the new keys must reach a map that is
    // already in use.
    Body body = makeBody();
    std::vector<std::string> picks;
    auto& controller = *body.input->InputController();
    controller.OnSelectSpell.subscribe(
        [&picks](std::size_t at) { picks.push_back("spell " + std::to_string(at + 1)); });
    controller.OnSelectNextSpell.subscribe([&picks] { picks.push_back("next"); });
    engine::SceneObject& window = open("Controls");
    auto* page = window.getComponent<ControlsPage>();
    ASSERT_NE(page, nullptr);
    // Finds a row by its label key, so this test does not depend on the order of the rows. A key
    // that is not found gives the row count, one past the last index.
    const auto rowOf = [](const char* key) {
        for (std::size_t i = 0; i < ControlsPage::Rows().size(); ++i) {
            if (std::string(ControlsPage::Rows()[i].labelKey) == key) {
                return i;
            }
        }
        return ControlsPage::Rows().size();
    };
    const auto tap = [this](Key key) { play(InputScript().keyDown(key).atFrame(1).keyUp(key), 3); };
    const struct {
        const char* row;
        Key key;
        const char* shown;
    } rebinds[] = {{"controls_spell_1", Key::Z, "Z"}, {"controls_next_spell_alt", Key::N, "N"}};
    // Z and N are free in the default bindings, so both rebinds must end without a conflict mark.
    for (const auto& r : rebinds) {
        SCOPED_TRACE(r.row);
        ControlsRow* row = page->RowAt(rowOf(r.row));
        ASSERT_NE(row, nullptr);
        ASSERT_TRUE(row->keyboardButton->interactable());
        row->keyboardButton->press();
        ASSERT_TRUE(page->Listening());
        tap(r.key);
        EXPECT_FALSE(page->Listening());
        EXPECT_EQ(row->keyboardLabel->text(), r.shown);
        EXPECT_EQ(row->conflictLabel->text(), "");
    }
    // Drops whatever the player heard during the rebinding, so the list holds just what follows.
    picks.clear();
    tap(Key::Digit1);
    // One notch of the wheel downwards, the control that the alternative next spell row had before
    // N.
    play(InputScript().scroll({0, -1}), 3);
    // The message is evaluated only when the check fails, so front() is never called on an empty
    // list.
    EXPECT_TRUE(picks.empty()) << picks.front();
    tap(Key::Z);
    tap(Key::N);
    // Spell 2 was not rebound, and its key must still work beside the new ones.
    tap(Key::Digit2);
    EXPECT_EQ(picks, (std::vector<std::string>{"spell 1", "next", "spell 2"}));
}

TEST_F(SettingsWindowTest, ARunningPlayerTakesTheNewControlsAtOnce) {
    Body body = makeBody();
    std::vector<bool> jumps;
    // The event carries true for the press and false for the release.
    body.input->InputController()->OnJump.subscribe([&jumps](bool down) { jumps.push_back(down); });
    engine::SceneObject& window = open("Controls");
    auto* page = window.getComponent<ControlsPage>();
    ASSERT_NE(page, nullptr);
    page->RowAt(6)->keyboardButton->press();
    play(InputScript().keyDown(Key::J).atFrame(1).keyUp(Key::J), 3);
    // Events from the tap that did the binding are not part of the check.
    jumps.clear();
    play(InputScript().keyDown(Key::Space).atFrame(1).keyUp(Key::Space), 3);
    EXPECT_TRUE(jumps.empty());
    play(InputScript().keyDown(Key::J).atFrame(1).keyUp(Key::J), 3);
    // One pair from one tap: a second press, or a release that went missing, would change the
    // list.
    EXPECT_EQ(jumps, (std::vector<bool>{true, false}));
}

// Every text of a window, in the order of its hierarchy.
std::vector<std::string> textsOf(engine::SceneObject& root) {
    std::vector<std::string> texts;
    for (const engine::Text* text : root.getComponentsInChildren<engine::Text>(true)) {
        // The object's name goes in front of its text, so a failed comparison shows which label
        // differs, and two pages match only if their objects line up too.
        texts.push_back(text->object().name() + ": " + text->text());
    }
    return texts;
}

// The page is made once and kept while the player changes the language under it: every word of
// it (the title and headers, the actions, the keys and buttons, the status line) reads as a page
// made in the new language does.
TEST_F(SettingsWindowTest, EveryWordOfTheControlsPageFollowsALanguageChange) {
    using engine::SystemLanguage;
    const struct {
        SystemLanguage from, to;
        // Row 0's action, Jump's and Dash's keys, the look's mouse and the status line.
        const char* forward;
        const char* space;
        const char* shift;
        const char* mouse;
        const char* status;
    } changes[] = {
        {SystemLanguage::English, SystemLanguage::German, "Vorwärts", "Leertaste", "Umschalt",
         "Maus", "Auch belegt von: Zaubern"},
        {SystemLanguage::Russian, SystemLanguage::Japanese, "前進", "スペース", "Shift", "マウス",
         "ほかでも使用中： 詠唱"},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(std::string(engine::toString(change.to)));
        // Set before the page opens, so that it is built in the first language and the change
        // below happens under a finished page.
        Localizator::SetPlayerLanguage(change.from);
        engine::SceneObject& kept = open("Controls");
        auto* page = kept.getComponent<ControlsPage>();
        ASSERT_NE(page, nullptr);
        // Next spell on E, which Cast has: the status line names the cast row.
        ControlsRow& next = *page->RowAt(10);
        next.keyboardButton->press();
        play(InputScript().keyDown(Key::E).atFrame(1).keyUp(Key::E), 3);
        ASSERT_EQ(next.keyboardLabel->text(), "E");
        const std::vector<std::string> before = textsOf(kept);

        // No frame runs after this call, so the labels have to follow within it.
        Localizator::SetPlayerLanguage(change.to);
        EXPECT_EQ(page->RowAt(0)->actionLabel->text(), change.forward);
        EXPECT_EQ(page->RowAt(6)->keyboardLabel->text(), change.space);
        EXPECT_EQ(page->RowAt(7)->keyboardLabel->text(), change.shift);
        EXPECT_EQ(page->RowAt(5)->keyboardLabel->text(), change.mouse);
        // The line joins a phrase and an action's name, such as "Auch belegt von: " and "Zaubern".
        // Both parts must be in the new language, so translating the phrase alone is not enough.
        EXPECT_EQ(page->statusLabel->text(), change.status);
        EXPECT_NE(textsOf(kept), before);

        // A page made now, in the new language, with the same bindings: every text the same but
        // the status line, which only the page that made the binding shows.
        WindowAgregator* keeping = manager;
        engine::SceneObject& made = open("Controls");
        page->statusLabel->setText("");
        // The second page takes the E binding from the saved file, so its keys and conflict marks
        // are the same as on the page that made it.
        EXPECT_EQ(textsOf(kept), textsOf(made));
        keeping->object().setActive(false);
        manager->object().setActive(false);
        // Without the file the next round starts from the default bindings, with Next spell back
        // on Q.
        std::filesystem::remove(overridesFile());
    }
    EXPECT_EQ(capture.sink().count(engine::LogSeverity::Error), 0u);
}

// Every control a player can bind, or the map binds, is named in each of the ten languages:
// letters, digits and function keys by what is printed on them, everything else by the string
// table.
TEST_F(SettingsWindowTest, EveryControlIsNamedInEveryLanguage) {
    // The table's keys for the page's own words: one per row, then the prompts, the conflict
    // phrase and the language's name.
    std::vector<std::string> keys;
    for (const auto& row : ControlsPage::Rows()) {
        keys.emplace_back(row.labelKey);
    }
    for (const char* key :
         {"controls_press_key", "controls_press_button", "controls_conflict", "language_name"}) {
        keys.emplace_back(key);
    }
    for (const std::string& key : keys) {
        EXPECT_TRUE(Localizator::HasString(key)) << key;
    }

    // Collected from two sources, the devices' controls and the map's bindings. A path may come up
    // twice, which merely checks it twice.
    std::vector<std::string> paths;
    const engine::Keyboard keyboard;
    const engine::Mouse mouse;
    const engine::Gamepad pad;
    for (const engine::InputDevice* device :
         std::initializer_list<const engine::InputDevice*>{&keyboard, &mouse, &pad}) {
        for (std::size_t c = 0; c < device->controlCount(); ++c) {
            const engine::InputControl& control = device->control(c);
            // Buttons count on all three devices, but two-axis controls just on the pad, for its
            // sticks. The mouse's movement is therefore not taken from here and comes in through
            // the map's bindings.
            const bool heard = control.type() == engine::ControlType::Button ||
                               (device == &pad && control.type() == engine::ControlType::Vector2);
            if (control.writable() && heard) {
                paths.push_back(control.path());
            }
        }
    }
    // The modifiers that stand for either side are added by name, so they are covered whatever the
    // filter above makes of them.
    for (const char* both : {"shift", "ctrl", "alt"}) {
        paths.push_back(keyboard.findControl(both)->path());
    }
    CharacterControl control;
    for (std::size_t a = 0; a < control.Gameplay().Get()->actionCount(); ++a) {
        const engine::InputAction& action = control.Gameplay().Get()->action(a);
        for (std::size_t b = 0; b < action.bindingCount(); ++b) {
            const engine::InputBinding& binding = action.binding(b);
            if (!binding.isComposite && !binding.path.starts_with("<Touchscreen>")) {
                paths.push_back(binding.path);
            }
        }
    }
    // A set, because several tokens may stand for the same language and it should be counted once.
    std::set<engine::SystemLanguage> languages;
    for (const auto& [token, language] : Localizator::LanguageKeyCompare()) {
        languages.insert(language);
    }
    ASSERT_EQ(languages.size(), 10u);
    for (const std::string& path : paths) {
        const std::optional<std::string> key = ControlsPage::NameKey(path);
        if (!key) {
            // Keeps what follows the first slash: "<Keyboard>/f5" gives "f5", and
            // "<Gamepad>/dpad/left" gives "dpad/left".
            const std::string name = path.substr(path.find('/') + 1);
            // The whole name has to match. "w", "7" and "f5" may do without an entry in the table,
            // while "numpad7" may not and would fail here.
            EXPECT_TRUE(std::regex_match(name, std::regex("[a-z0-9]|f[0-9]+")))
                << path << " is named by no text of the table";
            std::string upper = name;
            std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
            // A key without an entry is shown in capitals, in whatever language: "w" as "W" and
            // "f5" as "F5".
            EXPECT_EQ(ControlsPage::DisplayName(path), upper);
            continue;
        }
        for (engine::SystemLanguage language : languages) {
            EXPECT_TRUE(Localizator::HasString(*key, language))
                << path << " (" << *key << ") in " << engine::toString(language);
        }
    }

    // A few, as a player reads them.
    const struct {
        engine::SystemLanguage language;
        const char* path;
        const char* shown;
    } names[] = {
        {engine::SystemLanguage::English, "<Mouse>/rightButton", "Right click"},
        {engine::SystemLanguage::English, "<Gamepad>/dpad/left", "D-pad left"},
        {engine::SystemLanguage::English, "<Keyboard>/leftShift", "Left Shift"},
        {engine::SystemLanguage::English, "<Keyboard>/1", "1"},
        {engine::SystemLanguage::English, "<Keyboard>/numpad7", "Numpad 7"},
        {engine::SystemLanguage::English, "<Gamepad>/leftTrigger", "LT"},
        {engine::SystemLanguage::English, "", "-"},
        {engine::SystemLanguage::German, "<Keyboard>/leftShift", "Umschalt links"},
        {engine::SystemLanguage::German, "<Keyboard>/space", "Leertaste"},
        {engine::SystemLanguage::German, "<Keyboard>/ctrl", "Strg"},
        {engine::SystemLanguage::German, "<Keyboard>/numpadEnter", "Ziffernblock Eingabe"},
        {engine::SystemLanguage::German, "<Keyboard>/w", "W"},
        {engine::SystemLanguage::Japanese, "<Keyboard>/space", "スペース"},
        {engine::SystemLanguage::Japanese, "<Keyboard>/rightShift", "右Shift"},
        {engine::SystemLanguage::Russian, "<Keyboard>/space", "Пробел"},
        {engine::SystemLanguage::Russian, "<Keyboard>/leftArrow", "Стрелка влево"},
        {engine::SystemLanguage::French, "<Keyboard>/shift", "Maj"},
        {engine::SystemLanguage::Chinese, "<Keyboard>/space", "空白鍵"},
        {engine::SystemLanguage::Korean, "<Gamepad>/start", "시작"},
        {engine::SystemLanguage::Spanish, "<Keyboard>/numpadPlus", "Teclado num. +"},
    };
    for (const auto& name : names) {
        // DisplayName takes no language and answers in the player's current one, so it is set anew
        // for each entry.
        Localizator::SetPlayerLanguage(name.language);
        EXPECT_EQ(ControlsPage::DisplayName(name.path), name.shown)
            << name.path << " in " << engine::toString(name.language);
    }
    EXPECT_EQ(capture.sink().count(engine::LogSeverity::Error), 0u);
}

// A binding saved before modifiers bound both sides still loads as it was saved: Dash on Left
// Shift alone. Either Shift key makes it Dash's own Shift again.
TEST_F(SettingsWindowTest, ASavedSideKeyStillLoadsAndEitherShiftGivesBackShift) {
    // The stream does not create missing folders, so the input folder has to exist first.
    std::filesystem::create_directories(overridesFile().parent_path());
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before the page opens and loads it.
    std::ofstream(overridesFile()) << R"({"asset": "CharacterControl", "bindings": [
        {"action": "Gameplay/Dash", "id": "91806d9f-2380-4c83-9629-2f2d1c27fe5a",
         "path": "<Keyboard>/leftShift"}]})";
    engine::SceneObject& window = open("Controls");
    auto* page = window.getComponent<ControlsPage>();
    ASSERT_NE(page, nullptr);
    ControlsRow& dash = *page->RowAt(7);
    // "Left Shift" and not "Shift": the saved path names one side, and loading does not widen it.
    EXPECT_EQ(dash.keyboardLabel->text(), "Left Shift");

    dash.keyboardButton->press();
    play(InputScript().keyDown(Key::RightShift).atFrame(1).keyUp(Key::RightShift), 3);
    EXPECT_FALSE(page->Listening());
    // The right key was pressed, yet the row shows the shift that stands for both sides. That is
    // Dash's default, so the override can go altogether, as the new map below confirms.
    EXPECT_EQ(dash.keyboardLabel->text(), "Shift");
    EXPECT_EQ(dash.conflictLabel->text(), "");
    CharacterControl fresh;
    EXPECT_FALSE(fresh.Gameplay().Dash()->binding(0).overridePath)
        << "the file no longer moves Dash off its own binding";
    EXPECT_EQ(capture.sink().count(engine::LogSeverity::Error), 0u);
}

}  // namespace
}  // namespace arena::testing
