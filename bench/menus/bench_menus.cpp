// The scene changes a player waits for, headless with the game's systems as the arena executable
// makes them (no window, no GPU): from nothing to the menu's first frame (the runtime, the
// systems, the start scene and the move to the menu), and from the battle mode's start to the
// arena's first frame through the loading screen. The loading screen's 1 s wait counts real time:
// headless frames advance the clock by their frame time, so the figure is the work of the frames
// of that second and of the load, which the window adds to the wait itself.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "engine/content/scene_manager.hpp"
#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/ui/button.hpp"
#include "game/headless_game.hpp"
#include "menus/menu_button.hpp"

namespace {

constexpr float FRAME = 1.0f / 60.0f;

struct Game {
    // Frames until the scene is active, then its first frame.
    bool reach(const char* scene, int bound) {
        for (int i = 0; i < bound && scenes.activeSceneName() != scene; ++i) {
            runtime.frame(FRAME);
        }
        runtime.frame(FRAME);
        return scenes.activeSceneName() == scene;
    }

    HeadlessGame game{ARENA_CONTENT_DIR,
                      std::filesystem::temp_directory_path() / "arena-bench-menus"};
    engine::Runtime& runtime = game.runtime();
    engine::SceneManager& scenes = game.scenes();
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
        state.ResumeTiming();
        button->press();  // starts
        if (!game->reach("Game", 200)) {
            state.SkipWithError("the arena does not come");
            break;
        }
        state.PauseTiming();
        game.reset();
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(BM_StartUpToTheMenusFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_BattleStartToTheArenasFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_MAIN();
