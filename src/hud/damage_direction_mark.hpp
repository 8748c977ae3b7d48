#pragma once

#include "combat/health.hpp"
#include "engine/content/field_set_fwd.hpp"
#include "engine/core/event.hpp"
#include "engine/core/ref.hpp"
#include "engine/math/vector.hpp"
#include "hud/timed_mark.hpp"

namespace ReviVar::Engines::RizaDed {

// The mark at the screen's edge that shows the arena's Player where a blow came from: at every
// blow with a source other than the player itself, it stands `inset` HUD units inside the edge of
// its parent's rect in the direction of that source seen from above (ahead is up, behind is down,
// right is right), turned so that its image's up points there. It follows the player's turning
// while it shows. Its rect is anchored at the middle of its parent.
class DamageDirectionMark : public AbstractTimedMark {
  public:
    DamageDirectionMark() = default;

    float inset = 70.0f;

    // Degrees from the player's view to the last blow's source, positive to the right, in
    // [-180, 180]; 0 before any blow.
    float Angle() const { return angle_.degrees; }

    static void describe(engine::FieldSetBuilder<DamageDirectionMark>& type);

  protected:
    void onStart() override;
    void onDestroyed() override;
    void update() override;

  private:
    void OnPlayerHurt(const DamageSource& source);
    // Stands and turns the mark toward the source as the player faces now.
    void Place();

    struct Watched {
        engine::Ref<HealthController> health;
        engine::Subscription subscription = 0;
    };
    Watched watched_;
    struct Pointing {
        engine::Vector3 origin;
        float degrees = 0.0f;
    };
    Pointing angle_;
};

}  // namespace ReviVar::Engines::RizaDed
