// Whole headless frames of the game's own scenes, as `arena --headless --scene NAME` runs them:
// the game's types and the engine systems set up as the executable sets them up, the scene
// loaded from content/, a warm-up so that every list has reached its size, then steady frames
// timed with every heap allocation counted.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "../allocation_counter.hpp"
#include "engine/animation/animation_system.hpp"
#include "engine/app/headless_runner.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/content/resources.hpp"
#include "engine/content/scene_manager.hpp"
#include "engine/core/runtime.hpp"
#include "engine/navigation/navigation_system.hpp"
#include "engine/physics/physics_system.hpp"
#include "engine/platform/data_folders.hpp"
#include "engine/render/render_system.hpp"
#include "engine/settings/settings.hpp"
#include "game/game_setup.hpp"

namespace {

constexpr int WARM_UP_FRAMES = 600;
constexpr int BATTLE_WARM_UP_FRAMES = 3600;

// The user's files of a run go to a folder of its own, removed afterwards.
class ScratchFolder {
  public:
    ScratchFolder()
        : path_(std::filesystem::temp_directory_path() /
                ("arena-bench-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(path_);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

void BM_HeadlessFrame(benchmark::State& state, const char* sceneName) {
    const ScratchFolder data;
    engine::Runtime runtime;
    engine::DataFolders::setUserData(data.path());
    engine::Settings::open(engine::DataFolders::userData());
    setUpGame();
    engine::PhysicsSystem physics(runtime);
    engine::NavigationSystem navigation(runtime);
    engine::AnimationSystem::install(runtime);
    engine::Resources resources(runtime, ARENA_CONTENT_DIR);
    engine::SceneManager scenes(runtime, resources);
    engine::RenderSystem render(runtime, std::make_unique<engine::NullRenderBackend>());
    engine::AudioSystem audio(runtime, std::make_unique<engine::NullAudioBackend>());
    if (!scenes.loadSceneNow(sceneName)) {
        state.SkipWithError("the scene did not load");
        return;
    }
    constexpr float frameTime = engine::HeadlessRunner::FRAME_TIME;
    // A fight's first explosions, deaths and refills grow lists once; the arena needs longer.
    const int warmUp = sceneName == std::string("Game") ? BATTLE_WARM_UP_FRAMES : WARM_UP_FRAMES;
    for (int i = 0; i < warmUp; ++i) {
        runtime.frame(frameTime);
    }
    bench::runWithoutAllocating(state, "allocations_per_frame", "steady frames allocated memory",
                                [&] { runtime.frame(frameTime); });
}
// The arena plays a real battle, whose round end and result window are events, not steady
// frames: a fixed span of the fight (20 s after a minute's warm-up) is timed.
BENCHMARK_CAPTURE(BM_HeadlessFrame, Game, "Game")->Iterations(1200)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_HeadlessFrame, Showcase, "Showcase")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
