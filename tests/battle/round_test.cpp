/*
 * Plays rounds against a real round controller and checks when it starts, whom it credits and
 * which window it asks for. Teams are drawn once per battle and hold the wins, while startRound
 * replaces the scene with its characters and controllers. A kill travels from the character to its
 * team controller and on to the round controller, which credits the last team standing and
 * requests a window after a delay. The fixture catches the request through the window manager's
 * static relays and notes the game time. A round that needs teams has to have them drawn before
 * startRound.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/battle_controller.hpp"
#include "battle_fixture.hpp"
#include "combat/game_config.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "windows/window_agregator.hpp"

namespace {

using arena::testing::BattleTest;
using arena::testing::Character;
using arena::testing::Player;
using ReviVar::UserInterfaceManager::WindowAgregator;
using ReviVar::UserInterfaceManager::WindowAsset;

engine::AssetRef<const WindowAsset> windowAsset(const std::string& id) {
    auto asset = std::make_shared<WindowAsset>();
    asset->id = id;
    return engine::AssetRef<const WindowAsset>("WindowAssets/" + id, asset);
}

// Rounds of an arena built in code; the teams (and their wins) live on across the rounds. The
// windows the round controller asks for are recorded from the window manager's relays.
class RoundTest : public BattleTest {
  protected:
    struct Shown {
        std::string id;
        double at;
    };

    RoundTest() {
        config_ = std::make_shared<BattleConfig>();
        // The relays are static and outlive the fixture, while both lambdas capture this; the
        // reset in the destructor keeps them from being called on a destroyed fixture.
        WindowAgregator::onSetWindowHandler.subscribe([this](const std::string& id) {
            shown_.push_back({id, engine::Time::time()});
        });
        WindowAgregator::onDisableAllPrevWindowsHandler.subscribe([this] { ++hides_; });
    }
    ~RoundTest() override { WindowAgregator::reset(); }

    // The teams of the battle: the player's first, then one bot team per further id.
    void drawTeams(std::vector<std::string> ids) {
        teams_.clear();
        for (const std::string& id : ids) {
            teams_.push_back(makeTeam(id, {makeCharacterConfig(id)}));
        }
    }

    // A fresh arena for the next round: one character per team, the player in the first team.
    void startRound() {
        if (arena_) {
            // Unloading destroys the last round's objects, so the pointers in controllers_ and
            // fighters_ must not be used from here until the lists are refilled. Before the first
            // round arena_ is null and nothing is unloaded.
            runtime->unloadScene(*arena_);
        }
        arena_ = &runtime->createScene("Arena " + std::to_string(++round_));
        runtime->setActiveScene(*arena_);
        controllers_.clear();
        fighters_.clear();
        for (std::size_t i = 0; i < teams_.size(); ++i) {
            Character& fighter = i == 0 ? makeCharacter<Player>("Player")
                                        : makeCharacter("Bot " + std::to_string(i));
            fighters_.push_back(&fighter);
            controllers_.push_back(&makeTeamController("Team " + std::to_string(i), {&fighter}));
            // Reset lifts the defeat of the last round but keeps the wins, so the score can grow
            // from round to round.
            teams_[i]->Reset();
            controllers_[i]->SetConfigs(teams_[i]);
        }
        engine::SceneObject& object = scene().createObject("Battle");
        // The controller stays inactive until its teams, windows and listeners are in place. The
        // round starts during the activation and the frame at the end of this method, so a later
        // subscription to OnRoundStart would miss it.
        object.setActive(false);
        controller_ = &object.addComponent<BattleController>();
        controller_->battleConfig = engine::AssetRef<const BattleConfig>("Configs/Battle", config_);
        for (TeamController* team : controllers_) {
            controller_->teams.emplace_back(team);
        }
        controller_->endRoundWindow = windowAsset("EndRound");
        controller_->winWindow = windowAsset("Win");
        controller_->loseWindow = windowAsset("Lose");
        ends_ = 0;
        starts_ = 0;
        shown_.clear();
        hides_ = 0;
        controller_->OnRoundEnd.subscribe([this] { ++ends_; });
        controller_->OnRoundStart.subscribe([this] { ++starts_; });
        object.setActive(true);
        frames(1);
    }

    // Advances game time by `seconds` in frames of 0.05 s.
    void wait(double seconds) {
        // The small margin keeps rounding in the clock from costing an extra frame: 0.2 s should
        // be four frames of 0.05 s, not five.
        const double until = engine::Time::time() + seconds - 1e-6;
        while (engine::Time::time() < until) {
            frames(1, 0.05f);
        }
    }

    // Plays the current round to its window: the team at `loser` falls.
    std::string playRound(std::size_t loser) {
        kill(*fighters_[loser]);
        // The wait has to outlast END_ROUND_DELAY, or the window would not have been requested
        // yet; an empty result means that none was.
        wait(2.0);
        return shown_.empty() ? std::string() : shown_.back().id;
    }

    std::shared_ptr<BattleConfig> config_;
    std::vector<std::shared_ptr<Team>> teams_;
    engine::Scene* arena_ = nullptr;
    int round_ = 0;
    std::vector<TeamController*> controllers_;
    std::vector<Character*> fighters_;
    BattleController* controller_ = nullptr;
    int ends_ = 0;
    int starts_ = 0;
    std::vector<Shown> shown_;
    int hides_ = 0;
};

TEST_F(RoundTest, TheRoundStartsOnceWhenTheArenaIsSetUp) {
    drawTeams({GameConfig::YELLOW_ID, GameConfig::GREEN_ID});
    startRound();
    EXPECT_EQ(starts_, 1);
    EXPECT_EQ(controller_->State(), BattleController::RoundState::Fighting);
    frames(10);
    EXPECT_EQ(starts_, 1);
    EXPECT_EQ(controller_->PlayerScore(), 0);
    EXPECT_EQ(controller_->EnemyScore(), 0);
}

TEST_F(RoundTest, ARoundWithoutTeamsDoesNotStart) {
    teams_.clear();
    engine::ScopedLogCapture capture;
    startRound();
    EXPECT_EQ(starts_, 0);
    EXPECT_EQ(controller_->State(), BattleController::RoundState::SetUp);
    EXPECT_TRUE(capture.sink().contains(engine::LogSeverity::Warning, "the round does not start"));
}

TEST_F(RoundTest, TheLastTeamStandingIsCreditedAndTheWindowFollowsTheDelay) {
    drawTeams({GameConfig::YELLOW_ID, GameConfig::GREEN_ID});
    startRound();
    const double defeatAt = engine::Time::time();
    kill(*fighters_[1]);
    EXPECT_EQ(teams_[0]->CountWins(), 1);
    EXPECT_EQ(teams_[1]->CountWins(), 0);
    EXPECT_EQ(ends_, 1);
    // Brackets the delay: no window 0.1 s before its end, but one by 0.1 s after it.
    wait(BattleController::END_ROUND_DELAY - 0.1);
    EXPECT_TRUE(shown_.empty());
    wait(0.2);
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0].id, "EndRound");
    EXPECT_NEAR(shown_[0].at - defeatAt, BattleController::END_ROUND_DELAY, 0.05 + 1e-6);
    EXPECT_EQ(hides_, 1);
    // OnRoundEnd has been raised twice by now, at the defeat and again by the time the window
    // shows.
    EXPECT_EQ(ends_, 2);
    EXPECT_EQ(controller_->PlayerScore(), 1);
    EXPECT_EQ(controller_->EnemyScore(), 0);
}

TEST_F(RoundTest, AFallAfterTheDecisionChangesNothing) {
    // The player's team falls first; the enemy's last fighter dies 0.2 s later.
    drawTeams({GameConfig::YELLOW_ID, GameConfig::GREEN_ID});
    startRound();
    const double firstDefeat = engine::Time::time();
    kill(*fighters_[0]);
    wait(0.2);
    kill(*fighters_[1]);
    EXPECT_EQ(teams_[1]->CountWins(), 1);
    EXPECT_EQ(teams_[0]->CountWins(), 0);
    wait(2.0);
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0].id, "EndRound");
    // The tolerance of one frame is smaller than the 0.2 s between the two deaths, so this fails
    // if the second fall restarts the delay.
    EXPECT_NEAR(shown_[0].at - firstDefeat, BattleController::END_ROUND_DELAY, 0.05 + 1e-6);
    // One raise for each of the two falls and one more by the time of the window.
    EXPECT_EQ(ends_, 3);
}

TEST_F(RoundTest, WithThreeTeamsTheSecondFallDecides) {
    drawTeams({GameConfig::YELLOW_ID, GameConfig::GREEN_ID, GameConfig::GREEN_ID});
    startRound();
    kill(*fighters_[1]);
    EXPECT_EQ(ends_, 1);  // the round goes on, though its end was announced
    EXPECT_EQ(controller_->State(), BattleController::RoundState::Fighting);
    for (const auto& team : teams_) {
        EXPECT_EQ(team->CountWins(), 0);
    }
    wait(2.0);
    EXPECT_TRUE(shown_.empty());
    // This fall leaves a single team standing, so team 0 gets its win and the delay to the window
    // begins.
    kill(*fighters_[2]);
    EXPECT_EQ(ends_, 2);
    EXPECT_EQ(teams_[0]->CountWins(), 1);
    wait(2.0);
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(ends_, 3);
}

TEST_F(RoundTest, NobodyIsCreditedWhenEveryTeamIsAlreadyDown) {
    drawTeams({GameConfig::YELLOW_ID, GameConfig::GREEN_ID});
    startRound();
    // Marks the player's team as fallen without a round end being raised, as ends_ is still 1
    // after the kill below. When the other team falls nobody is left standing, so there is neither
    // a win nor a window.
    teams_[0]->Defeat();
    kill(*fighters_[1]);
    EXPECT_EQ(teams_[0]->CountWins() + teams_[1]->CountWins(), 0);
    EXPECT_EQ(ends_, 1);
    wait(2.0);
    EXPECT_TRUE(shown_.empty());
}

TEST_F(RoundTest, ABattleOfThreeGoesToTheFirstTeamWithTwoWins) {
    drawTeams({GameConfig::YELLOW_ID, GameConfig::GREEN_ID});
    struct Round {
        std::size_t loser;
        const char* window;
        int playerScore;
        int enemyScore;
    };
    // Two wins are needed here, so 1:0 and 1:1 leave the battle open and 2:1 closes it. The first
    // column is the team that falls; the other one scores.
    const Round rounds[] = {
        {1, "EndRound", 1, 0},
        {0, "EndRound", 1, 1},
        {1, "Win", 2, 1},
    };
    for (const Round& r : rounds) {
        SCOPED_TRACE(round_ + 1);
        startRound();
        EXPECT_EQ(playRound(r.loser), r.window);
        EXPECT_EQ(controller_->PlayerScore(), r.playerScore);
        EXPECT_EQ(controller_->EnemyScore(), r.enemyScore);
    }
}

TEST_F(RoundTest, ALostBattleShowsTheLoseWindow) {
    drawTeams({GameConfig::YELLOW_ID, GameConfig::GREEN_ID});
    startRound();
    EXPECT_EQ(playRound(0), "EndRound");
    startRound();
    EXPECT_EQ(playRound(0), "Lose");
}

TEST_F(RoundTest, AnEvenBattleIsDecidedBelowTheWinsShown) {
    config_->maxRounds = 4;
    drawTeams({GameConfig::YELLOW_ID, GameConfig::GREEN_ID});
    // RoundsToWin gives 3 for four rounds, yet the battle is won at two wins: the first brings
    // EndRound, the second brings Win. The number shown and the number that decides are therefore
    // different when maxRounds is even.
    EXPECT_EQ(config_->RoundsToWin(), 3);
    startRound();
    TeamController* winner = nullptr;
    EXPECT_FALSE(controller_->CheckWinBattle(winner));
    EXPECT_EQ(winner, nullptr);
    EXPECT_EQ(playRound(1), "EndRound");
    startRound();
    EXPECT_EQ(playRound(1), "Win");
    ASSERT_TRUE(controller_->CheckWinBattle(winner));
    EXPECT_EQ(winner, controllers_[0]);
}

TEST_F(RoundTest, TheLastQualifyingTeamIsReported) {
    drawTeams({GameConfig::YELLOW_ID, GameConfig::GREEN_ID, GameConfig::GREEN_ID});
    startRound();
    // Teams 0 and 2 both have enough wins, and the out parameter ends up on the one later in the
    // list.
    teams_[0]->SetCountWins(2);
    teams_[2]->SetCountWins(3);
    TeamController* winner = nullptr;
    ASSERT_TRUE(controller_->CheckWinBattle(winner));
    EXPECT_EQ(winner, controllers_[2]);
}

TEST_F(RoundTest, ADestroyedControllerLetsGoOfTheTeams) {
    drawTeams({GameConfig::YELLOW_ID, GameConfig::GREEN_ID});
    startRound();
    // Both listeners belong to the round controller, since destroying it takes the count from 2 to
    // 0. The kill that follows then credits nobody.
    EXPECT_EQ(controllers_[0]->OnTeamDefeated.size(), 2u);
    runtime->destroyImmediate(controller_->object());
    EXPECT_EQ(controllers_[0]->OnTeamDefeated.size(), 0u);
    kill(*fighters_[1]);
    EXPECT_EQ(teams_[0]->CountWins(), 0);
}

}  // namespace
