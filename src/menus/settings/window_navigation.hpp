#pragma once

#include "engine/content/field_set_fwd.hpp"
#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/ref.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/event_data.hpp"
#include "engine/ui/rect_transform.hpp"
#include "windows/window.hpp"

// Keys and pad for a window while it has the focus: arrows, the d-pad and the left stick move the
// selection (and step sliders), Enter or the pad's South submits, Escape or the pad's East goes
// back (closes the window). The first control is selected whenever the window takes the focus.
// It reads the devices after every update of the frame, so a page that takes a key for itself
// in its update (rebinding) has already made its group not interactable, which silences it.
class WindowNavigation : public engine::Component {
  public:
    WindowNavigation() = default;

    engine::Ref<engine::SceneObject> firstSelected;
    // Silent while this group (or one above it) does not take input; the window's own otherwise.
    engine::Ref<engine::CanvasGroup> inputGroup;
    bool closeOnCancel = true;
    // A frame laid over the control of this window under the pointer, else over the selected
    // one, so a pad player sees where they are as a mouse player does; hidden while both are
    // elsewhere. Optional.
    engine::Ref<engine::RectTransform> highlight;
    static constexpr float HIGHLIGHT_MARGIN = 6.0f;

    static constexpr float STICK_PRESS = 0.5f;

    // Selects firstSelected in this frame, when the window has the focus (for a page that makes
    // its controls after the window opened).
    void SelectFirst();

    static void describe(engine::FieldSetBuilder<WindowNavigation>& type);

  protected:
    void onCreated() override;
    void onDestroyed() override;
    void lateUpdate() override;

  private:
    void OnFocus(bool focus);
    void SelectPending();
    void PlaceHighlight();
    bool Listening() const;

    engine::Ref<ReviVar::UserInterfaceManager::Window> window_;
    engine::Subscription focusToken_ = 0;
    bool selectPending_ = false;
};
