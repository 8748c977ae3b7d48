#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/content/field_set_fwd.hpp"
#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/sequence.hpp"

// The behaviour of a sound object: plays when started (after DelayedStart seconds of game time),
// replays a random clip of LoopSounds every LoopInterval seconds as a custom loop, removes its
// object when its sound is over, and follows the sound settings while it lives.
class CustomAudioSource : public engine::Component {
  public:
    CustomAudioSource() = default;

    float DelayedStart = 0.0f;
    bool IsAutoPlay = true;
    bool IsDestroyOnEnd = false;
    bool IsCustomLoop = false;
    float LoopInterval = 1.0f;
    std::vector<std::shared_ptr<const engine::AudioClip>> LoopSounds;
    engine::Ref<engine::AudioSource> source;
    float preferredVolume = 0.0f;
    bool isNeedToContinue = false;

    void Play();
    void Stop();
    void Pause();
    void Resume();

    static void describe(engine::FieldSetBuilder<CustomAudioSource>& type);

  protected:
    void onCreated() override;
    void onStart() override;
    void onDestroyed() override;

  private:
    void InternalPlay();
    engine::Sequence PlayAfter(float seconds, bool internal);
    void SetLoopSoundPaths(std::vector<std::string> paths);
    const std::vector<std::string>& LoopSoundPaths() const { return loopSoundPaths_; }

    std::vector<std::string> loopSoundPaths_;
    engine::SequenceHandle scheduled_;
    engine::Subscription volumeChanged_ = 0;
    engine::Subscription soundChanged_ = 0;
};
