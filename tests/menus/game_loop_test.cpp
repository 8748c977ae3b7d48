// The whole game once, headless through the real scenes and the real input path: the scripted
// mouse clicks the controls, Escape pauses, the enemies fall to direct damage so the battle is
// decided in two rounds.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "battle/battle_controller.hpp"
#include "battle/battle_flow.hpp"
#include "battle/player_profile.hpp"
#include "battle/reward_views.hpp"
#include "battle/team_controller.hpp"
#include "combat/character.hpp"
#include "combat/health.hpp"
#include "engine/content/scene_manager.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/time.hpp"
#include "engine/input/scripted_input.hpp"
#include "engine/platform/data_folders.hpp"
#include "engine/platform/device.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_event_system.hpp"
#include "game/headless_game.hpp"
#include "localisation/localizator.hpp"
#include "menus/async_scene_loader.hpp"
#include "menus/buttons_view.hpp"
#include "menus/menu_button.hpp"
#include "menus/pause_window.hpp"
#include "motion/character_input_controller.hpp"
#include "windows/window.hpp"
#include "windows/window_agregator.hpp"
#include "windows/window_buttons.hpp"

namespace {

using ReviVar::Engines::RizaDed::Character;
using ReviVar::Engines::RizaDed::CharacterInputController;
using ReviVar::Engines::RizaDed::HealthController;
using ReviVar::Engines::RizaDed::InputLock;

// The bounds passed to until and reach are counted in these steps: 60 frames are one second of
// game time, and 200 are about 3.3.
constexpr float FRAME = 1.0f / 60.0f;

// The run's own user data folder, emptied first; one per test, since CTest runs them at once.
std::filesystem::path freshFolder() {
    // The current test's info exists by the time GoogleTest constructs the fixture, so this can
    // run from a member initializer and put the test's name into the path.
    const std::filesystem::path folder =
        std::filesystem::path(::testing::TempDir()) /
        ("arena-game-loop-" +
         std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(folder);
    return folder;
}

class GameLoopTest : public ::testing::Test {
  protected:
    // The members are initialised before this body, so the game already exists here, but no scene
    // has been loaded yet. English is fixed because tests below compare shown text with English
    // wording.
    GameLoopTest() {
        engine::DataFolders::setPackagedData(std::filesystem::path(ARENA_CONTENT_DIR) / "packaged");
        engine::Device::setLanguageOverride(engine::SystemLanguage::English);
        engine::Device::setDeviceTypeOverride(engine::DeviceType::Desktop);
    }
    ~GameLoopTest() override { std::filesystem::remove_all(data_); }

    std::string active() const { return scenes_.activeSceneName(); }
    void frame() { runtime_.frame(FRAME); }
    // Frames until the condition holds; false when it does not within the bound.
    bool until(const std::function<bool()>& done, int bound) {
        // The condition is checked before each frame and once more after the last, so one that
        // already holds costs no frame. With a bound of 3 there are at most 3 frames and 4 checks.
        for (int i = 0; i < bound; ++i) {
            if (done()) {
                return true;
            }
            frame();
        }
        return done();
    }
    // Small bounds are checks in themselves: a bound of 3 demands that the scene change follows
    // the click almost at once, while the default of 600 frames, ten seconds, only keeps a stuck
    // run from going on for ever.
    bool reach(const std::string& scene, int bound = 600) {
        return until([&] { return active() == scene; }, bound);
    }

    // A left click in the middle of the object's rectangle, pressed and released a frame apart.
    void click(const engine::Component& on) {
        // A failed ASSERT in a void helper returns from the helper alone. The test carries on and
        // shows the missing click in its next check.
        auto* rect = on.getComponent<engine::RectTransform>();
        ASSERT_NE(rect, nullptr) << on.object().name();
        const auto corners = rect->worldCorners();
        // Corners 0 and 2 lie opposite each other, so their average is the centre: (100, 50) and
        // (300, 90) give (200, 70).
        const engine::Vector2 middle{(corners[0].x + corners[2].x) * 0.5f,
                                     (corners[0].y + corners[2].y) * 0.5f};
        engine::InputScript press;
        press.mouseMoveTo(middle).mouseButtonDown(engine::MouseButton::Left);
        scripted_->play(std::move(press));
        frame();
        engine::InputScript release;
        release.mouseButtonUp(engine::MouseButton::Left);
        scripted_->play(std::move(release));
        frame();
    }
    // Like click, a call takes two frames and leaves the key up, so that the next call is a fresh
    // press. The release needs a frame of its own, or no frame would see the key held.
    void key(engine::Key pressed) {
        engine::InputScript down;
        down.keyDown(pressed);
        scripted_->play(std::move(down));
        frame();
        engine::InputScript up;
        up.keyUp(pressed);
        scripted_->play(std::move(up));
        frame();
    }

    template <class T>
    T* find() const {
        return runtime_.findObjectOfType<T>();
    }
    std::string coinsShown() const {
        // The amount is read from the Text on the same object as the view. A missing view or label
        // yields a phrase that no amount can equal, so the comparison fails with a readable
        // reason.
        auto* view = find<CoinsView>();
        auto* label = view ? view->getComponent<engine::Text>() : nullptr;
        return label ? label->text() : std::string("(no coins view)");
    }
    // Every enemy of the player falls.
    void defeatEnemies() {
        // Teams are told apart by whether they hold the player. Characters already gone or dead
        // are skipped, and the damage goes through HealthController, so the battle notices the
        // deaths in its usual way.
        for (TeamController* team : runtime_.findObjectsOfType<TeamController>()) {
            if (team->HasPlayer()) {
                continue;
            }
            for (const auto& character : team->Characters()) {
                if (auto* alive = character.get(); alive && !alive->IsDead()) {
                    alive->getComponent<HealthController>()->TakeDamage(1e6f);
                }
            }
        }
    }
    // Works for either round, because it first waits for the arena, even from the loading screen.
    // It returns with the result on show, so the caller can look for the window's controls. Its
    // assertions leave only this function, which is why callers check what they find afterwards.
    void winRound() {
        ASSERT_TRUE(reach(BattleFlow::ARENA_SCENE));
        frame();
        defeatEnemies();
        auto* battle = find<BattleController>();
        ASSERT_NE(battle, nullptr);
        ASSERT_TRUE(until(
            [&] { return battle->State() == BattleController::RoundState::ShowingResult; }, 300));
        frame();
    }

    // The order of these members matters: game_ is built from data_, and the three below it point
    // into game_.
    const std::filesystem::path data_ = freshFolder();
    HeadlessGame game_{ARENA_CONTENT_DIR, data_};
    engine::Runtime& runtime_ = game_.runtime();
    engine::SceneManager& scenes_ = game_.scenes();
    engine::ScriptedInput* scripted_ = &game_.scripted();
};

TEST_F(GameLoopTest, StartMenuBattleRewardAndBackToTheMenu) {
    // A starting sum other than zero shows that the reward is added to the coins and does not
    // replace them.
    PlayerProfile::SetCoins(25);
    ASSERT_TRUE(scenes_.loadSceneNow("SceneCustomCode"));
    // No input is given: the first scene has to move on to the menu by itself within five frames.
    ASSERT_TRUE(reach("Menu", 5));
    frame();
    EXPECT_EQ(coinsShown(), "25");
    auto* battleMode = find<MenuButtonStart>();
    ASSERT_NE(battleMode, nullptr);
    // Nothing may be selected on arrival, since a click on a selected mode starts it; the first
    // click below would then leave the menu.
    for (auto* mode : runtime_.findObjectsOfType<MenuButton>()) {
        EXPECT_FALSE(mode->Selected()) << mode->object().name();
    }

    // The settings window opens over the menu and its back control returns to it.
    engine::Component* settings = nullptr;
    for (auto* open : runtime_.findObjectsOfType<ReviVar::UserInterfaceManager::ButtonOpen>()) {
        settings = open->object().name() == "Settings" ? open : settings;
    }
    ASSERT_NE(settings, nullptr);
    click(*settings);
    // Looks the window up by its object's name on every call, so no pointer to a closed window is
    // kept, and null means that it is gone.
    const auto window = [&](const char* id) -> ReviVar::UserInterfaceManager::Window* {
        for (auto* shown : runtime_.findObjectsOfType<ReviVar::UserInterfaceManager::Window>()) {
            if (shown->object().name() == id) {
                return shown;
            }
        }
        return nullptr;
    };
    ASSERT_NE(window("Settings"), nullptr);
    // Keys move its selection one control a press, however many navigators the scene holds.
    const auto selectedRow = [&]() -> std::string {
        // The selected object is the control itself; the row's name is on its parent. The phrase
        // for no selection makes a failed check readable.
        engine::SceneObject* selected = engine::UiEventSystem::current()->selectedObject();
        return selected && selected->transform().parent()
                   ? selected->transform().parent()->object().name()
                   : std::string("(nothing selected)");
    };
    // The first control is not selected at once when the window opens, so the key press below has
    // to wait for it.
    EXPECT_TRUE(until([&] { return selectedRow() == "MouseSensitivity"; }, 60)) << selectedRow();
    key(engine::Key::DownArrow);
    EXPECT_EQ(selectedRow(), "PadSensitivity");
    auto* back = window("Settings")
                     ->object()
                     .getComponentInChildren<ReviVar::UserInterfaceManager::ButtonClose>();
    ASSERT_NE(back, nullptr);
    click(*back);
    EXPECT_TRUE(until([&] { return window("Settings") == nullptr; }, 60));
    EXPECT_TRUE(window("MainMenu")->Focus());

    // The first click selects the mode, the second starts it.
    click(*battleMode);
    EXPECT_TRUE(battleMode->Selected());
    EXPECT_EQ(active(), "Menu");
    click(*battleMode);
    ASSERT_TRUE(reach(AsyncSceneLoader::LOADING_SCENE, 3));
    // The loading screen has a lower and an upper limit: it must stay for at least one second of
    // real time, and still reach the arena within 200 frames.
    const double loadingSince = engine::Time::realtimeSinceStartup();
    ASSERT_TRUE(reach(BattleFlow::ARENA_SCENE, 200));
    EXPECT_GE(engine::Time::realtimeSinceStartup() - loadingSince, 1.0);

    // Escape pauses and resumes.
    frame();
    auto* player = find<CharacterInputController>();
    ASSERT_NE(player, nullptr);
    key(engine::Key::Escape);
    auto* pause = find<PauseWindow>();
    ASSERT_NE(pause, nullptr);
    EXPECT_TRUE(player->IsLocked(InputLock::Paused));
    // Game time stands still while paused, yet the window has to fade out after the next Escape,
    // so its fade cannot depend on scaled time.
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    key(engine::Key::Escape);
    EXPECT_TRUE(until([&] { return find<PauseWindow>() == nullptr; }, 60));  // faded out
    EXPECT_FALSE(player->IsLocked(InputLock::Paused));
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);

    // So does the window losing its focus; the HUD's pause control resumes by the same key.
    engine::Device::notifyFocus(false);
    frame();
    EXPECT_NE(find<PauseWindow>(), nullptr);
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    // Getting the focus back must not resume the game by itself. Escape toggles the pause, so if
    // it did, the next press would pause again and the wait for the window to vanish would fail.
    engine::Device::notifyFocus(true);
    key(engine::Key::Escape);
    EXPECT_TRUE(until([&] { return find<PauseWindow>() == nullptr; }, 60));
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);

