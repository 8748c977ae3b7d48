/*
 * Ties an attack component's release event to the shared sound player: creation subscribes,
 * destruction unsubscribes, and an event in between plays the spell's sound where this object
 * stands at that moment. Without a sound player the cast stays silent.
 */
#include "audio/attack_sound_player.hpp"

#include "audio/sound_player.hpp"
#include "audio/user_settings.hpp"
#include "engine/content/type_registry.hpp"
#include "engine/core/transform.hpp"

namespace ReviVar::Engines::RizaDed {

void AttackSoundPlayer::describe(engine::FieldSetBuilder<AttackSoundPlayer>& type) {
    type.field("characterAttackController", &AttackSoundPlayer::characterAttackController);
}

void AttackSoundPlayer::onCreated() {
    CharacterAttackController* attack = characterAttackController
                                            ? characterAttackController.get()
                                            : getComponent<CharacterAttackController>();
    if (attack) {
        // Kept apart from the public field so that onDestroyed hands the token back to the
        // component that issued it, even if characterAttackController has been changed since.
        subscribedTo_ = attack;
        attackToken_ = attack->OnAttack.subscribe(this, &AttackSoundPlayer::Voice);
    }
}

void AttackSoundPlayer::onDestroyed() {
    if (CharacterAttackController* attack = subscribedTo_.get()) {
        attack->OnAttack.unsubscribe(attackToken_);
    }
}

void AttackSoundPlayer::Voice(const SpellData& spell) {
    if (SoundPlayer* player = SoundPlayer::Instance()) {
        player->Play3D(spell.spellSound, transform().position(), UserSettings::SoundVolume(), 1.0f);
    }
}

}  // namespace ReviVar::Engines::RizaDed
