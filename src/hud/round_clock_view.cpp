/*
 * Turns the battle controller's state into what the player sees and sends nothing back to it.
 * onStart finds the controller, keeps the clock's authored colour and draws once; update then
 * repeats the same Refresh every frame. Refresh compares fresh values with those in shown_ and
 * touches a text or colour just when they differ, while labels go through show(), which does its
 * own comparison. The colour must be taken before the first Refresh, which may already repaint the
 * clock.
 */
#include "hud/round_clock_view.hpp"

// Each frame the view reads the round controller's clock; texts change at most once a second and
// labels switch only when the clock's phase does.

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/content/type_registry.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/core/time.hpp"

namespace ReviVar::Engines::RizaDed {

namespace {
// An unset target is skipped. The test reads the object's own flag, so a label under an inactive
// parent is not set again each frame.
void show(const engine::Ref<engine::SceneObject>& target, bool shown) {
    if (engine::SceneObject* object = target.get(); object && object->activeSelf() != shown) {
        object->setActive(shown);
    }
}
}  // namespace

void RoundClockView::describe(engine::FieldSetBuilder<RoundClockView>& type) {
    type.field("clockText", &RoundClockView::clockText)
        .field("lowTimeColor", &RoundClockView::lowTimeColor)
        .field("countdown", &RoundClockView::countdown)
        .field("countdownText", &RoundClockView::countdownText)
        .field("fightLabel", &RoundClockView::fightLabel)
        .field("suddenDeathLabel", &RoundClockView::suddenDeathLabel)
        .field("timeUpLabel", &RoundClockView::timeUpLabel)
        .field("drawLabel", &RoundClockView::drawLabel);
}

// 83.2 is rounded up to 84 and gives "1:24"; zero, negative and non-finite input gives "0:00".
// With minutes capped at 99, the longest text is five characters and the terminator.
void RoundClockView::FormatClock(float seconds, char (&text)[8]) {
    // At most 99:59, so that it fits.
    const int whole = std::isfinite(seconds) && seconds > 0.0f
                          ? static_cast<int>(std::ceil(std::min(seconds, 5999.0f)))
                          : 0;
    const int minutes = whole / 60;
    const int rest = whole % 60;
    int at = 0;
    if (minutes >= 10) {
        text[at++] = static_cast<char>('0' + minutes / 10);
    }
    text[at++] = static_cast<char>('0' + minutes % 10);
    text[at++] = ':';
    text[at++] = static_cast<char>('0' + rest / 10);
    text[at++] = static_cast<char>('0' + rest % 10);
    text[at] = '\0';
}

void RoundClockView::onStart() {
    battleController_ = engine::Runtime::current().findObjectOfType<::BattleController>();
    if (const engine::Text* clock = clockText.get()) {
        clockColor_ = clock->color();
    }
    Refresh();
}

void RoundClockView::update() {
    Refresh();
}

void RoundClockView::Refresh() {
    const ::BattleController* battle = battleController_.get();
    if (!battle) {
        show(countdown, false);
        show(fightLabel, false);
        return;
    }
    using Ending = ::BattleController::RoundEnding;
    Shown& shown = shown_;
    const bool counting =
        battle->State() == ::BattleController::RoundState::SetUp || battle->CountdownLeft() > 0.0f;
    show(countdown, counting);
    if (counting) {
        // Rounded up, 2.4 seconds left shows 3, and 2 appears once 2.0 is reached. shown.countdown
        // starts at -1, so the first 3 already counts as a change.
        const int left = static_cast<int>(std::ceil(battle->CountdownLeft()));
        if (left != shown.countdown) {
            shown.countdown = left;
            if (engine::Text* text = countdownText.get()) {
                text->setText(std::to_string(left));
            }
        }
    }
    show(fightLabel, !counting && shown.fightFor < FIGHT_SHOWN &&
                         battle->State() == ::BattleController::RoundState::Fighting);
    // Counted after showing it, so that it stays FIGHT_SHOWN real seconds from its first frame.
    if (!counting && shown.fightFor < FIGHT_SHOWN && engine::Time::timeScale() > 0.0f) {
        shown.fightFor += engine::Time::unscaledDeltaTime();
    }

    const float timeLeft = battle->TimeLeft();
    const int clock = static_cast<int>(std::ceil(timeLeft));
    if (clock != shown.clock) {
        shown.clock = clock;
        char text[8];
        FormatClock(timeLeft, text);
        if (engine::Text* label = clockText.get()) {
            label->setText(text);
        }
    }
    // At exactly 10 the text turns to 0:10 in the same frame as the colour. If the time left rises
    // above the limit again, clockColor_ comes back.
    const bool low = timeLeft <= LOW_TIME;
    if (low != shown.low) {
        shown.low = low;
        if (engine::Text* label = clockText.get()) {
            label->setColor(low ? lowTimeColor : clockColor_);
        }
    }
    const Ending ending = battle->Ending();
    // Gives way once the round has an ending: one decided in sudden death shows the time-up label
    // instead.
    show(suddenDeathLabel, battle->SuddenDeath() && ending == Ending::None);
    show(timeUpLabel, ending == Ending::TimeUp || ending == Ending::SuddenDeath);
    show(drawLabel, ending == Ending::Draw);
}

}  // namespace ReviVar::Engines::RizaDed
