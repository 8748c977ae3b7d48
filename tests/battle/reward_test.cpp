/*
 * Follows the coins of a round from the events that earn them to the balance saved on disk. A
 * detector listens to a round controller, turns the player's remaining health, the damage done to
 * the enemy team and the round's length into coins, and adds them to a shared holder. Collecting
 * from the holder moves its sum into the player profile, which is kept in the settings store.
 * Cases that read the saved file or make a save fail first open the store in the fixture's own
 * folder.
 */
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <memory>
#include <string>

#include "battle/battle_controller.hpp"
#include "battle/player_profile.hpp"
#include "battle/reward_config.hpp"
#include "battle/reward_detector.hpp"
#include "battle/reward_holder.hpp"
#include "battle/reward_views.hpp"
#include "battle_fixture.hpp"
#include "engine/core/log.hpp"
#include "engine/settings/settings.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/text.hpp"

namespace {

using arena::testing::BattleTest;
using arena::testing::Character;
using arena::testing::Player;

// A round's reward: a player, one enemy team, and a round controller whose events the cases
// raise themselves.
class RewardTest : public BattleTest {
  protected:
    RewardTest() {
        // folder_ is initialised before this body runs, so files left there by an earlier run are
        // gone before a case starts.
        std::filesystem::remove_all(folder_);
        holder_ = std::make_shared<RewardHolder>();
    }
    ~RewardTest() override { std::filesystem::remove_all(folder_); }

    RewardDetector& makeDetector(Player& player, TeamController& enemies) {
        // Inactive, so it runs no round of its own: the cases raise its events.
        engine::SceneObject& battleObject = scene().createObject("Battle");
        battleObject.setActive(false);
        battle_ = &battleObject.addComponent<BattleController>();
        engine::SceneObject& object = scene().createObject("Rewards");
        // The detector stays inactive until its references are assigned, so it starts up with all
        // of them in place. Each call also replaces battle_, so events have to be raised after it.
        object.setActive(false);
        auto& detector = object.addComponent<RewardDetector>();
        detector.player = &player;
        detector.enemysController = &enemies;
        detector.revardHolder = {"Battle/RewardHolder", holder_};
        detector.battleController = battle_;
        detector.revardConfig = {"Configs/RewardConfig", std::make_shared<RewardConfig>()};
        object.setActive(true);
        return detector;
    }

