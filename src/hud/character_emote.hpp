#pragma once

#include <cstdint>
#include <vector>

#include "engine/animation/animator.hpp"
#include "engine/content/field_set_fwd.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/sequence.hpp"
#include "windows/abstract_views.hpp"

namespace ReviVar::Engines::RizaDed {

// Plays one of the character's emote animations, chosen at random, at most once per
// animationCooldown seconds of game time.
class CharacterEmote : public engine::Component {
  public:
    static constexpr const char* RANDOM = "Random";

    CharacterEmote() = default;

    engine::Ref<engine::Animator> characterAnimator;
    std::int32_t emoteClips = 3;     // the animator plays emote n for "Random" = n, 1..emoteClips
    float animationCooldown = 3.0f;  // game seconds before the next emote

    bool IsCooldown() const { return isCooldown; }
    // Sets "Random" for the rest of the frame and starts the cooldown; nothing during one, or
    // without an animator or emotes.
    void Emote();

    static void describe(engine::FieldSetBuilder<CharacterEmote>& type);

  private:
    engine::Sequence ResetEmote();

    bool isCooldown = false;
    engine::SequenceHandle reset_;
};

// Makes every character of the arena emote together.
class EmoteButton : public ReviVar::Extensions::AbstractButtonView {
  public:
    EmoteButton() = default;

    const std::vector<engine::Ref<CharacterEmote>>& characterEmotes() const {
        return characterEmotes_;
    }

    static void describe(engine::FieldSetBuilder<EmoteButton>& type);

  protected:
    void onStart() override;
    void OnButtonClicked() override;

  private:
    std::vector<engine::Ref<CharacterEmote>> characterEmotes_;
};

}  // namespace ReviVar::Engines::RizaDed
