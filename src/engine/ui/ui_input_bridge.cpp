#include "engine/ui/ui_input_bridge.hpp"

#include "engine/input/cursor.hpp"
#include "engine/input/input_system.hpp"
#include "engine/ui/ui_event_system.hpp"

// Each frame: the mouse moves first, then its buttons go down or up at that position; then each
// touch of this input update goes down, moves, ends or is cancelled as its phase says.

namespace engine {

UiInputBridge::UiInputBridge(Runtime& runtime) : runtime_(&runtime) {
    hook_ = runtime.addHook(FramePhase::ReadInput, [this] { frame(); });
}

UiInputBridge::~UiInputBridge() {
    // The runtime may have gone first, taking its hooks with it.
    if (Runtime::exists() && &Runtime::current() == runtime_) {
        runtime_->removeHook(hook_);
    }
}

void UiInputBridge::frame() {
    UiEventSystem* events = UiEventSystem::current();
    if (!events || !InputSystem::exists()) {
        return;
    }
    InputSystem& input = InputSystem::current();
    static constexpr MouseButton BUTTONS[3] = {MouseButton::Left, MouseButton::Right,
                                               MouseButton::Middle};
    static constexpr int POINTERS[3] = {UiEventSystem::MOUSE_LEFT, UiEventSystem::MOUSE_RIGHT,
                                        UiEventSystem::MOUSE_MIDDLE};
    if (Mouse* mouse = input.mouse(); mouse) {
        const bool locked = Cursor::lockState() == CursorLockMode::Locked;
        const Vector2 at = input.mousePosition();
        if (locked) {
            // Let go of whatever a press before the lock held.
            for (int i = 0; i < 3; ++i) {
                if (mouseDown_[i]) {
                    events->pointerUp(POINTERS[i], lastMouse_);
                    mouseDown_[i] = false;
                }
            }
        } else {
            if (!mouseSeen_ || at.x != lastMouse_.x || at.y != lastMouse_.y) {
                events->pointerMove(UiEventSystem::MOUSE_LEFT, at);
                mouseSeen_ = true;
                lastMouse_ = at;
            }
            for (int i = 0; i < 3; ++i) {
                const bool held = mouse->button(BUTTONS[i]).isPressed();
                if (held && !mouseDown_[i]) {
                    events->pointerDown(POINTERS[i], at);
                } else if (!held && mouseDown_[i]) {
                    events->pointerUp(POINTERS[i], at);
                }
                mouseDown_[i] = held;
            }
        }
    }
    for (const TouchState& touch : input.touches()) {
        switch (touch.phase) {
            case TouchPhase::Began:
                events->pointerDown(touch.finger, touch.position);
                break;
            case TouchPhase::Moved:
                events->pointerMove(touch.finger, touch.position);
                break;
            case TouchPhase::Ended:
                events->pointerUp(touch.finger, touch.position);
                break;
            case TouchPhase::Canceled:
                events->pointerCancel(touch.finger);
                break;
            default:
                break;
        }
    }
}

}  // namespace engine
