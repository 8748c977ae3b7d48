#include "engine/audio/audio_clip.hpp"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <span>
#include <unordered_map>

#include "engine/content/resources.hpp"
#include "engine/core/class_state.hpp"
#include "engine/core/content_path.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/file_io.hpp"

namespace engine {

namespace {
std::unordered_map<std::string, std::shared_ptr<const AudioClip>>& cache() {
    static std::unordered_map<std::string, std::shared_ptr<const AudioClip>> clips;
    return clips;
}
const ClassStateRegistration clipReset{&AudioClip::reset};

std::uint32_t read32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t read16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

std::shared_ptr<AudioClip> decodeWav(const std::string& bytes) {
    const std::span<const unsigned char> data(reinterpret_cast<const unsigned char*>(bytes.data()),
                                              bytes.size());
    if (data.size() < 12 || std::memcmp(data.data(), "RIFF", 4) != 0 ||
        std::memcmp(data.data() + 8, "WAVE", 4) != 0) {
        return nullptr;
    }
    auto clip = std::make_shared<AudioClip>();
    int bits = 0;
    bool haveFormat = false;
    std::size_t at = 12;
    while (at + 8 <= data.size()) {
        const std::uint32_t size = read32(data.data() + at + 4);
        const unsigned char* body = data.data() + at + 8;
        if (at + 8 + size > data.size()) {
            break;
        }
        if (std::memcmp(data.data() + at, "fmt ", 4) == 0 && size >= 16) {
            if (read16(body) != 1) {
                return nullptr;  // only plain PCM
            }
            clip->channels = read16(body + 2);
            clip->frequency = static_cast<int>(read32(body + 4));
            bits = read16(body + 14);
            haveFormat = true;
        } else if (std::memcmp(data.data() + at, "data", 4) == 0 && haveFormat) {
            if (bits == 16) {
                clip->samples.resize(size / 2);
                for (std::size_t i = 0; i < clip->samples.size(); ++i) {
                    const auto v = static_cast<std::int16_t>(read16(body + i * 2));
                    clip->samples[i] = static_cast<float>(v) / 32768.0f;
                }
            } else if (bits == 8) {
                clip->samples.resize(size);
                for (std::size_t i = 0; i < size; ++i) {
                    clip->samples[i] = (static_cast<float>(body[i]) - 128.0f) / 128.0f;
                }
            } else {
                return nullptr;
            }
            return clip->channels > 0 ? clip : nullptr;
        }
        at += 8 + size + (size & 1u);
    }
    return nullptr;
}

std::shared_ptr<AudioClip> loadOgg(const std::filesystem::path& file) {
    OggVorbis_File vorbis;
    if (ov_fopen(file.string().c_str(), &vorbis) != 0) {
        return nullptr;
    }
    auto clip = std::make_shared<AudioClip>();
    const vorbis_info* info = ov_info(&vorbis, -1);
    clip->channels = info->channels;
    clip->frequency = static_cast<int>(info->rate);
    float** pcm = nullptr;
    int section = 0;
    for (;;) {
        const long frames = ov_read_float(&vorbis, &pcm, 4096, &section);
        if (frames <= 0) {
            break;
        }
        for (long f = 0; f < frames; ++f) {
            for (int c = 0; c < clip->channels; ++c) {
                clip->samples.push_back(pcm[c][f]);
            }
        }
    }
    ov_clear(&vorbis);
    return clip;
}
}  // namespace

std::shared_ptr<const AudioClip> AudioClip::loadFile(const std::filesystem::path& file) {
    std::shared_ptr<AudioClip> clip;
    if (file.extension() == ".ogg") {
        clip = loadOgg(file);
    } else {
        const Result<std::string> bytes = readFile(file, MAX_WAV_BYTES);
        if (!bytes) {
            Log::error("cannot read the sound: " + bytes.error());
            return nullptr;
        }
        clip = decodeWav(*bytes);
    }
    if (!clip) {
        Log::error("cannot read the sound " + file.string());
        return nullptr;
    }
    clip->name = file.stem().string();
    return clip;
}

std::shared_ptr<const AudioClip> AudioClip::load(std::string_view path) {
    auto& clips = cache();
    const std::string key(path);
    auto found = clips.find(key);
    if (found != clips.end()) {
        return found->second;
    }
    std::shared_ptr<const AudioClip> clip;
    if (!isSafeContentPath(key)) {
        Log::error("the sound path \"" + key + "\" must stay inside the resources folder");
    } else if (Resources::exists()) {
        bool present = false;
        for (const char* extension : {".ogg", ".wav"}) {
            const auto file = contentFile(Resources::current().resourcesFolder(), key, extension);
            std::error_code error;
            if (file && std::filesystem::exists(*file, error)) {
                // A file that cannot be read is reported by loadFile.
                clip = loadFile(*file);
                present = true;
                break;
            }
        }
        if (!present) {
            Log::error("no sound at the resource path \"" + key + "\"");
        }
    } else {
        Log::error("no resources to load the sound \"" + key + "\" from");
    }
    // Misses are remembered too, so a missing sound is reported once.
    clips[key] = clip;
    return clip;
}

void AudioClip::reset() {
    cache().clear();
}

bool writeWav(const std::filesystem::path& file, const AudioClip& clip) {
    std::ofstream out(file, std::ios::binary);
    if (!out) {
        return false;
    }
    auto put32 = [&](std::uint32_t v) {
        const char b[4] = {static_cast<char>(v), static_cast<char>(v >> 8),
                           static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
        out.write(b, 4);
    };
    auto put16 = [&](std::uint16_t v) {
        const char b[2] = {static_cast<char>(v), static_cast<char>(v >> 8)};
        out.write(b, 2);
    };
    const auto bytes = static_cast<std::uint32_t>(clip.samples.size() * 2);
    out.write("RIFF", 4);
    put32(36 + bytes);
    out.write("WAVEfmt ", 8);
    put32(16);
    put16(1);
    put16(static_cast<std::uint16_t>(clip.channels));
    put32(static_cast<std::uint32_t>(clip.frequency));
    put32(static_cast<std::uint32_t>(clip.frequency * clip.channels * 2));
    put16(static_cast<std::uint16_t>(clip.channels * 2));
    put16(16);
    out.write("data", 4);
    put32(bytes);
    for (float s : clip.samples) {
        const float c = std::clamp(s, -1.0f, 1.0f);
        put16(static_cast<std::uint16_t>(static_cast<std::int16_t>(c * 32767.0f)));
    }
    return static_cast<bool>(out);
}

}  // namespace engine
