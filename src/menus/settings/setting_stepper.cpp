/*
 * Connects a row's two buttons to Step through Previous and Next, and puts CurrentName in the
 * label. Nothing here redraws after a click, so each row's Step has to call ShowCurrent itself.
 */
#include "menus/settings/setting_stepper.hpp"

#include "localisation/localizator.hpp"

void SettingStepper::ShowCurrent() {
    if (engine::Text* label = nameLabel.get()) {
        label->setText(CurrentName());
    }
}

void SettingStepper::onStart() {
    if (engine::Button* button = previousButton.get()) {
        button->onClick().addListener(this, &SettingStepper::Previous);
    }
    if (engine::Button* button = nextButton.get()) {
        button->onClick().addListener(this, &SettingStepper::Next);
    }
    ShowCurrent();
}

void SettingStepper::onDestroyed() {
    if (engine::Button* button = previousButton.get()) {
        button->onClick().removeListener(this, &SettingStepper::Previous);
    }
    if (engine::Button* button = nextButton.get()) {
        button->onClick().removeListener(this, &SettingStepper::Next);
    }
}

void LocalizedStepper::onStart() {
    // The cast gives the object the same type as the base-class method subscribed with it.
    languageChanged_ = Localizator::onLanguageChanged().subscribe(
        static_cast<SettingStepper*>(this), &SettingStepper::ShowCurrent);
    subscribed_ = true;
    SettingStepper::onStart();
}

void LocalizedStepper::onDestroyed() {
    SettingStepper::onDestroyed();
    // A row destroyed before it started holds no subscription, and its languageChanged_ is still
    // the initial 0.
    if (subscribed_) {
        Localizator::onLanguageChanged().unsubscribe(languageChanged_);
        subscribed_ = false;
    }
}
