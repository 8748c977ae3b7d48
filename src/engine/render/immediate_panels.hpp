#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace engine {

// Immediate-mode panels (Dear ImGui) drawn over the game in the window. A panel is a function
// that makes ImGui calls; the desktop runner calls every panel once a frame between ImGui's new
// frame and its render, while panels are shown. Headless runs never call them.
// Process-wide state, reset with every new runtime.
class ImmediatePanels {
  public:
    using Panel = std::function<void()>;

    // Returns an id for remove().
    static int add(std::string name, Panel panel);
    static void remove(int id);
    static std::size_t count();

    // Hidden panels are not drawn and take no input; F3 in the window toggles them.
    static bool shown();
    static void setShown(bool shown);

    // Calls the panels in the order they were added. A panel may add or remove panels; the
    // change takes effect from the next frame.
    static void drawAll();
    static void reset();
};

}  // namespace engine
