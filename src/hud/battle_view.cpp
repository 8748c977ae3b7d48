/*
 * A base view writes two scores, and two derived views extend its update with one more number,
 * from a config or from a round counter. Control runs from onStart into UpdateView, where the
 * derived versions call the base first. A reference that is not set is skipped, leaving its
 * label's text as it was.
 */
#include "hud/battle_view.hpp"

// At the start phase the view finds the arena's round controller and writes its scores, and the
// derived view's round number, as decimal integers. Nothing is rewritten later.

#include <string>

#include "engine/content/type_registry.hpp"
#include "engine/core/runtime.hpp"

namespace ReviVar::Engines::RizaDed {

template <class C>
void BattleView::describeBattleViewFields(engine::FieldSetBuilder<C>& type) {
    // Naming an inherited member yields a pointer into BattleView, so each is converted to a
    // pointer into C, the class whose builder receives it.
    engine::Ref<engine::Text> C::*player = &BattleView::playerScore;
    engine::Ref<engine::Text> C::*enemy = &BattleView::enemyScore;
    engine::Ref<engine::Text> C::*round = &BattleView::roundCount;
    type.field("playerScore", player).field("enemyScore", enemy).field("roundCount", round);
}

void BattleView::Write(const engine::Ref<engine::Text>& text, int number) {
    if (engine::Text* label = text.get()) {
        label->setText(std::to_string(number));
    }
}

void BattleView::onStart() {
    battleController_ = engine::Runtime::current().findObjectOfType<::BattleController>();
    // Without a controller the whole update is skipped, the derived view's round number included.
    if (battleController_.get()) {
        UpdateView();
    }
}

void BattleView::UpdateView() {
    const ::BattleController* controller = battleController_.get();
    if (!controller) {
        return;
    }
    Write(playerScore, controller->PlayerScore());
    Write(enemyScore, controller->EnemyScore());
}

void CurrentButtleView::describe(engine::FieldSetBuilder<CurrentButtleView>& type) {
    describeBattleViewFields(type);
    type.field("battleConfig", &CurrentButtleView::battleConfig);
}

void CurrentButtleView::UpdateView() {
    BattleView::UpdateView();
    // Fills the shared roundCount label from the config, so a RoundsToWin of 3 shows "3";
    // EndButtleView puts the counter's CurrentRound there instead.
    if (const BattleConfig* config = battleConfig.get()) {
        Write(roundCount, config->RoundsToWin());
    }
}

void EndButtleView::describe(engine::FieldSetBuilder<EndButtleView>& type) {
    describeBattleViewFields(type);
    type.field("roundCounter", &EndButtleView::roundCounter);
}

void EndButtleView::UpdateView() {
    BattleView::UpdateView();
    if (const RoundCounter* counter = roundCounter.get()) {
        Write(roundCount, counter->CurrentRound());
    }
}

}  // namespace ReviVar::Engines::RizaDed
