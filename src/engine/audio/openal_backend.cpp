/*
 * Plays the voices handed over by each sync call through OpenAL. The voice list is compared with
 * the sources kept from earlier calls: a new id gets a source, a changed clip or generation
 * reloads it, and an id that is gone loses it. Samples are converted to 16 bits once per clip and
 * the buffer is kept for later voices. Opening the device makes its context current, which the
 * other OpenAL calls depend on.
 */
#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>

#include "engine/audio/audio_system.hpp"
#include "engine/core/log.hpp"

namespace engine {

namespace {
class OpenAlBackend : public AudioBackend {
  public:
    OpenAlBackend(ALCdevice* device, ALCcontext* context) : device_(device), context_(context) {}
    ~OpenAlBackend() override {
        // Sources go before buffers, because OpenAL refuses to delete a buffer that is still
        // attached to a source. The context must likewise stop being current before it is
        // destroyed, and the device closes last.
        for (auto& [id, source] : sources_) {
            alDeleteSources(1, &source.name);
        }
        for (auto& [clip, buffer] : buffers_) {
            alDeleteBuffers(1, &buffer.name);
        }
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context_);
        alcCloseDevice(device_);
    }

    const char* name() const override { return "OpenAL"; }

    // The list must hold every sound that should go on, paused ones included: an id left out is
    // stopped and its source deleted.
    void sync(const Listening& listening) override {
        const Vector3 p = listening.position;
        const Vector3 forward = listening.rotation * Vector3::forward();
        const Vector3 up = listening.rotation * Vector3::up();
        // OpenAL is right-handed: mirror Z.
        alListener3f(AL_POSITION, p.x, p.y, -p.z);
        const ALfloat orientation[6] = {forward.x, forward.y, -forward.z, up.x, up.y, -up.z};
        alListenerfv(AL_ORIENTATION, orientation);

        std::unordered_set<std::uint64_t> live;
        for (const Voice& voice : listening.voices) {
            live.insert(voice.id);
            Source& source = sources_[voice.id];
            if (!source.name) {
                alGenSources(1, &source.name);
                // Differs from the voice's generation on purpose, so that the test below loads the
                // new source.
                source.generation = voice.generation + 1;
            }
            const ALuint buffer = bufferFor(*voice.clip);
            // Only a new clip or generation applies voice.time; otherwise OpenAL keeps its own
            // playing position. The stop comes first because a buffer cannot be swapped on a
            // playing or paused source.
            if (source.clip != voice.clip.get() || source.generation != voice.generation) {
                alSourceStop(source.name);
                alSourcei(source.name, AL_BUFFER, static_cast<ALint>(buffer));
                alSourcef(source.name, AL_SEC_OFFSET, voice.time);
                source.clip = voice.clip.get();
                source.generation = voice.generation;
                source.started = false;
            }
            alSourcef(source.name, AL_GAIN, voice.gain);
            // OpenAL rejects a pitch of zero or below, so 0.01 is the least it is given.
            alSourcef(source.name, AL_PITCH, std::max(voice.pitch, 0.01f));
            alSourcei(source.name, AL_LOOPING, voice.loop ? AL_TRUE : AL_FALSE);
            alSource3f(source.name, AL_POSITION, voice.position.x, voice.position.y,
                       -voice.position.z);
            alSourcef(source.name, AL_MAX_DISTANCE, voice.maxDistance);
            alSourcef(source.name, AL_REFERENCE_DISTANCE, 1.0f);
            ALint state = AL_STOPPED;
            alGetSourcei(source.name, AL_SOURCE_STATE, &state);
            // A voice that arrives paused stays unstarted until it is resumed. A source that ran
            // to its end is stopped with started still true, so it does not play again until a
            // reload clears the flag.
            if (voice.paused) {
                if (state == AL_PLAYING) {
                    alSourcePause(source.name);
                }
            } else if (state != AL_PLAYING && (!source.started || state == AL_PAUSED)) {
                alSourcePlay(source.name);
                source.started = true;
            }
        }
        // Erasing returns the next iterator, so only the other branch advances.
        for (auto it = sources_.begin(); it != sources_.end();) {
            if (!live.count(it->first)) {
                alSourceStop(it->second.name);
                alDeleteSources(1, &it->second.name);
                it = sources_.erase(it);
            } else {
                ++it;
            }
        }
    }

  private:
    struct Source {
        ALuint name = 0;
        const AudioClip* clip = nullptr;
        std::uint64_t generation = 0;
        bool started = false;
    };
    struct Buffer {
        ALuint name = 0;
        std::weak_ptr<const AudioClip> clip;
    };

    // Returns the clip's buffer, filling it on first use; voices that share a clip share one
    // buffer.
    ALuint bufferFor(const AudioClip& clip) {
        Buffer& buffer = buffers_[&clip];
        if (buffer.name) {
            return buffer.name;
        }
        alGenBuffers(1, &buffer.name);
        const std::vector<float>& samples = clip.pcm();  // a long clip decodes here, once
        std::vector<std::int16_t> pcm(samples.size());
        for (std::size_t i = 0; i < pcm.size(); ++i) {
            // Clamped first, since converting a float beyond the 16-bit range is undefined: 1.5
            // becomes 32767 and -1 becomes -32767.
            pcm[i] = static_cast<std::int16_t>(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f);
        }
        // OpenAL positions mono buffers only; a stereo clip is heard the same wherever its voice
        // is.
        alBufferData(buffer.name, clip.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16,
                     pcm.data(), static_cast<ALsizei>(pcm.size() * sizeof(std::int16_t)),
                     clip.frequency);
        return buffer.name;
    }

    ALCdevice* device_;
    ALCcontext* context_;
    std::unordered_map<std::uint64_t, Source> sources_;
    std::unordered_map<const AudioClip*, Buffer> buffers_;
};
}  // namespace

std::unique_ptr<AudioBackend> openOpenAlBackend() {
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) {
        return nullptr;
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    // Each failure releases what was opened so far, so a null result leaves nothing behind.
    if (!context || !alcMakeContextCurrent(context)) {
        if (context) {
            alcDestroyContext(context);
        }
        alcCloseDevice(device);
        return nullptr;
    }
    // Gain falls in a straight line from full at the reference distance to zero at the maximum.
    // With 1 and 50, a voice 25.5 away plays at half gain.
    alDistanceModel(AL_LINEAR_DISTANCE_CLAMPED);
    Log::log(std::string("sound through ") + alcGetString(device, ALC_DEVICE_SPECIFIER));
    return std::make_unique<OpenAlBackend>(device, context);
}

}  // namespace engine
