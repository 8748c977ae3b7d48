/*
 * Measures what it costs to deliver one int to a single listener through a std::function, an
 * engine::Event and an engine::ConcurrentEvent. Each benchmark wires its own Counter's lambda to
 * one of them before the timed loop, then reaches it once per iteration. Set against the
 * std::function figure, the other two show what raising an event adds.
 */
#include <benchmark/benchmark.h>

#include <functional>

#include "engine/core/event.hpp"

namespace {

// The same listener everywhere, so the figures differ only by how it is reached.
struct Counter {
    long total = 0;
    auto listener() {
        // The lambda holds a pointer to this Counter, which must therefore outlive its holder;
        // each benchmark declares the Counter first, so it is destroyed last.
        return [this](int value) { total += value; };
    }
};

void BM_StdFunctionCall(benchmark::State& state) {
    Counter counter;
    const std::function<void(int)> call = counter.listener();
    for (auto _ : state) {
        call(1);
        benchmark::DoNotOptimize(counter.total);
    }
}
BENCHMARK(BM_StdFunctionCall);

void BM_EventRaiseOneListener(benchmark::State& state) {
    Counter counter;
    engine::Event<int> event;
    event.subscribe(counter.listener());
    for (auto _ : state) {
        event.raise(1);
        benchmark::DoNotOptimize(counter.total);
    }
}
BENCHMARK(BM_EventRaiseOneListener);

void BM_ConcurrentEventRaiseOneListener(benchmark::State& state) {
    Counter counter;
    engine::ConcurrentEvent<int> event;
    event.subscribe(counter.listener());
    for (auto _ : state) {
        event.raise(1);
        benchmark::DoNotOptimize(counter.total);
    }
}
BENCHMARK(BM_ConcurrentEventRaiseOneListener);

}  // namespace

BENCHMARK_MAIN();
