#pragma once

#include "ai/target_checker.hpp"
#include "combat/character_attack_controller.hpp"
#include "engine/content/field_set_fwd.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/transient.hpp"

class AICharacter;

namespace ReviVar::Engines::RizaDed {

// Casts at the bot's target whenever it is visible and within fov degrees either side of the
// bot's forward direction; nothing while the round holds the bot.
class BotAttackController : public CharacterAttackController {
  public:
    BotAttackController() = default;
    BotAttackController(const BotAttackController&) = default;

    engine::Ref<TargetChecker> targetChecker;
    float fov = 30.0f;

    // Whether the target is visible and inside the firing cone now.
    bool InCone() const;

    static void describe(engine::FieldSetBuilder<BotAttackController>& type);

  protected:
    void onCreated() override;
    void update() override;

  private:
    engine::Transient<engine::Ref<::AICharacter>> bot_;
};

}  // namespace ReviVar::Engines::RizaDed
