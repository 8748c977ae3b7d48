#pragma once

#include "engine/animation/animator.hpp"
#include "engine/content/field_set_fwd.hpp"
#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/ref.hpp"
#include "engine/navigation/nav_mesh_agent.hpp"
#include "motion/third_person_character.hpp"

class AICharacter;

namespace ReviVar::Engines::RizaDed {

// One movement behaviour of a bot. Each frame an enabled mover moves the bot while its condition
// holds and otherwise gives up (OnEndState); a disabled forced mover whose condition holds asks to
// take over (OnStarted). The bot's CharacterAIController answers both. While the round holds the
// bot, the choice goes on as ever but nothing moves.
class AICharacterMover : public engine::Component {
  public:
    // Raised by a disabled forced mover whose condition has become true.
    engine::Event<AICharacterMover*> OnStarted;
    // Raised by an enabled mover whose condition has become false, after disabling itself.
    engine::Event<AICharacterMover*> OnEndState;

    int order = 0;
    bool isForcedInvoke = false;

    int Order() const { return order; }
    bool Enabled() const { return enabled_; }
    engine::NavMeshAgent* Agent() const { return agent_.get(); }
    ThirdPersonCharacter* Character() const { return character_.get(); }
    engine::Animator* Animator() const { return animator_.get(); }
    // The mover's destination or the object it faces; null when it has none.
    engine::SceneObject* Target() const { return target_.get(); }

    virtual bool Condition() = 0;
    virtual void Enable() { enabled_ = true; }
    virtual void Disable() { enabled_ = false; }
    virtual void Move() = 0;
    // One frame's check, as the update runs it.
    void CheckConditions();

    template <class M>
    static void describeMoverFields(engine::FieldSetBuilder<M>& type);

  protected:
    void onCreated() override;
    void update() override;

    void SetTargetObject(engine::SceneObject* target) { target_ = target; }
    // Sets the agent's destination; false, with the agent left as it was, when it cannot.
    bool SetDestination(engine::Vector3 position);
    // The agent has reached its destination (or stands within its stopping distance of it).
    bool Arrived() const;

  private:
    engine::Ref<engine::NavMeshAgent> agent_;
    engine::Ref<ThirdPersonCharacter> character_;
    engine::Ref<engine::Animator> animator_;
    engine::Ref<engine::SceneObject> target_;
    engine::Ref<::AICharacter> bot_;
    bool enabled_ = false;
};

template <class M>
void AICharacterMover::describeMoverFields(engine::FieldSetBuilder<M>& type) {
    int M::*orderField = &AICharacterMover::order;
    bool M::*forced = &AICharacterMover::isForcedInvoke;
    type.field("order", orderField).field("isForcedInvoke", forced);
}

}  // namespace ReviVar::Engines::RizaDed
