/*
 * Moves the game between the arena and the menu when a result window's button is clicked. The
 * button classes check their asset references and call BattleFlow, which updates the round, team
 * or reward data first and then changes scene through loadScene. The optional loader is one
 * pointer shared by the whole program.
 */
#include "battle/battle_flow.hpp"

#include "engine/content/scene_manager.hpp"
#include "engine/content/type_registry.hpp"
#include "engine/core/class_state.hpp"
#include "engine/core/log.hpp"

namespace {
BattleFlow::SceneLoader sceneLoader = nullptr;
void resetSceneLoader() {
    sceneLoader = nullptr;
}
// Registers the reset with the engine's class state, so the static loader pointer can be put back
// to null.
const engine::ClassStateRegistration registration{&resetSceneLoader};

// Scene changes go through the loading scene when the menus' loader is there; else directly.
bool loadScene(const std::string& name) {
    // A loader that returns false is not the end: the scene manager is then tried directly.
    if (sceneLoader && sceneLoader(name)) {
        return true;
    }
    if (!engine::SceneManager::exists()) {
        engine::Log::error("no scene manager to load \"" + name + "\"");
        return false;
    }
    return engine::SceneManager::current().loadScene(name);
}
}  // namespace

void BattleFlow::SetSceneLoader(SceneLoader loader) {
    sceneLoader = loader;
}

bool BattleFlow::ContinueBattle(RoundCounter& roundCounter, TeamHolder& teamHolder) {
    // Both changes come before the load and stay in place even if it fails.
    roundCounter.AddRound();
    teamHolder.Reset();
    return loadScene(ARENA_SCENE);
}

bool BattleFlow::ReturnToMenu() {
    if (!engine::SceneManager::exists()) {
        engine::Log::error("no scene manager to load the menu");
        return false;
    }
    const std::string menu = engine::SceneManager::current().sceneNameAt(MENU_BUILD_INDEX);
    // An empty name means that the build list has no scene at the menu's place.
    if (menu.empty()) {
        engine::Log::error("the build list has no menu at its place " +
                           std::to_string(MENU_BUILD_INDEX));
        return false;
    }
    return loadScene(menu);
}

bool BattleFlow::CollectRewardAndReturnToMenu(RewardHolder& rewardHolder) {
    // The reward is collected before the scene change, so it reaches the balance even when the
    // menu cannot be loaded.
    rewardHolder.GetRaward();
    return ReturnToMenu();
}

void ContinueBattleButton::describe(engine::FieldSetBuilder<ContinueBattleButton>& type) {
    type.field("roundCounter", &ContinueBattleButton::roundCounter)
        .field("teamHolder", &ContinueBattleButton::teamHolder);
}

void ContinueBattleButton::OnButtonClicked() {
    // Both assets are needed; with either one missing the click does nothing.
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
