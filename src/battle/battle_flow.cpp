#include "battle/battle_flow.hpp"

#include "engine/content/scene_manager.hpp"
#include "engine/content/type_registry.hpp"
#include "engine/core/log.hpp"

namespace {
// Scene changes go through the loading scene once the menus have it; until then, directly.
bool loadScene(const std::string& name) {
    if (!engine::SceneManager::exists()) {
        engine::Log::error("no scene manager to load \"" + name + "\"");
        return false;
    }
    return engine::SceneManager::current().loadScene(name);
}
}  // namespace

bool BattleFlow::ContinueBattle(RoundCounter& roundCounter, TeamHolder& teamHolder) {
    roundCounter.AddRound();
    teamHolder.Reset();
    return loadScene(ARENA_SCENE);
}

bool BattleFlow::ReturnToMenu() {
    if (!engine::SceneManager::exists()) {
        engine::Log::error("no scene manager to load the menu");
        return false;
    }
    return engine::SceneManager::current().loadScene(MENU_BUILD_INDEX);
}

bool BattleFlow::CollectRewardAndReturnToMenu(RewardHolder& rewardHolder) {
    rewardHolder.GetRaward();
    return ReturnToMenu();
}

void ContinueBattleButton::describe(engine::FieldSetBuilder<ContinueBattleButton>& type) {
    type.field("roundCounter", &ContinueBattleButton::roundCounter)
        .field("teamHolder", &ContinueBattleButton::teamHolder);
}

void ContinueBattleButton::OnButtonClicked() {
    if (roundCounter && teamHolder) {
        BattleFlow::ContinueBattle(*roundCounter, *teamHolder);
    }
}

void ReturnToMenuButton::describe(engine::FieldSetBuilder<ReturnToMenuButton>& type) {
    type.field("rewardHolder", &ReturnToMenuButton::rewardHolder);
}

void ReturnToMenuButton::OnButtonClicked() {
    if (rewardHolder) {
        BattleFlow::CollectRewardAndReturnToMenu(*rewardHolder);
    } else {
        BattleFlow::ReturnToMenu();
    }
}
