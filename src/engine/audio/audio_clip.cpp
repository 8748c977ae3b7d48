// Reading sounds: the file's bytes come through readFile; WAV is decoded at once, Ogg Vorbis is
// opened from memory and decoded at once when short, while a long clip keeps its compressed
// bytes and its announced length and decodes on the first call for its samples (the first play).
// Clips by resource path are cached, misses included.
#include "engine/audio/audio_clip.hpp"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <mutex>
#include <span>
#include <unordered_map>

#include "engine/content/resources.hpp"
#include "engine/core/class_state.hpp"
#include "engine/core/content_path.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/file_io.hpp"

namespace engine {

namespace {
// Built on first use, so a call made during static initialisation still finds a live map. A null
// value records a path that failed to load.
std::unordered_map<std::string, std::shared_ptr<const AudioClip>>& cache() {
    static std::unordered_map<std::string, std::shared_ptr<const AudioClip>> clips;
    return clips;
}
const ClassStateRegistration clipReset{&AudioClip::reset};

// Puts the number together from single bytes, lowest first as RIFF stores it, so neither the
// machine's byte order nor the alignment of p matters. The casts come before the shifts because a
// high byte shifted by 24 would not fit a signed int.
std::uint32_t read32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t read16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

// Walks the chunks behind the 12-byte RIFF header, takes the format from "fmt " and returns at the
// first "data" chunk after it. Chunks of other kinds are stepped over. The result is null when the
// format is unsupported or no usable data chunk turns up.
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
        // A chunk that claims more bytes than the file has ends the walk, so a truncated data
        // chunk gives null and not a partial sound.
        if (at + 8 + size > data.size()) {
            break;
        }
        // The fields read below reach up to byte 16 of the body, so a shorter format chunk is
        // passed over.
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
                // The division drops an odd last byte, which could not form a whole sample.
                clip->samples.resize(size / 2);
                for (std::size_t i = 0; i < clip->samples.size(); ++i) {
                    const auto v = static_cast<std::int16_t>(read16(body + i * 2));
                    // Dividing by 32768 maps -32768 to exactly -1, while 32767 ends just below 1.
                    clip->samples[i] = static_cast<float>(v) / 32768.0f;
                }
            } else if (bits == 8) {
                clip->samples.resize(size);
                for (std::size_t i = 0; i < size; ++i) {
                    // Eight-bit WAV samples are unsigned with silence at 128: 0 becomes -1, 128
                    // becomes 0 and 255 about 0.992.
                    clip->samples[i] = (static_cast<float>(body[i]) - 128.0f) / 128.0f;
                }
            } else {
                return nullptr;
            }
            return clip->channels > 0 ? clip : nullptr;
        }
        // RIFF pads chunks to an even length without counting the pad byte in the size. A chunk of
        // size 5 therefore moves on by 8 + 5 + 1 = 14 bytes.
        at += 8 + size + (size & 1u);
    }
    return nullptr;
}

// Ogg Vorbis read from memory, so that the bytes come through readFile like every other file.
struct MemoryReader {
    // Not owned: the string must stay alive and unmoved while a stream reads through it.
    const std::string* bytes;
    std::size_t at = 0;
};

// Follows the contract of fread: it returns the number of whole items copied, and zero at the end
// of the bytes, which vorbisfile takes as the end of the file.
std::size_t readMemory(void* target, std::size_t size, std::size_t count, void* source) {
    auto* reader = static_cast<MemoryReader*>(source);
    const std::size_t wanted = size * count;
    // Cannot wrap below zero, because neither reading nor seeking moves the position past the end.
    const std::size_t left = reader->bytes->size() - reader->at;
    const std::size_t taken = std::min(wanted, left);
    std::memcpy(target, reader->bytes->data() + reader->at, taken);
    reader->at += taken;
    return size > 0 ? taken / size : 0;
}

// Returns 0 on success and -1 on failure like fseek, and a refused seek leaves the position where
// it was.
int seekMemory(void* source, ogg_int64_t offset, int whence) {
    auto* reader = static_cast<MemoryReader*>(source);
    const auto size = static_cast<ogg_int64_t>(reader->bytes->size());
    ogg_int64_t base = 0;
    if (whence == SEEK_CUR) {
        base = static_cast<ogg_int64_t>(reader->at);
    } else if (whence == SEEK_END) {
        base = size;
    }
    const ogg_int64_t target = base + offset;
    // Landing exactly on the end is allowed, since vorbisfile seeks there to find the length of
    // the stream.
    if (target < 0 || target > size) {
        return -1;
    }
    reader->at = static_cast<std::size_t>(target);
    return 0;
}

