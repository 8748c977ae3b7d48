#pragma once

#include <vector>

#include "engine/content/field_set_fwd.hpp"
#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/core/sequence.hpp"
#include "portals/portal.hpp"
#include "portals/portal_trigger.hpp"

namespace ReviVar::Engines::Portal {

// The arena's one portal: WAIT_FOR_NEXT_PORTAL game seconds after the start, and as long again
// after each carry, it opens at a random entry place leading to a random exit.
class PortalController : public engine::Component {
  public:
    static constexpr float WAIT_FOR_NEXT_PORTAL = 15.0f;

    PortalController() = default;

    engine::Ref<ReviVar::Engines::Portal::Portal> portal;
    engine::Ref<PortalTrigger> portalTrigger;
    std::vector<engine::Ref<PortalSpawnPosition>> portalStartPositions;
    std::vector<engine::Ref<engine::SceneObject>> portalEndPositions;

    // Hides the portal and schedules its next opening.
    void Disable();
    // Opens the portal at a place and to an exit drawn at random.
    void RandomizeNextPortal();
    bool Pending() const { return coroutine.running(); }

    static void describe(engine::FieldSetBuilder<PortalController>& type);

  protected:
    void onEnabled() override;
    void onDisabled() override;
    void onStart() override;

  private:
    engine::Sequence Opening();
    void Hide();

    engine::SequenceHandle coroutine;
    engine::Subscription token_ = 0;
    engine::Ref<PortalTrigger> subscribedTo_;
    // Set at start when the lists cannot give a place: the portal never opens.
    bool broken_ = false;
};

}  // namespace ReviVar::Engines::Portal
