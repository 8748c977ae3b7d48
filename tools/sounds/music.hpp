#pragma once

#include "synth.hpp"

namespace sound_tool {

constexpr float MUSIC_RATE = 32000.0f;

// The menu's calm theme and the arena's two driving tracks, each a little over a minute.
Buffer menuTheme();
Buffer battleTrack(int variant);

}  // namespace sound_tool
