#pragma once

#include "combat/health.hpp"
#include "engine/content/field_set_fwd.hpp"
#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/ref.hpp"
#include "engine/ui/image.hpp"

namespace ReviVar::Engines::RizaDed {

// The health of the arena's Player, searched for in the loaded scenes;
// null without a player.
::ReviVar::Engines::RizaDed::Health* FindPlayerHealth();

// A bar that follows one health at a time: its fill is Current / Max, redrawn at every accepted
// damage (heals do not refresh it).
class HealthView : public engine::Component {
  public:
    engine::Ref<engine::Image> healthFill;

    // The health followed now; null when none.
    ::ReviVar::Engines::RizaDed::Health* health() const { return followed_.health.get(); }

    // Follows this health (dropping the one followed before; never twice the same) and draws it.
    virtual void SubscribeAndViewHealth(::ReviVar::Engines::RizaDed::Health& health);
    // Stops following the health if it is the one followed.
    virtual void UnsubscribeAndDisableView(::ReviVar::Engines::RizaDed::Health& health);
    void View();

    template <class C>
    static void describeHealthViewFields(engine::FieldSetBuilder<C>& type);

  protected:
    HealthView() = default;

    void onDestroyed() override;

  private:
    void Drop();

    struct Followed {
        engine::Ref<::ReviVar::Engines::RizaDed::Health> health;
        engine::Subscription subscription = 0;
    };
    Followed followed_;
};

// The player's own bar, following the arena's Player from the start phase on.
class HealthPlayerView : public HealthView {
  public:
    HealthPlayerView() = default;

    static void describe(engine::FieldSetBuilder<HealthPlayerView>& type);

  protected:
    void onStart() override;
};

// The focused enemy's bar: its object shows while it follows a health and hides when it stops.
class EnemyHealthBarView : public HealthView {
  public:
    EnemyHealthBarView() = default;

    void SubscribeAndViewHealth(::ReviVar::Engines::RizaDed::Health& health) override;
    void UnsubscribeAndDisableView(::ReviVar::Engines::RizaDed::Health& health) override;

    static void describe(engine::FieldSetBuilder<EnemyHealthBarView>& type);
};

}  // namespace ReviVar::Engines::RizaDed
