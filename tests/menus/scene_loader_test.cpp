#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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

// What the loading screen draws, frame by frame, from the battle's start to the arena.
struct Drawn {
    float progress;
    std::string text;
};

// The arena loads while the screen is up: the bar moves from the first frame, rises through many
// values and never falls back, and shows all in the last frame before the arena, which comes
// after one second of real time (a paused game loads too) and no later than when the whole load
// waited for that second first.
TEST_F(SceneLoaderTest, TheBarRisesEveryFrameAndIsFullAsTheArenaComesAfterOneRealSecond) {
    std::string arena;
    for (int i = 0; i < 30; ++i) {
        arena += std::string(i > 0 ? ", " : "") + R"({"name": "Part", "components": [)" +
                 R"({"type": "RectTransform"}, {"type": "Text", "fields": {"text": "x"}}]})";
    }
    scene("Game", "[" + arena + "]");
    startGame();
    engine::Time::setTimeScale(0.0f);
    std::vector<Drawn> drawn;
    const auto hook = runtime->addHook(engine::FramePhase::Render, [&] {
        if (active() == "Loading") {
            drawn.push_back({slider()->value(), label()->text()});
        }
    });
    loader_->LoadScene("Game");
    EXPECT_EQ(active(), "Start");
    for (int i = 0; i < 200 && active() != "Game"; ++i) {
        frames(1);
    }
    runtime->removeHook(hook);
    engine::Time::setTimeScale(1.0f);
    ASSERT_EQ(active(), "Game");
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.front().progress, 0.0f);
    EXPECT_EQ(drawn.front().text, "Loading... 0%...");
    EXPECT_EQ(drawn.back().progress, 1.0f);
    EXPECT_EQ(drawn.back().text, "Loading... 100%...");
    // One second at 60 frames a second; the old way took 63 frames: the wait, then the load.
    EXPECT_GE(drawn.size(), 60u);
    EXPECT_LE(drawn.size(), 62u);
    std::vector<float> values;
    for (const Drawn& d : drawn) {
        values.push_back(d.progress);
    }
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    values.erase(std::unique(values.begin(), values.end()), values.end());
    EXPECT_GE(values.size(), drawn.size() - 2) << "the bar stood still";
    const auto halfway =
        std::find_if(drawn.begin(), drawn.end(), [](const Drawn& d) { return d.progress >= 0.5f; });
    ASSERT_NE(halfway, drawn.end());
    EXPECT_EQ(halfway->text,
              "Loading... " +
                  std::to_string(static_cast<int>(std::lrint(halfway->progress * 100.0f))) +
                  "%...");
    frames(1);  // the sequence sees the load done and ends
    EXPECT_FALSE(loader_->Loading());
    EXPECT_EQ(AsyncSceneLoader::instance.get(), loader_);  // it survives the loads
}

// A load slower than the first second: the bar stays with the load, not the clock, and the
// arena waits for it. Here the arena's load is held back behind another one that came first.
TEST_F(SceneLoaderTest, ABarBehindTheLoadFollowsTheLoadNotTheClock) {
    startGame();
    auto ahead = scenes_->loadSceneAsync("Menu");
    ahead->setAllowSceneActivation(false);
    frames(3);
    loader_->LoadScene("Game");
    frames(90);
    EXPECT_EQ(active(), "Loading");
    EXPECT_EQ(loader_->Progress(), 0.0f);
    EXPECT_EQ(label()->text(), "Loading... 0%...");
    ahead->setAllowSceneActivation(true);  // the menu comes, then the arena after it
    for (int i = 0; i < 200 && active() != "Game"; ++i) {
        frames(1);
    }
    EXPECT_EQ(active(), "Game");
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
    EXPECT_EQ(button->asyncSceneLoader.get(), loader_);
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
