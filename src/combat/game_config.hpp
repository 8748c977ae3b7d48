#pragma once

// The game-wide team constants: the two teams the arena knows and the layers their characters
// join. A character's enemies are the characters on another layer.
class GameConfig {
  public:
    static constexpr const char* YELLOW_ID = "yellow";
    static constexpr const char* GREEN_ID = "green";
    static constexpr int YELLOW_LAYER = 10;
    static constexpr int GREEN_LAYER = 11;
};
