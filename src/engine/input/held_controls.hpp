#pragma once

#include <cstddef>
#include <vector>

namespace engine {

class InputControl;
class InputSystem;

// The controls held at one moment (a window taking the focus), so that what was already down
// then is not taken for a new press: each counts as held until it is let go once, and a press
// after that is a press like any other.
class HeldControls {
  public:
    // Every key, button, trigger and stick of every device actuated now (pressed in this update
    // too: that press came before the moment). Touches are not kept.
    void capture(const InputSystem& input);
    void clear() { held_.clear(); }
    // Forgets the controls let go since (or whose device went); call once per update, so a
    // release between two questions is not missed.
    void forgetReleased(const InputSystem& input);
    // Held since the capture, without a release.
    bool held(const InputControl& control) const;
    bool empty() const { return held_.empty(); }

  private:
    struct Held {
        int deviceId;
        std::size_t control;
    };
    std::vector<Held> held_;
};

}  // namespace engine
