/*
 * Keeps a sound's playback position in game code, apart from the device that makes it heard.
 * Control calls change the shared playback state, advance() moves its time on by each step, and a
 * raised generation marks a start or jump. Enabling lists the component with the runtime and may
 * start it; disabling takes it off the list and stops it.
 */
#include "engine/audio/audio_source.hpp"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_system.hpp"
#include "engine/content/type_registry.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/transform.hpp"

namespace engine {

// Leaves the playing flag alone, so a source that is playing goes on with the new clip from its
// start.
void AudioSource::setClip(std::shared_ptr<const AudioClip> clip) {
    clip_ = std::move(clip);
    playback_.time = 0.0f;
    ++playback_.generation;
}

void AudioSource::setClipPath(std::string path) {
    clipPath_ = std::move(path);
    clip_ = clipPath_.empty() ? nullptr : AudioClip::load(clipPath_);
}

void AudioSource::setVolume(float volume) {
    volume_ = std::clamp(volume, 0.0f, 1.0f);
}

void AudioSource::setSpatialBlend(float blend) {
    spatialBlend_ = std::clamp(blend, 0.0f, 1.0f);
}

// Calling this during playback starts the clip over, and also ends a pause.
void AudioSource::play() {
    if (!clip_) {
        return;
    }
    playback_.playing = true;
    playback_.paused = false;
    playback_.time = 0.0f;
    ++playback_.generation;
}

void AudioSource::stop() {
    playback_.playing = false;
    playback_.paused = false;
    playback_.time = 0.0f;
}

// Ignored while stopped, so paused implies playing.
void AudioSource::pause() {
    if (playback_.playing) {
        playback_.paused = true;
    }
}

void AudioSource::unPause() {
    playback_.paused = false;
}

// Without a clip the length is 0, so the time becomes 0.
void AudioSource::setTime(float seconds) {
    const float length = clip_ ? clip_->length() : 0.0f;
    playback_.time = std::clamp(seconds, 0.0f, length);
    ++playback_.generation;
}

void AudioSource::playOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale) {
    if (!clip) {
        return;
    }
    if (AudioSystem* system = AudioSystem::current()) {
        system->playOneShot(std::move(clip), transform().position(), volume_ * volumeScale,
                            spatialBlend_);
    }
}

void AudioSource::advance(float dt) {
    if (!playback_.playing || playback_.paused || !clip_) {
        return;
    }
    const float length = clip_->length();
    // A negative pitch counts as 0: time stands still rather than running backwards.
    playback_.time += dt * std::max(pitch_, 0.0f);
    if (playback_.time >= length) {
        if (loop_ && length > 0.0f) {
            // The overshoot is kept: with a 2 s clip, 1.75 + 0.5 gives 2.25 and wraps to 0.25. An
            // empty clip stops even when looping, since fmod by zero gives NaN.
            playback_.time = std::fmod(playback_.time, length);
        } else {
            stop();
        }
    }
}

void AudioSource::onEnabled() {
    Runtime::current().components<AudioSource>().add(*this);
    // A source already playing is not restarted.
    if (playOnAwake_ && clip_ && !playback_.playing) {
        play();
    }
}

void AudioSource::onDisabled() {
    Runtime::current().components<AudioSource>().remove(*this);
    stop();
}

void AudioListener::onEnabled() {
    Runtime::current().components<AudioListener>().add(*this);
}

void AudioListener::onDisabled() {
    Runtime::current().components<AudioListener>().remove(*this);
}

void AudioSource::describe(FieldSetBuilder<AudioSource>& type) {
    type.property("clip", &AudioSource::setClipPath, &AudioSource::clipPath)
        .field("volume", &AudioSource::volume_)
        .field("pitch", &AudioSource::pitch_)
        .field("loop", &AudioSource::loop_)
        .field("spatialBlend", &AudioSource::spatialBlend_)
        .field("playOnAwake", &AudioSource::playOnAwake_)
        .field("maxDistance", &AudioSource::maxDistance_);
}

}  // namespace engine
