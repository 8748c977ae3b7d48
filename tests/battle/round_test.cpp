/*
 * Plays rounds in arenas built in code and checks how the battle controller starts, times and
 * decides them, credits wins and chooses the window to show. drawTeams makes teams that outlive an
 * arena; startRound then builds a new scene, fighters and controller around them, so wins add up
 * over a battle while defeats are cleared. Tests hurt or kill fighters, advance game time in fixed
 * steps and read the teams, the controller and the fixture's counters. Those counters are fed by
 * the window manager's static relays and by each round's controller, and startRound sets them back
 * to zero.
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

// Only the id is filled in, because the recorded requests are compared by id alone. The path is a
// label and nothing is loaded from it.
engine::AssetRef<const WindowAsset> windowAsset(const std::string& id) {
    auto asset = std::make_shared<WindowAsset>();
    asset->id = id;
    return engine::AssetRef<const WindowAsset>("WindowAssets/" + id, asset);
}

// Rounds of an arena built in code; the teams (and their wins) live on across the rounds. The
// windows the round controller asks for are recorded from the window manager's relays.
class RoundTest : public BattleTest {
  protected:
    // A request for a window and the game time at which it was made, so that tests can check the
    // delay as well as the choice.
    struct Shown {
        std::string id;
        double at;
    };

    RoundTest() {
        config_ = std::make_shared<BattleConfig>();
        WindowAgregator::onSetWindowHandler.subscribe([this](const std::string& id) {
            shown_.push_back({id, engine::Time::time()});
        });
        WindowAgregator::onDisableAllPrevWindowsHandler.subscribe([this] { ++hides_; });
    }
    // The relays are static and the handlers above hold this fixture's address, so they must not
    // outlive it.
    ~RoundTest() override { WindowAgregator::reset(); }

    // The teams of the battle: the player's first, then one bot team per further id.
    void drawTeams(std::vector<std::string> ids) {
        // Makes new teams without wins, so a call in the middle of a test starts a new battle. An
        // id may be repeated: each entry is still a team of its own.
        teams_.clear();
        for (const std::string& id : ids) {
            teams_.push_back(makeTeam(id, {makeCharacterConfig(id)}));
        }
    }

    // A fresh arena for the next round: one character per team, the player in the first team.
    void startRound() {
        // The old scene goes first, and with it the fighters and controllers that the two lists
        // below still point to; that is why both are cleared before being filled again.
        if (arena_) {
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
            // Clears the defeat of the round before but keeps the wins, and comes before the team
            // is handed to its new controller.
            teams_[i]->Reset();
            controllers_[i]->SetConfigs(teams_[i]);
        }
        engine::SceneObject& object = scene().createObject("Battle");
        // Kept inactive until the teams, windows and handlers are in place, because the start of
        // the round is raised soon after activation and would otherwise be missed.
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
        // The round starts within this frame, so a test finds it fighting as soon as this function
        // returns, unless there are no teams.
        frames(1);
    }

    // Advances game time by `seconds` in frames of 0.05 s.
    void wait(double seconds) {
        // The slack keeps rounding from adding a frame, so wait(0.1) is two frames and not three.
        const double until = engine::Time::time() + seconds - 1e-6;
        while (engine::Time::time() < until) {
            frames(1, 0.05f);
        }
    }

    // Plays the current round to its window: the team at `loser` falls.
    std::string playRound(std::size_t loser) {
        // Two seconds reach past the delay before the result. An empty string is returned when no
        // window was asked for.
        kill(*fighters_[loser]);
        wait(2.0);
        return shown_.empty() ? std::string() : shown_.back().id;
    }

    // Shared with each round's controller. Tests change it before startRound, and the change holds
    // for the later rounds of the same test too.
    std::shared_ptr<BattleConfig> config_;
    std::vector<std::shared_ptr<Team>> teams_;
    // The three members that point into the scene are replaced by each startRound and own nothing;
    // the teams above are owned here and live on.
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
    // Further frames must not raise the start again.
    frames(10);
    EXPECT_EQ(starts_, 1);
    EXPECT_EQ(controller_->PlayerScore(), 0);
    EXPECT_EQ(controller_->EnemyScore(), 0);
}

TEST_F(RoundTest, ARoundWithoutTeamsDoesNotStart) {
    teams_.clear();
    // In place before the round is built, since the warning comes while the arena is being set up.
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
    // Credit and the first raise come with the fall itself, before a frame has passed; only the
    // window waits.
    EXPECT_EQ(teams_[0]->CountWins(), 1);
    EXPECT_EQ(teams_[1]->CountWins(), 0);
    EXPECT_EQ(ends_, 1);
    wait(BattleController::END_ROUND_DELAY - 0.1);
    EXPECT_TRUE(shown_.empty());
    wait(0.2);
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0].id, "EndRound");
    // The delay can only be noticed at the end of a frame, so the request may come up to one 0.05
    // s frame late.
    EXPECT_NEAR(shown_[0].at - defeatAt, BattleController::END_ROUND_DELAY, 0.05 + 1e-6);
    // One window shown hides the earlier ones once. The second raise of the end comes at the same
    // moment as the window.
    EXPECT_EQ(hides_, 1);
    EXPECT_EQ(ends_, 2);
    EXPECT_EQ(controller_->PlayerScore(), 1);
    EXPECT_EQ(controller_->EnemyScore(), 0);
}

TEST_F(RoundTest, AFallAfterTheDecisionChangesNothing) {
    // The player's team falls first; the enemy's last fighter dies 0.2 s later.
    drawTeams({GameConfig::YELLOW_ID, GameConfig::GREEN_ID});
    startRound();
    const double firstDefeat = engine::Time::time();
    // This fall decides the round, so the second one inside the delay must neither give the other
    // team a win nor start the delay again.
    kill(*fighters_[0]);
    wait(0.2);
    kill(*fighters_[1]);
    EXPECT_EQ(teams_[1]->CountWins(), 1);
    EXPECT_EQ(teams_[0]->CountWins(), 0);
    wait(2.0);
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0].id, "EndRound");
    EXPECT_NEAR(shown_[0].at - firstDefeat, BattleController::END_ROUND_DELAY, 0.05 + 1e-6);
    // One raise for each of the two falls and one when the window opens.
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
    // Long enough for a result to appear, had the first fall started the delay.
    wait(2.0);
    EXPECT_TRUE(shown_.empty());
    kill(*fighters_[2]);
    EXPECT_EQ(ends_, 2);
    EXPECT_EQ(teams_[0]->CountWins(), 1);
    wait(2.0);
    ASSERT_EQ(shown_.size(), 1u);
    // Falls of the second and third teams, then the window: three raises.
    EXPECT_EQ(ends_, 3);
}

TEST_F(RoundTest, NobodyIsCreditedWhenEveryTeamIsAlreadyDown) {
    drawTeams({GameConfig::YELLOW_ID, GameConfig::GREEN_ID});
    startRound();
    // Marks the team as defeated while its fighter still lives. When the other team falls nobody
    // is left standing, so there is no winner to credit and no window follows.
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
    // Scores run 1:0, 1:1 and 2:1. The battle stays open until one team has its second win.
    const Round rounds[] = {
        {1, "EndRound", 1, 0},
        {0, "EndRound", 1, 1},
        {1, "Win", 2, 1},
    };
    for (const Round& r : rounds) {
        // startRound raises the number only afterwards, so one is added here to name the round
        // about to be played.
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
    // One loss leaves the battle open; the second gives the other team its two wins, and from the
    // player's side that is a lost battle.
    EXPECT_EQ(playRound(0), "EndRound");
    startRound();
    EXPECT_EQ(playRound(0), "Lose");
}

TEST_F(RoundTest, AnEvenBattleIsDecidedBelowTheWinsShown) {
    // With four rounds RoundsToWin gives 3, yet the battle counts as won at two wins, as the
    // window and the last check show. The two figures must not be taken for one another.
    config_->maxRounds = 4;
    drawTeams({GameConfig::YELLOW_ID, GameConfig::GREEN_ID});
    EXPECT_EQ(config_->RoundsToWin(), 3);
    startRound();
    TeamController* winner = nullptr;
    EXPECT_FALSE(controller_->CheckWinBattle(winner));
    // While nobody has won, the out parameter keeps the null it came with.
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
    // Both the first and the third team have enough wins, and the third is reported. The wins are
    // set by hand, so no round has to be played.
    teams_[0]->SetCountWins(2);
    teams_[2]->SetCountWins(3);
    TeamController* winner = nullptr;
    ASSERT_TRUE(controller_->CheckWinBattle(winner));
    EXPECT_EQ(winner, controllers_[2]);
}

TEST_F(RoundTest, ADestroyedControllerLetsGoOfTheTeams) {
    drawTeams({GameConfig::YELLOW_ID, GameConfig::GREEN_ID});
    startRound();
    // Both listeners go when the battle object is destroyed. A handler left behind would still run
    // on the next fall and reach a controller that no longer exists.
    EXPECT_EQ(controllers_[0]->OnTeamDefeated.size(), 2u);
    runtime->destroyImmediate(controller_->object());
    EXPECT_EQ(controllers_[0]->OnTeamDefeated.size(), 0u);
    kill(*fighters_[1]);
    EXPECT_EQ(teams_[0]->CountWins(), 0);
}

// The countdown counts real seconds, none while paused, and holds the fighters until it ends;
// the clock starts after it and runs in game time.
TEST_F(RoundTest, TheCountdownHoldsTheFightersForThreeRealSecondsButNotWhilePaused) {
    // The clock must be set before the round is built. The handler below can be added afterwards
    // because the countdown has only just begun.
    config_->roundTime = 20.0f;
    drawTeams({GameConfig::YELLOW_ID, GameConfig::GREEN_ID});
    startRound();
    int countdownEnds = 0;
    controller_->OnCountdownEnd.subscribe([&] { ++countdownEnds; });
    EXPECT_EQ(starts_, 1);
    EXPECT_TRUE(controller_->FightersHeld());
    EXPECT_FLOAT_EQ(controller_->CountdownLeft(), BattleController::COUNTDOWN);

    engine::Time::setTimeScale(0.0f);
    // At time scale 0 no part of the countdown passes, however many frames run.
    frames(120);
    EXPECT_FLOAT_EQ(controller_->CountdownLeft(), BattleController::COUNTDOWN);
    // A slowed game counts down as fast.
    engine::Time::setTimeScale(0.5f);
    // These frames last 1/60 s of real time: 90 of them leave 3 - 1.5 = 1.5 s, another 89 leave a
    // single frame, and the 180th ends the countdown. At half speed game time would have covered
    // only half of that.
    frames(90);
    EXPECT_NEAR(controller_->CountdownLeft(), 1.5f, 1e-4f);
    frames(89);
    EXPECT_TRUE(controller_->FightersHeld());
    EXPECT_EQ(countdownEnds, 0);
    // The round's clock is still whole, since it waits for the countdown.
    EXPECT_FLOAT_EQ(controller_->TimeLeft(), 20.0f);
    frames(1);
    EXPECT_FALSE(controller_->FightersHeld());
    EXPECT_EQ(countdownEnds, 1);
    EXPECT_EQ(controller_->CountdownLeft(), 0.0f);

    frames(60);  // one real second, half a game second
    EXPECT_NEAR(controller_->TimeLeft(), 19.5f, 1e-3f);
    engine::Time::setTimeScale(0.0f);
    frames(60);
    EXPECT_NEAR(controller_->TimeLeft(), 19.5f, 1e-3f);
    engine::Time::setTimeScale(1.0f);
    // At normal speed the same 60 frames take a full second off the clock: 19.5 - 1 = 18.5.
    frames(60);
    EXPECT_NEAR(controller_->TimeLeft(), 18.5f, 1e-3f);
    EXPECT_EQ(countdownEnds, 1);
    EXPECT_EQ(starts_, 1);
    EXPECT_EQ(controller_->State(), BattleController::RoundState::Fighting);
    EXPECT_EQ(ends_, 0);
}

// When the clock runs out the larger share of health wins, as a defeat would decide the round.
TEST_F(RoundTest, WhenTheClockRunsOutTheLargerHealthShareWins) {
    struct Case {
        float playerDamage;
        float botDamage;
        std::size_t winner;
        const char* window;
    };
    // Fighters have 100 health, so the shares are 1.0 against 0.6 in the first case and 0.3
    // against 0.8 in the second. The winner changes sides, so it cannot come from the order of the
    // teams.
    const Case cases[] = {{0.0f, 40.0f, 0, "EndRound"}, {70.0f, 20.0f, 1, "EndRound"}};
    config_->roundTime = 10.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.winner);
        // New teams for each case, so a win from the case before does not count here.
        drawTeams({GameConfig::YELLOW_ID, GameConfig::GREEN_ID});
        startRound();
        wait(BattleController::COUNTDOWN + 1.0);
        fighters_[0]->healthController->TakeDamage(c.playerDamage);
        fighters_[1]->healthController->TakeDamage(c.botDamage);
        // With the second already spent this makes 9.9 of the 10 seconds: still undecided. The 0.1
        // s below brings the clock to its end.
        wait(8.9);
        EXPECT_EQ(ends_, 0);
        EXPECT_FALSE(controller_->FightersHeld());
        wait(0.1);
        EXPECT_EQ(controller_->Ending(), BattleController::RoundEnding::TimeUp);
        EXPECT_EQ(controller_->State(), BattleController::RoundState::Decided);
        EXPECT_EQ(teams_[c.winner]->CountWins(), 1);
        EXPECT_EQ(teams_[1 - c.winner]->CountWins(), 0);
        // The loser is marked as defeated although its fighter is alive, so the rest of the round
        // runs as after a real fall. Both sides are held again once the round is decided.
        EXPECT_TRUE(teams_[1 - c.winner]->IsDefeated());
        EXPECT_FALSE(teams_[c.winner]->IsDefeated());
        EXPECT_EQ(ends_, 1);
        EXPECT_TRUE(controller_->FightersHeld());
        // A fall after the clock decided credits nobody.
        kill(*fighters_[1 - c.winner]);
        EXPECT_EQ(teams_[c.winner]->CountWins(), 1);
        wait(2.0);
        ASSERT_EQ(shown_.size(), 1u);
        EXPECT_EQ(shown_[0].id, c.window);
        // The clock, the late fall and the window each raise the end once.
        EXPECT_EQ(ends_, 3);
    }
}

// Level shares at the bell: the round goes on until the next damage parts them.
TEST_F(RoundTest, LevelSharesGoToSuddenDeathAndTheNextDamageDecides) {
    config_->roundTime = 5.0f;
    drawTeams({GameConfig::YELLOW_ID, GameConfig::GREEN_ID});
    startRound();
    wait(BattleController::COUNTDOWN);
    // Equal blows leave both at 0.7, so the end of the clock finds no leader.
    fighters_[0]->healthController->TakeDamage(30.0f);
    fighters_[1]->healthController->TakeDamage(30.0f);
    // One 0.05 s frame more than the five seconds, so the clock has certainly run out.
    wait(5.05);
    EXPECT_TRUE(controller_->SuddenDeath());
    EXPECT_EQ(controller_->Ending(), BattleController::RoundEnding::None);
    EXPECT_EQ(controller_->State(), BattleController::RoundState::Fighting);
    EXPECT_FALSE(controller_->FightersHeld());
    EXPECT_EQ(controller_->TimeLeft(), 0.0f);
    EXPECT_EQ(ends_, 0);
    // Time alone does not decide here: ten more seconds pass without an end being raised.
    wait(10.0);
    EXPECT_EQ(ends_, 0);
    EXPECT_NEAR(controller_->SuddenDeathTime(), 10.0f, 0.1f);
    // The shares become 0.65 and 0.7, so the second team leads. The controller compares them in
    // its next frame, hence the one that follows.
    fighters_[0]->healthController->TakeDamage(5.0f);
    frames(1);
    EXPECT_EQ(controller_->Ending(), BattleController::RoundEnding::SuddenDeath);
    EXPECT_EQ(teams_[1]->CountWins(), 1);
    EXPECT_EQ(teams_[0]->CountWins(), 0);
    EXPECT_EQ(ends_, 1);
}

// Sudden death is bounded: still level after it, nobody takes the round and the next is played.
TEST_F(RoundTest, SuddenDeathWithoutDamageEndsInADraw) {
    config_->roundTime = 5.0f;
    drawTeams({GameConfig::YELLOW_ID, GameConfig::GREEN_ID});
    startRound();
    wait(BattleController::COUNTDOWN + 5.05);
    ASSERT_TRUE(controller_->SuddenDeath());
    // Stops short of the limit to show the round still open; the 0.2 s below then crosses it.
    wait(BattleController::SUDDEN_DEATH_TIME - 0.2);
    EXPECT_EQ(ends_, 0);
    wait(0.2);
    EXPECT_EQ(controller_->Ending(), BattleController::RoundEnding::Draw);
    EXPECT_EQ(teams_[0]->CountWins() + teams_[1]->CountWins(), 0);
    // A draw marks both teams as defeated and credits neither, so the later kill has no win left
    // to give.
    EXPECT_TRUE(teams_[0]->IsDefeated());
    EXPECT_TRUE(teams_[1]->IsDefeated());
    EXPECT_EQ(ends_, 1);
    kill(*fighters_[1]);
    EXPECT_EQ(teams_[0]->CountWins(), 0);
    wait(2.0);
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0].id, "EndRound");
    // The next round starts level.
    startRound();
    EXPECT_FALSE(teams_[0]->IsDefeated());
    EXPECT_FALSE(teams_[1]->IsDefeated());
    // A drawn round adds nothing to the score, which is why the next one still begins at 0:0.
    EXPECT_EQ(controller_->PlayerScore() + controller_->EnemyScore(), 0);
}

// A team wiped out in sudden death loses it as any round is lost.
TEST_F(RoundTest, AFallInSuddenDeathDecidesAsEver) {
    config_->roundTime = 5.0f;
    drawTeams({GameConfig::YELLOW_ID, GameConfig::GREEN_ID});
    startRound();
    wait(BattleController::COUNTDOWN + 5.05);
    ASSERT_TRUE(controller_->SuddenDeath());
    // The fall leaves one team standing, and that reason is recorded in place of the sudden death
    // in which it happened.
    kill(*fighters_[0]);
    EXPECT_EQ(controller_->Ending(), BattleController::RoundEnding::LastTeamStanding);
    EXPECT_EQ(teams_[1]->CountWins(), 1);
    EXPECT_EQ(ends_, 1);
    // Runs past both the result's delay and the limit of sudden death, so a draw still pending
    // would show up by overwriting the ending.
    wait(BattleController::SUDDEN_DEATH_TIME + 1.0);
    EXPECT_EQ(controller_->Ending(), BattleController::RoundEnding::LastTeamStanding);
    EXPECT_EQ(teams_[1]->CountWins(), 1);
    EXPECT_EQ(ends_, 2);
}

// The share of health a team has left: the dead count with none, the living with what is left.
TEST_F(RoundTest, ATeamsHealthShareIsWhatIsLeftOverItsWhole) {
    struct Case {
        std::vector<float> damage;
        float share;
    };
    // Health is summed over the whole team. Losses of 0 and 50 leave 150 of 200, or 0.75; one dead
    // and one at 80 leave 80 of 200, or 0.4, because the dead still count in the whole. A team
    // without members gives 0 and not a division by zero.
    const Case cases[] = {
        {{0.0f}, 1.0f},          {{25.0f}, 0.75f},         {{0.0f, 50.0f}, 0.75f},
        {{1.0e6f, 20.0f}, 0.4f}, {{1.0e6f, 1.0e6f}, 0.0f}, {{}, 0.0f},
    };
    for (const Case& c : cases) {
        std::vector<Character*> members;
        for (std::size_t i = 0; i < c.damage.size(); ++i) {
            Character& member = makeCharacter("Member " + std::to_string(i));
            member.healthController->TakeDamage(c.damage[i]);
            members.push_back(&member);
        }
        EXPECT_FLOAT_EQ(makeTeamController("Team", members).HealthShare(), c.share);
    }
}

// With three teams the clock picks the one largest share; two level at the top go on.
TEST_F(RoundTest, WithThreeTeamsTheLargestShareTakesTheRoundAndTwoAtTheTopAreLevel) {
    config_->roundTime = 5.0f;
    drawTeams({GameConfig::YELLOW_ID, GameConfig::GREEN_ID, GameConfig::GREEN_ID});
    startRound();
    // The shares are now 0.5, 1.0 and 0.9. The next blow makes the second and third level at 0.9,
    // so there is no leader, although both are ahead of the first; the last one parts them, 0.9
    // against 0.89.
    fighters_[0]->healthController->TakeDamage(50.0f);
    fighters_[2]->healthController->TakeDamage(10.0f);
    EXPECT_EQ(controller_->HealthLeader(), controllers_[1]);
    fighters_[1]->healthController->TakeDamage(10.0f);
    EXPECT_EQ(controller_->HealthLeader(), nullptr);
    fighters_[2]->healthController->TakeDamage(1.0f);
    // The blows fell during the countdown and still count when the clock runs out.
    wait(BattleController::COUNTDOWN + 5.05);
    EXPECT_EQ(controller_->Ending(), BattleController::RoundEnding::TimeUp);
    EXPECT_EQ(teams_[1]->CountWins(), 1);
    // Every team but the leader is marked as defeated, not only the one with the smallest share.
    EXPECT_TRUE(teams_[0]->IsDefeated());
    EXPECT_TRUE(teams_[2]->IsDefeated());
}

}  // namespace
