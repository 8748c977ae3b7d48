/*
 * Keeps the clocks that the main loop advances once per frame and once per fixed step. Between
 * beginFixedStep and endFixedStep, time() and deltaTime() answer with fixed-step values, so the
 * two calls must be paired.
 */
#include "engine/core/time.hpp"

#include <algorithm>

#include "engine/core/class_state.hpp"

namespace engine {

namespace {
struct TimeState {
    float deltaTime = 0.0f;
    float unscaledDeltaTime = 0.0f;
    float timeScale = 1.0f;
    double time = 0.0;
    double fixedTime = 0.0;
    double unscaledTime = 0.0;
    double realtime = 0.0;
    std::uint64_t frameCount = 0;
    bool inFixedStep = false;
};

TimeState state;
const ClassStateRegistration registration{&Time::reset};
}  // namespace

float Time::deltaTime() {
    return state.inFixedStep ? FIXED_STEP : state.deltaTime;
}
float Time::unscaledDeltaTime() {
    return state.unscaledDeltaTime;
}
float Time::timeScale() {
    return state.timeScale;
}
// Takes effect at the next beginFrame; the current delta stays. NaN also ends up as 0, because the
// comparison in max fails.
void Time::setTimeScale(float scale) {
    state.timeScale = std::max(0.0f, scale);
}
double Time::time() {
    return state.inFixedStep ? state.fixedTime : state.time;
}
double Time::fixedTime() {
    return state.fixedTime;
}
double Time::unscaledTime() {
    return state.unscaledTime;
}
double Time::realtimeSinceStartup() {
    return state.realtime;
}
std::uint64_t Time::frameCount() {
    return state.frameCount;
}
bool Time::inFixedStep() {
    return state.inFixedStep;
}

void Time::reset() {
    state = TimeState{};
}

// A 2 second stall at scale 0.5 adds 1/3 to unscaled time and 1/6 to game time, while realtime
// takes the caller's value unclamped.
void Time::beginFrame(float unscaledDelta, double realtime) {
    unscaledDelta = std::clamp(unscaledDelta, 0.0f, MAXIMUM_DELTA);
    state.unscaledDeltaTime = unscaledDelta;
    state.deltaTime = unscaledDelta * state.timeScale;
    state.time += state.deltaTime;
    state.unscaledTime += unscaledDelta;
    state.realtime = realtime;
    ++state.frameCount;
}

void Time::beginFixedStep() {
    // Advanced first, so the first step reads 0.02.
    state.fixedTime += FIXED_STEP;
    state.inFixedStep = true;
}

void Time::endFixedStep() {
    state.inFixedStep = false;
}

}  // namespace engine
