/*
 * Carries one round from its first update to the result window. The start phase ties each team's
 * defeat event to CheckWinner and EndRound; CheckWinner credits the survivor and starts
 * EndSequence, which waits, announces the round end again and picks the window from the teams' win
 * counts. The state and the two flags in round_ are shared by these steps and keep the start check
 * and the unsubscribing to one run each.
 */
#include "battle/battle_controller.hpp"

#include "engine/content/type_registry.hpp"
#include "engine/core/log.hpp"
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

void BattleController::onStart() {
    for (const auto& team : teams) {
        if (TeamController* controller = team.get()) {
            controller->OnTeamDefeated.subscribe(this, &BattleController::CheckWinner);
            controller->OnTeamDefeated.subscribe(this, &BattleController::EndRound);
        }
    }
    round_->subscribed = true;
}

void BattleController::update() {
    if (round_->startChecked) {
        return;
    }
    // Set before the teams are looked at, so a round that cannot start is checked and warned about
    // once, not every frame.
    round_->startChecked = true;
    bool anyTeam = false;
    for (const auto& team : teams) {
        anyTeam = anyTeam || (team && team->Team());
    }
    if (!anyTeam) {
        // The error that explains it was logged when the teams were drawn or handed out.
        engine::Log::warning("the round does not start: no team controller has a team");
        return;
    }
    // The state changes before the event is raised, so a listener that asks State() already sees
    // Fighting.
    round_->state = RoundState::Fighting;
    OnRoundStart.raise();
}

void BattleController::onDestroyed() {
    // Without a completed onStart there is nothing to unsubscribe, and clearing the flag
    // afterwards makes a repeated call do nothing.
    if (!round_->subscribed) {
        return;
    }
    for (const auto& team : teams) {
        if (TeamController* controller = team.get()) {
            controller->OnTeamDefeated.unsubscribe(this, &BattleController::CheckWinner);
            controller->OnTeamDefeated.unsubscribe(this, &BattleController::EndRound);
        }
    }
    round_->subscribed = false;
}

// Wins of the player's team, or 0 when no listed controller has both a team and the player.
int BattleController::PlayerScore() const {
    int score = 0;
    for (const auto& team : teams) {
        if (team && team->Team() && team->HasPlayer()) {
            score = team->Team()->CountWins();
        }
    }
    return score;
}

// Scores are not summed: with several teams without the player, the last one in list order gives
// the result.
int BattleController::EnemyScore() const {
    int score = 0;
    for (const auto& team : teams) {
        if (team && team->Team() && !team->HasPlayer()) {
            score = team->Team()->CountWins();
        }
    }
    return score;
}

bool BattleController::CheckWinBattle(TeamController*& team) const {
    // Without a config asset the defaults apply: 3 rounds give (3 + 1) / 2 = 2 wins needed.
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
    // Goes on only when at most one playing team is undefeated. With 3 teams, one defeat gives 1 <
    // 2 and returns; the second gives 2 < 2, which is false, so the survivor is credited.
    if (defeated < playing - 1) {
        return;
    }
    for (const auto& controller : teams) {
        if (controller && controller->Team() && !controller->Team()->IsDefeated()) {
            controller->SetWin();
            round_->state = RoundState::Decided;
            StartEndSequence();
        }
    }
}

void BattleController::StartEndSequence() {
    // Stopping the earlier sequence first means a restart begins the delay anew instead of leaving
    // two sequences to open windows.
    endCoroutine_.stop();
    endCoroutine_ = startSequence(EndSequence());
}

engine::Sequence BattleController::EndSequence() {
    co_await engine::waitSeconds(END_ROUND_DELAY);
    EndRound();
    TeamController* winner = nullptr;
    const WindowAsset* window = nullptr;
    if (CheckWinBattle(winner)) {
        // A true result comes with a non-null winner, so it is dereferenced without a check.
        window = winner->HasPlayer() ? winWindow.get() : loseWindow.get();
    } else {
        window = endRoundWindow.get();
    }
    // A window left unset is skipped, yet the previous windows are still disabled and the state
    // still advances.
    if (window) {
        WindowAgregator::SetWindow(*window);
    }
    WindowAgregator::DisableAllPrevWindows();
    round_->state = RoundState::ShowingResult;
}
