#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/runtime.hpp"

namespace engine::testing {

// A fresh engine process for each test.
class EngineTest : public ::testing::Test {
  protected:
    static constexpr float FRAME = 1.0f / 60.0f;

    void frames(int count, float delta = FRAME) {
        for (int i = 0; i < count; ++i) {
            runtime->frame(delta);
        }
    }
    Scene& scene() { return *runtime->activeScene(); }
    // The runtime goes first: its destruction hooks may still reach the test's own members.
    void TearDown() override { runtime.reset(); }

    std::optional<Runtime> runtime{std::in_place};
    Scene& main = runtime->createScene("Main", 0);
};

// Records the hooks it receives into a shared journal, as "name:hook".
class Recorder : public Component {
  public:
    Recorder() = default;
    Recorder(std::vector<std::string>& journal, std::string name)
        : journal_(&journal), name_(std::move(name)) {}

    std::vector<std::string>* journal_ = nullptr;
    std::string name_;
    int updates = 0;

  protected:
    void onCreated() override { note("created"); }
    void onEnabled() override { note("enabled"); }
    void onStart() override { note("start"); }
    void onDisabled() override { note("disabled"); }
    void onDestroyed() override { note("destroyed"); }
    void update() override { ++updates; }

  private:
    void note(const char* hook) { journal_->push_back(name_ + ":" + hook); }
};

}  // namespace engine::testing
