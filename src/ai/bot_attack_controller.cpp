#include "ai/bot_attack_controller.hpp"

#include "ai/ai_character.hpp"
#include "ai/relative_positions_math.hpp"
#include "engine/content/type_registry.hpp"
#include "engine/core/scene_object.hpp"

namespace ReviVar::Engines::RizaDed {

void BotAttackController::describe(engine::FieldSetBuilder<BotAttackController>& type) {
    engine::Ref<engine::Animator> BotAttackController::*animator =
        &CharacterAttackController::characterAminator;
    engine::Ref<engine::SceneObject> BotAttackController::*castPoint =
        &CharacterAttackController::castPosotion;
    engine::Ref<SpellAttackView> BotAttackController::*view =
        &CharacterAttackController::spellAttackView;
    engine::Ref<ManaController> BotAttackController::*mana =
        &CharacterAttackController::manaController;
    type.field("characterAminator", animator)
        .field("castPosotion", castPoint)
        .field("spellAttackView", view)
        .field("manaController", mana)
        .field("targetChecker", &BotAttackController::targetChecker)
        .field("fov", &BotAttackController::fov);
}

bool BotAttackController::InCone() const {
    const TargetChecker* checker = targetChecker.get();
    if (!checker || !checker->IsVisible() || !checker->TargetEnemy()) {
        return false;
    }
    const float a = ReviVar::Extensions::RelativePositionsMath::GetAngleInDegrees(
        object().transform(), checker->TargetEnemy()->transform());
    return a <= fov || a >= 360.0f - fov;
}

void BotAttackController::onCreated() {
    CharacterAttackController::onCreated();
    *bot_ = getComponent<::AICharacter>();
}

void BotAttackController::update() {
    CharacterAttackController::update();
    if (const ::AICharacter* bot = bot_->get(); bot && bot->Held()) {
        return;
    }
    if (InCone() && targetChecker->Target()) {
        CastSpell(targetChecker->Target());
    }
}

}  // namespace ReviVar::Engines::RizaDed
