#pragma once

#include <memory>

#include "ai/target_checker.hpp"
#include "combat/character_attack_controller.hpp"
#include "combat/target.hpp"
#include "engine/content/field_set_fwd.hpp"
#include "engine/core/ref.hpp"
#include "engine/math/vector.hpp"

class AICharacter;

namespace ReviVar::Engines::RizaDed {

// A bot's aim that goes wide: the enemy's body, as BotTarget aims at it, seen from `origin` (the
// casting hand) and turned off that line by the cast's deviation. Without an origin it aims true.
class SpreadTarget : public Target {
  public:
    engine::Vector3 targetOffset{0.0f, 1.0f, 0.0f};
    engine::Ref<engine::SceneObject> origin;
    // How far off the line the cast goes, per unit of its length, along the two directions across
    // it (level, then upwards).
    engine::Vector2 deviation{0.0f, 0.0f};

    // A fresh deviation, uniform over the cone of `spread` degrees about the line.
    void Draw(float spread);

    engine::Vector3 GetTarget() const override;
    engine::Vector2 GetInputPosition() const override { return {0.5f, 0.5f}; }
    engine::Result<void> CanAim() const override;
};

// Casts at the bot's target whenever it is visible and within fov degrees either side of the
// bot's forward direction, off the line by up to aimSpread degrees drawn afresh for each cast;
// nothing while the round holds the bot.
class BotAttackController : public CharacterAttackController {
  public:
    static constexpr float MAX_AIM_SPREAD = 45.0f;

    BotAttackController() = default;

    engine::Ref<TargetChecker> targetChecker;
    float fov = 30.0f;
    // Half-angle of the cone a cast is drawn from, in degrees; 0 aims true.
    float aimSpread = 0.0f;

    // Whether the target is visible and inside the firing cone now.
    bool InCone() const;
    // The aim of the casts that go wide; null until the first.
    const SpreadTarget* Spread() const { return spreadTarget_.get(); }

    static void describe(engine::FieldSetBuilder<BotAttackController>& type);

  protected:
    void onCreated() override;
    void update() override;

  private:
    engine::Ref<::AICharacter> bot_;
    std::shared_ptr<SpreadTarget> spreadTarget_;
};

}  // namespace ReviVar::Engines::RizaDed
