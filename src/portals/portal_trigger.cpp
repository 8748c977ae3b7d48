#include "portals/portal_trigger.hpp"

// Carrying: a collider enters the trigger; if its object is portable and the portal has not
// carried anything since it opened, the object's offset from the entry's centre is kept, the
// object moves itself to the exit, and OnPortalUsed closes the portal.

#include "combat/portable_object.hpp"
#include "engine/content/type_registry.hpp"
#include "engine/physics/collider.hpp"

namespace ReviVar::Engines::Portal {

void PortalSpawnPosition::describe(engine::FieldSetBuilder<PortalSpawnPosition>& type) {
    type.field("portalCenter", &PortalSpawnPosition::portalCenter);
}

void PortalTrigger::describe(engine::FieldSetBuilder<PortalTrigger>& type) {
    type.field("portTransform", &PortalTrigger::portTransform)
        .field("portalCenter", &PortalTrigger::portalCenter);
}

void PortalTrigger::UpdatePositions(engine::SceneObject* start, engine::SceneObject* end) {
    portalCenter = start;
    portTransform = end;
    carried_ = false;
}

void PortalTrigger::onTriggerEnter(engine::Collider& other) {
    engine::SceneObject* exit = portTransform.get();
    engine::SceneObject* centre = portalCenter.get();
    if (carried_ || !exit || !centre || !object().activeInHierarchy()) {
        return;
    }
    IPortableObject* portable = other.object().getComponent<IPortableObject>();
    if (!portable) {
        return;
    }
    carried_ = true;
    tempPos = other.object().transform().position() - centre->transform().position();
    portable->Teleport(exit->transform(), tempPos);
    OnPortalUsed.raise();
}

}  // namespace ReviVar::Engines::Portal
