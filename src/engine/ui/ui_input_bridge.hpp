#pragma once

#include "engine/core/runtime.hpp"
#include "engine/math/vector.hpp"

namespace engine {

// Feeds the devices' pointers into the current UiEventSystem once per frame, right after the
// input update: the mouse buttons at the mouse position (not while the cursor is locked, when the
// position means nothing), and every touch by its finger. Without it no UI element, on-screen
// controls included, can be pressed by a device or a script. Make it after the InputSystem, so
// that it reads this frame's devices.
class UiInputBridge {
  public:
    explicit UiInputBridge(Runtime& runtime);
    ~UiInputBridge();
    UiInputBridge(const UiInputBridge&) = delete;
    UiInputBridge& operator=(const UiInputBridge&) = delete;

  private:
    void frame();

    Runtime* runtime_;
    Runtime::HookId hook_ = 0;
    Vector2 lastMouse_;
    bool mouseSeen_ = false;
    bool mouseDown_[3] = {false, false, false};
};

}  // namespace engine
