#pragma once

#include <vector>

#include "battle/battle_config.hpp"
#include "battle/team_controller.hpp"
#include "engine/content/asset_ref.hpp"
#include "engine/content/field_set_fwd.hpp"
#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/sequence.hpp"
#include "windows/window.hpp"

// The round controller: watches the arena's teams, credits the round to the last team standing,
// announces the round's start and end, and shows the end-of-round, win or lose window.
//
// Set-up order: the spawner hands out the teams while the arena's objects are created; in the
// start phase every component subscribes to what it needs (this controller to the teams); the
// round starts in the first update after the start phase, so that every start-phase listener of
// OnRoundStart, wherever it sits in the arena, has subscribed by then.
//
// The round's clock: OnRoundStart begins a countdown of COUNTDOWN real seconds (standing still
// while the game is paused) during which the fighters are held: the player's input is locked and
// the bots neither move nor cast. Then the battle settings' roundTime runs in game time. When it
// runs out, the team with the larger share of its total health left wins the round; with the
// shares level, sudden death: the first damage that parts them decides, and a round still level
// after SUDDEN_DEATH_TIME is drawn (nobody credited, the next round played as after any other).
class BattleController : public engine::Component {
  public:
    static constexpr float END_ROUND_DELAY = 1.5f;
    static constexpr float COUNTDOWN = 3.0f;
    static constexpr float SUDDEN_DEATH_TIME = 30.0f;
    // Health shares closer than this are level.
    static constexpr float LEVEL_SHARES = 1e-4f;

    enum class RoundState {
        SetUp,          // the arena is being created
        Fighting,       // OnRoundStart raised
        Decided,        // the last team standing credited, the result window pending
        ShowingResult,  // until the next scene load discards the arena
    };

    // How the round was decided.
    enum class RoundEnding {
        None,              // not yet
        LastTeamStanding,  // every other team wiped out
        TimeUp,            // the larger health share when the clock ran out
        SuddenDeath,       // the first damage after level shares
        Draw,              // still level when sudden death ran out
    };

    // Fires on every team defeat, when the clock decides the round, and once more when the end
    // delay (END_ROUND_DELAY) has passed after the round was decided, just before the result
    // window opens.
    engine::Event<> OnRoundEnd;
    // Fires once per round, in the controller's first update, when at least one team plays.
    engine::Event<> OnRoundStart;
    // Fires once per round, in the update in which the countdown that OnRoundStart began runs
    // out: from then on the fighters may move and cast, and the clock runs.
    engine::Event<> OnCountdownEnd;

    engine::AssetRef<const BattleConfig> battleConfig;
    std::vector<engine::Ref<TeamController>> teams;
    engine::AssetRef<const ReviVar::UserInterfaceManager::WindowAsset> endRoundWindow;
    engine::AssetRef<const ReviVar::UserInterfaceManager::WindowAsset> winWindow;
    engine::AssetRef<const ReviVar::UserInterfaceManager::WindowAsset> loseWindow;

    int PlayerScore() const;
    int EnemyScore() const;
    // The team controller whose team has won the battle (the last one in order if several).
    bool CheckWinBattle(TeamController*& team) const;
    void EndRound();

    RoundState State() const { return round_.state; }
    RoundEnding Ending() const { return round_.ending; }
    // The battle settings' roundTime (the default settings' without any).
    float RoundTime() const;
    // Real seconds of the countdown left: all of it until the round starts, 0 once it ended.
    float CountdownLeft() const;
    // Game seconds of the round's clock left.
    float TimeLeft() const;
    bool SuddenDeath() const { return round_.suddenDeath; }
    // Game seconds since sudden death began.
    float SuddenDeathTime() const { return static_cast<float>(round_.suddenDeathRun); }
    // Whether nobody may move or cast: before the round starts, during the countdown, and once
    // the clock has decided the round.
    bool FightersHeld() const;
    // The team with the larger health share; none while the largest shares are level.
    TeamController* HealthLeader() const;

    static void describe(engine::FieldSetBuilder<BattleController>& type);

  protected:
    void onStart() override;
    void update() override;
    void onDestroyed() override;

  private:
    void StartRound();
    void CheckWinner();
    void StartEndSequence();
    engine::Sequence EndSequence();
    void TickClock();
    // The clock's decision: `winner` takes the round and every other team loses it; without a
    // winner every team does (a draw).
    void DecideByClock(TeamController* winner, RoundEnding ending);

    // The round being played: a copy starts a round of its own.
    struct Round {
        RoundState state = RoundState::SetUp;
        RoundEnding ending = RoundEnding::None;
        bool subscribed = false;
        bool startChecked = false;
        bool countdownEnded = false;
        bool suddenDeath = false;
        // Seconds run of the countdown (real), the clock and sudden death (game).
        double countdownRun = 0.0;
        double clockRun = 0.0;
        double suddenDeathRun = 0.0;
    };

    engine::SequenceHandle endCoroutine_;
    Round round_;
};
