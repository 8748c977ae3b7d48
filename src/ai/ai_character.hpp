#pragma once

#include "ai/bot_attack_controller.hpp"
#include "ai/character_ai_controller.hpp"
#include "combat/character.hpp"
#include "engine/content/field_set_fwd.hpp"
#include "engine/core/event.hpp"
#include "engine/core/ref.hpp"
#include "engine/navigation/nav_mesh_agent.hpp"

class BattleController;

// A bot: a character that wears its configuration's full-body skin, flinches when hurt and, when
// it dies, stops casting, moving and steering and plays its death. While the arena's round
// controller holds the fighters (its countdown) the bot stands: its agent stopped, its movers
// choosing but not moving, its attack not casting.
class AICharacter : public ReviVar::Engines::RizaDed::Character {
  public:
    // Trigger names, which must match parameters of the bot's animator controller.
    static constexpr const char* DEAD_ANIMATION = "Dead";
    static constexpr const char* DAMAGE_ANIMATOR = "Damage";

    AICharacter() = default;

    engine::NavMeshAgent* NavMeshAgent() const { return navMeshAgent_.get(); }
    ReviVar::Engines::RizaDed::BotAttackController* BotAttack() const {
        return botAttackController_.get();
    }
    CharacterAIController* AIController() const { return characterAIController_.get(); }

    void TakeDamage();
    void KillCharacter();
    // Whether the round holds the bot now.
    bool Held() const;
    void SetCharacter(engine::AssetRef<const CharacterConfig> characterConfig) override;

    static void describe(engine::FieldSetBuilder<AICharacter>& type);

  protected:
    void onCreated() override;
    void onStart() override;
    void update() override;
    void onDestroyed() override;

  private:
    void ApplyHold();
    void StopAnimatorOnceFallen();

    engine::Ref<engine::NavMeshAgent> navMeshAgent_;
    engine::Ref<ReviVar::Engines::RizaDed::BotAttackController> botAttackController_;
    engine::Ref<CharacterAIController> characterAIController_;
    struct Watch {
        engine::Ref<ReviVar::Engines::RizaDed::Health> health;
        engine::Subscription zero = 0;
        engine::Subscription damage = 0;
    };
    Watch watch_;
    engine::Ref<::BattleController> battle_;
    bool held_ = false;
};
