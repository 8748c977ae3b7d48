// Start-up cost of the localisation: Init reads the packaged language tokens and the game's
// full string table (every key in ten languages) from scratch, as the first label does.
#include <benchmark/benchmark.h>

#include "engine/content/resources.hpp"
#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "localisation/localizator.hpp"

namespace {

void BM_LocalizatorInitWithTheGamesTable(benchmark::State& state) {
    engine::Runtime runtime;
    engine::Resources resources(runtime, ARENA_CONTENT_DIR);
    engine::ScopedLogCapture capture;  // the diagnostics go to memory, not the terminal
    for (auto _ : state) {
        Localizator::Init();
        capture.sink().clear();
    }
    state.counters["keys"] = static_cast<double>(Localizator::GetStrings().size());
}
BENCHMARK(BM_LocalizatorInitWithTheGamesTable)->Unit(benchmark::kMillisecond);

void BM_LocalizeALabelWithTwoKeys(benchmark::State& state) {
    engine::Runtime runtime;
    engine::Resources resources(runtime, ARENA_CONTENT_DIR);
    Localizator::Init();
    for (auto _ : state) {
        benchmark::DoNotOptimize(Localizator::Localize("[round_over] - [result_collect]"));
    }
}
BENCHMARK(BM_LocalizeALabelWithTwoKeys);

}  // namespace

BENCHMARK_MAIN();
