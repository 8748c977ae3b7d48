#pragma once

#include "engine/content/field_set_fwd.hpp"

// The coins earned in the current battle and not collected yet (a shared data asset; 0 at launch).
class RewardHolder {
  public:
    int BattleReward() const { return battleReward_; }
    void SetBattleReward(int reward) { battleReward_ = reward; }

    void ResetReward() { battleReward_ = 0; }
    // Saturates at int's limits rather than overflowing.
    void AddReward(int addedReward);
    // Moves the battle's reward into the player's coin balance (saturating), stored at once. A
    // second call adds nothing.
    void GetRaward();

    static void describe(engine::FieldSetBuilder<RewardHolder>& type);

  private:
    int battleReward_ = 0;
};
