/*
 * Reads and writes the coin balance in the settings store, and holds the RewardHolder methods that
 * build up a battle's reward and pay it into that balance.
 */
#include "battle/player_profile.hpp"

#include <climits>
#include <string>

#include "battle/reward_holder.hpp"
#include "engine/core/log.hpp"
#include "engine/settings/settings.hpp"

int PlayerProfile::Coins() {
    return engine::Settings::instance().getInt(COINS_KEY, 0);
}

bool PlayerProfile::SetCoins(int coins) {
    engine::SettingsStore& store = engine::Settings::instance();
    store.setInt(COINS_KEY, coins);
    if (!store.save()) {
        engine::Log::error("the coin balance of " + std::to_string(coins) +
                           " could not be saved; it is kept until the next save");
        return false;
    }
    return true;
}

int PlayerProfile::SaturatingAdd(int a, int b) {
    // The sum is taken in long long, where two ints cannot overflow, and then clamped: INT_MAX + 1
    // gives INT_MAX.
    const long long sum = static_cast<long long>(a) + b;
    return sum > INT_MAX ? INT_MAX : sum < INT_MIN ? INT_MIN : static_cast<int>(sum);
}

void RewardHolder::AddReward(int addedReward) {
    battleReward_ = PlayerProfile::SaturatingAdd(battleReward_, addedReward);
}

void RewardHolder::GetRaward() {
    PlayerProfile::SetCoins(PlayerProfile::SaturatingAdd(PlayerProfile::Coins(), battleReward_));
    // Cleared even when the save failed, because the store already holds the new balance.
    battleReward_ = 0;
}
