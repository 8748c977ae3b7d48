#include "engine/audio/audio_source.hpp"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_system.hpp"
#include "engine/content/type_registry.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/transform.hpp"

namespace engine {

AudioSource::AudioSource(const AudioSource& other)
    : Component(other),
      clip_(other.clip_),
      clipPath_(other.clipPath_),
      volume_(other.volume_),
      pitch_(other.pitch_),
      loop_(other.loop_),
      spatialBlend_(other.spatialBlend_),
      playOnAwake_(other.playOnAwake_),
      maxDistance_(other.maxDistance_) {}

void AudioSource::setClip(std::shared_ptr<const AudioClip> clip) {
    clip_ = std::move(clip);
    time_ = 0.0f;
    ++generation_;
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

void AudioSource::play() {
    if (!clip_) {
        return;
    }
    playing_ = true;
    paused_ = false;
    time_ = 0.0f;
    ++generation_;
}

void AudioSource::stop() {
    playing_ = false;
    paused_ = false;
    time_ = 0.0f;
}

void AudioSource::pause() {
    if (playing_) {
        paused_ = true;
    }
}

void AudioSource::unPause() {
    paused_ = false;
}

void AudioSource::setTime(float seconds) {
    const float length = clip_ ? clip_->length() : 0.0f;
    time_ = std::clamp(seconds, 0.0f, length);
    ++generation_;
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
    if (!playing_ || paused_ || !clip_) {
        return;
    }
    const float length = clip_->length();
    time_ += dt * std::max(pitch_, 0.0f);
    if (time_ >= length) {
        if (loop_ && length > 0.0f) {
            time_ = std::fmod(time_, length);
        } else {
            stop();
        }
    }
}

void AudioSource::onEnabled() {
    Runtime::current().components<AudioSource>().add(*this);
    if (playOnAwake_ && clip_ && !playing_) {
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
    type.property("clip", &AudioSource::setClipPath)
        .field("volume", &AudioSource::volume_)
        .field("pitch", &AudioSource::pitch_)
        .field("loop", &AudioSource::loop_)
        .field("spatialBlend", &AudioSource::spatialBlend_)
        .field("playOnAwake", &AudioSource::playOnAwake_)
        .field("maxDistance", &AudioSource::maxDistance_);
}

}  // namespace engine