    // Round one won: the end-of-round window's continue control, through Loading again.
    winRound();
    auto* next = find<ContinueBattleButton>();
    ASSERT_NE(next, nullptr);
    click(*next);
    ASSERT_TRUE(reach(AsyncSceneLoader::LOADING_SCENE, 3));

    // Round two decides the battle: the win window, the reward collected, the menu.
    winRound();
    auto* collect = find<GetRewardButton>();
    ASSERT_NE(collect, nullptr) << "no win window";
    auto* reward = collect->rewardHolder.get();
    ASSERT_NE(reward, nullptr);
    // Taken before the click, so that the new balance is compared with what the window offered.
    const int earned = reward->BattleReward();
    EXPECT_GT(earned, 0);
    click(*collect);
    // The coins are credited on collecting, before the return to the menu; the label there is
    // checked separately below.
    EXPECT_EQ(PlayerProfile::Coins(), 25 + earned);
    click(*find<ReturnToMenuButton>());
    ASSERT_TRUE(reach(AsyncSceneLoader::LOADING_SCENE, 3));
    ASSERT_TRUE(reach("Menu", 200));
    frame();
    EXPECT_EQ(coinsShown(), std::to_string(25 + earned));
    // The mode chosen before the battle must not still be selected, or one click would start it
    // again.
    for (auto* mode : runtime_.findObjectsOfType<MenuButton>()) {
        EXPECT_FALSE(mode->Selected()) << mode->object().name();
    }
}

