/*
 * Listens for application focus changes while the component is enabled and answers a loss of focus
 * during play by handing the configured window to WindowAgregator. The reaction is off until
 * content sets changeActivityOnFocus and names a window.
 */
#include "windows/extensions/focus_application_event.hpp"

#include "engine/content/type_registry.hpp"
#include "engine/platform/device.hpp"
#include "windows/extensions/game_activity.hpp"
#include "windows/window_agregator.hpp"

namespace ReviVar::UserInterfaceManager::Extensions {

void FocusApplicationEvent::describe(engine::FieldSetBuilder<FocusApplicationEvent>& type) {
    type.field("windowOnFocus", &FocusApplicationEvent::windowOnFocus)
        .field("changeActivityOnFocus", &FocusApplicationEvent::changeActivityOnFocus)
        .field("needCloseCurrentWindow", &FocusApplicationEvent::needCloseCurrentWindow);
}

void FocusApplicationEvent::onEnabled() {
    focusSubscription_ =
        engine::Device::focusChanged().subscribe(this, &FocusApplicationEvent::OnApplicationFocus);
}

void FocusApplicationEvent::onDisabled() {
    engine::Device::focusChanged().unsubscribe(focusSubscription_);
    focusSubscription_ = 0;
}

void FocusApplicationEvent::OnApplicationFocus(bool focused) {
    // The game state is read at the moment focus is lost, so if the game already stands still, for
    // instance behind a pause window, the window is not requested again.
    if (focused || !changeActivityOnFocus || !windowOnFocus || !GameActivity::GameRunning()) {
        return;
    }
    WindowAgregator::SetWindowWithParam(*windowOnFocus, needCloseCurrentWindow);
}

}  // namespace ReviVar::UserInterfaceManager::Extensions
