#pragma once

#include <vector>

#include "battle/battle_controller.hpp"
#include "battle/reward_config.hpp"
#include "battle/reward_holder.hpp"
#include "battle/team_controller.hpp"
#include "combat/character.hpp"
#include "combat/health.hpp"
#include "engine/content/asset_ref.hpp"
#include "engine/content/field_set_fwd.hpp"
#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/sequence.hpp"

// Measures the round and, at every raise of its end, turns the player's remaining health, the
// damage dealt to the enemy team and the round's length into coins for the battle's reward.
// Lives for one round.
class RewardDetector : public engine::Component {
  public:
    RewardDetector() = default;

    engine::Ref<ReviVar::Engines::RizaDed::Player> player;
    engine::Ref<TeamController> enemysController;
    engine::AssetRef<RewardHolder> revardHolder;
    engine::Ref<BattleController> battleController;
    engine::AssetRef<const RewardConfig> revardConfig;

    void StartTimer();
    void StopTimer();
    // Adds, each truncated toward zero: remaining health x savedHP; per enemy, missing health x
    // damageGiving; round length x time.
    void SaveRoundRevard();
    // The coins one SaveRoundRevard adds now.
    int RoundRevard() const;

    double RoundTime() const { return roundTime; }
    bool TimerRunning() const { return timerCoroutine.running(); }

    static void describe(engine::FieldSetBuilder<RewardDetector>& type);

  protected:
    void onStart() override;
    void onDestroyed() override;

  private:
    engine::Sequence RoundTimer();

    engine::Ref<ReviVar::Engines::RizaDed::Health> playerHealth;
    std::vector<engine::Ref<ReviVar::Engines::RizaDed::Health>> enemyHealths;
    // Seconds of game time; summed in double, so a long round does not drift.
    double roundTime = 0.0;
    engine::SequenceHandle timerCoroutine;
    engine::Subscription startSubscription_ = 0;
    engine::Subscription stopSubscription_ = 0;
    engine::Subscription saveSubscription_ = 0;
};
