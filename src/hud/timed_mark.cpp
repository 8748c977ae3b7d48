/*
 * Runs a timed image mark by counting elapsed time in update and writing alpha alone, so the
 * image's tint is kept.
 */
#include "hud/timed_mark.hpp"

#include <algorithm>

#include "engine/core/time.hpp"

namespace ReviVar::Engines::RizaDed {

float AbstractTimedMark::Alpha() const {
    const engine::Image* image = markImage.get();
    return image ? image->color().a : 0.0f;
}

void AbstractTimedMark::SetAlpha(float value) {
    if (engine::Image* image = markImage.get()) {
        engine::Color color = image->color();
        color.a = value;
        image->setColor(color);
    }
}

void AbstractTimedMark::Show() {
    // Without update running, nothing would take the mark down again.
    if (!isActiveAndEnabled()) {
        return;
    }
    shown_ = {true, 0.0f};
    SetAlpha(alpha);
}

void AbstractTimedMark::Hide() {
    shown_ = {};
    SetAlpha(0.0f);
}

void AbstractTimedMark::update() {
    Shown& shown = shown_;
    if (!shown.running) {
        return;
    }
    shown.elapsed += engine::Time::deltaTime();
    const float left = duration - shown.elapsed;
    if (left <= 0.0f) {
        Hide();
        return;
    }
    // With the defaults, 0.3 seconds in leaves 0.1 of 0.2, so alpha is 0.5. A zero fadeTime skips
    // the division.
    SetAlpha(fadeTime > 0.0f ? alpha * std::min(1.0f, left / fadeTime) : alpha);
}

}  // namespace ReviVar::Engines::RizaDed
