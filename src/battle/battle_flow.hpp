#pragma once

#include <string>

#include "battle/reward_holder.hpp"
#include "battle/round_counter.hpp"
#include "battle/team_holder.hpp"
#include "engine/content/asset_ref.hpp"
#include "engine/content/field_set_fwd.hpp"
#include "windows/abstract_views.hpp"

// What the controls of the end-of-round, win and lose windows do between the rounds of a battle.
class BattleFlow {
  public:
    static constexpr const char* ARENA_SCENE = "Game";
    // The menu is the scene at this place of the build list.
    static constexpr int MENU_BUILD_INDEX = 1;
    // How the windows change scenes: the menus' loader, through the loading screen, sets one;
    // without it (the simulator, the arena's own tests) scenes load directly. False when the
    // loader cannot take the load.
    using SceneLoader = bool (*)(const std::string& sceneName);
    static void SetSceneLoader(SceneLoader loader);

    // The next round: one more on the counter, the defeat flags cleared (the wins kept), and the
    // arena loaded again. Without the cleared flags last round's loser would start defeated.
    static bool ContinueBattle(RoundCounter& roundCounter, TeamHolder& teamHolder);
    // Back to the menu scene.
    static bool ReturnToMenu();
    // Whatever of the battle's reward the reward control has not collected goes into the coin
    // balance (nothing, when it has), then back to the menu: leaving never loses a reward.
    static bool CollectRewardAndReturnToMenu(RewardHolder& rewardHolder);
};

// The continue control of the end-of-round window.
class ContinueBattleButton : public ReviVar::Extensions::AbstractButtonView {
  public:
    engine::AssetRef<RoundCounter> roundCounter;
    engine::AssetRef<TeamHolder> teamHolder;

    static void describe(engine::FieldSetBuilder<ContinueBattleButton>& type);

  protected:
    void OnButtonClicked() override;
};

// The menu control of the win and lose windows: collects what is left of the battle's reward when
// it has a holder.
class ReturnToMenuButton : public ReviVar::Extensions::AbstractButtonView {
  public:
    engine::AssetRef<RewardHolder> rewardHolder;

    static void describe(engine::FieldSetBuilder<ReturnToMenuButton>& type);

  protected:
    void OnButtonClicked() override;
};