// The locked mode, chosen, says "Coming soon" once, on a start button that does not start; the
// open mode takes the words away again.
TEST_F(GameLoopTest, TheLockedModeSaysComingSoonOnce) {
    ASSERT_TRUE(scenes_.loadSceneNow("SceneCustomCode"));
    ASSERT_TRUE(reach("Menu", 5));
    frame();
    // Taken from the text table, so the test follows a change of wording. Labels are then
    // recognised by this text alone.
    const std::string soon = Localizator::GetString("menu_soon");
    // Counts only labels that are active and enabled, so one that waits hidden with the same text
    // does not add to the sum.
    const auto shownSoon = [&] {
        int shown = 0;
        for (auto* label : runtime_.findObjectsOfType<engine::Text>()) {
            shown += label->isActiveAndEnabled() && label->text() == soon ? 1 : 0;
        }
        return shown;
    };
    auto* locked = find<MenuButtonOrvexEvent>();
    auto* battle = find<MenuButtonStart>();
    ASSERT_NE(locked, nullptr);
    ASSERT_NE(battle, nullptr);
    // A precondition of the test: with this mode unlocked, the checks below would say nothing
    // about locked ones.
    ASSERT_FALSE(locked->Unlock());
    EXPECT_EQ(shownSoon(), 0);

    click(*locked);
    ASSERT_TRUE(locked->Selected());
    EXPECT_EQ(shownSoon(), 1);
    auto* view = find<ButtonsView>();
    ASSERT_NE(view, nullptr);
    engine::Button* start = view->buttonStart.get();
    ASSERT_NE(start, nullptr);
    // The start button stays visible and merely refuses input, so both states are checked; a
    // hidden button would pass the second check alone.
    EXPECT_TRUE(start->object().activeInHierarchy());
    EXPECT_FALSE(start->isInteractable());
    ASSERT_NE(view->soonObject.get(), nullptr);
    EXPECT_TRUE(view->soonObject->activeInHierarchy());

    click(*battle);
    EXPECT_TRUE(battle->Selected());
    EXPECT_EQ(shownSoon(), 0);
    EXPECT_FALSE(view->soonObject->activeInHierarchy());
    EXPECT_TRUE(start->isInteractable());
    // The click on the open mode only selected it, so the menu is still there.
    EXPECT_EQ(active(), "Menu");
}

