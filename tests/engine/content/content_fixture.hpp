/*
 * Gives the content tests a component and two asset types to read from JSON, and a fixture with an
 * empty content folder for each test. The constructor registers the types by name and makes the
 * folder; a test then writes files and asks for resources or scenes, which are created on first
 * use. Teardown releases them in reverse order before the runtime, and the folder is deleted last.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "../engine_fixture.hpp"
#include "engine/content/resources.hpp"
#include "engine/content/scene_manager.hpp"
#include "engine/content/type_registry.hpp"
#include "engine/core/log.hpp"

namespace engine::testing {

// An asset that users hold as const. Its link to another asset of the same type lets tests build
// chains and even a file that refers to itself.
struct SpeedConfig {
    float speed = 1.0f;
    std::vector<std::string> names;
    AssetRef<const SpeedConfig> next;
    static void describe(FieldSetBuilder<SpeedConfig>& type) {
        type.field("speed", &SpeedConfig::speed)
            .field("names", &SpeedConfig::names)
            .field("next", &SpeedConfig::next);
    }
};

// An asset held through a non-const reference, so a change made by one holder is seen by the
// others.
struct Counter {
    int value = 0;
    static void describe(FieldSetBuilder<Counter>& type) { type.field("value", &Counter::value); }
};

enum class Mode { Patrol, Hide, Strafe };

// A component with a field of every kind.
struct Probe : Component {
    bool flag = false;
    int count = 0;
    float speed = 0.0f;
    std::string label;
    Vector2 v2;
    Vector3 v3;
    Vector4 v4;
    Quaternion turn;
    Color tint;
    Mode mode = Mode::Patrol;
    std::vector<int> numbers;
    std::vector<Ref<SceneObject>> targets;
    Ref<SceneObject> target;
    Ref<Probe> peer;
    AssetRef<const SpeedConfig> config;
    AssetRef<Counter> shared;
    TemplateRef spawn;
    // Left out of describe on purpose of counting: no file can set it, so it shows purely how
    // often onStart ran.
    int started = 0;

    // Ties each JSON key to a member. A key that is not listed here is an error when a file uses
    // it, so a new field has to be added in both places.
    static void describe(FieldSetBuilder<Probe>& type) {
        type.field("flag", &Probe::flag)
            .field("count", &Probe::count)
            .field("speed", &Probe::speed)
            .field("label", &Probe::label)
            .field("v2", &Probe::v2)
            .field("v3", &Probe::v3)
            .field("v4", &Probe::v4)
            .field("turn", &Probe::turn)
            .field("tint", &Probe::tint)
            .field("mode", &Probe::mode,
                   {{"Patrol", Mode::Patrol}, {"Hide", Mode::Hide}, {"Strafe", Mode::Strafe}})
            .field("numbers", &Probe::numbers)
            .field("targets", &Probe::targets)
            .field("target", &Probe::target)
            .field("peer", &Probe::peer)
            .field("config", &Probe::config)
            .field("shared", &Probe::shared)
            .field("spawn", &Probe::spawn);
    }

  protected:
    void onStart() override { ++started; }
};

// A fresh runtime and an empty content folder that each test fills with the files it needs.
class ContentTest : public EngineTest {
  protected:
    ContentTest() {
        // The registry is global while the fixture is built anew for each test, so the same names
        // are registered again and again within one process.
        auto& registry = TypeRegistry::global();
        registry.addComponent<Probe>("Probe");
        registry.addAsset<SpeedConfig>("SpeedConfig");
        registry.addAsset<Counter>("Counter");
        // Clears whatever an aborted earlier run left under the same name, since its destructor
        // may not have run.
        std::filesystem::remove_all(contentRoot);
        std::filesystem::create_directories(contentRoot / "resources");
        std::filesystem::create_directories(contentRoot / "scenes");
    }
    ~ContentTest() override { std::filesystem::remove_all(contentRoot); }

    // Creates missing parent folders, and the temporary stream closes before the function returns,
    // so the file can be loaded at once.
    void write(const std::string& path, const std::string& text) {
        const auto file = contentRoot / path;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    Resources& resources() {
        // Created only when first asked for; a test that needs another instance can build its own
        // over the same folder.
        if (!resources_) {
            resources_.emplace(*runtime, contentRoot);
        }
        return *resources_;
    }
    SceneManager& scenes() {
        if (!scenes_) {
            // Asks for the resources through the accessor, so they exist before the scene manager
            // that uses them.
            scenes_.emplace(*runtime, resources());
        }
        return *scenes_;
    }
    void TearDown() override {
        // The scene manager was built on the resources, and both on the runtime, so they are
        // released in the opposite order.
        scenes_.reset();
        resources_.reset();
        EngineTest::TearDown();
    }

    // Suite and test name make the folder unique per test, so different tests can run side by
    // side. The name is available because googletest sets the current test before it constructs
    // the fixture.
    const std::filesystem::path contentRoot =
        std::filesystem::path(::testing::TempDir()) /
        ("arena-content-" +
         std::string(::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name()) +
         "." + ::testing::UnitTest::GetInstance()->current_test_info()->name());

  private:
    std::optional<Resources> resources_;
    std::optional<SceneManager> scenes_;
};

}  // namespace engine::testing
