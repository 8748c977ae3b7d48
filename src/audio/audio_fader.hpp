#pragma once

#include "engine/audio/audio_source.hpp"
#include "engine/content/field_set_fwd.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

// One volume ramp of the audio source on its object, from From to To over FadeTime seconds of
// frame time (the fixed step while time stands still); at its end it sets To, stops the source
// when asked, and removes itself (or only disables itself).
class AudioFader : public engine::Component {
  public:
    AudioFader() = default;

    bool DestroyOnEnd = true;
    bool StopOnEnd = false;
    float From = 0.0f;
    float To = 1.0f;
    float FadeTime = 1.5f;
    engine::Ref<engine::AudioSource> s;
    float timer = 0.0f;

    // Still ramping: enabled and not at its end.
    bool Running() const { return !destroyed() && enabled() && !finished_; }

    static void describe(engine::FieldSetBuilder<AudioFader>& type);

  protected:
    void onStart() override;
    void update() override;

  private:
    bool finished_ = false;
};
