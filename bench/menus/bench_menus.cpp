// The scene changes a player waits for, headless with the game's systems as the arena executable
// makes them (no window, no GPU): from nothing to the menu's first frame (the runtime, the
// systems, the start scene and the move to the menu), and from the battle mode's start to the
// arena's first frame through the loading screen. The loading screen's 1 s wait counts real time:
// headless frames advance the clock by their frame time, so the figure is the work of the frames
// of that second and of the load, which the window adds to the wait itself.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <optional>

#include "engine/animation/animation_system.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/content/resources.hpp"
#include "engine/content/scene_manager.hpp"
#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/input/input_system.hpp"
#include "engine/input/scripted_input.hpp"
#include "engine/navigation/navigation_system.hpp"
#include "engine/physics/physics_system.hpp"
#include "engine/platform/data_folders.hpp"
#include "engine/render/render_system.hpp"
#include "engine/settings/settings.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/ui_event_system.hpp"
#include "engine/ui/ui_input_bridge.hpp"
#include "game/game_setup.hpp"
#include "menus/menu_button.hpp"

namespace {

constexpr float FRAME = 1.0f / 60.0f;

struct Game {
    Game()
        : physics(runtime),
          navigation(runtime),
          resources(runtime, ARENA_CONTENT_DIR),
          scenes(runtime, resources) {
        engine::DataFolders::setUserData(std::filesystem::temp_directory_path() /
                                         "arena-bench-menus");
        engine::Settings::open(engine::DataFolders::userData());
        setUpGame();
        engine::AnimationSystem::install(runtime);
        input.emplace(runtime);
        input->addBackend<engine::ScriptedInput>();
        render.emplace(runtime, std::make_unique<engine::NullRenderBackend>());
        audio.emplace(runtime, std::make_unique<engine::NullAudioBackend>());
        uiEvents.emplace(runtime);
        uiInput.emplace(runtime);
    }
    // Frames until the scene is active, then its first frame.
    bool reach(const char* scene, int bound) {
        for (int i = 0; i < bound && scenes.activeSceneName() != scene; ++i) {
            runtime.frame(FRAME);
        }
        runtime.frame(FRAME);
        return scenes.activeSceneName() == scene;
    }

    engine::Runtime runtime;
    engine::PhysicsSystem physics;
    engine::NavigationSystem navigation;
    engine::Resources resources;
    engine::SceneManager scenes;
    std::optional<engine::InputSystem> input;
    std::optional<engine::RenderSystem> render;
    std::optional<engine::AudioSystem> audio;
    std::optional<engine::UiEventSystem> uiEvents;
    std::optional<engine::UiInputBridge> uiInput;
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
