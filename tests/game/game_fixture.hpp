#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>

#include "engine/content/resources.hpp"
#include "engine/content/scene_manager.hpp"
#include "engine/core/runtime.hpp"
#include "engine/input/scripted_input.hpp"
#include "game/headless_game.hpp"

namespace arena::testing {

// The game's systems as the game runs them without a window (`HeadlessGame`), over the game's
// content, with a user data folder of the test's own, scripted devices and frames at a fixed
// step. What a test builds goes into the scene "Main".
class GameTest : public ::testing::Test {
  protected:
    static constexpr float FRAME = 1.0f / 60.0f;

    ~GameTest() override {
        game.reset();
        std::filesystem::remove_all(dataFolder);
    }
    // The game goes first: its scenes' destruction hooks may still reach the test's own members.
    void TearDown() override { game.reset(); }

    void frames(int count, float delta = FRAME) {
        for (int i = 0; i < count; ++i) {
            runtime->frame(delta);
        }
    }
    // Frames until `duration` seconds of game time have passed.
    void seconds(float duration) { frames(static_cast<int>(duration / FRAME + 0.5f)); }
    void play(engine::InputScript script, int count) {
        scripted->play(std::move(script));
        frames(count);
    }
    engine::Scene& scene() { return *runtime->activeScene(); }

    const std::filesystem::path dataFolder = freshFolder();
    std::optional<HeadlessGame> game{std::in_place, ARENA_CONTENT_DIR, dataFolder};
    engine::Runtime* runtime = &game->runtime();
    engine::Resources* resources = &game->resources();
    engine::SceneManager* scenes = &game->scenes();
    engine::ScriptedInput* scripted = &game->scripted();
    engine::Scene& main = runtime->createScene("Main", 0);

  private:
    // Each test runs in a process of its own, and several at once: the folder's name is drawn.
    static std::filesystem::path freshFolder() {
        std::string pattern =
            (std::filesystem::path(::testing::TempDir()) / "arena-game-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            ADD_FAILURE() << "cannot make a data folder from " << pattern;
        }
        return pattern;
    }
};

}  // namespace arena::testing
