/*
 * Adds the bots' types to the process-wide type registry, each under a string equal to its
 * unqualified class name. The two config types go in through addAsset and the others through
 * addComponent, so a new bot type needs the call that matches its kind.
 */
#include "ai/register_ai_types.hpp"

#include "ai/ai_character.hpp"
#include "ai/ai_character_control.hpp"
#include "ai/bot_attack_controller.hpp"
#include "ai/bot_skill.hpp"
#include "ai/character_ai_controller.hpp"
#include "ai/movers.hpp"
#include "ai/points.hpp"
#include "ai/target_checker.hpp"
#include "engine/content/type_registry.hpp"

// The using-directive stays inside the body, so names from ReviVar::Engines::RizaDed resolve here
// without spilling into the rest of the translation unit.
void registerAiTypes() {
    using namespace ReviVar::Engines::RizaDed;
    auto& registry = engine::TypeRegistry::global();
    registry.addAsset<StrafeConfig>("StrafeConfig");
    registry.addAsset<BotSkillConfig>("BotSkillConfig");
    registry.addComponent<BotSkill>("BotSkill");
    registry.addComponent<TargetChecker>("TargetChecker");
    registry.addComponent<BotAttackController>("BotAttackController");
    registry.addComponent<CharacterAIController>("CharacterAIController");
    registry.addComponent<AICharacter>("AICharacter");
    registry.addComponent<AICharacterControl>("AICharacterControl");
    registry.addComponent<PatrolMover>("PatrolMover");
    registry.addComponent<HideMover>("HideMover");
    registry.addComponent<StrafeMover>("StrafeMover");
    registry.addComponent<Waypoint>("Waypoint");
    registry.addComponent<WaypointsController>("WaypointsController");
    registry.addComponent<HidePoint>("HidePoint");
    registry.addComponent<HidePointController>("HidePointController");
}
