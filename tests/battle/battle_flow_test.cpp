/*
 * Presses the buttons that lead on to the next round or back to the menu, then checks the round
 * counter, the teams, the saved coins and the scene that follows. Each test runs a tiny game
 * written to its own temporary folder, with three empty scenes and two shared battle assets. A
 * press changes the data at once, but the new scene is active only after the next frame, so the
 * tests step one before they ask for its name.
 */
#include "battle/battle_flow.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "../engine/engine_fixture.hpp"
#include "battle/player_profile.hpp"
#include "engine/content/resources.hpp"
#include "engine/content/scene_manager.hpp"
#include "engine/core/log.hpp"
#include "engine/settings/settings.hpp"
#include "engine/ui/button.hpp"
#include "game/game_setup.hpp"
#include "windows/window_agregator.hpp"

namespace {

// The controls between rounds, in a small game of empty scenes.
class BattleFlowTest : public engine::testing::EngineTest {
  protected:
    BattleFlowTest() {
        setUpGame();
        // A run that was cut short may have left the folder behind, and old settings in it would
        // change the results.
        std::filesystem::remove_all(root_);
        // The order of this list sets the build indices, and Menu has to stay second to match
        // BattleFlow::MENU_BUILD_INDEX.
        write("scenes/build.json", R"(["Start", "Menu", "Game"])");
        for (const char* scene : {"Start", "Menu", "Game"}) {
            write(std::string("scenes/") + scene + ".json", R"({"objects": []})");
        }
        write("resources/Battle/RoundCounter.json",
              R"({"type": "RoundCounter", "CurrentRound": 1})");
        write("resources/Battle/TeamHolder.json", R"({"type": "TeamHolder"})");
        resources_.emplace(*runtime, root_);
        scenes_.emplace(*runtime, *resources_);
        counter_ = resources_->loadShared<RoundCounter>("Battle/RoundCounter");
        holder_ = resources_->loadShared<TeamHolder>("Battle/TeamHolder");
    }
    // Runs after TearDown, when the resources opened on the folder have already been dropped.
    ~BattleFlowTest() override { std::filesystem::remove_all(root_); }
    void TearDown() override {
        scenes_.reset();
        resources_.reset();
        EngineTest::TearDown();
    }

    void write(const std::string& path, const std::string& text) {
        const auto file = root_ / path;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }

    // The test's name in the path keeps tests that run side by side off each other's files. As a
    // member initializer it is set before the constructor body starts writing there.
    const std::filesystem::path root_ =
        std::filesystem::path(::testing::TempDir()) /
        ("arena-flow-" +
         std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::optional<engine::Resources> resources_;
    std::optional<engine::SceneManager> scenes_;
    std::shared_ptr<RoundCounter> counter_;
    std::shared_ptr<TeamHolder> holder_;
};

TEST_F(BattleFlowTest, ContinuingAdvancesTheRoundAndClearsOnlyTheDefeats) {
    ASSERT_TRUE(scenes_->loadSceneNow("Start"));
    auto loser = std::make_shared<Team>("green");
    auto winner = std::make_shared<Team>("yellow");
    loser->Defeat();
    winner->Win();
    holder_->SetTeams({winner, loser});

    // The continue control of the end-of-round window, as content makes it.
    engine::SceneObject& object = runtime->createObject("Continue");
    // Both references are filled in before the control wakes. The counter starts at 1 from the
    // JSON asset, so a single press must bring it to 2.
    object.setActive(false);
    auto& button = object.addComponent<engine::Button>();
    auto& control = object.addComponent<ContinueBattleButton>();
    control.roundCounter = {"Battle/RoundCounter", counter_};
    control.teamHolder = {"Battle/TeamHolder", holder_};
    object.setActive(true);
    button.press();

    EXPECT_EQ(counter_->CurrentRound(), 2);
    EXPECT_FALSE(loser->IsDefeated());
    EXPECT_EQ(winner->CountWins(), 1);
    frames(1);
    EXPECT_EQ(scenes_->activeSceneName(), "Game");
}

TEST_F(BattleFlowTest, TheMenuIsTheSceneAfterStartUp) {
    ASSERT_TRUE(scenes_->loadSceneNow("Game"));
    engine::SceneObject& object = runtime->createObject("Menu");
    auto& button = object.addComponent<engine::Button>();
    // No rewardHolder is set here, so the press has to reach the menu with no reward to collect.
    object.addComponent<ReturnToMenuButton>();
    button.press();
    frames(1);
    EXPECT_EQ(scenes_->activeSceneName(), "Menu");
    EXPECT_EQ(scenes_->activeSceneBuildIndex(), BattleFlow::MENU_BUILD_INDEX);
}

TEST_F(BattleFlowTest, TheMenuControlCollectsTheRewardIntoTheSavedCoins) {
    const auto folder = root_ / "user";
    // Points the settings at a folder that does not exist yet, so the coins start from zero
    // whatever was saved elsewhere.
    engine::Settings::open(folder);
    EXPECT_EQ(PlayerProfile::Coins(), 0);  // a fresh install
    PlayerProfile::SetCoins(120);
    auto reward = std::make_shared<RewardHolder>();
    reward->AddReward(315);

    ASSERT_TRUE(scenes_->loadSceneNow("Game"));
    engine::SceneObject& object = runtime->createObject("Menu");
    object.setActive(false);
    auto& button = object.addComponent<engine::Button>();
    object.addComponent<ReturnToMenuButton>().rewardHolder = {"Battle/RewardHolder", reward};
    object.setActive(true);
    button.press();

    EXPECT_EQ(reward->BattleReward(), 0);
    // A separate store opened on the same folder sees what was written to disk, not what the live
    // settings hold in memory: 120 coins plus a reward of 315 make 435. No frame has run yet, so
    // the save belongs to the press itself and does not wait for the menu to load.
    EXPECT_EQ(engine::SettingsStore(folder).getInt(PlayerProfile::COINS_KEY), 435);  // saved
    reward->GetRaward();  // a second collection adds nothing, and still stores the balance
    EXPECT_EQ(engine::SettingsStore(folder).getInt(PlayerProfile::COINS_KEY), 435);
    frames(1);
    EXPECT_EQ(scenes_->activeSceneName(), "Menu");
}

}  // namespace