long tellMemory(void* source) {
    return static_cast<long>(static_cast<MemoryReader*>(source)->at);
}

// The null entry is the close callback: the reader owns nothing that would need closing.
const ov_callbacks MEMORY_CALLBACKS{readMemory, seekMemory, nullptr, tellMemory};

// An open Vorbis stream over bytes that outlive it.
class OggStream {
  public:
    explicit OggStream(const std::string& bytes) : reader_{&bytes} {
        open_ = ov_open_callbacks(&reader_, &vorbis_, nullptr, 0, MEMORY_CALLBACKS) == 0;
    }
    ~OggStream() {
        if (open_) {
            ov_clear(&vorbis_);
        }
    }
    // The open Vorbis file holds a pointer to this object's own reader_, so a copy would go on
    // reading through the original's.
    OggStream(const OggStream&) = delete;
    OggStream& operator=(const OggStream&) = delete;

    bool open() const { return open_; }
    OggVorbis_File& file() { return vorbis_; }

  private:
    MemoryReader reader_;
    OggVorbis_File vorbis_{};
    bool open_ = false;
};

// Fills `samples` with the whole stream; false when it breaks off with an error.
bool decodeOgg(OggStream& stream, int channels, std::vector<float>& samples) {
    float** pcm = nullptr;
    int section = 0;
    for (;;) {
        // The decoder hands out one array per channel, and the loops below interleave them: stereo
        // comes out as left 0, right 0, left 1, right 1. The count is in frames, at most 4096 a
        // call, with zero at the end and a negative number for an error.
        const long frames = ov_read_float(&stream.file(), &pcm, 4096, &section);
        if (frames == OV_HOLE) {
            continue;  // a gap in the data: skip it, as players do
        }
        if (frames < 0) {
            return false;
        }
        if (frames == 0) {
            return true;
        }
        for (long f = 0; f < frames; ++f) {
            for (int c = 0; c < channels; ++c) {
                samples.push_back(pcm[c][f]);
            }
        }
    }
}
}  // namespace

// Filled by loadOgg and used up by the first pcm(), which trades the compressed bytes for samples.
struct AudioClip::Deferred {
    // Kept after loading only to name the sound if decoding fails later.
    std::filesystem::path file;
    std::string bytes;
    // The length the stream announced; frameCount() goes on answering with it after decoding too.
    std::size_t frames = 0;
    // Lets the first caller decode while others that arrive meanwhile wait for the result.
    std::once_flag decoding;
    bool done = false;
    std::vector<float> samples;
};

namespace {
// Takes the bytes by value, because a long clip moves them on into its Deferred and a short one
// drops them on return.
std::shared_ptr<AudioClip> loadOgg(const std::filesystem::path& file, std::string bytes) {
    auto clip = std::make_shared<AudioClip>();
    std::size_t frames = 0;
    {
        // The stream points into bytes, so this block must close it before the string is moved
        // away below.
        OggStream stream(bytes);
        if (!stream.open()) {
            return nullptr;
        }
        const vorbis_info* info = ov_info(&stream.file(), -1);
        if (!info || info->channels <= 0 || info->rate <= 0) {
            return nullptr;
        }
        clip->channels = info->channels;
        clip->frequency = static_cast<int>(info->rate);
        const ogg_int64_t total = ov_pcm_total(&stream.file(), -1);
        // A stream that cannot tell its length reports a negative total. It then counts as 0
        // frames and 0 seconds, and so is decoded at once.
        frames = total > 0 ? static_cast<std::size_t>(total) : 0;
        const float seconds = static_cast<float>(frames) / static_cast<float>(clip->frequency);
        // At 44100 Hz, 352800 frames last exactly 8 seconds and are decoded here, while 441000
        // frames last 10 seconds and wait for the first play.
        if (seconds <= AudioClip::DECODE_ON_PLAY_SECONDS) {
            clip->samples.reserve(frames * static_cast<std::size_t>(clip->channels));
            if (!decodeOgg(stream, clip->channels, clip->samples)) {
                return nullptr;
            }
            return clip;
        }
    }
    clip->deferred = std::make_shared<AudioClip::Deferred>();
    clip->deferred->file = file;
    clip->deferred->bytes = std::move(bytes);
    clip->deferred->frames = frames;
    return clip;
}
}  // namespace

// Never starts decoding, so asking a long clip for its length stays cheap. For a short clip, 88200
// stereo samples make 44100 frames.
std::size_t AudioClip::frameCount() const {
    if (deferred) {
        return deferred->frames;
    }
    return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0;
}

