#pragma once

#include <functional>

#include "engine/content/field_set_fwd.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/sequence.hpp"
#include "engine/ui/canvas_group.hpp"
#include "windows/animation_window.hpp"

namespace ReviVar::UserInterfaceManager::Extenstions::Animations {

// A window's fade: in from transparent each time the window shows, out before it closes. It
// counts real time, so it plays while the game stands still.
class AnimationTransition : public engine::Component, public IAnimationWindow {
  public:
    AnimationTransition() = default;

    // The window's overall opacity; the group on the same object when left empty.
    engine::Ref<engine::CanvasGroup> canvas;
    float timeAnimation = 0.5f;
    engine::SequenceHandle animationCoroutine;

    void OnOpenWindowAnim() override;
    // Runs handlerClose once the fade has ended, or at once if the window is hidden before.
    void OnCloseWindowAnim(std::function<void()> handlerClose) override;
    // Stops the running fade where it is; a close it was playing is dropped.
    void ResetAnimation();

    static void describe(engine::FieldSetBuilder<AnimationTransition>& type);
    void remapReferences(const engine::CloneMap& map) override;

  protected:
    void onEnabled() override;
    void onDisabled() override;

  private:
    engine::Sequence Animation(float start, float target);
    void SetOpacity(float alpha);
    // Clears the pending close before it runs: the close hides the window, which comes back here.
    void FinishClose();

    std::function<void()> pendingClose_;
    bool reported_ = false;
};

}  // namespace ReviVar::UserInterfaceManager::Extenstions::Animations
