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
#include "engine/animation/animation_system.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/content/resources.hpp"
#include "engine/content/scene_manager.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/time.hpp"
#include "engine/input/input_system.hpp"
#include "engine/input/scripted_input.hpp"
#include "engine/navigation/navigation_system.hpp"
#include "engine/physics/physics_system.hpp"
#include "engine/platform/data_folders.hpp"
#include "engine/platform/device.hpp"
#include "engine/render/render_system.hpp"
#include "engine/settings/settings.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_event_system.hpp"
#include "engine/ui/ui_input_bridge.hpp"
#include "game/game_setup.hpp"
#include "menus/async_scene_loader.hpp"
#include "menus/menu_button.hpp"
#include "menus/pause_window.hpp"
#include "motion/character_input_controller.hpp"
#include "windows/window.hpp"
#include "windows/window_buttons.hpp"

namespace {

using ReviVar::Engines::RizaDed::Character;
using ReviVar::Engines::RizaDed::CharacterInputController;
using ReviVar::Engines::RizaDed::HealthController;
using ReviVar::Engines::RizaDed::InputLock;

// A fixed step turns the frame bounds below into time: 60 frames are one second, 300 are five.
constexpr float FRAME = 1.0f / 60.0f;

class GameLoopTest : public ::testing::Test {
  protected:
    // Stored data is wiped before the settings are opened, so nothing carries over from an earlier
    // run, and both overrides are in place before setUpGame so the machine's own language and
    // device kind do not matter. The null render and audio backends let the scenes run without a
    // screen or sound, while input goes through the real system with a scripted source.
    GameLoopTest()
        : physics_(runtime_),
          navigation_(runtime_),
          resources_(runtime_, ARENA_CONTENT_DIR),
          scenes_(runtime_, resources_) {
        std::filesystem::remove_all(data_);
        engine::DataFolders::setUserData(data_);
        engine::Settings::open(engine::DataFolders::userData());
        engine::DataFolders::setPackagedData(std::filesystem::path(ARENA_CONTENT_DIR) / "packaged");
        engine::Device::setLanguageOverride(engine::SystemLanguage::English);
        engine::Device::setDeviceTypeOverride(engine::DeviceType::Desktop);
        setUpGame();
        engine::AnimationSystem::install(runtime_);
        input_.emplace(runtime_);
        // The input system keeps the backend; this pointer only serves to feed it scripts and is
        // valid as long as input_ holds that system.
        scripted_ = &input_->addBackend<engine::ScriptedInput>();
        render_.emplace(runtime_, std::make_unique<engine::NullRenderBackend>());
        audio_.emplace(runtime_, std::make_unique<engine::NullAudioBackend>());
        uiEvents_.emplace(runtime_);
        uiInput_.emplace(runtime_);
    }
    ~GameLoopTest() override { std::filesystem::remove_all(data_); }

    std::string active() const { return scenes_.activeSceneName(); }
    void frame() { runtime_.frame(FRAME); }
    // Frames until the condition holds; false when it does not within the bound.
    bool until(const std::function<bool()>& done, int bound) {
        // The condition is tested before each frame and once more after the last. One that already
        // holds costs no frame, and a bound of 3 means at most three frames and four tests.
        for (int i = 0; i < bound; ++i) {
            if (done()) {
                return true;
            }
            frame();
        }
        return done();
    }
    // The default bound of 600 frames is ten seconds of stepped time.
    bool reach(const std::string& scene, int bound = 600) {
        return until([&] { return active() == scene; }, bound);
    }

    // A left click in the middle of the object's rectangle, pressed and released a frame apart.
    void click(const engine::Component& on) {
        auto* rect = on.getComponent<engine::RectTransform>();
        // ASSERT returns from this helper only: the failure is recorded, but the calling test goes
        // on.
        ASSERT_NE(rect, nullptr) << on.object().name();
        // Corners 0 and 2 lie diagonally opposite, so their average is the centre: (100, 40) and
        // (300, 100) give (200, 70).
        const auto corners = rect->worldCorners();
        const engine::Vector2 middle{(corners[0].x + corners[2].x) * 0.5f,
                                     (corners[0].y + corners[2].y) * 0.5f};
        engine::InputScript press;
        press.mouseMoveTo(middle).mouseButtonDown(engine::MouseButton::Left);
        // The press gets a frame of its own before the release is queued, so the UI meets them as
        // two separate events.
        scripted_->play(std::move(press));
        frame();
        engine::InputScript release;
        release.mouseButtonUp(engine::MouseButton::Left);
        scripted_->play(std::move(release));
        frame();
    }
    // Press and release take a frame each, as in a click. The key is up again on return, so a
    // second call with the same key counts as a new press.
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

