#pragma once

#include "combat/character_attack_controller.hpp"
#include "combat/spell_config.hpp"
#include "engine/content/field_set_fwd.hpp"
#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/ref.hpp"

namespace ReviVar::Engines::RizaDed {

// Voices a character's casts: at each release the spell's sound plays where the character
// stands, positioned, at the user's sound volume.
class AttackSoundPlayer : public engine::Component {
  public:
    AttackSoundPlayer() = default;

    // The releases it voices; the attack component of its own object when unset.
    engine::Ref<CharacterAttackController> characterAttackController;

    static void describe(engine::FieldSetBuilder<AttackSoundPlayer>& type);

  protected:
    void onCreated() override;
    void onDestroyed() override;

  private:
    void Voice(const SpellData& spell);

    engine::Ref<CharacterAttackController> subscribedTo_;
    engine::Subscription attackToken_ = 0;
};

}  // namespace ReviVar::Engines::RizaDed
