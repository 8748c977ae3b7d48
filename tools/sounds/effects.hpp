#pragma once

#include <string>
#include <vector>

#include "synth.hpp"

namespace sound_tool {

constexpr float EFFECT_RATE = 44100.0f;

struct NamedSound {
    std::string name;
    Buffer samples;
};

// Every sound effect of the game by its resource name: the interface click, footstep variants,
// a cast and an explosion for each spell, the windows' open and close, the win and lose stingers.
std::vector<NamedSound> soundEffects();

}  // namespace sound_tool
