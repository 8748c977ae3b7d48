#include "hud/character_emote.hpp"

// An emote draws n from 1 to emoteClips on the shared random source and sets the animator's
// "Random" to n; at the end of that frame (the animator has taken the transition by then) it goes
// back to 0, and the cooldown runs on in game time before the next emote may start.

#include "engine/content/type_registry.hpp"
#include "engine/core/random.hpp"
#include "engine/core/runtime.hpp"

namespace ReviVar::Engines::RizaDed {

void CharacterEmote::describe(engine::FieldSetBuilder<CharacterEmote>& type) {
    type.field("characterAnimator", &CharacterEmote::characterAnimator)
        .field("emoteClips", &CharacterEmote::emoteClips)
        .field("animationCooldown", &CharacterEmote::animationCooldown);
}

void CharacterEmote::Emote() {
    if (isCooldown || emoteClips < 1 || !characterAnimator || !object().activeInHierarchy()) {
        return;
    }
    characterAnimator->setInt(RANDOM, engine::Random::range(1, emoteClips + 1));
    isCooldown = true;
    reset_ = startSequence(ResetEmote());
}

engine::Sequence CharacterEmote::ResetEmote() {
    co_await engine::endOfFrame();
    if (engine::Animator* animator = characterAnimator.get()) {
        animator->setInt(RANDOM, 0);
    }
    co_await engine::waitSeconds(animationCooldown);
    isCooldown = false;
}

void EmoteButton::describe(engine::FieldSetBuilder<EmoteButton>& type) {
    (void)type;
}

void EmoteButton::onStart() {
    characterEmotes_.clear();
    for (CharacterEmote* emote : engine::Runtime::current().findObjectsOfType<CharacterEmote>()) {
        characterEmotes_.emplace_back(emote);
    }
}

void EmoteButton::OnButtonClicked() {
    for (const engine::Ref<CharacterEmote>& emote : characterEmotes_) {
        if (CharacterEmote* character = emote.get()) {
            character->Emote();
        }
    }
}

}  // namespace ReviVar::Engines::RizaDed
