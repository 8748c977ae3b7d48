/*
 * Shows one on/off sound setting on a toggle and writes flips back to UserSettings, with type
 * choosing between sound effects and music. The toggle is found at creation, filled in and
 * listened to from the start, and released at destruction; an object without one does nothing.
 */
#include "audio/audio_switch_controller.hpp"

#include "audio/user_settings.hpp"
#include "engine/content/type_registry.hpp"
#include "engine/core/scene_object.hpp"

void AudioSwitchController::describe(engine::FieldSetBuilder<AudioSwitchController>& type) {
    type.field("type", &AudioSwitchController::type,
               {{"Music", AudioTypes::Music}, {"Sound", AudioTypes::Sound}});
}

void AudioSwitchController::onCreated() {
    toggle = engine::Ref<engine::Toggle>(object().getComponent<engine::Toggle>());
}

void AudioSwitchController::onStart() {
    engine::Toggle* own = toggle.get();
    if (!own) {
        return;
    }
    // Set silently and before the listener is added, so that showing the current setting is not
    // mistaken for a flip and written back.
    own->setIsOnWithoutNotify(type == AudioTypes::Sound ? UserSettings::IsSoundEnabled()
                                                        : UserSettings::IsMusicEnabled());
    own->onValueChanged().addListener(this, &AudioSwitchController::OnValueChanged);
}

void AudioSwitchController::onDestroyed() {
    if (engine::Toggle* own = toggle.get()) {
        own->onValueChanged().removeListener(this, &AudioSwitchController::OnValueChanged);
    }
}

void AudioSwitchController::OnValueChanged(bool on) {
    if (type == AudioTypes::Sound) {
        UserSettings::SetSoundEnabled(on);
    } else {
        UserSettings::SetMusicEnabled(on);
    }
}
