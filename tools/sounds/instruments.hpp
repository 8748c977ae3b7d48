#pragma once

#include <cstdint>

#include "synth.hpp"

// One note of an instrument rendered into a buffer of its own, to be mixed in at its start.
namespace sound_tool {

struct NoteSpec {
    float note = 60.0f;      // MIDI note number
    float seconds = 0.5f;    // how long it is held
    float velocity = 1.0f;   // 0..1
    std::uint32_t seed = 1;  // for the noise inside
};

Buffer pad(const NoteSpec& spec, float rate);
Buffer pluckString(const NoteSpec& spec, float rate);
Buffer bass(const NoteSpec& spec, float rate);
Buffer lead(const NoteSpec& spec, float rate);
Buffer bell(const NoteSpec& spec, float rate);
Buffer kick(float rate, float velocity);
Buffer snare(float rate, float velocity, std::uint32_t seed);
Buffer hat(float rate, float velocity, bool open, std::uint32_t seed);

}  // namespace sound_tool
