/*
 * Enters the asset and component types of this area into the global type registry, each under a
 * string name. One call does all of it, assets first and then components, and keeps no state of
 * its own.
 */
#include "motion/register_motion_types.hpp"

#include "engine/content/type_registry.hpp"
#include "motion/action_key_label.hpp"
#include "motion/cameras.hpp"
#include "motion/character_input_controller.hpp"
#include "motion/character_mover.hpp"
#include "motion/first_person_hands.hpp"
#include "motion/jump_dash.hpp"
#include "motion/on_screen_controls.hpp"
#include "motion/player_input.hpp"
#include "motion/third_person_character.hpp"

// Content refers to a type by the string given here, which the compiler does not tie to the class.
// Renaming a class can leave its string as it was, while changing a string cuts off content that
// still uses the old one. A new type needs its own line, with addAsset or addComponent according
// to its kind.
void registerMotionTypes() {
    using namespace ReviVar::Engines::RizaDed;
    auto& registry = engine::TypeRegistry::global();
    registry.addAsset<InputConfig>("InputConfig");
    registry.addAsset<DashConfig>("DashConfig");
    registry.addAsset<MouseLook>("MouseLook");
    registry.addAsset<DesktopCamera>("DesktopCamera");
    registry.addAsset<MobileCamera>("MobileCamera");
    registry.addComponent<CharacterInputController>("CharacterInputController");
    // The leading :: takes the InputController declared at global scope, whatever the using
    // directive above makes visible.
    registry.addComponent<::InputController>("InputController");
    registry.addComponent<PlayerAttackInput>("PlayerAttackInput");
    registry.addComponent<PlayerSpellSelector>("PlayerSpellSelector");
    registry.addComponent<ActionKeyLabel>("ActionKeyLabel");
    registry.addComponent<CharacterMover>("CharacterMover");
    registry.addComponent<PlayerGroundChecker>("PlayerGroundChecker");
    registry.addComponent<AIGroundCheck>("AIGroundCheck");
    registry.addComponent<RigidbodyEnabler>("RigidbodyEnabler");
    registry.addComponent<FirstPersonHands>("FirstPersonHands");
    registry.addComponent<ThirdPersonCharacter>("ThirdPersonCharacter");
    registry.addComponent<CharacterJumper>("CharacterJumper");
    registry.addComponent<CharacterDasher>("CharacterDasher");
    registry.addComponent<DashView>("DashView");
    registry.addComponent<DashCrutch>("DashCrutch");
    registry.addComponent<RigidbodyFirstPersonController>("RigidbodyFirstPersonController");
    registry.addComponent<CameraShake>("CameraShake");
    registry.addComponent<CamController>("CamController");
    registry.addComponent<CameraController>("CameraController");
    registry.addComponent<SimpleMouseLook>("SimpleMouseLook");
    registry.addComponent<OnScreenCamera>("OnScreenCamera");
    registry.addComponent<OnScreenAttack>("OnScreenAttack");
    registry.addComponent<OnScreenAutoAttack>("OnScreenAutoAttack");
    registry.addComponent<OnScreenStickView>("OnScreenStickView");
    registry.addComponent<TouchControlsView>("TouchControlsView");
}
