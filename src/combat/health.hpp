#pragma once

#include <memory>
#include <string_view>

#include "engine/content/asset_ref.hpp"
#include "engine/content/field_set_fwd.hpp"
#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/ref.hpp"
#include "engine/math/vector.hpp"

namespace engine {
class SceneObject;
}  // namespace engine

namespace ReviVar::Engines::RizaDed {

// Where a blow came from: the point it is seen coming from (its caster as it stood when the blow
// landed, else the blast), the character whose spell it was (none for no one's) and the spell's id
// (empty for none; it views the spell's config, so it holds while the blow is handled).
struct DamageSource {
    engine::Vector3 origin;
    engine::Ref<engine::SceneObject> attacker;
    std::string_view spell = {};
};

// Everything an explosion can hurt.
class ITakeDamage {
  public:
    virtual ~ITakeDamage() = default;
    virtual void TakeDamage(float damage) = 0;
    // A blow whose source is known; by default it is taken as any other.
    virtual void TakeDamageFrom(float damage, const DamageSource& source) {
        (void)source;
        TakeDamage(damage);
    }
};

class HealthConfig {
  public:
    float maxHealth = 100.0f;

    float MaxHealth() const { return maxHealth; }

    static void describe(engine::FieldSetBuilder<HealthConfig>& type);
};

// A health pool. Tracked, so listeners and views can hold it weakly.
class Health : public engine::Tracked {
  public:
    explicit Health(const HealthConfig& config);

    // Fires after every accepted TryApplyDamage, the killing blow included (after OnZeroHealth).
    engine::Event<> OnTakeDamage;
    // Fires after every accepted TryApplyHeal, even at full health.
    engine::Event<> OnTakeHeal;
    // Fires once, on the blow that brings health to 0, before that blow's OnTakeDamage.
    engine::Event<> OnZeroHealth;

    float Max() const { return max_; }
    float Current() const { return current_; }

    // Refuses amounts that are not positive (NaN included) and any damage at zero health. The
    // killing blow raises OnZeroHealth before OnTakeDamage.
    bool TryApplyDamage(float damage);
    bool TryApplyHeal(float heal);

  private:
    float max_;
    float current_;
};

class HealthController : public engine::Component, public ITakeDamage {
  public:
    // Fires after every accepted blow that came with its source (after the health's
    // OnTakeDamage), with that source.
    engine::Event<const DamageSource&> OnDamageTaken;

    engine::AssetRef<const HealthConfig> healthConfig;

    // Null until the component has been created.
    ::ReviVar::Engines::RizaDed::Health* Health() const { return health_.get(); }
    void TakeDamage(float damage) override;
    void TakeDamageFrom(float damage, const DamageSource& source) override;

    static void describe(engine::FieldSetBuilder<HealthController>& type);

  protected:
    void onCreated() override;

  private:
    // A copy gets its own health when it is created.
    std::unique_ptr<::ReviVar::Engines::RizaDed::Health> health_;
};

}  // namespace ReviVar::Engines::RizaDed
