/*
 * Holds the target to follow and the two components, looked up at start, that do the walking: one
 * plans the way, the other drives the body.
 */
#pragma once

#include "engine/content/field_set_fwd.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/navigation/nav_mesh_agent.hpp"
#include "motion/third_person_character.hpp"

namespace ReviVar::Engines::RizaDed {

// Follows a target through the navigation agent; a plain follower kept beside the bots.
class AICharacterControl : public engine::Component {
  public:
    // Can be changed or cleared while running, as update reads it afresh each frame.
    engine::Ref<engine::SceneObject> target;

    engine::NavMeshAgent* agent() const { return agent_.get(); }
    ThirdPersonCharacter* character() const { return character_.get(); }
    void SetTarget(engine::SceneObject* newTarget) { target = newTarget; }

    static void describe(engine::FieldSetBuilder<AICharacterControl>& type);

  protected:
    void onStart() override;
    void update() override;

  private:
    // Both stay null until onStart, and update does nothing while either is missing.
    engine::Ref<engine::NavMeshAgent> agent_;
    engine::Ref<ThirdPersonCharacter> character_;
};

}  // namespace ReviVar::Engines::RizaDed
