/*
 * Enters the portal and teleporter components in the global type registry, each under its class
 * name without the namespace.
 */
#include "portals/register_portal_types.hpp"

#include "engine/content/type_registry.hpp"
#include "portals/portal.hpp"
#include "portals/portal_controller.hpp"
#include "portals/portal_trigger.hpp"
#include "portals/teleporters.hpp"

void registerPortalTypes() {
    using namespace ReviVar::Engines::Portal;
    engine::TypeRegistry& registry = engine::TypeRegistry::global();
    // The string is written apart from the C++ name, so renaming the class alone leaves the
    // registered name unchanged.
    registry.addComponent<PortalSpawnPosition>("PortalSpawnPosition");
    registry.addComponent<PortalTrigger>("PortalTrigger");
    registry.addComponent<Portal>("Portal");
    registry.addComponent<PortalController>("PortalController");
    registry.addComponent<CharacterTeleporter>("CharacterTeleporter");
    registry.addComponent<Teleporter>("Teleporter");
}
