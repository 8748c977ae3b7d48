#pragma once

#include <cstdint>

namespace engine {

class Runtime;

// Game and real time as the main loop advances them. Game logic reads time only from here: headless
// runs feed a fixed frame time, so they are deterministic.
class Time {
  public:
    static constexpr float FIXED_STEP = 0.02f;
    // A long stall (a debugger, a slow load) advances game time by at most this much in one frame.
    static constexpr float MAXIMUM_DELTA = 1.0f / 3.0f;

    // Scaled frame time; inside a fixed step, the fixed step.
    static float deltaTime();
    static float unscaledDeltaTime();
    static float fixedDeltaTime() { return FIXED_STEP; }
    static float timeScale();
    // Negative scales are taken as 0.
    static void setTimeScale(float scale);

    // Scaled seconds since start-up; inside a fixed step, the time of that step.
    static double time();
    static double fixedTime();
    static double unscaledTime();
    // Seconds of the real-time clock since start-up; unaffected by the time scale.
    static double realtimeSinceStartup();
    static std::uint64_t frameCount();
    static bool inFixedStep();

    static void reset();

  private:
    friend class Runtime;
    static void beginFrame(float unscaledDelta, double realtime);
    static void beginFixedStep();
    static void endFixedStep();
};

}  // namespace engine
