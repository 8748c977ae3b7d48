#pragma once

#include "engine/content/field_set_fwd.hpp"
#include "engine/core/result.hpp"

// The battle settings: a battle is best of maxRounds.
class BattleConfig {
  public:
    int maxRounds = 3;
    // Game seconds of the round's clock; when it runs out, health shares decide the round.
    float roundTime = 90.0f;
    int teamSize = 1;
    int teamsCount = 2;
    // Which of the bots' three skill levels plays: 0 easy, 1 normal, 2 hard.
    int botSkill = 1;

    int MaxRounds() const { return maxRounds; }
    float RoundTime() const { return roundTime; }
    int TeamSize() const { return teamSize; }
    int TeamsCount() const { return teamsCount; }
    int BotSkill() const { return botSkill; }
    // What the views show as the wins needed. The round controller decides with
    // (maxRounds + 1) / 2, which is one less for an even maxRounds.
    int RoundsToWin() const { return maxRounds / 2 + 1; }

    // The ranges the round flow and team generation are written for; the loader refuses a file
    // outside them, naming the field.
    static constexpr int MAX_ROUNDS = 99;
    static constexpr int MAX_TEAM_SIZE = 16;
    static constexpr int MAX_TEAMS = 8;
    static constexpr float MAX_ROUND_TIME = 3600.0f;
    static constexpr int SKILL_LEVELS = 3;
    engine::Result<void> validate() const;

    static void describe(engine::FieldSetBuilder<BattleConfig>& type);
};
