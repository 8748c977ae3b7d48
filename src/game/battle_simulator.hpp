#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/result.hpp"

// How the autopilot plays: steady turns to the enemy at full stick, aims true, circles and
// dodges; novice turns slowly, aims off by a few degrees that wander, takes a moment before it
// fires and walks straight in.
enum class Autopilot { Steady, Novice };
// "steady" or "novice".
std::optional<Autopilot> parseAutopilot(std::string_view name);

// Whole battles played headless through the real arena, each round a real load of "Game", the
// player driven by an autopilot through the virtual gamepad.
struct SimulationOptions {
    std::uint64_t seed = 1;
    int battles = 1;
    int teamSize = 1;
    int skill = 1;  // the bots' skill level, 0..2
    Autopilot autopilot = Autopilot::Steady;
    bool json = false;
    // Worker processes the battles are spread over; the output is the same for any number.
    int jobs = 1;
    // Game seconds a battle may last before it is reported as undecided.
    double maxBattleSeconds = 900.0;
    std::filesystem::path contentDir;
    std::filesystem::path dataDir;
};

// One spell's part in a round, by side (the player's team first).
struct SpellTally {
    int casts[2] = {};
    float damage[2] = {};  // dealt by that side's casts of it, to anyone (its own side too)
};

struct RoundReport {
    std::string winner;  // a team id, or "none" when the bound was reached or the round drawn
    // How it was decided: "kills", "time", "sudden death", "draw", or "none" at the bound.
    std::string ending;
    // Game seconds of the fight, from the end of the countdown until the round was decided.
    double seconds = 0.0;
    float damage[2] = {};  // dealt by the player's team and by the other
    int casts[2] = {};
    // By spell id, in id order. Unlike the totals (health lost by the other side), a spell's damage
    // counts every blow of its casts, a caster caught in its own blast too.
    std::map<std::string, SpellTally> spells;
};

struct BattleReport {
    std::string winner;  // a team id, or "none"
    bool timedOut = false;
    int playerScore = 0;
    int enemyScore = 0;
    int coins = 0;
    std::string teams[2];  // the player's team first
    std::vector<RoundReport> rounds;
    double gameSeconds = 0.0;
};

struct SimulationSummary {
    std::vector<BattleReport> battles;
    double gameSeconds = 0.0;
    double wallSeconds = 0.0;
    int undecided = 0;
};

// Plays the battles, writing one line per battle (one JSON object with json, which also has each
// round's casts and damage by spell), in battle order.
engine::Result<SimulationSummary> simulateBattles(const SimulationOptions& options,
                                                  std::ostream& out);
// The line of one battle, as the simulator prints it.
std::string describeBattle(int index, const BattleReport& report, bool json);
