#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.hpp"
#include "engine/core/runtime.hpp"
#include "engine/math/quaternion.hpp"
#include "engine/math/vector.hpp"

namespace engine {

class AudioSource;
class AudioListener;

// One sound as the back end should play it now.
struct Voice {
    std::uint64_t id = 0;  // stable while the sound plays
    std::shared_ptr<const AudioClip> clip;
    float gain = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    Vector3 position;  // where it seems to be, in world space
    float maxDistance = 50.0f;
    float time = 0.0f;
    bool paused = false;
    std::uint64_t generation = 0;  // changes when it starts again or jumps
};

struct Listening {
    Vector3 position;
    Quaternion rotation;
    bool pausedAll = false;
    std::vector<Voice> voices;
};

class AudioBackend {
  public:
    virtual ~AudioBackend() = default;
    virtual const char* name() const = 0;
    // Called once a frame with every sound that should be heard.
    virtual void sync(const Listening& listening) = 0;
};

// Plays nothing; keeps what it was told so that tests can check it.
class NullAudioBackend : public AudioBackend {
  public:
    const char* name() const override { return "none"; }
    void sync(const Listening& listening) override { last_ = listening; }
    const Listening& last() const { return last_; }

  private:
    Listening last_;
};

// The sounds of the loaded scenes: advances sources in the end-of-frame phase by real frame time
// (paused while everything is paused) and hands the result to a back end.
class AudioSystem {
  public:
    AudioSystem(Runtime& runtime, std::unique_ptr<AudioBackend> backend);
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;
    ~AudioSystem();

    static AudioSystem* current();
    // OpenAL Soft on the default device; without one, the device-free back end, with a warning.
    static std::unique_ptr<AudioBackend> openDevice();

    // Pausing all audio stops every source and one-shot where it is, until resumed.
    static void setPausedAll(bool paused);
    static bool pausedAll();

    AudioBackend& backend() const { return *backend_; }
    // A one-shot not tied to a source (it keeps playing if the source goes away).
    void playOneShot(std::shared_ptr<const AudioClip> clip, Vector3 position, float volume,
                     float spatialBlend);
    std::size_t oneShotCount() const { return oneShots_.size(); }
    // One step by hand, as the frame hook does it.
    void step(float dt);

  private:
    struct OneShot {
        Voice voice;
        float spatialBlend = 0.0f;
        Vector3 source;
    };

    Runtime& runtime_;
    std::unique_ptr<AudioBackend> backend_;
    Runtime::HookId hook_ = 0;
    ComponentList<AudioSource>& sources_;
    ComponentList<AudioListener>& listeners_;
    // Kept from frame to frame, so that a steady step allocates nothing.
    Listening listening_;
    std::vector<OneShot> oneShots_;
    std::uint64_t nextId_ = 1;
    double lastRealtime_ = -1.0;
};

// The back end on OpenAL Soft; null when no device opens.
std::unique_ptr<AudioBackend> openOpenAlBackend();

}  // namespace engine
