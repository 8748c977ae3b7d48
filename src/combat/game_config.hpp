#pragma once

#include "engine/math/color.hpp"

// The game-wide team constants: the two teams the arena knows, the layers their characters join
// and the colour they wear. A character's enemies are the characters on another layer.
class GameConfig {
  public:
    static constexpr const char* YELLOW_ID = "yellow";
    static constexpr const char* GREEN_ID = "green";
    static constexpr int YELLOW_LAYER = 10;
    static constexpr int GREEN_LAYER = 11;
    // sRGB, as colours are authored.
    static constexpr engine::Color YELLOW_COLOR{1.0f, 0.8f, 0.08f};
    static constexpr engine::Color GREEN_COLOR{0.16f, 0.78f, 0.22f};
};
