// The scene changes a player waits for, headless with the game's systems as the arena executable
// makes them (no window, no GPU): from nothing to the menu's first frame (the runtime, the
// systems, the start scene and the move to the menu), and from the battle mode's start to the
// arena's first frame through the loading screen. The loading screen's 1 s wait counts real time:
// headless frames advance the clock by their frame time, so the figure is the work of the frames
// of that second and of the load, which the window adds to the wait itself. The frames counter
// says how many frames the way takes, so what a window at 60 frames a second waits.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <numeric>
#include <vector>

#include "engine/content/scene_manager.hpp"
#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/ui/button.hpp"
#include "game/headless_game.hpp"
#include "menus/menu_button.hpp"

namespace {

constexpr float FRAME = 1.0f / 60.0f;

struct Game {
    // Frames until the scene is active, then its first frame; each frame's time is kept.
    bool reach(const char* scene, int bound) {
        for (int i = 0; i < bound && scenes.activeSceneName() != scene; ++i) {
            frame();
        }
        frame();
        return scenes.activeSceneName() == scene;
    }
    void frame() {
        const auto start = std::chrono::steady_clock::now();
        runtime.frame(FRAME);
        frameMs.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }

    HeadlessGame game{ARENA_CONTENT_DIR,
                      std::filesystem::temp_directory_path() / "arena-bench-menus"};
    engine::Runtime& runtime = game.runtime();
    engine::SceneManager& scenes = game.scenes();
    std::vector<double> frameMs;
};

void BM_StartUpToTheMenusFirstFrame(benchmark::State& state) {
    engine::Log::clearSinks();
    for (auto _ : state) {
        auto game = std::make_unique<Game>();
        if (!game->scenes.loadSceneNow("SceneCustomCode") || !game->reach("Menu", 10)) {
            state.SkipWithError("the menu does not come");
            break;
        }
        state.PauseTiming();  // taking the game down is not part of the start
        game.reset();
        state.ResumeTiming();
    }
}

void BM_BattleStartToTheArenasFirstFrame(benchmark::State& state) {
    engine::Log::clearSinks();
    std::size_t frames = 0;
    double longest = 0.0;  // of the frames before the arena: a long one stalls the screen
    double loading = 0.0;  // all of them
    double first = 0.0;    // the arena's first frame
    for (auto _ : state) {
        state.PauseTiming();
        auto game = std::make_unique<Game>();
        game->scenes.loadSceneNow("SceneCustomCode");
        game->reach("Menu", 10);
        auto* mode = game->runtime.findObjectOfType<MenuButtonStart>();
        auto* button = mode ? mode->getComponent<engine::Button>() : nullptr;
        if (!button) {
            state.SkipWithError("no battle mode");
            break;
        }
        button->press();  // selects
        game->frameMs.clear();
        state.ResumeTiming();
        button->press();  // starts
        if (!game->reach("Game", 200)) {
            state.SkipWithError("the arena does not come");
            break;
        }
        state.PauseTiming();
        const std::vector<double>& ms = game->frameMs;
        frames = ms.size();
        longest = std::max(longest, *std::max_element(ms.begin(), ms.end() - 1));
        loading += std::accumulate(ms.begin(), ms.end() - 1, 0.0);
        first += ms.back();
        game.reset();
        state.ResumeTiming();
    }
    // The frames of the way, the arena's first included: in a window at 60 frames a second each
    // takes 1/60 s at least, so they, more than the work, say when the arena shows.
    const double runs =
        static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["ms_at_60Hz"] = static_cast<double>(frames) * 1000.0 / 60.0;
    state.counters["loading_frames_ms"] = loading / runs;
    state.counters["longest_loading_frame_ms"] = longest;
    state.counters["arena_first_frame_ms"] = first / runs;
}

}  // namespace

BENCHMARK(BM_StartUpToTheMenusFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_BattleStartToTheArenasFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_MAIN();
