#pragma once

// The player's coin balance, kept in the persistent settings store.
class PlayerProfile {
  public:
    static constexpr const char* COINS_KEY = "Coins";

    // 0 when the key is absent (a fresh install).
    static int Coins();
    // Stores the value and saves the store to disk at once. A save that fails is logged; the
    // balance is then kept for this run and goes to disk with the next save that succeeds.
    static bool SetCoins(int coins);
    // a + b held inside int's range.
    static int SaturatingAdd(int a, int b);
};
