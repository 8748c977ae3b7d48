// Pause: the window's PauseWindow locks the player's input while it is shown (the input
// controller is found once and kept); the look area's PauseButtonDisabler keeps the pause control
// from catching the end of a drag; PauseKeyButton presses the pause or resume control from Escape
// and the pad's start button.
#include "menus/pause_window.hpp"

#include "engine/content/type_registry.hpp"
#include "engine/core/class_state.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/time.hpp"
#include "engine/input/gamepad.hpp"
#include "engine/input/input_system.hpp"
#include "engine/input/keyboard.hpp"
#include "engine/platform/device.hpp"
#include "windows/window.hpp"
#include "windows/window_agregator.hpp"

namespace {
// One press per key press: the resume control of a window that the same press opened must not
// close it again in that frame.
std::uint64_t pressedInFrame = 0;
bool pressedOnce = false;
void resetPresses() {
    pressedInFrame = 0;
    pressedOnce = false;
}
const engine::ClassStateRegistration registration{&resetPresses};
}  // namespace

::InputController* PauseWindow::Controller() {
    if (!inputController && engine::Runtime::exists()) {
        inputController = engine::Runtime::current().findObjectOfType<::InputController>();
    }
    return inputController.get();
}

void PauseWindow::onEnabled() {
    if (::InputController* controller = Controller()) {
        controller->DisableInputs();
    }
}

void PauseWindow::onDisabled() {
    if (::InputController* controller = Controller()) {
        controller->EnableInputs();
    }
}

void PauseButtonDisabler::describe(engine::FieldSetBuilder<PauseButtonDisabler>& type) {
    type.field("pauseButton", &PauseButtonDisabler::pauseButton);
}

void PauseButtonDisabler::onBeginDrag(engine::PointerEventData&) {
    if (engine::Button* button = pauseButton.get()) {
        button->setInteractable(false);
    }
}

void PauseButtonDisabler::onEndDrag(engine::PointerEventData&) {
    if (engine::Button* button = pauseButton.get()) {
        button->setInteractable(true);
    }
}

void PauseKeyButton::onStart() {
    windows_ = engine::Runtime::current()
                   .findObjectOfType<ReviVar::UserInterfaceManager::WindowAgregator>();
}

bool PauseKeyButton::InFront() const {
    const auto* window = object().getComponentInParent<ReviVar::UserInterfaceManager::Window>();
    if (!window) {
        return true;
    }
    // The HUD's pause control stays shown, and may keep its focus, under a pause window that
    // opened by itself (on focus loss): only the current window's control acts.
    const auto* windows = windows_.get();
    if (windows && !windows->idWindowsInHistory.empty()) {
        return windows->idWindowsInHistory.back() == window->object().name();
    }
    return window->Focus();
}

void PauseKeyButton::update() {
    if (engine::Device::touchSupported() || !engine::InputSystem::exists()) {
        return;
    }
    const engine::InputSystem& input = engine::InputSystem::current();
    const engine::Keyboard* keyboard = input.keyboard();
    const engine::Gamepad* pad = input.gamepad();
    const bool pressed = (keyboard && keyboard->key(engine::Key::Escape).wasPressedThisFrame()) ||
                         (pad && pad->button(engine::GamepadButton::Start).wasPressedThisFrame());
    const std::uint64_t frame = engine::Time::frameCount();
    if (!pressed || (pressedOnce && pressedInFrame == frame)) {
        return;
    }
    engine::Button* button = getComponent<engine::Button>();
    if (button && button->isInteractable() && button->isActiveAndEnabled() && InFront()) {
        pressedInFrame = frame;
        pressedOnce = true;
        button->press();
    }
}
