#pragma once

namespace engine {

enum class CursorLockMode { None, Locked, Confined };

// The cursor as the game wants it; the desktop runner applies it to the window each frame and the
// headless runner has no cursor. While locked the cursor stays put and is hidden whatever
// visible() says; mouse movement still arrives as delta.
class Cursor {
  public:
    static CursorLockMode lockState();
    static void setLockState(CursorLockMode mode);
    static bool visible();
    static void setVisible(bool visible);
    // What the window should show: visible and not locked.
    static bool shown();

    static void reset();
};

}  // namespace engine
