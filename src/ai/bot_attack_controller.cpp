/*
 * Decides each frame whether the bot casts, and bends the aim of casts that should go wide. The
 * update passes through the base controller, the hold, the readiness to cast and the firing cone
 * before it casts. With no spread it passes on the checker's own target; otherwise it reuses one
 * shared aim object, whose deviation stays fixed between draws while the enemy's position is read
 * anew at each call.
 */
#include "ai/bot_attack_controller.hpp"

#include <cmath>
#include <numbers>

#include "ai/ai_character.hpp"
#include "ai/relative_positions_math.hpp"
#include "engine/content/type_registry.hpp"
#include "engine/core/random.hpp"
#include "engine/core/scene_object.hpp"

namespace ReviVar::Engines::RizaDed {

void SpreadTarget::Draw(float spread) {
    // The tangent turns the angle into a sideways offset per unit of distance: 45 degrees gives 1,
    // 10 degrees about 0.18.
    const float reach = std::tan(spread * std::numbers::pi_v<float> / 180.0f);
    deviation = engine::Random::insideUnitCircle() * reach;
}

engine::Vector3 SpreadTarget::GetTarget() const {
    const engine::SceneObject* enemy = Enemy.get();
    if (!enemy) {
        // There is no point to aim at without an enemy; CanAim reports the same state as an error.
        return {NAN, NAN, NAN};
    }
    const engine::Vector3 aim = enemy->transform().position() + targetOffset;
    const engine::SceneObject* from = origin.get();
    if (!from) {
        return aim;
    }
    const engine::Vector3 start = from->transform().position();
    const engine::Vector3 line = aim - start;
    const float length = line.magnitude();
    if (length < 1e-4f) {
        return aim;
    }
    const engine::Vector3 along = line / length;
    engine::Vector3 level = engine::Vector3::cross(engine::Vector3::up(), along);
    // When the line runs straight up or down the cross product vanishes and cannot be normalised,
    // so a fixed sideways axis stands in.
    level = level.magnitude() < 1e-4f ? engine::Vector3::right() : level.normalized();
    const engine::Vector3 upwards = engine::Vector3::cross(along, level);
    const engine::Vector3 turned =
        (along + level * deviation.x + upwards * deviation.y).normalized();
    // Keeps the original distance: over 10 units, a deviation of 0.1 lands about 1 unit to the
    // side.
    return start + turned * length;
}

engine::Result<void> SpreadTarget::CanAim() const {
    if (!Enemy) {
        return engine::Error{"the target is gone"};
    }
    return Target::CanAim();
}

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
        .field("fov", &BotAttackController::fov)
        .field("aimSpread", &BotAttackController::aimSpread);
}

bool BotAttackController::InCone() const {
    const TargetChecker* checker = targetChecker.get();
    if (!checker || !checker->IsVisible() || !checker->TargetEnemy()) {
        return false;
    }
    const float a = ReviVar::Extensions::RelativePositionsMath::GetAngleInDegrees(
        object().transform(), checker->TargetEnemy()->transform());
    // The angle runs round the full circle, so the cone has two ends: a fov of 30 accepts 0 to 30
    // and 330 to 360.
    return a <= fov || a >= 360.0f - fov;
}

void BotAttackController::onCreated() {
    CharacterAttackController::onCreated();
    bot_ = getComponent<::AICharacter>();
}

void BotAttackController::update() {
    CharacterAttackController::update();
    if (const ::AICharacter* bot = bot_.get(); bot && bot->Held()) {
        return;
    }
    // InCone is false for a null checker, so it has to come before the checker is dereferenced.
    if (!CanCast() || !InCone() || !targetChecker->Target()) {
        return;
    }
    if (aimSpread <= 0.0f) {
        CastSpell(targetChecker->Target());
        return;
    }
    if (!spreadTarget_) {
        spreadTarget_ = std::make_shared<SpreadTarget>();
    }
    SpreadTarget& spread = *spreadTarget_;
    spread.Enemy = targetChecker->TargetEnemy();
    spread.origin = castPosotion ? castPosotion.get() : &object();
    CastSpell(spreadTarget_);
    // Drawn once the cast has begun: a cast refused for mana draws nothing.
    if (!CanCast()) {
        // The cast holds the same object, so the new deviation reaches it even though it is drawn
        // after CastSpell.
        spread.Draw(aimSpread);
    }
}

}  // namespace ReviVar::Engines::RizaDed
