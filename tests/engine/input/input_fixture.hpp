/*
 * Supplies the shared base for input tests: an engine whose input system is fed by a scripted back
 * end instead of real devices. Tests queue key changes or play a script, run frames, and read
 * results from the system or through an ActionRecorder, which turns action callbacks into short
 * strings. The input system is built on the runtime, so it is created after it and must be
 * destroyed before it.
 */
#pragma once

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../engine_fixture.hpp"
#include "engine/input/input_action.hpp"
#include "engine/input/input_system.hpp"
#include "engine/input/scripted_input.hpp"

namespace engine::testing {

// Gives values a short text for comparison. Vector parts are rounded to two decimals, so
// 0.70710678 becomes 0.71; a single float is not rounded this way and appears with up to six
// significant digits. A value of none of the three types reads as nothing.
inline std::string describe(const InputValue& value) {
    if (const float* f = std::get_if<float>(&value)) {
        return fmt::format("{:g}", *f);
    }
    if (const Vector2* v = std::get_if<Vector2>(&value)) {
        // Rounded, and without "-0", so tables can spell the values.
        const auto round = [](float c) { return std::round(c * 100.0f) / 100.0f + 0.0f; };
        return fmt::format("({:g}, {:g})", round(v->x), round(v->y));
    }
    if (const TouchState* touch = std::get_if<TouchState>(&value)) {
        return fmt::format("touch {}{}", toString(touch->phase), touch->isTap ? " tap" : "");
    }
    return "nothing";
}

// Writes down an action's notifications as "performed (0.5, 0)".
class ActionRecorder {
  public:
    explicit ActionRecorder(InputAction& action) : action_(&action) {
        const auto record = [this](const InputAction::CallbackContext& context) {
            notes_.push_back(std::string(phaseName(context.phase())) + " " +
                             describe(context.value()));
        };
        tokens_[0] = action.started.subscribe(record);
        tokens_[1] = action.performed.subscribe(record);
        tokens_[2] = action.canceled.subscribe(record);
    }
    // The subscribed callbacks hold this object's address, so a copy would record into the
    // original and unsubscribe its tokens a second time.
    ActionRecorder(const ActionRecorder&) = delete;
    ActionRecorder& operator=(const ActionRecorder&) = delete;
    ~ActionRecorder() {
        action_->started.unsubscribe(tokens_[0]);
        action_->performed.unsubscribe(tokens_[1]);
        action_->canceled.unsubscribe(tokens_[2]);
    }

    // What was recorded since the last call.
    std::vector<std::string> take() { return std::exchange(notes_, {}); }

  private:
    static std::string_view phaseName(InputActionPhase phase) {
        switch (phase) {
            case InputActionPhase::Started:
                return "started";
            case InputActionPhase::Performed:
                return "performed";
            // The recorder subscribes to three events, so what is left over here is a
            // cancellation.
            default:
                return "canceled";
        }
    }

    // Not owned. The action must outlive the recorder, whose destructor still unsubscribes from
    // it.
    InputAction* action_;
    Subscription tokens_[3] = {};
    std::vector<std::string> notes_;
};

// A file that cannot be opened gives an empty string, the same as an empty file.
inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline std::string characterControlPath() {
    return std::string(ARENA_CONTENT_DIR) + "/input/CharacterControl.json";
}

// A fresh engine with an input system fed by a scripted back end.
class InputTest : public EngineTest {
  protected:
    void TearDown() override {
        // Must come before the base class tears down the engine that the input system runs on.
        input.reset();
        EngineTest::TearDown();
    }

    // As if the process started again: a new engine, input system and scripted devices.
    void restart() {
        // Dropped before the runtime it was built on. Assets from the old system are the caller's
        // to drop before calling this.
        input.reset();
        runtime.reset();
        runtime.emplace();
        runtime->createScene("Main", 0);
        input.emplace(*runtime);
        // The old pointer died with the old system, and so did references that a test took from
        // keyboard() or gamepad().
        scripted_ = &input->addBackend<ScriptedInput>();
    }

    // Plays the script from the next frame and runs `count` frames.
    void play(InputScript script, int count) {
        scripted().play(std::move(script));
        frames(count);
    }
    ScriptedInput& scripted() { return *scripted_; }
    Keyboard& keyboard() { return scripted_->keyboard(); }
    Gamepad& gamepad() { return scripted_->gamepad(); }
    Touchscreen& touchscreen() { return scripted_->touchscreen(); }

    // One frame with these keys going down (true) or up (false).
    void keys(std::initializer_list<std::pair<Key, bool>> changes) {
        // All changes are queued before the single frame runs, so they take effect in the same
        // update.
        for (const auto& [key, down] : changes) {
            input->queueKey(keyboard(), key, down);
        }
        frames(1);
    }

    static std::unique_ptr<InputActionAsset> loadCharacterControl() {
        auto asset = InputActionAsset::fromFile(characterControlPath());
        // A failed load is recorded as a test failure but does not stop the test. The caller gets
        // null and has to check for it.
        EXPECT_TRUE(asset.ok()) << asset.error();
        return asset ? std::move(asset).value() : nullptr;
    }

    // Declared before scripted_, whose initialiser uses it; members are initialised in the order
    // of their declaration.
    std::optional<InputSystem> input{std::in_place, *runtime};

  private:
    ScriptedInput* scripted_ = &input->addBackend<ScriptedInput>();
};

}  // namespace engine::testing
