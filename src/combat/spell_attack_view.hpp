#pragma once

#include <vector>

#include "combat/spell_config.hpp"
#include "engine/content/asset_ref.hpp"
#include "engine/content/field_set_fwd.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "pooling/pool_object.hpp"

namespace ReviVar::Engines::RizaDed {

// The cast flash at the casting hand: at every release a pooled flash of the spell stands at
// viewPosition, follows it, and goes back to its pool BACK_PULL_TIME seconds of game time later.
class SpellAttackView : public engine::Component {
  public:
    static constexpr float BACK_PULL_TIME = 2.0f;

    SpellAttackView() = default;

    engine::Ref<engine::SceneObject> viewPosition;  // where the flash stands; this object if none

    void ViewAttack(const SpellView& spellView);

    static void describe(engine::FieldSetBuilder<SpellAttackView>& type);

  protected:
    void update() override;

  private:
    struct Shown {
        engine::Ref<engine::SceneObject> flash;
        engine::AssetRef<const ManagerPooling::PoolObject> pool;
        double backAt = 0.0;
    };
    // Checked each frame rather than one timed sequence per flash, so that casting allocates
    // nothing once the list has grown to the flashes a character has out at once.
    std::vector<Shown> shown_;
};

}  // namespace ReviVar::Engines::RizaDed
