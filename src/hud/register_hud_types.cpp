#include "combat/register_combat_view_types.hpp"

#include "combat/aura_view.hpp"
#include "combat/battle_view.hpp"
#include "combat/character_emote.hpp"
#include "combat/cleanup.hpp"
#include "combat/damage_direction_mark.hpp"
#include "combat/enemy_health_bar.hpp"
#include "combat/health_view.hpp"
#include "combat/hit_marker.hpp"
#include "combat/mana_view.hpp"
#include "combat/round_clock_view.hpp"
#include "combat/selected_spell_mark.hpp"
#include "combat/spell_cost_text.hpp"
#include "combat/vignette.hpp"
#include "engine/content/type_registry.hpp"

void registerCombatViewTypes() {
    using namespace ReviVar::Engines::RizaDed;
    auto& registry = engine::TypeRegistry::global();
    registry.addComponent<HealthPlayerView>("HealthPlayerView");
    registry.addComponent<EnemyHealthBarView>("EnemyHealthBarView");
    registry.addComponent<EnemyHealthBar>("EnemyHealthBar");
    registry.addComponent<ManaPlayerView>("ManaPlayerView");
    registry.addComponent<DamageVignette>("DamageVignette");
    registry.addComponent<VignetteController>("VignetteController");
    registry.addComponent<HitMarker>("HitMarker");
    registry.addComponent<DamageDirectionMark>("DamageDirectionMark");
    registry.addComponent<AuraView>("AuraView");
    registry.addComponent<SpellSelectedView>("SpellSelectedView");
    registry.addComponent<CurrentButtleView>("CurrentButtleView");
    registry.addComponent<EndButtleView>("EndButtleView");
    registry.addComponent<CharacterEmote>("CharacterEmote");
    registry.addComponent<EmoteButton>("EmoteButton");
    registry.addComponent<SelectedSpellMark>("SelectedSpellMark");
    registry.addComponent<SpellCostText>("SpellCostText");
    registry.addComponent<Cleanup>("Cleanup");
    registry.addComponent<RoundClockView>("RoundClockView");
}