    // Null when no such object exists, which the tests also use to tell that a window has gone.
    template <class T>
    T* find() const {
        return runtime_.findObjectOfType<T>();
    }
    // When the view or its label is absent this returns a marker text, so the comparison in the
    // test fails with a readable reason instead of dereferencing null.
    std::string coinsShown() const {
        auto* view = find<CoinsView>();
        auto* label = view ? view->getComponent<engine::Text>() : nullptr;
        return label ? label->text() : std::string("(no coins view)");
    }
    // Every enemy of the player falls.
    void defeatEnemies() {
        // The player's team is skipped as a whole. In the others, empty references and characters
        // already dead are passed over, and a single hit of a million points brings down the rest.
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
    // Plays one round from the arena's arrival to its result. The frame after the arena is reached
    // lets its objects start before the enemies are looked up; the controller then has 300 frames
    // to show the result. The last frame gives the result's window time to appear, since the test
    // looks for its buttons straight afterwards.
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

    // A fixed name under the temporary directory, which is why the folder is cleared at both ends
    // of the test.
    const std::filesystem::path data_ =
        std::filesystem::path(::testing::TempDir()) / "arena-game-loop";
    // Declared ahead of the systems built on it. Members are destroyed in reverse order, so the
    // runtime outlives them; moving it down would break that.
    engine::Runtime runtime_;
    engine::PhysicsSystem physics_;
    engine::NavigationSystem navigation_;
    engine::Resources resources_;
    engine::SceneManager scenes_;
    // Optional because these systems are created in the constructor's body, after the game's
    // setup, rather than in the initialiser list.
    std::optional<engine::InputSystem> input_;
    engine::ScriptedInput* scripted_ = nullptr;
    std::optional<engine::RenderSystem> render_;
    std::optional<engine::AudioSystem> audio_;
    std::optional<engine::UiEventSystem> uiEvents_;
    std::optional<engine::UiInputBridge> uiInput_;
};

TEST_F(GameLoopTest, StartMenuBattleRewardAndBackToTheMenu) {
    // A known sum is stored before the first scene loads, so the label can be checked now and the
    // total after the reward.
    PlayerProfile::SetCoins(25);
    ASSERT_TRUE(scenes_.loadSceneNow("SceneCustomCode"));
    // The first scene moves on to the menu by itself, without any input.
    ASSERT_TRUE(reach("Menu", 5));
    frame();
    EXPECT_EQ(coinsShown(), "25");
    auto* battleMode = find<MenuButtonStart>();
    ASSERT_NE(battleMode, nullptr);
    for (auto* mode : runtime_.findObjectsOfType<MenuButton>()) {
        EXPECT_FALSE(mode->Selected()) << mode->object().name();
    }

    // The settings window opens over the menu and its back control returns to it.
    engine::Component* settings = nullptr;
    for (auto* open : runtime_.findObjectsOfType<ReviVar::UserInterfaceManager::ButtonOpen>()) {
        // The type does not tell which window a button opens, so the object's name picks it out.
        settings = open->object().name() == "Settings" ? open : settings;
    }
    ASSERT_NE(settings, nullptr);
    click(*settings);
    // Finds a live window by its object's name. It searches anew on each call, so null after
    // closing means that the window is really gone.
    const auto window = [&](const char* id) -> ReviVar::UserInterfaceManager::Window* {
        for (auto* shown : runtime_.findObjectsOfType<ReviVar::UserInterfaceManager::Window>()) {
            if (shown->object().name() == id) {
                return shown;
            }
        }
        return nullptr;
    };
    ASSERT_NE(window("Settings"), nullptr);
    auto* back = window("Settings")
                     ->object()
                     .getComponentInChildren<ReviVar::UserInterfaceManager::ButtonClose>();
    ASSERT_NE(back, nullptr);
    click(*back);
    // Closing may take some frames, so up to a second is allowed; only then is the focus of the
    // main menu checked.
    EXPECT_TRUE(until([&] { return window("Settings") == nullptr; }, 60));
    EXPECT_TRUE(window("MainMenu")->Focus());

    // The first click selects the mode, the second starts it.
    click(*battleMode);
    EXPECT_TRUE(battleMode->Selected());
    EXPECT_EQ(active(), "Menu");
    click(*battleMode);
    ASSERT_TRUE(reach(AsyncSceneLoader::LOADING_SCENE, 3));
    // The loading scene has to stay for at least one second. The bound of 200 frames, about 3.3
    // seconds of stepped time, leaves room for that.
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
    // A pause shows in two places, the player's input lock and a time scale of zero, and resuming
    // has to undo both.
    EXPECT_TRUE(player->IsLocked(InputLock::Paused));
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    key(engine::Key::Escape);
    // The lock and the time scale are read only once the window has gone, as it outlives the key
    // press while it fades.
    EXPECT_TRUE(until([&] { return find<PauseWindow>() == nullptr; }, 60));  // faded out
    EXPECT_FALSE(player->IsLocked(InputLock::Paused));
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);

    // So does the window losing its focus; the HUD's pause control resumes by the same key.
    engine::Device::notifyFocus(false);
    frame();
    EXPECT_NE(find<PauseWindow>(), nullptr);
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    engine::Device::notifyFocus(true);
    // Regaining focus does not resume the game. If it did, this Escape would pause again and the
    // wait below would fail.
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
    // The amount is not fixed, only known to be positive, so it is read before the click that pays
    // it out.
    const int earned = reward->BattleReward();
    EXPECT_GT(earned, 0);
    click(*collect);
    EXPECT_EQ(PlayerProfile::Coins(), 25 + earned);
    click(*find<ReturnToMenuButton>());
    ASSERT_TRUE(reach(AsyncSceneLoader::LOADING_SCENE, 3));
    ASSERT_TRUE(reach("Menu", 200));
    // One frame lets the new menu fill its coin label. With 40 earned, it would read "65".
    frame();
    EXPECT_EQ(coinsShown(), std::to_string(25 + earned));
    // The mode selected on the first visit must not come back selected.
    for (auto* mode : runtime_.findObjectsOfType<MenuButton>()) {
        EXPECT_FALSE(mode->Selected()) << mode->object().name();
    }
}

}  // namespace