bool AudioClip::decoded() const {
    return !deferred || deferred->done;
}

// The reference points into the clip or its Deferred, so the caller must keep the clip alive while
// using it. A long clip's own samples member stays empty even after decoding.
const std::vector<float>& AudioClip::pcm() const {
    if (!deferred) {
        return samples;
    }
    Deferred& later = *deferred;
    std::call_once(later.decoding, [&] {
        {
            // The inner block closes the stream before the bytes it reads from are released.
            OggStream stream(later.bytes);
            later.samples.reserve(later.frames * static_cast<std::size_t>(channels));
            if (!stream.open() || !decodeOgg(stream, channels, later.samples)) {
                Log::error("cannot decode the sound " + later.file.string());
                // Drops whatever was decoded before the error. The clip still counts as decoded
                // afterwards, so a failure is neither tried nor logged again.
                later.samples.clear();
            }
        }
        later.bytes = std::string();  // the compressed bytes are not needed again
        later.done = true;
    });
    return later.samples;
}

// Reads the file anew on each call, as only load() caches. Just the exact extension ".ogg" goes to
// the Vorbis reader; a file with another extension is tried as WAV.
std::shared_ptr<const AudioClip> AudioClip::loadFile(const std::filesystem::path& file) {
    Result<std::string> bytes = readFile(file, MAX_WAV_BYTES);
    if (!bytes) {
        Log::error("cannot read the sound: " + bytes.error());
        return nullptr;
    }
    std::shared_ptr<AudioClip> clip =
        file.extension() == ".ogg" ? loadOgg(file, std::move(*bytes)) : decodeWav(*bytes);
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
    // Checked before a file name is built, so a refused path never reaches the file system.
    if (!isSafeContentPath(key)) {
        Log::error("the sound path \"" + key + "\" must stay inside the resources folder");
    } else if (Resources::exists()) {
        // Tells a missing file from an unreadable one, which loadFile has already logged, so that
        // one failure does not give two messages.
        bool present = false;
        // Ogg goes first, and the first file that exists ends the search: a broken .ogg is not
        // replaced by a .wav beside it.
        for (const char* extension : {".ogg", ".wav"}) {
            const auto file = contentFile(Resources::current().resourcesFolder(), key, extension);
            std::error_code error;
            // With an error code passed in, a failing lookup counts as absent and does not throw.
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

// Forgets the misses as well, so a sound added since is found by the next load(). Clips that
// others still hold live on through their shared pointers.
void AudioClip::reset() {
    cache().clear();
}

bool writeWav(const std::filesystem::path& file, const AudioClip& clip) {
    std::ofstream out(file, std::ios::binary);
    if (!out) {
        return false;
    }
    auto put32 = [&](std::uint32_t v) {
        // Lowest byte first, matching read32.
        const char b[4] = {static_cast<char>(v), static_cast<char>(v >> 8),
                           static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
        out.write(b, 4);
    };
    auto put16 = [&](std::uint16_t v) {
        const char b[2] = {static_cast<char>(v), static_cast<char>(v >> 8)};
        out.write(b, 2);
    };
    // Two bytes a sample. Calling pcm() here makes a long clip decode before its size is taken.
    const auto bytes = static_cast<std::uint32_t>(clip.pcm().size() * 2);
    out.write("RIFF", 4);
    // The RIFF size counts what follows it: 4 bytes for "WAVE", 24 for the format chunk with its
    // header and 8 for the data header, then the samples.
    put32(36 + bytes);
    out.write("WAVEfmt ", 8);
    put32(16);
    put16(1);
    put16(static_cast<std::uint16_t>(clip.channels));
    put32(static_cast<std::uint32_t>(clip.frequency));
    // Bytes per second: 44100 Hz in stereo gives 44100 * 2 * 2 = 176400.
    put32(static_cast<std::uint32_t>(clip.frequency * clip.channels * 2));
    put16(static_cast<std::uint16_t>(clip.channels * 2));
    put16(16);
    out.write("data", 4);
    put32(bytes);
    for (float s : clip.pcm()) {
        // Clamping must come before the cast, since a float beyond the range of int16 has no
        // defined result. A sample of 1.5 is written as 32767.
        const float c = std::clamp(s, -1.0f, 1.0f);
        put16(static_cast<std::uint16_t>(static_cast<std::int16_t>(c * 32767.0f)));
    }
    return static_cast<bool>(out);
}

}  // namespace engine
