#include "battle/player_profile.hpp"

#include "battle/reward_holder.hpp"
#include "engine/settings/settings.hpp"

int PlayerProfile::Coins() {
    return engine::Settings::instance().getInt(COINS_KEY, 0);
}

void PlayerProfile::SetCoins(int coins) {
    engine::SettingsStore& store = engine::Settings::instance();
    store.setInt(COINS_KEY, coins);
    store.save();
}

void RewardHolder::GetRaward() {
    PlayerProfile::SetCoins(PlayerProfile::Coins() + battleReward_);
    battleReward_ = 0;
}
