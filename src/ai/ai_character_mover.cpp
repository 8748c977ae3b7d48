#include "ai/ai_character_mover.hpp"

#include <cmath>

#include "ai/ai_character.hpp"
#include "engine/core/scene_object.hpp"

namespace ReviVar::Engines::RizaDed {

void AICharacterMover::onCreated() {
    agent_ = getComponent<engine::NavMeshAgent>();
    if (!agent_) {
        agent_ = object().getComponentInChildren<engine::NavMeshAgent>(true);
    }
    character_ = getComponent<ThirdPersonCharacter>();
    animator_ = object().getComponentInChildren<engine::Animator>(true);
    bot_ = getComponent<::AICharacter>();
    // The agent owns the position; the locomotion driver turns the body.
    if (engine::NavMeshAgent* agent = agent_.get()) {
        agent->setUpdatePosition(true);
        agent->setUpdateRotation(false);
    }
}

void AICharacterMover::update() {
    CheckConditions();
}

void AICharacterMover::CheckConditions() {
    if (enabled_) {
        if (Condition()) {
            const ::AICharacter* bot = bot_.get();
            if (!bot || !bot->Held()) {
                Move();
            }
        } else {
            Disable();
            OnEndState.raise(this);
        }
    } else if (isForcedInvoke && Condition()) {
        OnStarted.raise(this);
    }
}

bool AICharacterMover::SetDestination(engine::Vector3 position) {
    engine::NavMeshAgent* agent = agent_.get();
    return agent && agent->setDestination(position);
}

bool AICharacterMover::Arrived() const {
    const engine::NavMeshAgent* agent = agent_.get();
    if (!agent || !agent->hasPath() || !agent->isOnNavMesh()) {
        return false;
    }
    // Straight to the destination rather than along the corridor, which would gather the
    // path's corners every frame; at arrival the two agree.
    const engine::Vector3 at = agent->nextPosition();
    const engine::Vector3 to = agent->destination();
    const float flat = std::hypot(at.x - to.x, at.z - to.z);
    return flat <= agent->stoppingDistance() + 0.05f;
}

}  // namespace ReviVar::Engines::RizaDed
