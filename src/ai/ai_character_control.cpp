/*
 * Each frame sends the navigation agent to the target's position and hands the agent's desired
 * velocity to the body, which does the walking.
 */
#include "ai/ai_character_control.hpp"

#include "engine/content/type_registry.hpp"
#include "engine/core/scene_object.hpp"

namespace ReviVar::Engines::RizaDed {

void AICharacterControl::describe(engine::FieldSetBuilder<AICharacterControl>& type) {
    type.field("target", &AICharacterControl::target);
}

void AICharacterControl::onStart() {
    agent_ = object().getComponentInChildren<engine::NavMeshAgent>(true);
    character_ = getComponent<ThirdPersonCharacter>();
    if (engine::NavMeshAgent* navAgent = agent_.get()) {
        navAgent->setUpdatePosition(true);
        // The agent carries the object but does not turn it: the body gets the direction through
        // Move.
        navAgent->setUpdateRotation(false);
    }
}

void AICharacterControl::update() {
    engine::NavMeshAgent* navAgent = agent_.get();
    ThirdPersonCharacter* body = character_.get();
    if (!navAgent || !body) {
        return;
    }
    // Without a target the agent keeps its last destination, so a walk already begun goes on.
    if (engine::SceneObject* followed = target.get()) {
        navAgent->setDestination(followed->transform().position());
    }
    if (navAgent->remainingDistance() > navAgent->stoppingDistance()) {
        body->Move(navAgent->desiredVelocity(), false, false);
    } else {
        body->Move(engine::Vector3::zero(), false, false);
    }
}

}  // namespace ReviVar::Engines::RizaDed
