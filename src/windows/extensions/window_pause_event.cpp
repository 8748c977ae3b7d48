/*
 * Turns being enabled and disabled into opposite GameActivity states: with pauseOnEnable true,
 * showing stops the game and hiding resumes it; with false, showing resumes it and hiding stops
 * it.
 */
#include "windows/extensions/window_pause_event.hpp"

#include "engine/content/type_registry.hpp"
#include "windows/extensions/game_activity.hpp"

namespace ReviVar::UserInterfaceManager::Extensions {

void WindowPauseEvent::describe(engine::FieldSetBuilder<WindowPauseEvent>& type) {
    type.field("pauseOnEnable", &WindowPauseEvent::pauseOnEnable);
}

void WindowPauseEvent::onEnabled() {
    SetStatus(pauseOnEnable);
}

void WindowPauseEvent::onDisabled() {
    SetStatus(!pauseOnEnable);
}

void WindowPauseEvent::SetStatus(bool pause) {
    GameActivity::Set(pause ? GameActivity::State::Stopped : GameActivity::State::Active);
}

}  // namespace ReviVar::UserInterfaceManager::Extensions
