#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/result.hpp"
#include "engine/input/keyboard.hpp"
#include "engine/render/render_quality.hpp"

namespace engine {

class Runtime;
class RenderSystem;
class GlBackend;
class InputSystem;
class AudioSystem;

struct DesktopOptions {
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool vsync = true;
    bool resizable = true;
    std::string title = "Arena";
    // Textures and sounds are read from below here.
    std::filesystem::path resourcesFolder;
    // Without a count the window runs until closed.
    std::optional<std::uint64_t> frames;
    // When set, the last frame is written there as a PNG.
    std::filesystem::path screenshot;
    // When set, a fixed-size run that prints frame time figures at the end (always in wall time).
    bool bench = false;
    // Each frame advances the game by exactly FIXED_FRAME_TIME instead of the time it took, so
    // what frame N shows does not depend on how fast the machine draws.
    bool fixedStep = false;
    // Without one, the settings store's "graphics_quality" ("low", "medium", "high"), followed
    // while the window runs; unset or unknown, high on a GPU and low on a software renderer.
    std::optional<QualityLevel> quality;
};

// Median times of a bench run, in milliseconds. A frame's wall time splits into the main
// thread's own work (events, game logic, gathering the plan), its GL calls (the back end's and
// the panels', as far as the driver lets them return) and the buffer swap with the wait for the
// GPU to finish.
struct FrameFigures {
    double frameMedian = 0.0;
    double frameP90 = 0.0;
    double ownMedian = 0.0;
    double ownCpuMedian = 0.0;  // the same span in the main thread's CPU time
    double glCallsMedian = 0.0;
    double glCallsCpuMedian = 0.0;  // of the main thread, inside the GL calls
    double swapMedian = 0.0;
    double offscreenPassMedian = 0.0;  // render-texture passes, GPU time
    double screenPassMedian = 0.0;     // screen passes and UI, GPU time
    std::uint64_t frames = 0;
};

// Runs the main loop in an SDL2 window with a GL 3.3 core context: real frame time, the GL
// renderer, SDL devices feeding the input system and OpenAL sound (or the device-free fallback).
class DesktopRunner {
  public:
    static constexpr float FIXED_FRAME_TIME = 1.0f / 60.0f;  // seconds

    DesktopRunner(Runtime& runtime, DesktopOptions options);
    DesktopRunner(const DesktopRunner&) = delete;
    DesktopRunner& operator=(const DesktopRunner&) = delete;
    ~DesktopRunner();

    // Opens the window and the context; on failure the error says why.
    Result<void> open();
    // Runs frames until the window closes, stop() or the frame count (the options' unless given);
    // returns frames run. A bench run's figures describe the last run.
    std::uint64_t run(std::optional<std::uint64_t> frames = std::nullopt);
    // May be called from a signal handler.
    void stop() { stopRequested_ = true; }

    const FrameFigures& figures() const { return figures_; }
    // The picture's quality from the next frame on (after open()).
    void setQuality(QualityLevel level);
    QualityLevel quality() const { return quality_; }
    RenderSystem* renderSystem() const { return render_.get(); }

  private:
    struct Window;
    void pumpEvents();
    void toggleFullscreen();
    void followSavedQuality();

    Runtime& runtime_;
    DesktopOptions options_;
    std::unique_ptr<Window> window_;
    std::unique_ptr<InputSystem> ownInput_;
    std::unique_ptr<RenderSystem> render_;
    std::unique_ptr<AudioSystem> audio_;
    GlBackend* gl_ = nullptr;
    class TimedBackend;
    TimedBackend* timed_ = nullptr;
    std::atomic<bool> stopRequested_ = false;
    FrameFigures figures_;
    QualityLevel quality_ = QualityLevel::High;
    bool qualitySet_ = false;
    bool badQualityReported_ = false;
};

// The input layer's key for an SDL scancode, if the game knows that key.
std::optional<Key> keyForScancode(int scancode);

}  // namespace engine
