// Whole seeded battles through the simulator; the "speed" counter is simulated game seconds per
// wall second (goal: 1000 one a side, 200 three a side). Also how a novice fares against each
// skill level.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "game/battle_simulator.hpp"

namespace {

void BM_SimulatedBattles(benchmark::State& state) {
    SimulationOptions options;
    options.seed = 4;
    options.battles = 2;
    options.teamSize = static_cast<int>(state.range(0));
    options.maxBattleSeconds = 300.0;
    options.contentDir = ARENA_CONTENT_DIR;
    options.dataDir = std::filesystem::temp_directory_path() / "arena-bench-simulator";
    double gameSeconds = 0.0;
    double wallSeconds = 0.0;
    for (auto _ : state) {
        std::ostringstream out;
        const auto summary = simulateBattles(options, out);
        if (!summary) {
            state.SkipWithError(summary.error().c_str());
            return;
        }
        gameSeconds += summary->gameSeconds;
        wallSeconds += summary->wallSeconds;
    }
    state.counters["speed"] = wallSeconds > 0.0 ? gameSeconds / wallSeconds : 0.0;
    state.counters["game_s"] = gameSeconds;
}
BENCHMARK(BM_SimulatedBattles)->Arg(1)->Arg(3)->Iterations(1)->Unit(benchmark::kSecond);

// The novice autopilot against each skill level over 50 seeded one-a-side battles: the share the
// player wins (goal: at least 40 % against easy bots, at most 20 % against hard ones) and the
// longest fight of a round in game seconds (never past roundTime and sudden death, 120 s).
void BM_NoviceAgainstEachSkill(benchmark::State& state) {
    SimulationOptions options;
    options.seed = 11;
    options.battles = 50;
    options.skill = static_cast<int>(state.range(0));
    options.autopilot = Autopilot::Novice;
    options.contentDir = ARENA_CONTENT_DIR;
    options.dataDir = std::filesystem::temp_directory_path() / "arena-bench-novice";
    int wins = 0;
    int battles = 0;
    double longest = 0.0;
    for (auto _ : state) {
        std::ostringstream out;
        const auto summary = simulateBattles(options, out);
        if (!summary) {
            state.SkipWithError(summary.error().c_str());
            return;
        }
        for (const BattleReport& battle : summary->battles) {
            ++battles;
            wins += battle.winner == battle.teams[0] ? 1 : 0;
            for (const RoundReport& round : battle.rounds) {
                longest = std::max(longest, round.seconds);
            }
        }
    }
    state.counters["player_wins_pct"] = battles ? 100.0 * wins / battles : 0.0;
    state.counters["longest_round_s"] = longest;
}
BENCHMARK(BM_NoviceAgainstEachSkill)
    ->ArgName("skill")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
