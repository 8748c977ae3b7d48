#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/battle_flow.hpp"
#include "engine/core/time.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text.hpp"
#include "menus/async_scene_loader.hpp"
#include "menus/menu_button.hpp"
#include "menus_fixture.hpp"

namespace {

// The loading screen as the game authors it: a slider and the progress label.
const char* LOADING_SCENE = R"([
  {"name": "Slider", "components": [{"type": "RectTransform"}, {"type": "Slider", "id": "slider"}]},
  {"name": "Label", "components": [{"type": "RectTransform"}, {"type": "Text", "id": "label"}]},
  {"name": "View", "components": [{"type": "LoadingView", "fields": {
      "progressSlider": {"ref": "slider"}, "progressText": {"ref": "label"}}}]}
])";
const char* LOADER = R"([{"name": "Loader", "components": [{"type": "AsyncSceneLoader"}]}])";

class SceneLoaderTest : public menus_testing::MenusTest {
  protected:
    void startGame() {
        scene("Start", LOADER);
        scene("Loading", LOADING_SCENE);
        start({"Start", "Menu", "Loading", "Game", "Broken"});
        write("scenes/Broken.json", "{\"objects\": [");
        ASSERT_TRUE(scenes_->loadSceneNow("Start"));
        loader_ = AsyncSceneLoader::instance.get();
        ASSERT_NE(loader_, nullptr);
    }
    engine::Slider* slider() const {
        auto* found = runtime->findObjectOfType<engine::Slider>();
        return found;
    }
    engine::Text* label() const { return runtime->findObjectOfType<engine::Text>(); }

    AsyncSceneLoader* loader_ = nullptr;
};

TEST_F(SceneLoaderTest, TheLoadWaitsOneRealSecondThenShowsTheEnginesProgressUpToTheArena) {
    startGame();
    engine::Time::setTimeScale(0.0f);  // a paused game still loads: the wait is real time
    loader_->LoadScene("Game");
    EXPECT_EQ(active(), "Start");
    frames(1);
    ASSERT_EQ(active(), "Loading");
    frames(1);
    EXPECT_EQ(slider()->value(), 0.0f);
    EXPECT_EQ(label()->text(), "Loading... 0%...");

    // Nothing moves in the first second.
    frames(58);
    EXPECT_EQ(loader_->Progress(), 0.0f);
    EXPECT_EQ(active(), "Loading");

    // What each drawn frame of the loading screen shows.
    struct Seen {
        float progress;
        std::string text;
    };
    std::vector<Seen> seen;
    const auto hook = runtime->addHook(engine::FramePhase::Render, [&] {
        if (active() == "Loading") {
            seen.push_back({slider()->value(), label()->text()});
        }
    });
    for (int i = 0; i < 8 && active() == "Loading"; ++i) {
        frames(1);
    }
    runtime->removeHook(hook);
    EXPECT_EQ(active(), "Game");
    // The engine holds at 0.9 until activation is allowed: 0.45 shows as half, 0.9 as all.
    bool half = false;
    bool full = false;
    for (const Seen& s : seen) {
        half = half || (std::abs(s.progress - 0.5f) < 1e-5f && s.text == "Loading... 50%...");
        full = full || (std::abs(s.progress - 1.0f) < 1e-5f && s.text == "Loading... 100%...");
    }
    EXPECT_TRUE(half);
    EXPECT_TRUE(full);
    frames(1);  // the sequence sees the load done and ends
    EXPECT_FALSE(loader_->Loading());
    EXPECT_EQ(AsyncSceneLoader::instance.get(), loader_);  // it survives the loads
    engine::Time::setTimeScale(1.0f);
}

TEST_F(SceneLoaderTest, ProgressTextRoundsHalvesToTheEvenPercentage) {
    startGame();
    struct Case {
        float progress;
        const char* text;
    };
    for (const Case& c : {Case{0.0f, "Loading... 0%..."}, Case{0.125f, "Loading... 12%..."},
                          Case{0.375f, "Loading... 38%..."}, Case{1.0f, "Loading... 100%..."}}) {
        EXPECT_EQ(LoadingView::ProgressText(c.progress), c.text) << c.progress;
    }
}

