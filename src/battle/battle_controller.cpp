/*
 * Runs one round as a state machine kept in round_: set up, fighting, decided, showing the result.
 * The first update starts the round; later ones run the countdown, then the clock, then sudden
 * death if health is level. A round is decided either by the teams' defeat events, through
 * CheckWinner, or by the clock, through DecideByClock. Both credit the winner and start the same
 * end sequence, which waits, checks whether the battle is won and picks the window to show.
 */
#include "battle/battle_controller.hpp"

#include <algorithm>

#include "engine/content/type_registry.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "windows/window_agregator.hpp"

using ReviVar::UserInterfaceManager::WindowAgregator;
using ReviVar::UserInterfaceManager::WindowAsset;

void BattleController::describe(engine::FieldSetBuilder<BattleController>& type) {
    type.field("battleConfig", &BattleController::battleConfig)
        .field("teams", &BattleController::teams)
        .field("endRoundWindow", &BattleController::endRoundWindow)
        .field("winWindow", &BattleController::winWindow)
        .field("loseWindow", &BattleController::loseWindow);
}

// Each defeat reaches EndRound whether or not it decides the round, and the end sequence calls it
// again after its delay, so OnRoundEnd listeners must expect more than one call a round.
void BattleController::onStart() {
    for (const auto& team : teams) {
        if (TeamController* controller = team.get()) {
            controller->OnTeamDefeated.subscribe(this, &BattleController::CheckWinner);
            controller->OnTeamDefeated.subscribe(this, &BattleController::EndRound);
        }
    }
    round_.subscribed = true;
}

// startChecked is set before the teams are looked at, so a failed start is tried and logged once,
// not every frame. The state then stays SetUp and FightersHeld stays true. Teams must be handed
// out before the first update.
void BattleController::StartRound() {
    round_.startChecked = true;
    bool anyTeam = false;
    for (const auto& team : teams) {
        anyTeam = anyTeam || (team && team->Team());
    }
    if (!anyTeam) {
        // The error that explains it was logged when the teams were drawn or handed out.
        engine::Log::warning("the round does not start: no team controller has a team");
        return;
    }
    round_.state = RoundState::Fighting;
    OnRoundStart.raise();
}

void BattleController::update() {
    if (!round_.startChecked) {
        StartRound();
    } else if (round_.state == RoundState::Fighting) {
        TickClock();
    }
}

void BattleController::TickClock() {
    // Sums of frame times meet their bound a hair late; this much early counts as on time.
    constexpr double ON_TIME = 1e-6;
    Round& round = round_;
    if (!round.countdownEnded) {
        // Real seconds, so a slowed game counts down as fast; but none while it is paused.
        if (engine::Time::timeScale() > 0.0f) {
            round.countdownRun += engine::Time::unscaledDeltaTime();
        }
        // The allowance matters because the sum is of many small steps: a 90-second clock standing
        // at 89.9999999 counts as finished instead of running one more frame.
        if (round.countdownRun + ON_TIME >= COUNTDOWN) {
            round.countdownEnded = true;
            OnCountdownEnd.raise();
        }
        return;
    }
    // From here on time is game time, so slowing the game slows the clock too. Each phase returns
    // before the next, which therefore begins a frame later.
    if (!round.suddenDeath) {
        round.clockRun += engine::Time::deltaTime();
        if (round.clockRun + ON_TIME < RoundTime()) {
            return;
        }
        if (TeamController* leader = HealthLeader()) {
            DecideByClock(leader, RoundEnding::TimeUp);
        } else {
            round.suddenDeath = true;
        }
        return;
    }
    round.suddenDeathRun += engine::Time::deltaTime();
    // The lead is tested before the time limit, so a team that pulls ahead in the very last frame
    // still wins instead of drawing.
    if (TeamController* leader = HealthLeader()) {
        DecideByClock(leader, RoundEnding::SuddenDeath);
    } else if (round.suddenDeathRun + ON_TIME >= SUDDEN_DEATH_TIME) {
        DecideByClock(nullptr, RoundEnding::Draw);
    }
}

// The first pass finds the highest share, the second looks for another team within LEVEL_SHARES of
// it. Were that 0.01, shares of 0.50 and 0.495 would give no leader, and 0.50 and 0.40 the first
// team. Starting at -1 lets a share of 0 lead; null also comes back when no controller has a team.
TeamController* BattleController::HealthLeader() const {
    float best = -1.0f;
    TeamController* leader = nullptr;
    for (const auto& controller : teams) {
        if (controller && controller->Team() && controller->HealthShare() > best) {
            best = controller->HealthShare();
            leader = controller.get();
        }
    }
    for (const auto& controller : teams) {
        if (controller && controller->Team() && controller.get() != leader &&
            controller->HealthShare() >= best - LEVEL_SHARES) {
            return nullptr;
        }
    }
    return leader;
}

