#include <csignal>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "engine/app/command_line.hpp"
#include "engine/app/headless_runner.hpp"
#include "engine/content/resources.hpp"
#include "engine/content/scene_manager.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/core/runtime.hpp"
#include "engine/platform/data_folders.hpp"
#include "engine/settings/settings.hpp"

namespace {
engine::HeadlessRunner* activeRunner = nullptr;

void onInterrupt(int) {
    if (activeRunner) {
        activeRunner->stop();
    }
}
}  // namespace

int main(int argc, char** argv) {
    const std::string program =
        argc > 0 ? std::filesystem::path(argv[0]).filename().string() : std::string("arena");
    std::string error;
    const auto line = engine::CommandLine::parse(
        std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc), error);
    if (!line) {
        std::cerr << program << ": " << error << "\n" << engine::CommandLine::usage(program);
        return 2;
    }
    if (line->help) {
        std::cout << engine::CommandLine::usage(program);
        return 0;
    }

    std::error_code made;
    std::filesystem::create_directories(line->dataDir, made);
    if (made) {
        std::cerr << program << ": cannot create the data folder " << line->dataDir << ": "
                  << made.message() << "\n";
        return 2;
    }

    engine::Runtime runtime;
    // After the runtime: creating it puts process-wide state back to its defaults.
    engine::DataFolders::setUserData(line->dataDir);
    engine::Settings::open(engine::DataFolders::userData());
    if (line->seedGiven) {
        engine::Random::seed(line->seed);
    }
    if (!line->headless) {
        engine::Log::warning("the game has no window yet; running headless");
    }
    const std::filesystem::path contentDir = line->contentDir.empty()
                                                 ? std::filesystem::path(ARENA_DEFAULT_CONTENT_DIR)
                                                 : line->contentDir;
    engine::Resources resources(runtime, contentDir);
    engine::SceneManager scenes(runtime, resources);
    const std::string startScene = line->scene.empty() ? scenes.sceneNameAt(0) : line->scene;
    if (startScene.empty() || !scenes.loadSceneNow(startScene)) {
        std::cerr << program << ": cannot start in the scene \"" << startScene << "\" of "
                  << contentDir << "\n";
        return 2;
    }

    engine::HeadlessRunner runner(runtime);
    activeRunner = &runner;
    std::signal(SIGINT, onInterrupt);
    std::signal(SIGTERM, onInterrupt);
    const auto ran = runner.run(line->frames);
    activeRunner = nullptr;
    engine::Log::log("headless run ended after " + std::to_string(ran) + " frames");
    return 0;
}
