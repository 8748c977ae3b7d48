/*
 * Gives the animation tests their common ground: a behaviour that records its callbacks, and a
 * fixture that writes JSON assets into a folder of its own and plays them. A test writes its clips
 * and controllers first; animated() then loads the controller through resources() and sets it on a
 * new object's Animator. After that the test runs frames and reads the recorded calls or the
 * animator's state.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "../engine_fixture.hpp"
#include "engine/animation/animation_types.hpp"
#include "engine/animation/animator.hpp"
#include "engine/animation/state_behaviour.hpp"
#include "engine/content/resources.hpp"
#include "engine/core/time.hpp"
#include "engine/render/render_types.hpp"

namespace engine::testing {

// Keeps every call it receives, with the state's name and normalised time and the game time.
class RecordingBehaviour : public StateBehaviour {
  public:
    struct Call {
        char kind;  // 'e'nter, 'u'pdate, e'x'it
        std::string state;
        float normalizedTime;
        double at;
    };
    std::vector<Call> calls;

    void onStateEnter(Animator&, const AnimatorStateInfo& state) override { note('e', state); }
    void onStateUpdate(Animator&, const AnimatorStateInfo& state) override { note('u', state); }
    void onStateExit(Animator&, const AnimatorStateInfo& state) override { note('x', state); }

    int count(char kind) const {
        int n = 0;
        for (const Call& call : calls) {
            n += call.kind == kind ? 1 : 0;
        }
        return n;
    }

  private:
    void note(char kind, const AnimatorStateInfo& state) {
        // The name is copied into a string, so a record stays readable after the state info handed
        // to the callback is gone.
        calls.push_back({kind, std::string(state.name), state.normalizedTime, Time::time()});
    }
};

// A fresh runtime, the animation types registered, and an empty content folder the test fills.
class AnimationTest : public EngineTest {
  protected:
    AnimationTest() {
        registerAnimationTypes();
        registerRenderTypes();
        StateBehaviourRegistry::add<RecordingBehaviour>("Recorder");
        // A run that broke off never reached the destructor, so whatever it left behind is cleared
        // before the folder is made again.
        std::filesystem::remove_all(contentRoot);
        std::filesystem::create_directories(contentRoot / "resources");
    }
    ~AnimationTest() override { std::filesystem::remove_all(contentRoot); }

    void write(const std::string& path, const std::string& text) {
        // Paths are given as loadConfig takes them, without root folder or extension:
        // "Clips/Still" becomes resources/Clips/Still.json.
        const auto file = contentRoot / "resources" / (path + ".json");
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    Resources& resources() {
        // Built on first use and then kept, so the loads of one test go through one instance.
        if (!resources_) {
            resources_.emplace(*runtime, contentRoot);
        }
        return *resources_;
    }
    std::shared_ptr<const AnimatorController> controller(const std::string& path) {
        return resources().loadConfig<AnimatorController>(path);
    }
    // An object with an animator playing the controller.
    Animator& animated(const std::string& controllerPath, const std::string& name = "Character") {
        SceneObject& object = runtime->createObject(name);
        Animator& animator = object.addComponent<Animator>();
        animator.setController(controller(controllerPath));
        return animator;
    }
    void TearDown() override {
        // Resources was built on *runtime, so it is dropped before the base class tears down.
        resources_.reset();
        EngineTest::TearDown();
    }

    // Suite and test name together keep the folder apart from those of other tests, which may be
    // running in another process and would otherwise be emptied here.
    const std::filesystem::path contentRoot =
        std::filesystem::path(::testing::TempDir()) /
        ("arena-animation-" +
         std::string(::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name()) +
         "." + ::testing::UnitTest::GetInstance()->current_test_info()->name());

  private:
    std::optional<Resources> resources_;
};

// A still clip of a given length: one bone held in place, so states have a length to play.
inline std::string stillClip(float length, bool loop) {
    return R"({"type": "AnimationClip", "length": )" + std::to_string(length) + R"(, "loop": )" +
           (loop ? "true" : "false") +
           R"(, "curves": [{"bone": "Hips", "times": [0], "positions": [[0, 1, 0]]}]})";
}

}  // namespace engine::testing