// The pause window's way to the menu asks first, over the pause window: staying (a click, Escape,
// the pad's East, or the selection moved there and submitted) gives the pause window back,
// leaving (a click, or the selection moved there and submitted by key or pad) goes to the menu
// through the loading screen, as the menu control did before it asked.
TEST_F(GameLoopTest, PausesWayToTheMenuAsksOnceWhetherToLeaveTheBattle) {
    using engine::GamepadButton;
    using engine::Key;
    using ReviVar::UserInterfaceManager::ButtonOpen;
    using ReviVar::UserInterfaceManager::Window;
    using ReviVar::UserInterfaceManager::WindowAgregator;
    const auto window = [&](const char* id) -> Window* {
        for (auto* shown : runtime_.findObjectsOfType<Window>()) {
            if (shown->object().name() == id) {
                return shown;
            }
        }
        return nullptr;
    };
    const auto pad = [&](GamepadButton button) {
        engine::InputScript down;
        down.gamepadButtonDown(button);
        scripted_->play(std::move(down));
        frame();
        engine::InputScript up;
        up.gamepadButtonUp(button);
        scripted_->play(std::move(up));
        frame();
    };
    // Needs the question to be open, since it searches that window's children. Keeping to them
    // avoids a button of the same name in the pause window beneath.
    const auto control = [&](const char* name) -> engine::Button* {
        Window* question = window("LeaveBattle");
        for (auto* button : question->object().getComponentsInChildren<engine::Button>()) {
            if (button->object().name() == name) {
                return button;
            }
        }
        return nullptr;
    };
    struct Case {
        const char* how;
        bool leaves;
        std::function<void()> answer;
    };
    // Enter and South submit without moving first, so they prove that the control selected at the
    // start is Stay; one step to the right reaches Leave. The answers look their controls up when
    // they run, because each case opens a new window.
    const Case cases[] = {
        {"stay by a click", false, [&] { click(*control("Stay")); }},
        {"stay by Escape", false, [&] { key(Key::Escape); }},
        {"stay by the pad's East", false, [&] { pad(GamepadButton::East); }},
        {"stay by Enter on the first control", false, [&] { key(Key::Enter); }},
        {"stay by the pad's South on the first control", false, [&] { pad(GamepadButton::South); }},
        {"leave by a click", true, [&] { click(*control("Leave")); }},
        {"leave by keys", true,
         [&] {
             key(Key::RightArrow);
             key(Key::Enter);
         }},
        {"leave by the pad", true,
         [&] {
             pad(GamepadButton::DpadRight);
             pad(GamepadButton::South);
         }},
    };
    ASSERT_TRUE(scenes_.loadSceneNow("SceneCustomCode"));
    ASSERT_TRUE(reach("Menu", 5));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // A case may end in the menu or in the paused arena. Loading the arena anew gives each the
        // same start, with an unpaused battle.
        ASSERT_TRUE(scenes_.loadSceneNow(BattleFlow::ARENA_SCENE));
        frame();
        key(Key::Escape);
        Window* pause = window("Pause");
        ASSERT_NE(pause, nullptr);
        ButtonOpen* menu = nullptr;
        for (auto* open : pause->object().getComponentsInChildren<ButtonOpen>()) {
            menu = open->object().name() == "Menu" ? open : menu;
        }
        ASSERT_NE(menu, nullptr);
        click(*menu);

        // Asked once, in the player's words, over the pause window, which waits unfocused.
        Window* question = window("LeaveBattle");
        ASSERT_NE(question, nullptr);
        // The last entry of the history is the window on top, so it shows both that the question
        // opened over the pause window and, later, that the pause window is on top again.
        const auto* windows = find<WindowAgregator>();
        ASSERT_NE(windows, nullptr);
        EXPECT_EQ(windows->idWindowsInHistory.back(), "LeaveBattle");
        int asked = 0;
        for (auto* label : question->object().getComponentsInChildren<engine::Text>()) {
            asked += label->text() == "Leave the battle? The round's coins are lost" ? 1 : 0;
        }
        EXPECT_EQ(asked, 1);
        EXPECT_TRUE(question->Focus());
        EXPECT_TRUE(pause->object().activeInHierarchy());
        EXPECT_FALSE(pause->Focus());
        EXPECT_EQ(engine::Time::timeScale(), 0.0f);
        for (int i = 0; i < 20; ++i) {
            frame();  // past the fade in; the first control is selected by then
        }
        EXPECT_EQ(active(), BattleFlow::ARENA_SCENE);

        c.answer();
        if (c.leaves) {
            ASSERT_TRUE(reach(AsyncSceneLoader::LOADING_SCENE, 3));
            ASSERT_TRUE(reach("Menu", 200));
            // Leaving unloads the arena together with the windows that pause and windows point to,
            // so the checks below are only for the cases that stay.
            continue;
        }
        EXPECT_TRUE(until([&] { return window("LeaveBattle") == nullptr; }, 60));
        EXPECT_EQ(active(), BattleFlow::ARENA_SCENE);
        // The same object as before, not merely the same name: the pause window was kept beneath
        // the question and not opened anew.
        ASSERT_EQ(window("Pause"), pause);
        EXPECT_TRUE(pause->Focus());
        EXPECT_EQ(windows->idWindowsInHistory.back(), "Pause");
        EXPECT_EQ(engine::Time::timeScale(), 0.0f);
        EXPECT_TRUE(find<CharacterInputController>()->IsLocked(InputLock::Paused));
        // Gives a second effect of the same press time to show, such as the pause window taking it
        // for its own control.
        for (int i = 0; i < 5; ++i) {
            frame();
        }
        EXPECT_EQ(active(), BattleFlow::ARENA_SCENE) << "a second answer left the battle";
    }
}

