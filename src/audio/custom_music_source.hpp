#pragma once

#include <memory>

#include "audio/audio_fader.hpp"
#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/content/field_set_fwd.hpp"
#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/transient.hpp"

// One music track: plays Clip flat, fading in at its start and out FadeTime before its end, then
// tells the music player it has ended and removes its object. Music switched off pauses it
// (muted, its place remembered) until switched on again.
class CustomMusicSource : public engine::Component {
  public:
    CustomMusicSource() = default;

    std::shared_ptr<const engine::AudioClip> Clip;
    bool Fade = true;
    float MaxVolume = 1.0f;
    float FadeTime = 1.5f;
    engine::Transient<bool> Wait;
    engine::Transient<engine::Ref<engine::AudioSource>> s;
    engine::Transient<engine::Ref<AudioFader>> fader;
    engine::Transient<float> wait_time;
    engine::Transient<bool> stop;

    // Ends the track with a fade; it cannot be resumed.
    void Stop();

    static void describe(engine::FieldSetBuilder<CustomMusicSource>& type);

  protected:
    void onCreated() override;
    void onStart() override;
    void update() override;
    void onDestroyed() override;

  private:
    bool FaderRunning() const;
    void RefreshVolume();
    void EndFade();
    void OnMusicChanged();
    void StartFader(float from, float to, bool stopAtEnd);
    void RemoveFader();
    float CurrentVolume() const;

    engine::Transient<engine::Subscription> musicChanged_;
    engine::Transient<engine::Subscription> volumeChanged_;
    engine::Transient<bool> ended_;
};
