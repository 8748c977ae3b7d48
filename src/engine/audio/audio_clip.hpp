#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A sound: interleaved float samples in -1..1. Long Ogg clips (music) keep their compressed
// bytes when loaded and decode when first played, so loading a list of tracks costs little;
// their length is known from the start.
struct AudioClip {
    std::string name;
    int channels = 1;
    int frequency = 44100;
    // Empty for a long clip until it is decoded; read them through pcm().
    std::vector<float> samples;

    std::size_t frameCount() const;
    float length() const {
        return frequency > 0 ? static_cast<float>(frameCount()) / static_cast<float>(frequency)
                             : 0.0f;
    }
    // Whether the samples are there (always, but for a long clip not yet played).
    bool decoded() const;
    // The samples, decoded first when needed. Decoding happens once; a clip that turns out not
    // to decode logs one error and gives no samples.
    const std::vector<float>& pcm() const;

    // No WAV or Ogg file may be larger (ten minutes of CD-quality stereo).
    static constexpr std::size_t MAX_WAV_BYTES = 128u << 20;
    // Ogg clips longer than this decode on first play.
    static constexpr float DECODE_ON_PLAY_SECONDS = 8.0f;

    // Keeps compressed bytes until the first pcm(); shared by copies of the clip.
    struct Deferred;
    std::shared_ptr<Deferred> deferred;

    // OGG Vorbis or 16-bit PCM WAV; null with an error logged when the file cannot be read.
    // A long Ogg clip is only opened here (its header read); it decodes on first play.
    static std::shared_ptr<const AudioClip> loadFile(const std::filesystem::path& file);
    // A clip by resource path ("Sounds/Hit", "Music/Menu"), found as .ogg or .wav below the
    // current resources' folder; loaded once and shared. Null with one error when missing.
    static std::shared_ptr<const AudioClip> load(std::string_view path);
    static void reset();
};

// Writes 16-bit PCM; the generators and tests use it.
bool writeWav(const std::filesystem::path& file, const AudioClip& clip);

}  // namespace engine
