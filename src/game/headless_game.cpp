/*
 * Brings up the engine in stages: the members in the initialiser list need only the runtime and
 * the content folder, while those made in the constructor body wait for the settings and the
 * registered types.
 */
#include "game/headless_game.hpp"

#include <memory>

#include "engine/animation/animation_system.hpp"
#include "engine/platform/data_folders.hpp"
#include "engine/settings/settings.hpp"
#include "game/game_setup.hpp"

HeadlessGame::HeadlessGame(const std::filesystem::path& contentFolder,
                           const std::filesystem::path& dataFolder)
    : physics_(runtime_),
      navigation_(runtime_),
      resources_(runtime_, contentFolder),
      scenes_(runtime_, resources_) {
    // The next line reads this folder back through userData(), so it has to be set first.
    engine::DataFolders::setUserData(dataFolder);
    engine::Settings::open(engine::DataFolders::userData());
    setUpGame();
    engine::AnimationSystem::install(runtime_);
    input_.emplace(runtime_);
    scripted_ = &input_->addBackend<engine::ScriptedInput>();
    render_.emplace(runtime_, std::make_unique<engine::NullRenderBackend>());
    audio_.emplace(runtime_, std::make_unique<engine::NullAudioBackend>());
    uiEvents_.emplace(runtime_);
    uiInput_.emplace(runtime_);
}
