#pragma once

#include "battle/reward_holder.hpp"
#include "engine/content/asset_ref.hpp"
#include "engine/content/field_set_fwd.hpp"
#include "windows/abstract_views.hpp"

// The player's coin balance, as it is when the view starts.
class CoinsView : public ReviVar::Extensions::AbstractTextView {
  public:
    CoinsView() = default;

  protected:
    void onStart() override;
};

// The battle's reward as "+37", each time the view is shown.
class BattleRewardView : public ReviVar::Extensions::AbstractTextView {
  public:
    BattleRewardView() = default;

    engine::AssetRef<RewardHolder> rewardHolder;

    static void describe(engine::FieldSetBuilder<BattleRewardView>& type);

  protected:
    void onEnabled() override;
};

// Moves the battle's reward into the coin balance.
class GetRewardButton : public ReviVar::Extensions::AbstractButtonView {
  public:
    GetRewardButton() = default;

    engine::AssetRef<RewardHolder> rewardHolder;

    static void describe(engine::FieldSetBuilder<GetRewardButton>& type);

  protected:
    void OnButtonClicked() override;
};
