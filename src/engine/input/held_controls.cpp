/*
 * Controls are remembered as device id and control index, with no pointers, so a device that goes
 * away leaves nothing dangling. The capture takes what is at or past the press point, the update
 * step drops what fell below the lower release point, and the query only searches the list.
 */
#include "engine/input/held_controls.hpp"

#include <algorithm>

#include "engine/input/input_action.hpp"
#include "engine/input/input_system.hpp"

namespace engine {

namespace {

// As a button releases: below the release point, so a trigger resting near the press point does
// not come and go.
bool actuated(const InputControl& control, float threshold) {
    // A control that resets each frame returns to rest by itself, so it could never be seen being
    // let go.
    return control.type() != ControlType::Touch && !control.resetsEachFrame() &&
           control.magnitude() >= threshold;
}

}  // namespace

void HeldControls::capture(const InputSystem& input) {
    held_.clear();
    for (std::size_t d = 0; d < input.deviceCount(); ++d) {
        const InputDevice& device = input.device(d);
        for (std::size_t c = 0; c < device.controlCount(); ++c) {
            if (actuated(device.control(c), InputControl::PRESS_POINT)) {
                held_.push_back({device.id(), c});
            }
        }
    }
}

void HeldControls::forgetReleased(const InputSystem& input) {
    std::erase_if(held_, [&input](const Held& held) {
        // Looked up anew by id each time; the index is checked before it is used.
        const InputDevice* device = input.deviceById(held.deviceId);
        return !device || held.control >= device->controlCount() ||
               !actuated(device->control(held.control), InputAction::BUTTON_RELEASE_POINT);
    });
}

bool HeldControls::held(const InputControl& control) const {
    return std::any_of(held_.begin(), held_.end(), [&control](const Held& held) {
        return held.deviceId == control.device().id() && held.control == control.index();
    });
}

}  // namespace engine