// As a defeat decides a round: the winner credited and the end sequence started, then OnRoundEnd.
void BattleController::DecideByClock(TeamController* winner, RoundEnding ending) {
    // A null winner matches no controller, so in a draw every playing team is defeated and nobody
    // is credited.
    for (const auto& controller : teams) {
        if (controller && controller->Team() && controller.get() != winner) {
            controller->Team()->Defeat();
        }
    }
    // From here CheckWinner returns early, so a defeat reported later in the round cannot credit a
    // second winner.
    round_.state = RoundState::Decided;
    round_.ending = ending;
    if (winner) {
        winner->SetWin();
    }
    StartEndSequence();
    EndRound();
}

float BattleController::RoundTime() const {
    return battleConfig ? battleConfig->RoundTime() : BattleConfig{}.RoundTime();
}

float BattleController::CountdownLeft() const {
    if (round_.countdownEnded) {
        return 0.0f;
    }
    return static_cast<float>(std::max(0.0, COUNTDOWN - round_.countdownRun));
}

// Shows the full round time during the countdown, as clockRun has not begun to grow; the clamp
// keeps it from going below zero.
float BattleController::TimeLeft() const {
    return static_cast<float>(std::max(0.0, RoundTime() - round_.clockRun));
}

bool BattleController::FightersHeld() const {
    switch (round_.state) {
        case RoundState::SetUp:
            return true;
        case RoundState::Fighting:
            return !round_.countdownEnded;
        default:
            // After a decision by the clock the fighters stay held; when the last team standing
            // won, they are free to move.
            return round_.ending != RoundEnding::LastTeamStanding;
    }
}

void BattleController::onDestroyed() {
    // Destroyed before onStart, there is nothing to undo. Team controllers that are already gone
    // are skipped.
    if (!round_.subscribed) {
        return;
    }
    for (const auto& team : teams) {
        if (TeamController* controller = team.get()) {
            controller->OnTeamDefeated.unsubscribe(this, &BattleController::CheckWinner);
            controller->OnTeamDefeated.unsubscribe(this, &BattleController::EndRound);
        }
    }
    round_.subscribed = false;
}

int BattleController::PlayerScore() const {
    int score = 0;
    for (const auto& team : teams) {
        if (team && team->Team() && team->HasPlayer()) {
            score = team->Team()->CountWins();
        }
    }
    return score;
}

// Takes the last matching team in the list, not a sum: enemy teams with 2 and 1 wins, in that
// order, give 1.
int BattleController::EnemyScore() const {
    int score = 0;
    for (const auto& team : teams) {
        if (team && team->Team() && !team->HasPlayer()) {
            score = team->Team()->CountWins();
        }
    }
    return score;
}

// With maxRounds 3 the battle needs 2 wins, with 5 it needs 3. When this returns true, team is not
// null, which EndSequence relies on; if several teams qualify, the last in the list is reported.
bool BattleController::CheckWinBattle(TeamController*& team) const {
    const int maxRounds = battleConfig ? battleConfig->MaxRounds() : BattleConfig{}.MaxRounds();
    const int roundToWin = (maxRounds + 1) / 2;
    bool won = false;
    team = nullptr;
    for (const auto& controller : teams) {
        if (controller && controller->Team() && controller->Team()->CountWins() >= roundToWin) {
            team = controller.get();
            won = true;
        }
    }
    return won;
}

void BattleController::EndRound() {
    OnRoundEnd.raise();
}

// Team controllers left without a team (more controllers than teams) take no part in the round.
void BattleController::CheckWinner() {
    int playing = 0;
    int defeated = 0;
    for (const auto& controller : teams) {
        if (controller && controller->Team()) {
            ++playing;
            defeated += controller->Team()->IsDefeated() ? 1 : 0;
        }
    }
    // Once decided (by the clock, or a team wiped out after the round was won), nobody else is
    // credited.
    const bool decided =
        round_.state == RoundState::Decided || round_.state == RoundState::ShowingResult;
    // All but one must be down: with three teams playing, one defeat gives 1 < 2 and the round
    // goes on, two defeats let the survivor be credited.
    if (defeated < playing - 1 || decided) {
        return;
    }
    for (const auto& controller : teams) {
        if (controller && controller->Team() && !controller->Team()->IsDefeated()) {
            controller->SetWin();
            round_.state = RoundState::Decided;
            round_.ending = RoundEnding::LastTeamStanding;
            StartEndSequence();
        }
    }
}

void BattleController::StartEndSequence() {
    // Stops an earlier sequence first, so that two do not run side by side and each set a window.
    endCoroutine_.stop();
    endCoroutine_ = startSequence(EndSequence());
}

engine::Sequence BattleController::EndSequence() {
    co_await engine::waitSeconds(END_ROUND_DELAY);
    EndRound();
    TeamController* winner = nullptr;
    const WindowAsset* window = nullptr;
    // Wins are counted after the delay, by when SetWin has already been called for this round's
    // winner. A battle not yet won gets the end-of-round window.
    if (CheckWinBattle(winner)) {
        window = winner->HasPlayer() ? winWindow.get() : loseWindow.get();
    } else {
        window = endRoundWindow.get();
    }
    if (window) {
        WindowAgregator::SetWindow(*window);
    }
    // Runs even when no window is assigned, as does the change of state, so a missing asset does
    // not leave the round in Decided.
    WindowAgregator::DisableAllPrevWindows();
    round_.state = RoundState::ShowingResult;
}
