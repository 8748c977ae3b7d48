// A sound object. Started: it takes its source (an object without one removes itself) and plays
// at once, later, or not at all. A play puts a random loop clip on the source when looping,
// plays it while sound is on, then schedules the next loop or the object's removal at the clip's
// end plus a second. Stopping and pausing cancel what is scheduled.
#include "audio/custom_audio_source.hpp"

#include "audio/playable_volume.hpp"
#include "audio/user_settings.hpp"
#include "engine/content/type_registry.hpp"
#include "engine/core/random.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/scene_object.hpp"

void CustomAudioSource::describe(engine::FieldSetBuilder<CustomAudioSource>& type) {
    type.field("DelayedStart", &CustomAudioSource::DelayedStart)
        .field("IsAutoPlay", &CustomAudioSource::IsAutoPlay)
        .field("IsDestroyOnEnd", &CustomAudioSource::IsDestroyOnEnd)
        .field("IsCustomLoop", &CustomAudioSource::IsCustomLoop)
        .field("LoopInterval", &CustomAudioSource::LoopInterval)
        .property("LoopSounds", &CustomAudioSource::SetLoopSoundPaths,
                  &CustomAudioSource::LoopSoundPaths);
}

// Clips that fail to load are left out, so LoopSounds can be shorter than the path list and their
// indices need not match. The paths are kept whole for LoopSoundPaths to return.
void CustomAudioSource::SetLoopSoundPaths(std::vector<std::string> paths) {
    loopSoundPaths_ = std::move(paths);
    LoopSounds.clear();
    for (const std::string& path : loopSoundPaths_) {
        if (auto clip = engine::AudioClip::load(path)) {
            LoopSounds.push_back(std::move(clip));
        }
    }
}

// Both handlers look the source up at each event, and do nothing until onStart has found it. The
// volume is worked out from preferredVolume each time, so repeated changes don't compound: 0.5 at
// a user volume of 0.4 asks for 0.2.
void CustomAudioSource::onCreated() {
    volumeChanged_ = UserSettings::SoundVolumeChanged().subscribe([this] {
        if (engine::AudioSource* own = source.get()) {
            own->setVolume(PlayableVolume(preferredVolume * UserSettings::SoundVolume()));
        }
    });
    soundChanged_ = UserSettings::SoundChanged().subscribe([this] {
        if (engine::AudioSource* own = source.get()) {
            own->setEnabled(UserSettings::IsSoundEnabled());
        }
    });
}

void CustomAudioSource::onDestroyed() {
    // The handlers capture this, so they must not stay subscribed once the component is gone.
    UserSettings::SoundVolumeChanged().unsubscribe(volumeChanged_);
    UserSettings::SoundChanged().unsubscribe(soundChanged_);
}

void CustomAudioSource::onStart() {
    source = engine::Ref<engine::AudioSource>(object().getComponent<engine::AudioSource>());
    engine::AudioSource* own = source.get();
    if (!own) {
        engine::Runtime::current().destroy(object());
        return;
    }
    // The source's own volume is taken before any settings change has scaled it; it is the base
    // for the later ones.
    preferredVolume = own->volume();
    if (!IsAutoPlay) {
        own->setEnabled(false);
        return;
    }
    if (DelayedStart > 0.0f) {
        own->setEnabled(false);
        scheduled_ = startSequence(PlayAfter(DelayedStart, true));
    } else {
        InternalPlay();
    }
}

// With internal set the sound plays right after the wait; otherwise it goes through Play, which
// adds DelayedStart again. With a DelayedStart of 2 and a LoopInterval of 3, an automatic loop
// therefore plays at 2, 7 and 12 seconds.
engine::Sequence CustomAudioSource::PlayAfter(float seconds, bool internal) {
    co_await engine::waitSeconds(seconds);
    if (internal) {
        InternalPlay();
    } else {
        Play();
    }
}

void CustomAudioSource::InternalPlay() {
    engine::AudioSource* own = source.get();
    if (!own) {
        return;
    }
    if (UserSettings::IsSoundEnabled()) {
        // Without loaded loop clips the source keeps the clip it already has.
        if (IsCustomLoop && !LoopSounds.empty()) {
            const int pick = engine::Random::range(0, static_cast<int>(LoopSounds.size()));
            own->setClip(LoopSounds[static_cast<std::size_t>(pick)]);
        }
        own->setEnabled(true);
        own->play();
    } else {
        own->setEnabled(false);
    }
    // The loop is scheduled even while sound is off, so it goes on ticking silently and is heard
    // again at a later round once sound is on. A custom loop also takes precedence over
    // IsDestroyOnEnd, which then acts only in Stop.
    if (IsCustomLoop) {
        scheduled_ = startSequence(PlayAfter(LoopInterval, false));
    } else if (IsDestroyOnEnd) {
        // A clip of 2.5 seconds has its object removed after 3.5; without a clip it goes after 1.
        const float length = own->clip() ? own->clip()->length() : 0.0f;
        engine::Runtime::current().destroy(object(), length + 1.0f);
    }
}

void CustomAudioSource::Play() {
    if (DelayedStart > 0.0f) {
        scheduled_ = startSequence(PlayAfter(DelayedStart, true));
    } else {
        InternalPlay();
    }
}

void CustomAudioSource::Stop() {
    // Cancelled first, so that a waiting start or loop round can't set the sound going again.
    scheduled_.stop();
    if (engine::AudioSource* own = source.get()) {
        own->stop();
    }
    if (IsDestroyOnEnd) {
        engine::Runtime::current().destroy(object());
    }
}

void CustomAudioSource::Pause() {
    scheduled_.stop();
    engine::AudioSource* own = source.get();
    if (own && own->isPlaying()) {
        // Only a sound that was actually playing is marked for Resume.
        isNeedToContinue = true;
        own->pause();
    }
}

// Goes through InternalPlay, so a custom loop picks a clip anew and schedules its next round
// again. Clearing the mark makes a second call do nothing.
void CustomAudioSource::Resume() {
    if (isNeedToContinue) {
        isNeedToContinue = false;
        InternalPlay();
    }
}
