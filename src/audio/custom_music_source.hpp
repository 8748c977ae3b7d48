#pragma once

#include <memory>

#include "audio/audio_fader.hpp"
#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/content/field_set_fwd.hpp"
#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/ref.hpp"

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
    bool Wait = false;
    engine::Ref<engine::AudioSource> s;
    engine::Ref<AudioFader> fader;
    float wait_time = 0.0f;
    bool stop = false;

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

    engine::Subscription musicChanged_ = 0;
    engine::Subscription volumeChanged_ = 0;
    bool ended_ = false;
};
