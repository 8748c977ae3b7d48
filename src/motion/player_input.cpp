/*
 * Turns screen points into aim points and input events into casts and spell changes. The static
 * helpers work on their arguments alone: one keeps or refuses a tap, one follows a viewport point
 * into the world, one tests for interface controls. The two components take their events from the
 * InputController held by a CharacterInputController, and give up the subscriptions when
 * destroyed.
 */
#include "motion/player_input.hpp"

#include <memory>
#include <vector>

#include "combat/target.hpp"
#include "engine/content/type_registry.hpp"
#include "engine/physics/physics.hpp"
#include "engine/platform/device.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/on_screen_control.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/ui_event_system.hpp"
#include "motion/on_screen_controls.hpp"

namespace ReviVar::Engines::RizaDed {

using engine::Vector2;

// On a 1000 by 500 screen, (500, 200) becomes (0.5, 0.4) and is kept; (300, 200) gives u = 0.3,
// which the strict comparison refuses. With the default bounds (0, 0) lies outside the region, so
// it cannot be mistaken for an accepted point.
Vector2 TouchDisabler::Touch(Vector2 inputVector) {
    const float width = static_cast<float>(engine::Device::screenWidth());
    const float height = static_cast<float>(engine::Device::screenHeight());
    // A screen without a size would make the divisions below meaningless.
    if (width <= 0.0f || height <= 0.0f) {
        return {};
    }
    const float u = inputVector.x / width;
    const float v = inputVector.y / height;
    if (widthMin < u && u < widthMax && heightMin < v && v < heightMax) {
        return {u, v};
    }
    return {};
}

engine::Vector3 MouseCalculate::GetTarget(Vector2 input) {
    engine::Camera* camera = engine::Camera::main();
    if (!camera) {
        return {};
    }
    const engine::Ray ray = camera->viewportPointToRay(input);
    engine::RaycastHit hit;
    // The ray has no length limit, so a hit beyond MAX_DISTANCE is still returned as it is; that
    // distance serves only a ray that meets nothing.
    if (engine::Physics::raycast(ray.origin, ray.direction, hit, engine::mathf::Infinity,
                                 engine::PhysicsLayers::DEFAULT_RAYCAST_LAYERS,
                                 engine::QueryTriggerInteraction::Ignore)) {
        return hit.point;
    }
    return ray.origin + ray.direction * MAX_DISTANCE;
}

bool IsInterfaceControlAt(Vector2 screenPoint) {
    engine::UiEventSystem* events = engine::UiEventSystem::current();
    if (!events) {
        return false;
    }
    static thread_local std::vector<engine::RaycastResult> hits;
    hits.clear();
    events->raycastAll(screenPoint, hits);
    if (hits.empty()) {
        return false;
    }
    // Only the first hit counts, but its parents are searched too, so a press on a picture inside
    // a button is a press on the button.
    for (engine::SceneObject* at = hits.front().object.get(); at; at = at->parent()) {
        if (at->getComponent<engine::OnScreenStick>() ||
            at->getComponent<engine::OnScreenButton>() || at->getComponent<engine::Selectable>() ||
            at->getComponent<OnScreenAutoAttack>() || at->getComponent<OnScreenStickView>()) {
            return true;
        }
    }
    return false;
}

void PlayerAttackInput::describe(engine::FieldSetBuilder<PlayerAttackInput>& type) {
    type.field("characterInputController", &PlayerAttackInput::characterInputController)
        .field("characterAttackController", &PlayerAttackInput::characterAttackController)
        .field("animationOffset", &PlayerAttackInput::animationOffset);
}

void PlayerAttackInput::onStart() {
    CharacterInputController* holder = characterInputController.get();
    if (!holder || !holder->InputController()) {
        return;
    }
    // The holder is remembered apart from the public field, so that onDestroyed unsubscribes from
    // the same one even if the field has changed since.
    subscribedTo_ = holder;
    token_ = holder->InputController()->OnAtack.subscribe(this, &PlayerAttackInput::Cast);
}

void PlayerAttackInput::onDestroyed() {
    if (CharacterInputController* holder = subscribedTo_.get()) {
        if (InputController* controller = holder->ExistingController()) {
            controller->OnAtack.unsubscribe(token_);
        }
    }
}

void PlayerAttackInput::Cast(Vector2 target) {
    // Tested before the offset is added; afterwards a refused tap would become a cast at
    // animationOffset.
    if (target.x == 0.0f && target.y == 0.0f) {
        return;
    }
    if (CharacterAttackController* attack = characterAttackController.get()) {
        attack->CastSpell(std::make_shared<PlayerTarget>(target + animationOffset));
    }
}

void PlayerSpellSelector::describe(engine::FieldSetBuilder<PlayerSpellSelector>& type) {
    // A pointer to a base class member has the base's type; this conversion gives it the derived
    // type that the builder is made for.
    std::vector<engine::AssetRef<const SpellConfig>> PlayerSpellSelector::*spellList =
        &SpellSelector::spells;
    type.field("spells", spellList)
        .field("characterInputController", &PlayerSpellSelector::characterInputController);
}

void PlayerSpellSelector::SetUp() {
    SpellSelector::SetUp();
    CharacterInputController* holder = characterInputController.get();
    if (!holder || !holder->InputController()) {
        return;
    }
    subscribedTo_ = holder;
    InputController& input = *holder->InputController();
    // The lambdas hold a bare this, so each of the three needs its own token for onDestroyed to
    // remove it before the component is gone.
    token_ = input.OnSelectNextSpell.subscribe([this] { SelectNextSpell(); });
    previousToken_ = input.OnSelectPreviousSpell.subscribe([this] { SelectPreviousSpell(); });
    placeToken_ = input.OnSelectSpell.subscribe([this](std::size_t at) { SelectSpellAt(at); });
}

void PlayerSpellSelector::onDestroyed() {
    if (CharacterInputController* holder = subscribedTo_.get()) {
        if (InputController* controller = holder->ExistingController()) {
            controller->OnSelectNextSpell.unsubscribe(token_);
            controller->OnSelectPreviousSpell.unsubscribe(previousToken_);
            controller->OnSelectSpell.unsubscribe(placeToken_);
        }
    }
}

}  // namespace ReviVar::Engines::RizaDed
