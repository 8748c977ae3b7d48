#pragma once

#include <vector>

#include "ai/ai_character_mover.hpp"
#include "engine/content/field_set_fwd.hpp"
#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/ref.hpp"

// Chooses which of a bot's movers run: the first whose condition holds at start; when one gives
// up, every other whose condition holds; when a forced one asks, that one alone. Once disabled
// (the bot died) it enables nothing again.
class CharacterAIController : public engine::Component {
  public:
    using AICharacterMover = ReviVar::Engines::RizaDed::AICharacterMover;

    std::vector<engine::Ref<AICharacterMover>> aICharacterMovers;

    // The movers by order, ascending; equal orders keep their list order.
    const std::vector<engine::Ref<AICharacterMover>>& SortedAI() const { return sortedAI_; }
    void InvokeState(AICharacterMover* mover);
    void CheckNextState(AICharacterMover* mover);
    void Disable();
    bool IsDisabled() const { return disabled_; }

    static void describe(engine::FieldSetBuilder<CharacterAIController>& type);

  protected:
    void onCreated() override;
    void onStart() override;
    void onDestroyed() override;

  private:
    struct Watch {
        engine::Ref<AICharacterMover> mover;
        engine::Subscription ended = 0;
        engine::Subscription started = 0;
    };
    std::vector<engine::Ref<AICharacterMover>> sortedAI_;
    std::vector<Watch> watched_;
    bool disabled_ = false;
};
