#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/audio/audio_clip.hpp"
#include "engine/content/field_set_fwd.hpp"
#include "engine/core/component.hpp"

namespace engine {

// Plays a clip at its object's position. Spatial blend 0 sounds flat (the same in both ears
// wherever it is), 1 fully positioned; between, the sound's apparent place slides from the
// listener to the source. The audio system advances time() each frame, so it runs the same with
// or without a sound device.
// Content fields: "clip" (a sound's resource path), "volume", "pitch", "loop", "spatialBlend",
// "playOnAwake", "maxDistance".
class AudioSource : public Component {
  public:
    AudioSource() = default;

    const std::shared_ptr<const AudioClip>& clip() const { return clip_; }
    void setClip(std::shared_ptr<const AudioClip> clip);
    float volume() const { return volume_; }
    void setVolume(float volume);  // clamped to 0..1
    float pitch() const { return pitch_; }
    void setPitch(float pitch) { pitch_ = pitch; }
    bool loop() const { return loop_; }
    void setLoop(bool loop) { loop_ = loop; }
    float spatialBlend() const { return spatialBlend_; }
    void setSpatialBlend(float blend);  // clamped to 0..1
    bool playOnAwake() const { return playOnAwake_; }
    void setPlayOnAwake(bool play) { playOnAwake_ = play; }
    float maxDistance() const { return maxDistance_; }
    void setMaxDistance(float distance) { maxDistance_ = distance; }

    void play();
    void stop();
    void pause();
    void unPause();
    // Plays the clip once over whatever this source plays, at the source's place.
    void playOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale = 1.0f);
    // Playing and not paused (a paused-all state still counts as playing).
    bool isPlaying() const { return playback_.playing && !playback_.paused; }
    bool paused() const { return playback_.paused; }
    // Seconds into the clip.
    float time() const { return playback_.time; }
    void setTime(float seconds);

    // Bumped by play() and setTime(), so back ends know to restart their voice.
    std::uint64_t generation() const { return playback_.generation; }
    // The audio system's step: moves time on by dt (times pitch), ending or wrapping at the end.
    void advance(float dt);

    static void describe(FieldSetBuilder<AudioSource>& type);

  protected:
    // Listed in Runtime::components<AudioSource>() while enabled.
    void onEnabled() override;
    void onDisabled() override;

  private:
    void setClipPath(std::string path);
    const std::string& clipPath() const { return clipPath_; }

    // Where the playback is: a copy starts stopped, at the start of the clip.
    struct Playback {
        bool playing = false;
        bool paused = false;
        float time = 0.0f;
        std::uint64_t generation = 0;
    };

    std::shared_ptr<const AudioClip> clip_;
    std::string clipPath_;
    float volume_ = 1.0f;
    float pitch_ = 1.0f;
    bool loop_ = false;
    float spatialBlend_ = 0.0f;
    bool playOnAwake_ = true;
    float maxDistance_ = 50.0f;
    Playback playback_;
};

// Where the ears are. The audio system uses the first enabled listener, else the main camera.
class AudioListener : public Component {
  public:
    AudioListener() = default;

  protected:
    // Listed in Runtime::components<AudioListener>() while enabled.
    void onEnabled() override;
    void onDisabled() override;
};

}  // namespace engine
