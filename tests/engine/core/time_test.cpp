/*
 * Tests how a frame's time is turned into clocks, fixed steps and callbacks. A component and a set
 * of hooks write into one list, which shows the order of phases within a frame, while the other
 * tests compare clocks or step counts after a known number of frames.
 */
#include "engine/core/time.hpp"

#include <gtest/gtest.h>

#include "../engine_fixture.hpp"

namespace engine::testing {
namespace {

struct StepCounter : Component {
    int fixedSteps = 0;
    float fixedDelta = 0.0f;
    std::vector<std::string> order;
    void fixedUpdate() override {
        ++fixedSteps;
        // Inside fixedUpdate, deltaTime() gives the fixed step and not the length of the frame.
        fixedDelta = Time::deltaTime();
        order.push_back("fixed");
    }
    void update() override { order.push_back("update"); }
    void lateUpdate() override { order.push_back("late"); }
};

using TimeTest = EngineTest;

TEST_F(TimeTest, FixedStepsAccumulateFromScaledTime) {
    struct Case {
        float scale;
        int frames;
        int expectedSteps;
    };
    // Sixty default frames are one second, or 50 steps of 0.02 s. Half speed halves that, and 30
    // frames at double speed cover the same second of game time.
    for (const Case& c :
         {Case{1.0f, 60, 50}, Case{0.5f, 60, 25}, Case{2.0f, 30, 50}, Case{0.0f, 60, 0}}) {
        SCOPED_TRACE(c.scale);
        // The old runtime goes first because a second one is refused while it exists. A new one
        // per case keeps time left over from the last case out of the step count.
        runtime.reset();
        runtime.emplace();
        auto& counter = runtime->createScene("s").createObject("o").addComponent<StepCounter>();
        Time::setTimeScale(c.scale);
        frames(c.frames);
        EXPECT_EQ(counter.fixedSteps, c.expectedSteps);
        EXPECT_EQ(counter.fixedDelta, c.expectedSteps ? Time::FIXED_STEP : 0.0f);
    }
}

TEST_F(TimeTest, FrameRunsFixedStepsThenUpdatesThenLateUpdates) {
    auto& counter = main.createObject("o").addComponent<StepCounter>();
    frames(1, 0.05f);  // two and a half fixed steps
    EXPECT_EQ(counter.order, (std::vector<std::string>{"fixed", "fixed", "update", "late"}));
}

TEST_F(TimeTest, ClocksAdvanceAsTheirKindsSay) {
    Time::setTimeScale(0.5f);
    frames(60);
    EXPECT_EQ(Time::frameCount(), 60u);
    EXPECT_NEAR(Time::time(), 0.5, 1e-4);
    EXPECT_NEAR(Time::unscaledTime(), 1.0, 1e-4);
    EXPECT_NEAR(Time::realtimeSinceStartup(), 1.0, 1e-4);
    EXPECT_NEAR(Time::deltaTime(), FRAME * 0.5f, 1e-6);
    EXPECT_NEAR(Time::unscaledDeltaTime(), FRAME, 1e-6);
    // A negative scale is stored as zero, so game time cannot run backwards.
    Time::setTimeScale(-1.0f);
    EXPECT_EQ(Time::timeScale(), 0.0f);
}

TEST_F(TimeTest, LongStallAdvancesGameTimeByAtMostTheMaximumDelta) {
    frames(1, 10.0f);
    EXPECT_NEAR(Time::time(), Time::MAXIMUM_DELTA, 1e-6);
}

TEST_F(TimeTest, PhaseHooksRunAtTheirPointsOfTheFrame) {
    auto& counter = main.createObject("o").addComponent<StepCounter>();
    const auto note = [&](const char* what) {
        return [&counter, what] { counter.order.push_back(what); };
    };
    runtime->addHook(FramePhase::ReadInput, note("input"));
    runtime->addHook(FramePhase::PhysicsStep, note("physics"));
    runtime->addHook(FramePhase::BeforeLateUpdate, note("animate"));
    runtime->addHook(FramePhase::BeforeRender, note("cameras placed"));
    const auto render = runtime->addHook(FramePhase::Render, note("render"));
    // Exactly one fixed step long, so "fixed" and "physics" each appear once.
    frames(1, Time::FIXED_STEP);
    EXPECT_EQ(counter.order,
              (std::vector<std::string>{"input", "fixed", "physics", "update", "animate", "late",
                                        "cameras placed", "render"}));
    runtime->removeHook(render);
    counter.order.clear();
    // Far shorter than a fixed step, so the frame runs without "fixed" and "physics".
    frames(1, 0.001f);
    EXPECT_EQ(counter.order,
              (std::vector<std::string>{"input", "update", "animate", "late", "cameras placed"}));
}

}  // namespace
}  // namespace engine::testing
