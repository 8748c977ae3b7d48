#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Decoded sound: interleaved float samples in -1..1.
struct AudioClip {
    std::string name;
    int channels = 1;
    int frequency = 44100;
    std::vector<float> samples;

    std::size_t frameCount() const {
        return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0;
    }
    float length() const {
        return frequency > 0 ? static_cast<float>(frameCount()) / static_cast<float>(frequency)
                             : 0.0f;
    }

    // No WAV file may be larger (ten minutes of CD-quality stereo).
    static constexpr std::size_t MAX_WAV_BYTES = 128u << 20;

    // OGG Vorbis or 16-bit PCM WAV; null with an error logged when the file cannot be read.
    static std::shared_ptr<const AudioClip> loadFile(const std::filesystem::path& file);
    // A clip by resource path ("Sounds/Hit", "Music/Menu"), found as .ogg or .wav below the
    // current resources' folder; loaded once and shared. Null with one error when missing.
    static std::shared_ptr<const AudioClip> load(std::string_view path);
    static void reset();
};

// Writes 16-bit PCM; the generators and tests use it.
bool writeWav(const std::filesystem::path& file, const AudioClip& clip);

}  // namespace engine
