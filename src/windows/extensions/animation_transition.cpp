// The fade of a window, one timed sequence at a time:
//   showing:  stop what runs, opacity 0 -> 1 over timeAnimation real seconds;
//   closing:  stop what runs, opacity 1 -> 0, then the window's close callback;
//   each frame opacity = lerp(start, target, elapsed / timeAnimation), elapsed grows by the
//   unscaled frame time; the end sets the target exactly.
// Hiding the window stops its sequences; a close that was fading out completes there, once, so
// the window never stays on the stack half closed.
#include "windows/extensions/animation_transition.hpp"

#include <utility>

#include "engine/content/type_registry.hpp"
#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/time.hpp"
#include "engine/math/mathf.hpp"
#include "engine/ui/canvas_group.hpp"
#include "windows/window.hpp"

namespace ReviVar::UserInterfaceManager::Extenstions::Animations {

void AnimationTransition::describe(engine::FieldSetBuilder<AnimationTransition>& type) {
    type.field("canvas", &AnimationTransition::canvas)
        .field("timeAnimation", &AnimationTransition::timeAnimation);
}

void AnimationTransition::remapReferences(const engine::CloneMap& map) {
    canvas = map.remap(canvas);
}

void AnimationTransition::onEnabled() {
    if (!canvas) {
        // The window's own group, not the one its manager covers it with.
        const Window* window = getComponent<Window>();
        for (engine::CanvasGroup* group : object().getComponents<engine::CanvasGroup>()) {
            if (!window || group != window->CoverGroup()) {
                canvas = group;
                break;
            }
        }
    }
    // The window still opens and closes on time, only without a fade: say so once.
    if (!canvas && !reported_) {
        reported_ = true;
        engine::Log::error("the window \"" + object().name() +
                           "\" has an AnimationTransition but no CanvasGroup to fade");
    }
    OnOpenWindowAnim();
}

void AnimationTransition::onDisabled() {
    // The sequence stopped with the object; a close it was playing still has to happen.
    if (pendingClose_) {
        SetOpacity(0.0f);
        FinishClose();
    }
}

void AnimationTransition::OnOpenWindowAnim() {
    ResetAnimation();
    if (isActiveAndEnabled()) {
        animationCoroutine = startSequence(Animation(0.0f, 1.0f));
    }
}

void AnimationTransition::OnCloseWindowAnim(std::function<void()> handlerClose) {
    ResetAnimation();
    pendingClose_ = std::move(handlerClose);
    if (isActiveAndEnabled()) {
        animationCoroutine = startSequence(Animation(1.0f, 0.0f));
    } else {
        FinishClose();
    }
}

void AnimationTransition::ResetAnimation() {
    animationCoroutine.stop();
    pendingClose_ = nullptr;
}

engine::Sequence AnimationTransition::Animation(float start, float target) {
    float elapsed = 0.0f;
    while (elapsed < timeAnimation) {
        SetOpacity(engine::mathf::lerp(start, target, elapsed / timeAnimation));
        elapsed += engine::Time::unscaledDeltaTime();
        co_await engine::nextFrame();
    }
    SetOpacity(target);
    animationCoroutine = {};
    FinishClose();
}

void AnimationTransition::SetOpacity(float alpha) {
    if (engine::CanvasGroup* group = canvas.get()) {
        group->setAlpha(alpha);
    }
}

void AnimationTransition::FinishClose() {
    std::function<void()> handlerClose = std::exchange(pendingClose_, nullptr);
    if (handlerClose) {
        handlerClose();
    }
}

}  // namespace ReviVar::UserInterfaceManager::Extenstions::Animations
