/*
 * Binds the battle's data types to the field names content uses, checks the battle settings and
 * registers the types by name. The describe methods pair an authored key with a member, while
 * validate judges a whole BattleConfig. Bot skill has two sources: the config's own value, and a
 * choice kept in the settings store that takes precedence while it is usable.
 */
#include "battle/register_battle_types.hpp"

#include <string>

#include "battle/battle_config.hpp"
#include "battle/battle_controller.hpp"
#include "battle/battle_flow.hpp"
#include "battle/lobby.hpp"
#include "battle/reward_config.hpp"
#include "battle/reward_detector.hpp"
#include "battle/reward_holder.hpp"
#include "battle/reward_views.hpp"
#include "battle/round_counter.hpp"
#include "battle/spawn_area.hpp"
#include "battle/spawner.hpp"
#include "battle/team_config.hpp"
#include "battle/team_controller.hpp"
#include "battle/team_generator.hpp"
#include "battle/team_holder.hpp"
#include "engine/content/type_registry.hpp"
#include "engine/settings/settings.hpp"

void BattleConfig::describe(engine::FieldSetBuilder<BattleConfig>& type) {
    type.field("maxRounds", &BattleConfig::maxRounds)
        .field("roundTime", &BattleConfig::roundTime)
        .field("teamSize", &BattleConfig::teamSize)
        .field("teamsCount", &BattleConfig::teamsCount)
        .field("botSkill", &BattleConfig::botSkill);
}

// Checks the fields in turn and returns the first one out of range, so a config with two bad
// values reports only the earlier. An empty result means that all five passed.
engine::Result<void> BattleConfig::validate() const {
    // Generic, so that int and float values share one message: a teamsCount of 1 reads
    // "teamsCount" must lie in 2.. the maximum, found 1.
    const auto outside = [](const char* field, auto value, auto low, auto high) {
        return engine::Error{"\"" + std::string(field) + "\" must lie in " + std::to_string(low) +
                             ".." + std::to_string(high) + ", found " + std::to_string(value)};
    };
    if (maxRounds < 1 || maxRounds > MAX_ROUNDS) {
        return outside("maxRounds", maxRounds, 1, MAX_ROUNDS);
    }
    // Negated on purpose: NaN fails both comparisons and is refused, whereas testing for roundTime
    // <= 0 or > MAX_ROUND_TIME would let it through.
    if (!(roundTime > 0.0f && roundTime <= MAX_ROUND_TIME)) {
        return outside("roundTime", roundTime, 0, static_cast<int>(MAX_ROUND_TIME));
    }
    if (teamSize < 1 || teamSize > MAX_TEAM_SIZE) {
        return outside("teamSize", teamSize, 1, MAX_TEAM_SIZE);
    }
    if (teamsCount < 2 || teamsCount > MAX_TEAMS) {
        return outside("teamsCount", teamsCount, 2, MAX_TEAMS);
    }
    // Levels count from 0, so SKILL_LEVELS itself is already out.
    if (botSkill < 0 || botSkill >= SKILL_LEVELS) {
        return outside("botSkill", botSkill, 0, SKILL_LEVELS - 1);
    }
    return {};
}

int BattleConfig::ChosenBotSkill() const {
    const engine::SettingsStore& store = engine::Settings::instance();
    // A value stored as another kind is ignored, and the config decides.
    if (store.kindOf(BOT_SKILL_KEY) != engine::SettingKind::Int) {
        return botSkill;
    }
    const int chosen = store.getInt(BOT_SKILL_KEY, botSkill);
    // A stored level out of range is not clamped to the nearest one; it falls back to the
    // config's.
    return chosen >= 0 && chosen < SKILL_LEVELS ? chosen : botSkill;
}

void BattleConfig::ChooseBotSkill(int level) {
    // A bad level leaves the earlier choice in the store untouched.
    if (level < 0 || level >= SKILL_LEVELS) {
        return;
    }
    engine::SettingsStore& store = engine::Settings::instance();
    store.setInt(BOT_SKILL_KEY, level);
    store.save();
}

void TeamConfig::describe(engine::FieldSetBuilder<TeamConfig>& type) {
    type.field("characterConfigs", &TeamConfig::characterConfigs)
        .field("teamId", &TeamConfig::teamId);
}

void RoundCounter::describe(engine::FieldSetBuilder<RoundCounter>& type) {
    type.field("CurrentRound", &RoundCounter::currentRound_);
}

void RewardHolder::describe(engine::FieldSetBuilder<RewardHolder>& type) {
    // Bound through the setter, which replaces the reward and does not add to it.
    type.property("BattleReward", &RewardHolder::SetBattleReward);
}

void SpawnArea::describe(engine::FieldSetBuilder<SpawnArea>& type) {
    type.field("spawnPositions", &SpawnArea::spawnPositions);
}

void registerBattleTypes() {
    // Content refers to a type by the string given here, so renaming one breaks the files that use
    // it.
    auto& registry = engine::TypeRegistry::global();
    registry.addAsset<BattleConfig>("BattleConfig");
    registry.addAsset<TeamConfig>("TeamConfig");
    registry.addAsset<TeamHolder>("TeamHolder");
    registry.addAsset<RoundCounter>("RoundCounter");
    registry.addAsset<RewardHolder>("RewardHolder");
    registry.addAsset<RewardConfig>("RewardConfig");
    registry.addComponent<RewardDetector>("RewardDetector");
    registry.addComponent<CoinsView>("CoinsView");
    registry.addComponent<BattleRewardView>("BattleRewardView");
    registry.addComponent<GetRewardButton>("GetRewardButton");
    registry.addComponent<TeamGenerator>("TeamGenerator");
    registry.addComponent<Lobby>("Lobby");
    registry.addComponent<SpawnArea>("SpawnArea");
    registry.addComponent<Spawner>("Spawner");
    registry.addComponent<TeamController>("TeamController");
    registry.addComponent<BattleController>("BattleController");
    registry.addComponent<ContinueBattleButton>("ContinueBattleButton");
    registry.addComponent<ReturnToMenuButton>("ReturnToMenuButton");
}
