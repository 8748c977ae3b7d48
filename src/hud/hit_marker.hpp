#pragma once

#include <vector>

#include "combat/health.hpp"
#include "engine/content/field_set_fwd.hpp"
#include "engine/core/event.hpp"
#include "engine/core/ref.hpp"
#include "hud/timed_mark.hpp"

namespace ReviVar::Engines::RizaDed {

// The mark on the crosshair that tells the player a spell landed: shown each time a spell of the
// arena's Player hurts one of its enemies (a character of the Lobby on another layer), not for
// its own team or itself, nor for blows the enemies refuse.
class HitMarker : public AbstractTimedMark {
  public:
    HitMarker() = default;

    static void describe(engine::FieldSetBuilder<HitMarker>& type);

  protected:
    // The enemies are those of the start phase: a round's characters are all made by then.
    void onStart() override;
    void onDestroyed() override;

  private:
    void OnEnemyHurt(const DamageSource& source);

    struct Watched {
        engine::Ref<engine::SceneObject> player;
        std::vector<std::pair<engine::Ref<HealthController>, engine::Subscription>> enemies;
    };
    Watched watched_;
};

}  // namespace ReviVar::Engines::RizaDed
