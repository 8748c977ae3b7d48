/*
 * Pays coins for a round. At start it collects the health of the player and of the enemies, then
 * subscribes to the round controller. The round's start launches a sequence that sums game time;
 * each raise of the round's end stops it and adds the coins, as they stand at that moment, to the
 * reward holder.
 */
#include "battle/reward_detector.hpp"

#include <climits>
#include <cmath>

#include "engine/content/type_registry.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"

namespace {
// Truncated toward zero, and held inside int's range.
int coinsOf(double amount) {
    // NaN is the one value unequal to itself. It must go first, since it would pass both limit
    // checks below and converting it to int is undefined.
    if (!(amount == amount)) {
        return 0;
    }
    if (amount >= static_cast<double>(INT_MAX)) {
        return INT_MAX;
    }
    if (amount <= static_cast<double>(INT_MIN)) {
        return INT_MIN;
    }
    return static_cast<int>(amount);
}
}  // namespace

void RewardConfig::describe(engine::FieldSetBuilder<RewardConfig>& type) {
    type.field("time", &RewardConfig::time)
        .field("savedHP", &RewardConfig::savedHP)
        .field("damageGiving", &RewardConfig::damageGiving);
}

void RewardDetector::describe(engine::FieldSetBuilder<RewardDetector>& type) {
    type.field("player", &RewardDetector::player)
        .field("enemysController", &RewardDetector::enemysController)
        .field("revardHolder", &RewardDetector::revardHolder)
        .field("battleController", &RewardDetector::battleController)
        .field("revardConfig", &RewardDetector::revardConfig);
}

void RewardDetector::onStart() {
    // With any reference missing nothing is subscribed, so the round pays no coins.
    if (!player || !enemysController || !battleController || !revardHolder || !revardConfig) {
        engine::Log::error("the reward detector of \"" + object().name() +
                           "\" lacks its player, enemy team, round controller, holder or rates");
        return;
    }
    playerHealth = player->Health();
    // The enemies are fixed here: a character joining the team later is not counted.
    for (const auto& enemy : enemysController->Characters()) {
        if (enemy && enemy->Health()) {
            enemyHealths.emplace_back(enemy->Health());
        }
    }
    startSubscription_ = battleController->OnRoundStart.subscribe([this] { StartTimer(); });
    stopSubscription_ = battleController->OnRoundEnd.subscribe([this] { StopTimer(); });
    saveSubscription_ = battleController->OnRoundEnd.subscribe([this] { SaveRoundRevard(); });
}

void RewardDetector::onDestroyed() {
    if (BattleController* battle = battleController.get()) {
        battle->OnRoundStart.unsubscribe(startSubscription_);
        battle->OnRoundEnd.unsubscribe(stopSubscription_);
        battle->OnRoundEnd.unsubscribe(saveSubscription_);
    }
}

void RewardDetector::StartTimer() {
    // A second sequence would add every frame's time twice.
    if (!timerCoroutine.running() && object().activeInHierarchy()) {
        timerCoroutine = startSequence(RoundTimer());
    }
}

void RewardDetector::StopTimer() {
    // roundTime is kept, so the reward can still be worked out after the stop.
    timerCoroutine.stop();
    timerCoroutine = {};
}

engine::Sequence RewardDetector::RoundTimer() {
    // Endless by design; StopTimer ends it.
    for (;;) {
        co_await engine::nextFrame();
        roundTime += engine::Time::deltaTime();
    }
}

int RewardDetector::RoundRevard() const {
    if (!revardConfig) {
        return 0;
    }
    const RewardConfig& rates = *revardConfig;
    // Wider than int, so capped terms can be added without overflow before the final clamp. With
    // the default rates, 30.5 health left gives 61, an enemy at 75.5 of 100 gives 49, and 12.9
    // seconds give 12: 122 coins.
    long long coins = 0;
    if (const auto* health = playerHealth.get()) {
        coins += coinsOf(static_cast<double>(health->Current() * rates.savedHP));
    }
    for (const auto& enemy : enemyHealths) {
        if (const auto* health = enemy.get()) {
            coins += coinsOf(
                static_cast<double>((health->Max() - health->Current()) * rates.damageGiving));
        }
    }
    coins += coinsOf(roundTime * static_cast<double>(rates.time));
    return coinsOf(static_cast<double>(coins));
}

void RewardDetector::SaveRoundRevard() {
    if (RewardHolder* holder = revardHolder.get()) {
        holder->AddReward(RoundRevard());
    }
}
