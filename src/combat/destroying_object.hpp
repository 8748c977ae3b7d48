#pragma once

#include "combat/health.hpp"
#include "engine/content/field_set_fwd.hpp"
#include "engine/core/component.hpp"

namespace ReviVar::Engines::RizaDed {

// Breakable scenery: damage wears its health down, and the blow that reaches the rest destroys it.
class DestroyingObject : public engine::Component, public ITakeDamage {
  public:
    DestroyingObject() = default;

    float health = 15.0f;

    // Refuses damage of 0 or less and NaN. Single-precision wear leaves a rounding's worth of
    // health behind, so a blow within that of the rest counts as reaching it.
    void TakeDamage(float damage) override;
    bool Destroyed() const { return destroyed_; }

    static void describe(engine::FieldSetBuilder<DestroyingObject>& type);

  protected:
    void onCreated() override { authoredHealth_ = health; }

  private:
    float authoredHealth_ = 0.0f;
    bool destroyed_ = false;
};

}  // namespace ReviVar::Engines::RizaDed
