#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>

namespace bench {

// Heap allocations made by the whole process so far. Linking allocation_counter.cpp into a
// benchmark replaces the global operator new with one that counts.
std::size_t allocationCount();
// Whether the counting operator new is the one in use (a zero count proves nothing otherwise).
bool countingWorks();

// Runs the benchmark loop over `step`, reports the allocations per step under `counter`, and fails
// the benchmark with `failure` when any step allocated.
template <class Step>
void runWithoutAllocating(benchmark::State& state, const char* counter, const char* failure,
                          Step step) {
    if (!countingWorks()) {
        state.SkipWithError("allocations are not being counted");
        return;
    }
    const std::size_t before = allocationCount();
    std::size_t steps = 0;
    for (auto _ : state) {
        step();
        ++steps;
    }
    const std::size_t made = allocationCount() - before;
    state.counters[counter] = static_cast<double>(made) / static_cast<double>(steps ? steps : 1);
    if (made != 0) {
        state.SkipWithError(failure);
    }
}

}  // namespace bench
