#pragma once

#include "engine/content/field_set_fwd.hpp"

// The number of the round being played, counted from 1 (a shared data asset; 0 until a battle
// starts).
class RoundCounter {
  public:
    int CurrentRound() const { return currentRound_; }
    void SetCurrentRound(int round) { currentRound_ = round; }

    void ResetRounds() { currentRound_ = 1; }
    void AddRound() { ++currentRound_; }

    static void describe(engine::FieldSetBuilder<RoundCounter>& type);

  private:
    int currentRound_ = 0;
};
