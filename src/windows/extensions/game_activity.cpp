/*
 * Holds the one activity state of the process and passes each real change on to the listeners and
 * the engine's time scale.
 */
#include "windows/extensions/game_activity.hpp"

#include "engine/core/class_state.hpp"
#include "engine/core/time.hpp"

namespace ReviVar::UserInterfaceManager::Extensions {

engine::Event<> GameActivity::onChangeGameActivity;
GameActivity::State GameActivity::current_ = GameActivity::State::Active;

namespace {
const engine::ClassStateRegistration registration{&GameActivity::reset};
}  // namespace

void GameActivity::Set(State state) {
    if (state == current_) {
        return;
    }
    current_ = state;
    // Listeners run before the scale changes: on a stop they read Stopped from Current while the
    // time scale is still the old one.
    onChangeGameActivity.raise();
    engine::Time::setTimeScale(state == State::Stopped ? 0.0f : 1.0f);
}

void GameActivity::reset() {
    current_ = State::Active;
    onChangeGameActivity.clear();
}

}  // namespace ReviVar::UserInterfaceManager::Extensions
