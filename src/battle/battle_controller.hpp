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
#include "engine/core/transient.hpp"
#include "windows/window.hpp"

// The round controller: watches the arena's teams, credits the round to the last team standing,
// announces the round's start and end, and shows the end-of-round, win or lose window.
//
// Set-up order: the spawner hands out the teams while the arena's objects are created; in the
// start phase every component subscribes to what it needs (this controller to the teams); the
// round starts in the first update after the start phase, so that every start-phase listener of
// OnRoundStart, wherever it sits in the arena, has subscribed by then.
class BattleController : public engine::Component {
  public:
    static constexpr float END_ROUND_DELAY = 1.5f;

    enum class RoundState {
        SetUp,          // the arena is being created
        Fighting,       // OnRoundStart raised
        Decided,        // the last team standing credited, the result window pending
        ShowingResult,  // until the next scene load discards the arena
    };

    // Fires on every team defeat, and once more when the end delay (END_ROUND_DELAY) has passed
    // after the round was decided, just before the result window opens.
    engine::Event<> OnRoundEnd;
    // Fires once per round, in the controller's first update, when at least one team plays.
    engine::Event<> OnRoundStart;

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

    RoundState State() const { return round_->state; }

    static void describe(engine::FieldSetBuilder<BattleController>& type);

  protected:
    void onStart() override;
    void update() override;
    void onDestroyed() override;

  private:
    void CheckWinner();
    void StartEndSequence();
    engine::Sequence EndSequence();

    // The round being played: a copy starts a round of its own.
    struct Round {
        RoundState state = RoundState::SetUp;
        bool subscribed = false;
        bool startChecked = false;
    };

    engine::SequenceHandle endCoroutine_;
    engine::Transient<Round> round_;
};
