#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdlib>
#include <string>

namespace bench {

// Heap allocations made by the whole process so far, of every kind. Linking
// allocation_counter.cpp into a benchmark replaces the C allocator's entry points (malloc, calloc,
// realloc, reallocarray, aligned_alloc, posix_memalign, memalign, valloc, pvalloc) with ones that
// count and hand on to glibc's own. Every operator new, sized, aligned or not, allocates through
// those, and so do Bullet and the other libraries, so nothing escapes the count.
std::size_t allocationCount();

// The first kind of allocation the counter misses, or null when it sees each kind exactly once
// per call (a zero count proves nothing otherwise).
const char* uncountedKind();
inline bool countingWorks() {
    return uncountedKind() == nullptr;
}
// One call of each kind the counter knows, freed again; returns how many calls it made.
std::size_t allocateOneOfEachKind();

// Runs the benchmark loop over `step`, reports the allocations per step under `counter`, and fails
// the benchmark with `failure` when any step allocated. With BENCH_ALLOCATIONS=report in the
// environment it reports without failing, to compare with builds that still allocate.
template <class Step>
void runWithoutAllocating(benchmark::State& state, const char* counter, const char* failure,
                          Step step) {
    if (const char* kind = uncountedKind()) {
        state.SkipWithError((std::string("allocations are not being counted: ") + kind).c_str());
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
    const char* mode = std::getenv("BENCH_ALLOCATIONS");
    const bool reportOnly = mode && std::string(mode) == "report";
    if (made != 0 && !reportOnly) {
        state.SkipWithError(failure);
    }
}

}  // namespace bench
