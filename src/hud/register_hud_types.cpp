/*
 * Enters the HUD's component classes in the engine's global type registry, each under a string
 * name. The shared bases HealthView, ManaView and BattleView are left out: their constructors are
 * protected, and their fields are described through the derived views.
 */
#include "hud/register_hud_types.hpp"

#include "engine/content/type_registry.hpp"
#include "hud/aura_view.hpp"
#include "hud/battle_view.hpp"
#include "hud/character_emote.hpp"
#include "hud/cleanup.hpp"
#include "hud/damage_direction_mark.hpp"
#include "hud/enemy_health_bar.hpp"
#include "hud/health_view.hpp"
#include "hud/hit_marker.hpp"
#include "hud/mana_view.hpp"
#include "hud/round_clock_view.hpp"
#include "hud/selected_spell_mark.hpp"
#include "hud/spell_cost_text.hpp"
#include "hud/vignette.hpp"

// The function itself is in the global namespace, hence the using directive for the class names.
void registerHudTypes() {
    using namespace ReviVar::Engines::RizaDed;
    auto& registry = engine::TypeRegistry::global();
    // The string is a separate literal, so renaming a class does not change the name it is
    // registered under; here the two are spelled alike throughout.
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
