/*
 * Keeps the drawable size in two process-wide ints, and registers reset so that a reset of class
 * state restores the defaults.
 */
#include "engine/render/screen.hpp"

#include "engine/core/class_state.hpp"

namespace engine {

namespace {
int screenWidth = Screen::DEFAULT_WIDTH;
int screenHeight = Screen::DEFAULT_HEIGHT;
const ClassStateRegistration screenReset{&Screen::reset};
}  // namespace

int Screen::width() {
    return screenWidth;
}

int Screen::height() {
    return screenHeight;
}

void Screen::setSize(int width, int height) {
    // Both sides are taken or neither: 0 x 720 keeps the old size.
    if (width > 0 && height > 0) {
        screenWidth = width;
        screenHeight = height;
    }
}

void Screen::reset() {
    screenWidth = DEFAULT_WIDTH;
    screenHeight = DEFAULT_HEIGHT;
}

}  // namespace engine