// Running and jumping as the round ends: what is held when the end-of-round window comes works
// none of its controls, not even with a fresh press of the other one (the held direction does
// not select Continue for it); let go and pressed again, keys and pad work the window as ever.
TEST_F(GameLoopTest, WhatIsHeldWhenTheResultWindowComesWorksNothingUntilPressedAgain) {
    // Each step is written once for the keys and once for the pad, so both go through the same
    // sequence. The steps depend on each other: every one changes what the one before left held.
    struct Case {
        const char* what;
        std::function<void(engine::InputScript&)> holdRunAndJump;
        std::function<void(engine::InputScript&)> letGoOfJump;
        std::function<void(engine::InputScript&)> jumpAgain;
        std::function<void(engine::InputScript&)> letGoOfEverything;
        std::function<void(engine::InputScript&)> stepDown;
    };
    using engine::GamepadButton;
    using engine::GamepadStick;
    using engine::Key;
    const Case cases[] = {
        {"keys", [](auto& s) { s.keyDown(Key::W).keyDown(Key::Space); },
         [](auto& s) { s.keyUp(Key::Space); }, [](auto& s) { s.keyDown(Key::Space); },
         [](auto& s) { s.keyUp(Key::Space).keyUp(Key::W); },
         [](auto& s) { s.keyDown(Key::S).atFrame(1).keyUp(Key::S); }},
        {"pad",
         [](auto& s) {
             s.stick(GamepadStick::Left, {0.0f, 1.0f}).gamepadButtonDown(GamepadButton::South);
         },
         [](auto& s) { s.gamepadButtonUp(GamepadButton::South); },
         [](auto& s) { s.gamepadButtonDown(GamepadButton::South); },
         [](auto& s) {
             s.gamepadButtonUp(GamepadButton::South).stick(GamepadStick::Left, {0.0f, 0.0f});
         },
         [](auto& s) {
             s.gamepadButtonDown(GamepadButton::DpadDown)
                 .atFrame(1)
                 .gamepadButtonUp(GamepadButton::DpadDown);
         }},
    };
    // An input stays held from one script to the next until it is released, so an empty script
    // just lets frames pass with everything still down.
    const auto play = [&](const std::function<void(engine::InputScript&)>& write, int count) {
        engine::InputScript script;
        write(script);
        scripted_->play(std::move(script));
        for (int i = 0; i < count; ++i) {
            frame();
        }
    };
    const auto selected = [] {
        engine::SceneObject* shown = engine::UiEventSystem::current()->selectedObject();
        return shown ? shown->name() : std::string("(nothing)");
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(scenes_.loadSceneNow(BattleFlow::ARENA_SCENE));
        frame();
        play(c.holdRunAndJump, 10);
        defeatEnemies();
        auto* battle = find<BattleController>();
        ASSERT_NE(battle, nullptr);
        ASSERT_TRUE(until(
            [&] { return battle->State() == BattleController::RoundState::ShowingResult; }, 300));
        // Held as a Ref and not as a plain pointer, because the frames below would leave the arena
        // if a held input worked a control, and the check has to notice that.
        const engine::Ref<ReviVar::UserInterfaceManager::WindowAgregator> windows =
            find<ReviVar::UserInterfaceManager::WindowAgregator>();
        ASSERT_TRUE(windows);
        const std::string result = windows->idWindowsInHistory.back();
        EXPECT_NE(result, "Hud");
        // Half a second with the direction and the jump still held from the fight: time for the
        // window to come in and for a wrong press to take effect.
        play([](auto&) {}, 30);
        play(c.letGoOfJump, 2);
        // Jump is now a fresh press, but the direction has been down since the fight. If that
        // direction had selected a control, this press would submit it and change the window on
        // top.
        play(c.jumpAgain, 2);
        ASSERT_TRUE(windows) << "the arena was left";
        EXPECT_EQ(windows->idWindowsInHistory.back(), result);
        EXPECT_EQ(selected(), "(nothing)");

        play(c.letGoOfEverything, 2);
        // The script presses in its first frame and releases in the next, so two frames play it
        // out in full.
        play(c.stepDown, 2);
        engine::SceneObject* first = engine::UiEventSystem::current()->selectedObject();
        auto* button = first ? first->getComponent<engine::Button>() : nullptr;
        ASSERT_NE(button, nullptr) << "a fresh step selects the window's first control";
        int clicks = 0;
        // The press may close the window and destroy the button, so it is followed by a Ref, which
        // tells below whether there is still something to remove the listener from.
        const engine::Ref<engine::Button> pressed = button;
        const auto token = button->onClick().addListener([&clicks] { ++clicks; });
        // One frame with the input down and not yet released: the click has to come on the press
        // itself.
        play(c.jumpAgain, 1);
        EXPECT_EQ(clicks, 1);
        if (engine::Button* still = pressed.get()) {
            // The listener refers to a counter local to this pass of the loop, so it must not stay
            // on a button that lives on.
            still->onClick().removeListener(token);
        }
        // Releases the last held input, so that it does not reach into the next case.
        play(c.letGoOfJump, 1);
    }
}

}  // namespace
