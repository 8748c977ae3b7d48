#pragma once

#include <memory>
#include <vector>

#include "engine/audio/audio_clip.hpp"
#include "engine/content/asset_ref.hpp"
#include "engine/content/field_set_fwd.hpp"
#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/ref.hpp"

class CustomMusicSource;
namespace engine {
class Scene;
}

// Which list the next track comes from.
enum class MusicMode { None = 0, Menu = 1, Game = 2 };

// The background music, one for the process: one track at a time, drawn at random from the
// menu's or the arena's list by the scene that is loaded, each fading in and out, the next one
// starting when one ends.
class MusicPlayer : public engine::Component {
  public:
    MusicPlayer() = default;

    // The surviving player.
    static MusicPlayer* Instance();
    static bool IsAvailable();
    static bool IsEnabled();

    engine::TemplateRef TrackPrefab;
    bool IsCustomMode = false;
    bool IsEndStop = false;
    float Volume = 1.0f;
    std::vector<std::shared_ptr<const engine::AudioClip>> all_music;
    std::vector<std::shared_ptr<const engine::AudioClip>> menu_music;
    std::vector<std::shared_ptr<const engine::AudioClip>> game_music;
    MusicMode mode = MusicMode::None;
    engine::Ref<CustomMusicSource> current_track;

    // Fades the current track out (its end brings the next), or starts one of the mode's list.
    void Play();
    // Starts a track of `clip` now, beside whatever plays.
    void Play(std::shared_ptr<const engine::AudioClip> clip);
    // Called by a track that has ended; only the current track's end starts the next.
    void OnTrackEnd(CustomMusicSource* source);

    static void describe(engine::FieldSetBuilder<MusicPlayer>& type);
    static void reset();

  protected:
    void onCreated() override;
    void onStart() override;
    void onDestroyed() override;

  private:
    void OnSceneLoaded(engine::Scene& scene);
    void ReportOnce(const std::string& message);

    engine::Subscription sceneLoaded_ = 0;
    bool registered_ = false;
    bool reported_ = false;
};
