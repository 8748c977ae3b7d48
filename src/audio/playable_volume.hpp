#pragma once

#include <cmath>

// The settings keep whatever volume they are given; what is played must be a number: anything
// not finite plays as silence.
inline float PlayableVolume(float volume) {
    return std::isfinite(volume) ? volume : 0.0f;
}
