#include "combat/register_combat_types.hpp"

#include "combat/character.hpp"
#include "combat/character_attack_controller.hpp"
#include "combat/character_config.hpp"
#include "combat/health.hpp"
#include "combat/mana.hpp"
#include "combat/spell_config.hpp"
#include "engine/content/type_registry.hpp"

void registerCombatTypes() {
    using namespace ReviVar::Engines::RizaDed;
    auto& registry = engine::TypeRegistry::global();
    registry.addAsset<HealthConfig>("HealthConfig");
    registry.addAsset<ManaConfig>("ManaConfig");
    registry.addAsset<SpellConfig>("SpellConfig");
    registry.addAsset<CharacterConfig>("CharacterConfig");
    registry.addComponent<HealthController>("HealthController");
    registry.addComponent<ManaController>("ManaController");
    registry.addComponent<CharacterAttackController>("CharacterAttackController");
    registry.addComponent<Character>("Character");
    registry.addComponent<Player>("Player");
    engine::StateBehaviourRegistry::add<Attack>("Attack");
}
