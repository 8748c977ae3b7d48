#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/content/asset_ref.hpp"
#include "engine/content/field_set_fwd.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/math/vector.hpp"

// The sound effects, one player for the process: flat one-shots on its own audio source, and
// positioned sounds made by copying CustomSource into the world. A name without a clip of its
// own plays one of the clips whose names contain it ("step" plays "step_1" or "step_2").
class SoundPlayer : public engine::Component {
  public:
    using Sounds = std::vector<std::pair<std::string, std::shared_ptr<const engine::AudioClip>>>;

    SoundPlayer() = default;

    static SoundPlayer* Instance();
    // Every clip of "Sounds" by name, in load order; filled by the first player.
    static const Sounds& sounds();
    static bool IsEnabled();

    engine::TemplateRef CustomSource;

    void Play(std::shared_ptr<const engine::AudioClip> clip);
    void Play(std::shared_ptr<const engine::AudioClip> clip, float volume);
    void Play(std::string_view name);
    void Play(std::string_view name, float volume);
    // The audio source of the positioned copy, or null when nothing plays.
    engine::AudioSource* Play3D(std::string_view name, engine::Vector3 position, float volume,
                                float spartial);
    engine::AudioSource* Play3D(std::shared_ptr<const engine::AudioClip> clip,
                                engine::Vector3 position, float volume, float spartial);
    void PlayClick();

    // The clip of a name, or of a random variant of it; null when there is none.
    static std::shared_ptr<const engine::AudioClip> Find(std::string_view name);
    // A random key containing `name`, else any key; empty when there are no sounds.
    static std::string Variant(std::string_view name);

    static void describe(engine::FieldSetBuilder<SoundPlayer>& type);
    static void reset();

  protected:
    void onCreated() override;
    void onDestroyed() override;

  private:
    bool Playable(const engine::AudioClip& clip);

    engine::Ref<engine::AudioSource> own_;
    bool registered_ = false;
    bool reported_ = false;
};
