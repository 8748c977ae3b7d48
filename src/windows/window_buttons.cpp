/*
 * Turns clicks on a window's buttons into actions on windows. The base class ties the button's
 * click to the virtual Action when created and finds the enclosing window at start; each subclass
 * supplies the action. Closing goes through the button's own window, while opening and hiding
 * others go through WindowAgregator's static calls.
 */
#include "windows/window_buttons.hpp"

#include "engine/content/type_registry.hpp"
#include "engine/core/log.hpp"
#include "windows/window_agregator.hpp"

namespace ReviVar::UserInterfaceManager {

void ButtonBaseBehaviour::onCreated() {
    Button = getComponent<engine::Button>();
    // Without a button on the same object no listener is added, and Action is never triggered by a
    // click.
    if (engine::Button* control = Button.get()) {
        control->onClick().addListener(this, &ButtonBaseBehaviour::Action);
    }
}

void ButtonBaseBehaviour::onStart() {
    CurrentWindow = object().getComponentInParent<Window>();
    // With no window above it, WindowHasFocus stays false, so the actions that check it do
    // nothing.
    if (!CurrentWindow.get()) {
        engine::Log::error("Не найден экземпляр окна данной кнопки.");
    }
}

void ButtonBaseBehaviour::onDestroyed() {
    // The listener points at this component and must not outlast it; the button itself may already
    // be gone.
    if (engine::Button* control = Button.get()) {
        control->onClick().removeListener(this, &ButtonBaseBehaviour::Action);
    }
}

void ButtonActions::remapReferences(const engine::CloneMap& map) {
    Events.remapReferences(map);
}

void ButtonActions::Action() {
    if (WindowHasFocus()) {
        Events.invoke();
    }
}

void ButtonClose::Action() {
    if (!WindowHasFocus()) {
        return;
    }
    Window& window = *CurrentWindow.get();
    // With the focus gone, a second click during a closing animation fails the check above and
    // does not start the closing again.
    window.SetFocus(false);
    window.OnClose();
}

void ButtonOpen::describe(engine::FieldSetBuilder<ButtonOpen>& type) {
    type.field("targetWindow", &ButtonOpen::targetWindow)
        .field("needClose", &ButtonOpen::needClose);
}

void ButtonOpen::Action() {
    // Checked before the focus, so a missing target is reported even when the window could not
    // act.
    if (!targetWindow) {
        engine::Log::error("Не определен объект окна которое нужно вызывать.");
        return;
    }
    if (!WindowHasFocus()) {
        return;
    }
    Window& window = *CurrentWindow.get();
    // A window hidden here keeps its place in the manager's history and returns when the target
    // closes. Its focus is given up before the target opens and takes it.
    window.object().setActive(!needClose);
    window.SetFocus(false);
    WindowAgregator::SetWindow(*targetWindow);
}

void DisableAllPrevWindowsBtn::Action() {
    WindowAgregator::DisableAllPrevWindows();
}

void EscapeButton::describe(engine::FieldSetBuilder<EscapeButton>& type) {
    type.field("window", &EscapeButton::window);
}

void EscapeButton::OnValidate() const {
    if (!window) {
        engine::Log::error("Не назначен экземпляр окна для Escape компонента");
    }
}

void EscapeButton::remapReferences(const engine::CloneMap& map) {
    window = map.remap(window);
    customEventOnEscape.remapReferences(map);
}

}  // namespace ReviVar::UserInterfaceManager
