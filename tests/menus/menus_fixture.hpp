/*
 * Gives each test its own content folder and starts the engine's content system on it. The
 * constructor sets up the game, clears the folder and links in the real resources; a test then
 * writes the scenes it cares about and calls start(), which fills in the rest. The resources and
 * the scene manager exist only from start() on, so active() must not be called before it.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>

#include "../engine/engine_fixture.hpp"
#include "engine/content/resources.hpp"
#include "engine/content/scene_manager.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/data_folders.hpp"
#include "engine/platform/device.hpp"
#include "game/game_setup.hpp"

namespace menus_testing {

// A fresh runtime with the game's types, the game's own resources and string tables, and a build
// list of the test's own: scenes are written per test, empty unless given.
class MenusTest : public engine::testing::EngineTest {
  protected:
    MenusTest() {
        setUpGame();
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_ / "scenes");
        // A link avoids copying the resources for each test, and remove_all deletes the link
        // itself without following it, so the real folder survives the cleanup.
        std::filesystem::create_symlink(std::filesystem::path(ARENA_CONTENT_DIR) / "resources",
                                        root_ / "resources");
        engine::DataFolders::setPackagedData(std::filesystem::path(ARENA_CONTENT_DIR) / "packaged");
        engine::Device::setLanguageOverride(engine::SystemLanguage::English);
    }
    ~MenusTest() override { std::filesystem::remove_all(root_); }
    void TearDown() override {
        // The scene manager was built on the resources, so it goes first, and both go while the
        // runtime is still up.
        scenes_.reset();
        resources_.reset();
        EngineTest::TearDown();
    }

    void scene(const std::string& name, const std::string& objects = "[]") {
        write("scenes/" + name + ".json", R"({"objects": )" + objects + "}");
    }
    // Writes the build list and starts the content; scenes not written yet are empty.
    void start(std::initializer_list<const char*> buildList) {
        std::string list = "[";
        for (const char* name : buildList) {
            // The list is longer than its opening bracket once a name is in, so Start and Menu
            // give ["Start", "Menu"].
            list += (list.size() > 1 ? ", \"" : "\"") + std::string(name) + "\"";
            if (!std::filesystem::exists(root_ / "scenes" / (std::string(name) + ".json"))) {
                scene(name);
            }
        }
        write("scenes/build.json", list + "]");
        resources_.emplace(*runtime, root_);
        scenes_.emplace(*runtime, *resources_);
    }
    void write(const std::string& path, const std::string& text) {
        const auto file = root_ / path;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    std::string active() const { return scenes_->activeSceneName(); }

    const std::filesystem::path root_ =
        std::filesystem::path(::testing::TempDir()) /
        ("arena-menus-" +
         std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::optional<engine::Resources> resources_;
    std::optional<engine::SceneManager> scenes_;
};

}  // namespace menus_testing
