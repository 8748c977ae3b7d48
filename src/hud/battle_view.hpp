#pragma once

#include "battle/battle_config.hpp"
#include "battle/battle_controller.hpp"
#include "battle/round_counter.hpp"
#include "engine/content/asset_ref.hpp"
#include "engine/content/field_set_fwd.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/ui/text.hpp"

namespace ReviVar::Engines::RizaDed {

// The score of a battle window or the HUD, written once when the view starts: the player's
// team's wins and the other teams' wins, and a round number the derived view chooses.
class BattleView : public engine::Component {
  public:
    engine::Ref<engine::Text> playerScore;
    engine::Ref<engine::Text> enemyScore;
    engine::Ref<engine::Text> roundCount;

    ::BattleController* battleController() const { return battleController_.get(); }

    template <class C>
    static void describeBattleViewFields(engine::FieldSetBuilder<C>& type);

  protected:
    BattleView() = default;

    // Finds the arena's BattleController; without one the texts stay as authored.
    void onStart() override;
    virtual void UpdateView();
    static void Write(const engine::Ref<engine::Text>& text, int number);

  private:
    engine::Ref<::BattleController> battleController_;
};

// The HUD's score: the rounds to win beside the scores.
class CurrentButtleView : public BattleView {
  public:
    CurrentButtleView() = default;

    engine::AssetRef<const BattleConfig> battleConfig;

    static void describe(engine::FieldSetBuilder<CurrentButtleView>& type);

  protected:
    void UpdateView() override;
};

// The end-of-round, win and lose windows' score: the round just played beside the scores.
class EndButtleView : public BattleView {
  public:
    EndButtleView() = default;

    engine::AssetRef<RoundCounter> roundCounter;

    static void describe(engine::FieldSetBuilder<EndButtleView>& type);

  protected:
    void UpdateView() override;
};

}  // namespace ReviVar::Engines::RizaDed
