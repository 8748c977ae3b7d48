#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>

namespace engine {

class Runtime;

// Runs the main loop without a window at a fixed frame time, so a run is the same every time.
class HeadlessRunner {
  public:
    static constexpr float FRAME_TIME = 1.0f / 60.0f;

    explicit HeadlessRunner(Runtime& runtime) : runtime_(runtime) {}

    // Runs the given number of frames, or until stop() when none is given. Returns frames run.
    std::uint64_t run(std::optional<std::uint64_t> frames);
    // May be called from a signal handler.
    void stop() { stopRequested_ = true; }

  private:
    Runtime& runtime_;
    std::atomic<bool> stopRequested_ = false;
};

}  // namespace engine
