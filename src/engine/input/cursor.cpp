/*
 * Keeps the cursor's lock mode and visibility in one file-wide state, where locking leaves the
 * visible flag untouched, so unlocking brings back whatever visibility was set; reset() returns to
 * an unlocked, visible cursor.
 */
#include "engine/input/cursor.hpp"

#include "engine/core/class_state.hpp"

namespace engine {

namespace {

struct CursorState {
    CursorLockMode lockState = CursorLockMode::None;
    bool visible = true;
};

CursorState state;
const ClassStateRegistration registration{&Cursor::reset};

}  // namespace

CursorLockMode Cursor::lockState() {
    return state.lockState;
}

void Cursor::setLockState(CursorLockMode mode) {
    state.lockState = mode;
}

bool Cursor::visible() {
    return state.visible;
}

void Cursor::setVisible(bool visible) {
    state.visible = visible;
}

bool Cursor::shown() {
    return state.visible && state.lockState != CursorLockMode::Locked;
}

void Cursor::reset() {
    state = CursorState{};
}

}  // namespace engine
