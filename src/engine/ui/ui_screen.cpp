/*
 * Keeps the screen size and interface scale in two file-local variables. Both setters refuse bad
 * input, return early on an unchanged value, and otherwise store first and then call
 * Canvas::refreshAll, so the refresh meets the new value.
 */
#include "engine/ui/ui_screen.hpp"

#include "engine/core/class_state.hpp"
#include "engine/core/log.hpp"
#include "engine/ui/canvas.hpp"

namespace engine {

namespace {
Vector2 screenSize = UiScreen::DEFAULT_SIZE;
float screenUserScale = 1.0f;
const ClassStateRegistration registration{&UiScreen::reset};
}  // namespace

Vector2 UiScreen::size() {
    return screenSize;
}

void UiScreen::setSize(Vector2 pixels) {
    // Tested as a negated "greater than" so that NaN, for which every comparison is false, is
    // refused too.
    if (!(pixels.x > 0.0f && pixels.y > 0.0f)) {
        Log::errorf("the UI screen cannot be {} x {} pixels", pixels.x, pixels.y);
        return;
    }
    if (pixels == screenSize) {
        return;
    }
    screenSize = pixels;
    Canvas::refreshAll();
}

float UiScreen::userScale() {
    return screenUserScale;
}

void UiScreen::setUserScale(float scale) {
    if (!(scale > 0.0f)) {
        Log::errorf("the UI scale must be positive, not {}", scale);
        return;
    }
    if (scale == screenUserScale) {
        return;
    }
    screenUserScale = scale;
    Canvas::refreshAll();
}

void UiScreen::reset() {
    screenSize = DEFAULT_SIZE;
    screenUserScale = 1.0f;
}

}  // namespace engine
