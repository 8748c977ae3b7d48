#pragma once

#include "combat/portable_object.hpp"
#include "engine/content/field_set_fwd.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/physics/rigidbody.hpp"
#include "motion/cameras.hpp"

namespace ReviVar::Engines::Portal {

// Carries the player's character through a portal: exactly onto the exit, its motion and its
// look turned by the exit.
class CharacterTeleporter : public engine::Component, public IPortableObject {
  public:
    CharacterTeleporter() = default;

    engine::Ref<ReviVar::Engines::RizaDed::RigidbodyFirstPersonController>
        rigidbodyFirstPersonController;

    // The offset is not used: the character arrives at the exit itself.
    void Teleport(const engine::Transform& portPosition, engine::Vector3 offset) override;

    static void describe(engine::FieldSetBuilder<CharacterTeleporter>& type);

  protected:
    void onCreated() override;

  private:
    engine::Ref<engine::Rigidbody> rigidbody;
};

// Moves the free camera rig through a fixed pair of openings when it crosses In's plane from the
// front to the back within the opening (2 wide, 2.4 high around In).
class Teleporter : public engine::Component {
  public:
    static constexpr float HALF_WIDTH = 1.0f;
    static constexpr float HALF_HEIGHT = 1.2f;

    Teleporter() = default;

    engine::Ref<engine::SceneObject> In;
    engine::Ref<engine::SceneObject> Out;
    engine::Ref<ReviVar::Engines::RizaDed::CamController> CamController;

    static void describe(engine::FieldSetBuilder<Teleporter>& type);

  protected:
    // After the rig has flown this frame.
    void lateUpdate() override;
};

}  // namespace ReviVar::Engines::Portal