    // The running test's name is part of the path, so cases do not share a folder.
    const std::filesystem::path folder_ =
        std::filesystem::path(::testing::TempDir()) /
        ("arena-reward-" +
         std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::shared_ptr<RewardHolder> holder_;
    BattleController* battle_ = nullptr;
};

TEST_F(RewardTest, EachRaiseOfTheRoundEndAddsTheRoundsCoinsAgain) {
    auto& player = makeCharacter<Player>("Player");
    auto& enemy = makeCharacter("Enemy");
    auto& detector = makeDetector(player, makeTeamController("Enemies", {&enemy}));
    frames(1);
    battle_->OnRoundStart.raise();
    frames(610, 0.05f);                          // 30.5 s
    player.healthController->TakeDamage(57.3f);  // 42.7 left
    kill(enemy);
    battle_->OnRoundEnd.raise();
    EXPECT_FALSE(detector.TimerRunning());
    EXPECT_NEAR(detector.RoundTime(), 30.5, 1e-4);
    // Each point of health left pays 2 coins, and 42.7 * 2 = 85.4 gives 85; the killed enemy's 100
    // points of damage pay 200; 30.5 s pay 30.
    EXPECT_EQ(holder_->BattleReward(), 315);  // 85 + 200 + 30
    frames(30, 0.05f);                        // the timer stopped with the first raise
    battle_->OnRoundEnd.raise();
    EXPECT_EQ(holder_->BattleReward(), 630);
}

TEST_F(RewardTest, ADeadPlayerAndAnUntouchedEnemyAddNothingForThem) {
    struct Case {
        const char* name;
        bool playerDies;
        float enemyDamage;
        int reward;  // for a round of 10 s
    };
    // An unhurt player earns 2 * 100 = 200, 30 points of damage earn 60, and 10 s earn 10.
    const Case cases[] = {
        {"PlayerKilled", true, 30.0f, 0 + 60 + 10},
        {"EnemyUntouched", false, 0.0f, 200 + 0 + 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The holder is shared by both passes, so the sum of the case before has to be cleared.
        holder_->ResetReward();
        auto& player = makeCharacter<Player>("Player");
        auto& enemy = makeCharacter("Enemy");
        makeDetector(player, makeTeamController("Enemies", {&enemy}));
        frames(1);
        battle_->OnRoundStart.raise();
        frames(200, 0.05f);
        if (c.playerDies) {
            kill(player);
        }
        if (c.enemyDamage > 0.0f) {
            enemy.healthController->TakeDamage(c.enemyDamage);
        }
        battle_->OnRoundEnd.raise();
        EXPECT_EQ(holder_->BattleReward(), c.reward);
    }
}

TEST_F(RewardTest, TheRewardControlCollectsIntoTheSavedCoinsAndTheMenuControlAddsNothingMore) {
    engine::Settings::open(folder_);
    EXPECT_EQ(PlayerProfile::Coins(), 0);  // a fresh install
    PlayerProfile::SetCoins(120);
    holder_->AddReward(315);

    engine::SceneObject& window = scene().createObject("Win");
    // The window is inactive while its controls receive the holder, and is activated as a whole
    // once they are wired.
    window.setActive(false);
    engine::SceneObject& shown = scene().createObject("Reward", &window);
    auto& text = shown.addComponent<engine::Text>();
    shown.addComponent<BattleRewardView>().rewardHolder = {"Battle/RewardHolder", holder_};
    engine::SceneObject& collect = scene().createObject("Collect", &window);
    auto& button = collect.addComponent<engine::Button>();
    collect.addComponent<GetRewardButton>().rewardHolder = {"Battle/RewardHolder", holder_};
    engine::SceneObject& balance = scene().createObject("Coins", &window);
    auto& coins = balance.addComponent<engine::Text>();
    balance.addComponent<CoinsView>();
    window.setActive(true);
    frames(1);
    EXPECT_EQ(text.text(), "+315");
    EXPECT_EQ(coins.text(), "120");

    button.press();
    EXPECT_EQ(holder_->BattleReward(), 0);
    // A new store on the same folder reads what was saved, not the profile's own state: 120 + 315
    // = 435.
    EXPECT_EQ(engine::SettingsStore(folder_).getInt(PlayerProfile::COINS_KEY), 435);
    holder_->GetRaward();  // what the menu control does after it
    EXPECT_EQ(engine::SettingsStore(folder_).getInt(PlayerProfile::COINS_KEY), 435);

    // Collecting nothing leaves the balance and still stores it.
    std::filesystem::remove(folder_ / engine::SettingsStore::FILE_NAME);
    holder_->GetRaward();
    // The default of -1 tells a missing file from a stored balance, so 435 proves that the file
    // was written again.
    EXPECT_EQ(engine::SettingsStore(folder_).getInt(PlayerProfile::COINS_KEY, -1), 435);
}

TEST_F(RewardTest, BalancesAndRewardsSaturateInsteadOfOverflowing) {
    PlayerProfile::SetCoins(INT_MAX - 10);
    holder_->AddReward(INT_MAX - 5);
    // INT_MAX - 5 + 100 would pass the top of int, so the sum stops at INT_MAX; collecting it onto
    // a balance of INT_MAX - 10 has to stop there as well.
    holder_->AddReward(100);
    EXPECT_EQ(holder_->BattleReward(), INT_MAX);
    holder_->GetRaward();
    EXPECT_EQ(PlayerProfile::Coins(), INT_MAX);
    EXPECT_EQ(holder_->BattleReward(), 0);
}

TEST_F(RewardTest, AFailedSaveIsLoggedAndTheBalanceIsKeptForTheRun) {
    engine::SettingsStore& store = engine::Settings::open(folder_);
    store.setFaultHook([](engine::SaveStep step) {
        return step == engine::SaveStep::Rename ? engine::SaveFault::Error
                                                : engine::SaveFault::None;
    });
    holder_->AddReward(50);
    engine::ScopedLogCapture capture;
    holder_->GetRaward();
    EXPECT_TRUE(capture.sink().contains(engine::LogSeverity::Error, "coin balance of 50"));
    // The failed write does not undo the collection: 0 + 50 stays readable from the profile.
    EXPECT_EQ(PlayerProfile::Coins(), 50);
    store.setFaultHook({});
}

}  // namespace
