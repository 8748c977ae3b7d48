// The fader: each frame it sets the source's volume to the straight line from From to To at
// timer / FadeTime and moves the timer on; past FadeTime it lands on To and ends.
#include "audio/audio_fader.hpp"

#include "audio/playable_volume.hpp"
#include "engine/content/type_registry.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/core/time.hpp"

void AudioFader::describe(engine::FieldSetBuilder<AudioFader>& type) {
    type.field("DestroyOnEnd", &AudioFader::DestroyOnEnd)
        .field("StopOnEnd", &AudioFader::StopOnEnd)
        .field("From", &AudioFader::From)
        .field("To", &AudioFader::To)
        .field("FadeTime", &AudioFader::FadeTime);
}

void AudioFader::onStart() {
    s = engine::Ref<engine::AudioSource>(object().getComponent<engine::AudioSource>());
    if (engine::AudioSource* source = s.get()) {
        source->setVolume(PlayableVolume(From));
    }
}

void AudioFader::update() {
    if (finished_) {
        return;
    }
    float delta = engine::Time::deltaTime();
    if (delta == 0.0f) {
        delta = engine::Time::fixedDeltaTime();
    }
    engine::AudioSource* source = s.get();
    if (timer > FadeTime) {
        finished_ = true;
        if (source) {
            source->setVolume(PlayableVolume(To));
            if (StopOnEnd) {
                source->stop();
            }
        }
        if (DestroyOnEnd) {
            engine::Runtime::current().destroy(*this);
        } else {
            setEnabled(false);
        }
        return;
    }
    if (source) {
        const float t = FadeTime > 0.0f ? timer / FadeTime : 1.0f;
        source->setVolume(PlayableVolume(From + (To - From) * t));
    }
    timer += delta;
}
