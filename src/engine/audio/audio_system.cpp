/*
 * Once a frame, turns the enabled sources and the running one-shots into one list of voices and
 * hands it to the back end. The constructor hooks step() to the end of the frame, on unscaled
 * time, so slowed game time does not slow the sound's clock. Sources keep their own playback
 * state, while one-shots live here until their clip's length has passed. The pause-all flag and
 * the current system are shared by the whole file, outside any one instance.
 */
#include "engine/audio/audio_system.hpp"

#include <algorithm>

#include "engine/audio/audio_source.hpp"
#include "engine/core/class_state.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/core/time.hpp"
#include "engine/core/transform.hpp"
#include "engine/render/camera.hpp"

namespace engine {

namespace {
AudioSystem* currentSystem = nullptr;
bool allPaused = false;
// Clears only the pause; the current system is left to the constructor and destructor.
void resetAudio() {
    allPaused = false;
}
const ClassStateRegistration audioReset{&resetAudio};

// Slides from the listener at blend 0 to the source at 1: with the source 10 units away, a blend
// of 0.25 puts the sound 2.5 units off.
Vector3 apparentPlace(Vector3 listener, Vector3 source, float blend) {
    return listener + (source - listener) * blend;
}
}  // namespace

AudioSystem::AudioSystem(Runtime& runtime, std::unique_ptr<AudioBackend> backend)
    : runtime_(runtime),
      backend_(std::move(backend)),
      sources_(runtime.components<AudioSource>()),
      listeners_(runtime.components<AudioListener>()) {
    currentSystem = this;
    hook_ = runtime_.addHook(FramePhase::EndOfFrame, [this] { step(Time::unscaledDeltaTime()); });
}

AudioSystem::~AudioSystem() {
    // A system made later may have taken over as the current one, and destroying an older one must
    // not unset it.
    if (currentSystem == this) {
        currentSystem = nullptr;
    }
    // Without a runtime there is no hook left to take back, and runtime_ must not be touched.
    if (Runtime::exists()) {
        runtime_.removeHook(hook_);
    }
}

AudioSystem* AudioSystem::current() {
    return currentSystem;
}

// Never returns null: without OpenAL the device-free back end takes over, and step() runs as
// before.
std::unique_ptr<AudioBackend> AudioSystem::openDevice() {
    if (auto openal = openOpenAlBackend()) {
        return openal;
    }
    Log::warning("no sound device: playing without sound");
    return std::make_unique<NullAudioBackend>();
}

void AudioSystem::setPausedAll(bool paused) {
    allPaused = paused;
}

bool AudioSystem::pausedAll() {
    return allPaused;
}

// Only queues the sound; the next step() passes it to the back end. Refusing a null clip here lets
// step() ask each shot's clip for its length unchecked.
void AudioSystem::playOneShot(std::shared_ptr<const AudioClip> clip, Vector3 position, float volume,
                              float spatialBlend) {
    if (!clip) {
        return;
    }
    OneShot shot;
    shot.voice.id = nextId_++;
    shot.voice.clip = std::move(clip);
    shot.voice.gain = volume;
    shot.spatialBlend = spatialBlend;
    shot.source = position;
    oneShots_.push_back(std::move(shot));
}

void AudioSystem::step(float dt) {
    // The list is a member that is cleared and refilled, so its storage is reused from frame to
    // frame.
    Listening& listening = listening_;
    listening.voices.clear();
    listening.pausedAll = allPaused;
    listening.position = Vector3::zero();
    listening.rotation = Quaternion::identity();
    if (AudioListener* listener = listeners_.first()) {
        listening.position = listener->transform().position();
        listening.rotation = listener->transform().rotation();
    } else if (Camera* camera = Camera::main()) {
        listening.position = camera->transform().position();
        listening.rotation = camera->transform().rotation();
    }
    // While all is paused, time moves by zero: voices stay listed and marked paused, and no sound
    // ends.
    const float step = allPaused ? 0.0f : dt;
    sources_.forEach([&](AudioSource& source) {
        source.advance(step);
        // A paused source stays in the list so its voice keeps its place. One that is stopped, or
        // that ended in the advance() just above, drops out.
        if (!source.isPlaying() && !source.paused()) {
            return;
        }
        Voice voice;
        // A source's id is its address while it lives; one-shots count from 1 in a range of
        // their own, far below any address.
        voice.id = reinterpret_cast<std::uintptr_t>(&source);
        voice.clip = source.clip();
        voice.gain = source.volume();
        voice.pitch = source.pitch();
        voice.loop = source.loop();
        voice.position =
            apparentPlace(listening.position, source.transform().position(), source.spatialBlend());
        voice.maxDistance = source.maxDistance();
        voice.time = source.time();
        voice.paused = source.paused() || allPaused;
        voice.generation = source.generation();
        listening.voices.push_back(std::move(voice));
    });
    for (OneShot& shot : oneShots_) {
        shot.voice.time += step;
        shot.voice.paused = allPaused;
        shot.voice.position = apparentPlace(listening.position, shot.source, shot.spatialBlend);
    }
    // Finished shots go before the copying below, so the back end never gets a one-shot at or past
    // its end. One with an empty clip is removed in its first step without being sent.
    oneShots_.erase(std::remove_if(oneShots_.begin(), oneShots_.end(),
                                   [](const OneShot& shot) {
                                       return shot.voice.time >= shot.voice.clip->length();
                                   }),
                    oneShots_.end());
    for (const OneShot& shot : oneShots_) {
        listening.voices.push_back(shot.voice);
    }
    backend_->sync(listening);
}

}  // namespace engine
