/*
 * Gates the input system's touch list behind a switch that starts off and that reset() turns off
 * again. The switch and the error flag are shared by the static methods.
 */
#include "engine/input/enhanced_touch.hpp"

#include "engine/core/class_state.hpp"
#include "engine/core/log.hpp"
#include "engine/input/input_system.hpp"

namespace engine {

namespace {

struct EnhancedTouchState {
    bool enabled = false;
    bool reported = false;  // the error for asking while disabled, once per disabled stretch
};

EnhancedTouchState state;
const ClassStateRegistration registration{&EnhancedTouch::reset};
const std::vector<TouchState> noTouches;

}  // namespace

void EnhancedTouch::enable() {
    state.enabled = true;
    // Re-arms the error, so asking after a later disable() is logged again.
    state.reported = false;
}

void EnhancedTouch::disable() {
    state.enabled = false;
}

bool EnhancedTouch::enabled() {
    return state.enabled;
}

const std::vector<TouchState>& EnhancedTouch::activeTouches() {
    if (!state.enabled) {
        if (!state.reported) {
            Log::error("input: touches asked for while enhanced touch support is disabled");
            state.reported = true;
        }
        return noTouches;
    }
    // Without an input system the list is empty, and no error is logged.
    return InputSystem::exists() ? InputSystem::current().touches() : noTouches;
}

void EnhancedTouch::reset() {
    state = EnhancedTouchState{};
}

}  // namespace engine
