// A music track. Started: the clip plays flat, faded in (or muted and waiting while music is off).
// Each frame: the end fade starts FadeTime before the clip's end; a source that has stopped while
// not waiting ends the track; the volume follows the settings. The per-frame refresh writes the
// source's volume only while no fader runs and the track is not waiting, so fades and the muted
// pause are heard as they are; a fade-in in progress retargets to the new full volume.
#include "audio/custom_music_source.hpp"

#include "audio/music_player.hpp"
#include "audio/playable_volume.hpp"
#include "audio/user_settings.hpp"
#include "engine/content/type_registry.hpp"
#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/scene_object.hpp"

void CustomMusicSource::describe(engine::FieldSetBuilder<CustomMusicSource>& type) {
    type.field("Fade", &CustomMusicSource::Fade)
        .field("MaxVolume", &CustomMusicSource::MaxVolume)
        .field("FadeTime", &CustomMusicSource::FadeTime);
}

void CustomMusicSource::onCreated() {
    musicChanged_ = UserSettings::MusicChanged().subscribe([this] { OnMusicChanged(); });
    volumeChanged_ = UserSettings::MusicVolumeChanged().subscribe([this] { RefreshVolume(); });
}

void CustomMusicSource::onDestroyed() {
    UserSettings::MusicChanged().unsubscribe(musicChanged_);
    UserSettings::MusicVolumeChanged().unsubscribe(volumeChanged_);
}

float CustomMusicSource::CurrentVolume() const {
    const engine::AudioSource* source = s.get();
    return source ? source->volume() : 0.0f;
}

bool CustomMusicSource::FaderRunning() const {
    const AudioFader* running = fader.get();
    return running && running->Running();
}

void CustomMusicSource::onStart() {
    s = engine::Ref<engine::AudioSource>(object().getComponent<engine::AudioSource>());
    engine::AudioSource* source = s.get();
    if (!source) {
        engine::Log::error("CustomMusicSource: the track \"" + object().name() +
                           "\" has no audio source");
        ended_ = true;
        engine::Runtime::current().destroy(object());
        return;
    }
    source->setClip(Clip);
    source->setSpatialBlend(0.0f);
    source->setLoop(false);
    if (Fade) {
        StartFader(0.0f, MaxVolume, false);
    } else {
        source->setVolume(PlayableVolume(MaxVolume));
    }
    if (MusicPlayer::Instance() && !UserSettings::IsMusicEnabled()) {
        RemoveFader();
        source->setVolume(0.0f);
        Wait = true;
    }
    if (MusicPlayer::Instance()) {
        RefreshVolume();
    }
    source->play();
}

void CustomMusicSource::update() {
    engine::AudioSource* source = s.get();
    if (!source || ended_) {
        return;
    }
    const float length = Clip ? Clip->length() : 0.0f;
    if (!FaderRunning() && !stop && source->time() > length - (Fade ? FadeTime : 0.0f)) {
        EndFade();
    }
    if (!source->isPlaying() && !Wait) {
        ended_ = true;
        if (MusicPlayer* player = MusicPlayer::Instance()) {
            player->OnTrackEnd(this);
        }
        engine::Runtime::current().destroy(object());
        return;
    }
    RefreshVolume();
}

void CustomMusicSource::RefreshVolume() {
    const MusicPlayer* player = MusicPlayer::Instance();
    MaxVolume = UserSettings::MusicVolume() * (player ? player->Volume : 1.0f);
    engine::AudioSource* source = s.get();
    if (!source) {
        return;
    }
    AudioFader* running = fader.get();
    if (running && running->Running()) {
        if (!running->StopOnEnd && !Wait && running->To > 0.0f) {
            running->To = MaxVolume;  // a fade-in heads for the volume as it is now
        }
        return;
    }
    if (!Wait && !stop) {
        source->setVolume(PlayableVolume(MaxVolume));
    }
}

void CustomMusicSource::EndFade() {
    engine::AudioSource* source = s.get();
    if (!source) {
        return;
    }
    if (Fade) {
        StartFader(CurrentVolume(), 0.0f, true);
    } else {
        RemoveFader();
        source->setVolume(0.0f);
        source->stop();
    }
}

void CustomMusicSource::Stop() {
    Wait = false;
    stop = true;
    EndFade();
}

void CustomMusicSource::OnMusicChanged() {
    engine::AudioSource* source = s.get();
    if (!source) {
        return;
    }
    if (!UserSettings::IsMusicEnabled()) {
        if (Wait) {
            return;
        }
        if (!stop) {
            if (Fade) {
                StartFader(CurrentVolume(), 0.0f, false);
                wait_time = source->time() + FadeTime;
            } else {
                source->setVolume(0.0f);
                wait_time = source->time();
            }
        }
        Wait = true;
        return;
    }
    if (!Wait) {
        return;
    }
    if (!stop) {
        RemoveFader();
        source->setVolume(PlayableVolume(MaxVolume));
        source->setTime(wait_time);
    }
    Wait = false;
}

void CustomMusicSource::RemoveFader() {
    if (AudioFader* running = fader.get()) {
        running->setEnabled(false);
        engine::Runtime::current().destroy(*running);
    }
    fader.reset();
}

void CustomMusicSource::StartFader(float from, float to, bool stopAtEnd) {
    RemoveFader();
    if (from == to) {
        if (stopAtEnd) {
            if (engine::AudioSource* source = s.get()) {
                source->stop();
            }
        }
        return;
    }
    if (engine::AudioSource* source = s.get()) {
        source->setVolume(
            PlayableVolume(from));  // heard from this frame on, before the fader starts
    }
    AudioFader& made = object().addComponent<AudioFader>();
    made.From = from;
    made.To = to;
    made.FadeTime = FadeTime;
    made.StopOnEnd = stopAtEnd;
    fader = engine::Ref<AudioFader>(&made);
}
