// The volume slider: created, it finds its slider and the remembered volume; started, it listens
// to the slider and the mute button and moves the slider to its saved position, which pushes
// the volume into UserSettings when that differs from where the slider was.
#include "audio/audio_slider_controller.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "audio/user_settings.hpp"
#include "engine/content/type_registry.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/settings/settings.hpp"
#include "engine/ui/image.hpp"

namespace {
constexpr float DEFAULT_SLIDER_VOLUME = 1.0f;
}

// The word becomes part of the settings keys ("MusicVolume", "Saved Music Volume"), so changing it
// would lose the volumes users have stored.
std::string AudioSliderController::TypeName() const {
    return type == AudioTypes::Music ? "Music" : "Sound";
}

void AudioSliderController::describe(engine::FieldSetBuilder<AudioSliderController>& type) {
    type.field("type", &AudioSliderController::type,
               {{"Music", AudioTypes::Music}, {"Sound", AudioTypes::Sound}})
        .field("audioButton", &AudioSliderController::audioButton)
        .field("valueLabel", &AudioSliderController::valueLabel);
}

// Not-a-number and infinities count as 0, because clamping would let a NaN through to the
// rounding. Otherwise the value is held to 0..1 and rounded: 0.704 gives "70%", 1.3 gives "100%".
std::string AudioSliderController::Format(float volume) {
    if (!std::isfinite(volume)) {
        volume = 0.0f;
    }
    return fmt::format("{}%",
                       static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * 100.0f)));
}

void AudioSliderController::onCreated() {
    slider = engine::Ref<engine::Slider>(object().getComponent<engine::Slider>());
    savedVolume = engine::Settings::instance().getFloat("Saved " + TypeName() + " Volume", 0.0f);
}

void AudioSliderController::onStart() {
    if (engine::Button* button = audioButton.get()) {
        button->onClick().addListener(this, &AudioSliderController::OnButtonClick);
    }
    engine::Slider* own = slider.get();
    if (!own) {
        return;
    }
    // Listening comes before the stored position is set, so that a change made by setValue runs
    // through OnValueChanged and reaches UserSettings.
    own->onValueChanged().addListener(this, &AudioSliderController::OnValueChanged);
    own->setValue(
        engine::Settings::instance().getFloat(TypeName() + "Volume", DEFAULT_SLIDER_VOLUME));
    // A stored position equal to the slider's current one brings no change event, so the button
    // and label are brought up to date here in any case.
    CheckButtonState(own->value());
    ShowValue(own->value());
}

void AudioSliderController::ShowValue(float volume) {
    if (engine::Text* label = valueLabel.get()) {
        label->setText(Format(volume));
    }
}

void AudioSliderController::onDestroyed() {
    if (engine::Button* button = audioButton.get()) {
        button->onClick().removeListener(this, &AudioSliderController::OnButtonClick);
    }
    if (engine::Slider* own = slider.get()) {
        own->onValueChanged().removeListener(this, &AudioSliderController::OnValueChanged);
    }
}

// Runs for drags, for the mute button and for the restored position alike. The event's value is
// what gets stored; the settings, button and label take the slider's own reading, or the event's
// value when the slider is gone.
void AudioSliderController::OnValueChanged(float value) {
    engine::SettingsStore& store = engine::Settings::instance();
    store.setFloat(TypeName() + "Volume", value);
    store.save();
    const float position = slider.get() ? slider.get()->value() : value;
    if (type == AudioTypes::Sound) {
        UserSettings::SetSoundVolume(position);
    } else {
        UserSettings::SetMusicVolume(position);
    }
    CheckButtonState(position);
    ShowValue(position);
}

// Mutes or unmutes by moving the slider, which leaves the storing and redrawing to OnValueChanged.
// From 0.7, the first click remembers 0.7 and moves to 0; the next finds 0 not above MUTED_BELOW
// and moves back to 0.7.
void AudioSliderController::OnButtonClick() {
    engine::Slider* own = slider.get();
    if (!own) {
        return;
    }
    const bool audible = own->value() > MUTED_BELOW;
    if (audible) {
        // The position has to be read before the slider moves to 0, or the volume to give back
        // would be lost.
        savedVolume = own->value();
        engine::SettingsStore& store = engine::Settings::instance();
        store.setFloat("Saved " + TypeName() + " Volume", savedVolume);
        store.save();
    }
    own->setValue(audible ? 0.0f : savedVolume);
}

void AudioSliderController::CheckButtonState(float volume) {
    engine::Button* button = audioButton.get();
    if (!button) {
        return;
    }
    // The image on the button's own object is dimmed first of choice; the button's target graphic
    // stands in when there is none.
    engine::Graphic* look = button->object().getComponent<engine::Image>();
    if (!look) {
        look = button->targetGraphic();
    }
    if (look) {
        look->setColor(engine::Color{1.0f, 1.0f, 1.0f, volume >= MUTED_BELOW ? 1.0f : 0.5f});
    }
}
