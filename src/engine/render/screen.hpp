#pragma once

namespace engine {

// The size of the window's drawable area in pixels. The desktop runner sets it from its window;
// headless runs keep the default. Process-wide state, reset with every new runtime.
class Screen {
  public:
    static constexpr int DEFAULT_WIDTH = 1280;
    static constexpr int DEFAULT_HEIGHT = 720;

    static int width();
    static int height();
    // Sizes without area are ignored.
    static void setSize(int width, int height);
    static void reset();
};

}  // namespace engine
