// Whole seeded battles through the simulator; the "speed" counter is simulated game seconds per
// wall second (goal: 1000 one a side, 200 three a side).
#include <benchmark/benchmark.h>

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

}  // namespace

BENCHMARK_MAIN();
