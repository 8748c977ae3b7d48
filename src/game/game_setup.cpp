/*
 * Registers the engine's types first, then the game's own, then names two physics layers and
 * applies the stored interface scale. It is one straight run with no branches, and it hands back
 * no result. The last steps depend on state prepared earlier: a runtime for the layer names and
 * opened settings for the scale.
 */
#include "game/game_setup.hpp"

#include "ai/register_ai_types.hpp"
#include "audio/register_audio_types.hpp"
#include "battle/register_battle_types.hpp"
#include "combat/game_config.hpp"
#include "combat/register_combat_types.hpp"
#include "engine/animation/animation_types.hpp"
#include "engine/audio/audio_types.hpp"
#include "engine/navigation/navigation_types.hpp"
#include "engine/physics/physics_layers.hpp"
#include "engine/physics/physics_types.hpp"
#include "engine/render/render_types.hpp"
#include "engine/ui/ui_types.hpp"
#include "hud/register_hud_types.hpp"
#include "localisation/register_localisation_types.hpp"
#include "menus/register_menu_types.hpp"
#include "menus/settings/register_menu_settings_types.hpp"
#include "menus/settings/setting_slider.hpp"
#include "motion/register_motion_types.hpp"
#include "pooling/register_pooling_types.hpp"
#include "portals/register_portal_types.hpp"
#include "windows/register_window_types.hpp"

void setUpGame() {
    engine::registerUiToolkitTypes();
    engine::registerAnimationTypes();
    engine::registerRenderTypes();
    engine::registerAudioTypes();
    engine::registerPhysicsTypes();
    engine::registerNavigationTypes();
    // From here on the types are the game's own; a new subsystem needs its registration call added
    // to this list.
    registerLocalisationTypes();
    registerGameAudioTypes();
    registerPoolingTypes();
    registerCombatTypes();
    registerWindowTypes();
    registerBattleTypes();
    registerMotionTypes();
    registerAiTypes();
    registerHudTypes();
    registerPortalTypes();
    registerMenuTypes();
    registerMenuSettingsTypes();
    // Layer names reset with every runtime, so they are given here, after it exists.
    engine::PhysicsLayers::setLayerName(GameConfig::YELLOW_LAYER, GameConfig::YELLOW_ID);
    // Number and name both come from GameConfig, so changing either constant there carries through
    // to this layer without an edit here.
    engine::PhysicsLayers::setLayerName(GameConfig::GREEN_LAYER, GameConfig::GREEN_ID);
    // The player's interface scale, from the settings opened before.
    SettingSlider::ApplyStoredInterfaceScale();
}
