#pragma once

#include "engine/content/field_set_fwd.hpp"

// The battle settings: a battle is best of maxRounds.
class BattleConfig {
  public:
    int maxRounds = 3;
    float roundTime = 90.0f;  // authored for the content; the round flow does not consult it
    int teamSize = 1;
    int teamsCount = 2;

    int MaxRounds() const { return maxRounds; }
    float RoundTime() const { return roundTime; }
    int TeamSize() const { return teamSize; }
    int TeamsCount() const { return teamsCount; }
    // What the views show as the wins needed. The round controller decides with
    // (maxRounds + 1) / 2, which is one less for an even maxRounds.
    int RoundsToWin() const { return maxRounds / 2 + 1; }

    static void describe(engine::FieldSetBuilder<BattleConfig>& type);
};
