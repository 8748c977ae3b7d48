#pragma once

// The player's coin balance, kept in the persistent settings store.
class PlayerProfile {
  public:
    static constexpr const char* COINS_KEY = "Coins";

    // 0 when the key is absent (a fresh install).
    static int Coins();
    // Stores the value and saves the store to disk at once.
    static void SetCoins(int coins);
};
