// The engine core's hot paths: dispatching updates, a steady frame loop's allocations and those of
// restarted sequences; and
// the allocation counter that the allocation figures rest on.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "allocation_counter.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/time.hpp"

namespace {

constexpr int COMPONENTS = 10'000;

// update() made public, so a plain loop can call it on the very same components.
struct CountingBase : engine::Component {
    using engine::Component::update;
};

struct CountingComponent : CountingBase {
    int value = 0;
    void update() override { benchmark::DoNotOptimize(++value); }
};

std::vector<CountingBase*> populate(engine::Runtime& runtime) {
    engine::Scene& scene = runtime.createScene("bench");
    for (int i = 0; i < COMPONENTS; ++i) {
        scene.createObject("o").addComponent<CountingComponent>();
    }
    engine::Time::setTimeScale(0.0f);  // no fixed steps: the frame is nearly all update dispatch
    runtime.frame(1.0f / 60.0f);       // starts everything
    return runtime.findObjectsOfType<CountingBase>();
}

void BM_PlainVirtualLoop(benchmark::State& state) {
    engine::Runtime runtime;
    const std::vector<CountingBase*> components = populate(runtime);
    for (auto _ : state) {
        for (CountingBase* component : components) {
            component->update();
        }
    }
    state.SetItemsProcessed(state.iterations() * COMPONENTS);
}
BENCHMARK(BM_PlainVirtualLoop);

// A whole frame of the main loop over the same components.
void BM_RuntimeUpdateDispatch(benchmark::State& state) {
    engine::Runtime runtime;
    populate(runtime);
    for (auto _ : state) {
        runtime.frame(1.0f / 60.0f);
    }
    state.SetItemsProcessed(state.iterations() * COMPONENTS);
}
BENCHMARK(BM_RuntimeUpdateDispatch);

class Waiter : public engine::Component {
  public:
    void onStart() override { handle_ = startSequence(cycle()); }

  private:
    engine::Sequence cycle() {
        while (true) {
            co_await engine::waitSeconds(0.25f);
            co_await engine::nextFrame();
            co_await engine::waitUntil([this] { return ++ticks_ % 3 == 0; });
        }
    }
    engine::SequenceHandle handle_;
    int ticks_ = 0;
};

// 1,000 waiting sequences and 1,000 updating components: steady frames allocate nothing.
void BM_SteadyFrameAllocations(benchmark::State& state) {
    engine::Runtime runtime;
    runtime.reserve(4096, 4096);
    engine::Scene& scene = runtime.createScene("bench");
    for (int i = 0; i < 1000; ++i) {
        scene.createObject("waiter").addComponent<Waiter>();
        scene.createObject("updater").addComponent<CountingComponent>();
    }
    for (int i = 0; i < 120; ++i) {
        runtime.frame(1.0f / 60.0f);  // warm up: starts, first waits, lists at full size
    }
    bench::runWithoutAllocating(state, "allocations_per_frame", "steady frames allocated memory",
                                [&] { runtime.frame(1.0f / 60.0f); });
}
BENCHMARK(BM_SteadyFrameAllocations);

// Starts a short sequence (a nested one inside) whenever the last has finished, as a cooldown
// restarted at every cast does.
class Restarter : public engine::Component {
  public:
    void update() override {
        if (!handle_.running()) {
            handle_ = startSequence(cooldown());
        }
    }

  private:
    engine::Sequence cooldown() {
        co_await engine::waitSeconds(0.05f);
        co_await refill();
    }
    engine::Sequence refill() {
        for (int i = 0; i < 2; ++i) {
            co_await engine::nextFrame();
        }
    }
    engine::SequenceHandle handle_;
};

// 1,000 sequences restarted every few frames: their frames are reused, so nothing is allocated.
void BM_RestartedSequenceAllocations(benchmark::State& state) {
    engine::Runtime runtime;
    runtime.reserve(4096, 4096);
    engine::Scene& scene = runtime.createScene("bench");
    for (int i = 0; i < 1000; ++i) {
        scene.createObject("restarter").addComponent<Restarter>();
    }
    for (int i = 0; i < 120; ++i) {
        runtime.frame(1.0f / 60.0f);
    }
    bench::runWithoutAllocating(state, "allocations_per_frame",
                                "restarted sequences allocated memory",
                                [&] { runtime.frame(1.0f / 60.0f); });
}
BENCHMARK(BM_RestartedSequenceAllocations);

// The counter itself: each pass makes one allocation of every kind it knows (malloc, calloc,
// realloc, aligned_alloc, posix_memalign, plain, array, aligned and nothrow operator new) and must
// count exactly that many.
void BM_AllocationCounterSeesEveryKind(benchmark::State& state) {
    if (const char* kind = bench::uncountedKind()) {
        state.SkipWithError(kind);
        return;
    }
    std::size_t expected = 0;
    const std::size_t before = bench::allocationCount();
    for (auto _ : state) {
        expected += bench::allocateOneOfEachKind();
    }
    const std::size_t counted = bench::allocationCount() - before;
    state.counters["kinds"] = static_cast<double>(bench::allocateOneOfEachKind());
    state.counters["counted_per_made"] =
        static_cast<double>(counted) / static_cast<double>(expected ? expected : 1);
    if (counted != expected) {
        state.SkipWithError("the counter missed allocations or counted some twice");
    }
}
BENCHMARK(BM_AllocationCounterSeesEveryKind);

}  // namespace

BENCHMARK_MAIN();