// A target the player can never reach sends the player to the menu, with one error naming it.
TEST_F(SceneLoaderTest, AnUnknownOrBrokenTargetEndsInTheMenu) {
    struct Case {
        const char* target;
        const char* named;
    };
    for (const Case& c : {Case{"Nowhere", "Nowhere"}, Case{"Broken", "Broken"}}) {
        SCOPED_TRACE(c.target);
        if (!loader_) {
            startGame();
        }
        ASSERT_TRUE(scenes_->loadSceneNow("Start"));
        engine::ScopedLogCapture capture;
        loader_->LoadScene(c.target);
        frames(90);
        EXPECT_EQ(active(), "Menu");
        EXPECT_EQ(capture.sink().count(engine::LogSeverity::Error), 1u);
        EXPECT_TRUE(capture.sink().contains(engine::LogSeverity::Error, c.named));
    }
}

TEST_F(SceneLoaderTest, ASecondArrivalInLoadingDoesNotStartASecondLoad) {
    startGame();
    int gameLoads = 0;
    scenes_->sceneLoaded.subscribe(
        [&gameLoads](engine::Scene& scene) { gameLoads += scene.name() == "Game" ? 1 : 0; });
    loader_->LoadScene("Game");
    frames(20);
    ASSERT_TRUE(loader_->Loading());
    scenes_->loadScene("Loading");  // arrives again while the sequence waits
    frames(120);
    EXPECT_EQ(active(), "Game");
    EXPECT_EQ(gameLoads, 1);
}

// Coming back to a scene that holds a loader: its copy removes itself in that frame, and the
// controls find the loader that stays.
TEST_F(SceneLoaderTest, ControlsFindTheSurvivingLoaderNotTheCopyBeingRemoved) {
    scene("Menu", R"([
      {"name": "Loader", "components": [{"type": "AsyncSceneLoader"}]},
      {"name": "Go", "components": [{"type": "Button"},
          {"type": "AsyncSceneLoadButton", "fields": {"sceneName": "Game"}}]}
    ])");
    startGame();
    ASSERT_TRUE(scenes_->loadSceneNow("Menu"));
    frames(1);
    auto* button = runtime->findObjectOfType<AsyncSceneLoadButton>();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->asyncSceneLoader->get(), loader_);
    EXPECT_EQ(runtime->findObjectsOfType<AsyncSceneLoader>().size(), 1u);

    // Without the instance the search passes over a copy that is going.
    engine::SceneObject& doomed = runtime->createObject("Doomed");
    doomed.addComponent<AsyncSceneLoader>();  // removes itself at the end of the frame
    AsyncSceneLoader::instance = {};
    EXPECT_EQ(AsyncSceneLoader::Find(), loader_);
    AsyncSceneLoader::instance = engine::Ref<AsyncSceneLoader>(loader_);

    button->getComponent<engine::Button>()->press();
    frames(100);
    EXPECT_EQ(active(), "Game");
}

TEST_F(SceneLoaderTest, TheBattleWindowsGoToTheMenuByItsPlaceThroughLoading) {
    startGame();
    ASSERT_TRUE(scenes_->loadSceneNow("Game"));
    engine::SceneObject& object = runtime->createObject("Menu");
    auto& button = object.addComponent<engine::Button>();
    object.addComponent<ReturnToMenuButton>();
    button.press();
    EXPECT_EQ(loader_->SceneToLoad(), "Menu");
    frames(1);
    EXPECT_EQ(active(), "Loading");
    frames(100);
    EXPECT_EQ(active(), "Menu");
}

// LoadNextScene: game seconds later, the scene after the active one; in the last, nothing.
TEST_F(SceneLoaderTest, LoadNextSceneMovesOnAfterItsDelayButNotPastTheLastScene) {
    const char* mover = R"([{"name": "Mover", "components": [{"type": "LoadNextScene"}]}])";
    scene("Menu", mover);
    scene("Last", mover);
    start({"Start", "Menu", "Loading", "Last"});
    struct Case {
        const char* from;
        const char* after;
    };
    for (const Case& c : {Case{"Menu", "Loading"}, Case{"Last", "Last"}}) {
        SCOPED_TRACE(c.from);
        ASSERT_TRUE(scenes_->loadSceneNow(c.from));
        frames(55);  // 0.92 s
        EXPECT_EQ(active(), c.from);
        frames(10);
        EXPECT_EQ(active(), c.after);
    }
}

}  // namespace
