/*
 * Enters the combat assets, components and one state behaviour into the engine's registries, each
 * under a string equal to its class name. Content files refer to the types by these strings, so
 * changing one breaks the content that uses it, while the compiler notices nothing.
 */
#include "combat/register_combat_types.hpp"

#include "combat/character.hpp"
#include "combat/character_attack_controller.hpp"
#include "combat/character_config.hpp"
#include "combat/destroying_object.hpp"
#include "combat/health.hpp"
#include "combat/mana.hpp"
#include "combat/spell.hpp"
#include "combat/spell_attack_view.hpp"
#include "combat/spell_config.hpp"
#include "combat/spell_selector.hpp"
#include "engine/content/type_registry.hpp"

void registerCombatTypes() {
    using namespace ReviVar::Engines::RizaDed;
    auto& registry = engine::TypeRegistry::global();
    // Assets are the shared data that components point to, as HealthController does to
    // HealthConfig through an AssetRef.
    registry.addAsset<HealthConfig>("HealthConfig");
    registry.addAsset<ManaConfig>("ManaConfig");
    registry.addAsset<SpellData>("SpellData");
    registry.addAsset<SpellView>("SpellView");
    registry.addAsset<SpellConfig>("SpellConfig");
    registry.addAsset<CharacterConfig>("CharacterConfig");
    registry.addComponent<HealthController>("HealthController");
    registry.addComponent<ManaController>("ManaController");
    registry.addComponent<SpellSelector>("SpellSelector");
    registry.addComponent<SelectSpellButton>("SelectSpellButton");
    registry.addComponent<CharacterAttackController>("CharacterAttackController");
    registry.addComponent<Spell>("Spell");
    registry.addComponent<SpellAutoAim>("SpellAutoAim");
    registry.addComponent<SpellAttackView>("SpellAttackView");
    registry.addComponent<DestroyingObject>("DestroyingObject");
    registry.addComponent<Character>("Character");
    registry.addComponent<Player>("Player");
    // Attack goes into a registry of its own, so it cannot be added through the registry variable
    // above.
    engine::StateBehaviourRegistry::add<Attack>("Attack");
}
