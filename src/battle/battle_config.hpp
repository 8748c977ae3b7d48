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
    // Which of the bots' three skill levels plays unless the player chose one: 0 easy, 1 normal,
    // 2 hard.
    int botSkill = 1;

    // The player's choice of the bots' skill (the menu's difficulty), kept in the settings store.
    static constexpr const char* BOT_SKILL_KEY = "bot_skill";

    int MaxRounds() const { return maxRounds; }
    float RoundTime() const { return roundTime; }
    int TeamSize() const { return teamSize; }
    int TeamsCount() const { return teamsCount; }
    int BotSkill() const { return botSkill; }
    // The level that plays: the player's stored choice when it names a level, else botSkill.
    int ChosenBotSkill() const;
    // Stores (and saves) the player's choice; a level outside 0..SKILL_LEVELS - 1 is ignored.
    static void ChooseBotSkill(int level);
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
