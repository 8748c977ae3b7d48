#pragma once

#include "engine/content/field_set_fwd.hpp"
#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/math/vector.hpp"
#include "engine/physics/physics_receiver.hpp"

namespace ReviVar::Engines::Portal {

// A place where the portal may open; the portal takes this object's placement.
class PortalSpawnPosition : public engine::Component {
  public:
    // The centre of the opening at this place.
    engine::Ref<engine::SceneObject> portalCenter;

    engine::SceneObject* PortalCenter() const { return portalCenter.get(); }

    static void describe(engine::FieldSetBuilder<PortalSpawnPosition>& type);
};

// The portal's trigger volume: whatever portable enters it is carried to the current exit, the
// first one only until the portal opens again.
class PortalTrigger : public engine::Component, public engine::PhysicsReceiver {
  public:
    // Fires once per opening, right after an object was carried.
    engine::Event<> OnPortalUsed;
    engine::Ref<engine::SceneObject> portTransform;
    engine::Ref<engine::SceneObject> portalCenter;
    // The last carried object's offset from the entry's centre.
    engine::Vector3 tempPos;

    // A new opening: carries again, from start to end.
    void UpdatePositions(engine::SceneObject* start, engine::SceneObject* end);
    bool Carried() const { return carried_; }

    void onTriggerEnter(engine::Collider& other) override;

    static void describe(engine::FieldSetBuilder<PortalTrigger>& type);

  private:
    // Set by a carry: the other objects touching the trigger in the same step stay where they
    // are, since the portal is closed for them.
    bool carried_ = false;
};

}  // namespace ReviVar::Engines::Portal
