/*
 * Shows the coin balance and the battle's reward and lets a button collect the reward; each text
 * is written when its view starts or is enabled, so collecting does not refresh it here.
 */
#include "battle/reward_views.hpp"

#include <string>

#include "battle/player_profile.hpp"
#include "engine/content/type_registry.hpp"

void CoinsView::onStart() {
    if (engine::Text* text = TextView.get()) {
        text->setText(std::to_string(PlayerProfile::Coins()));
    }
}

void BattleRewardView::describe(engine::FieldSetBuilder<BattleRewardView>& type) {
    type.field("rewardHolder", &BattleRewardView::rewardHolder);
}

void BattleRewardView::onEnabled() {
    engine::Text* text = TextView.get();
    // Without a text or a holder the label keeps its content.
    if (text && rewardHolder) {
        text->setText("+" + std::to_string(rewardHolder->BattleReward()));
    }
}

void GetRewardButton::describe(engine::FieldSetBuilder<GetRewardButton>& type) {
    type.field("rewardHolder", &GetRewardButton::rewardHolder);
}

void GetRewardButton::OnButtonClicked() {
    if (RewardHolder* holder = rewardHolder.get()) {
        holder->GetRaward();
    }
}
