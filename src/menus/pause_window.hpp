#pragma once

#include "engine/content/field_set_fwd.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/event_handlers.hpp"
#include "motion/character_input_controller.hpp"
#include "windows/window_agregator.hpp"

// The pause window's hold on the player's input: off while the window is shown. Its own lock is
// the only one it lifts, so closing it after the round ended leaves the input off.
class PauseWindow : public engine::Component {
  public:
    PauseWindow() = default;

    // Found in the loaded scenes the first time, then kept.
    engine::Ref<::InputController> inputController;

  protected:
    void onEnabled() override;
    void onDisabled() override;

  private:
    ::InputController* Controller();
};

// A drag on its object (the look area) makes the pause control unclickable until it ends, so a
// swipe that ends over the control does not pause.
class PauseButtonDisabler : public engine::Component,
                            public engine::BeginDragHandler,
                            public engine::DragHandler,
                            public engine::EndDragHandler {
  public:
    PauseButtonDisabler() = default;

    engine::Ref<engine::Button> pauseButton;

    void onBeginDrag(engine::PointerEventData& event) override;
    void onDrag(engine::PointerEventData& event) override { (void)event; }
    void onEndDrag(engine::PointerEventData& event) override;

    static void describe(engine::FieldSetBuilder<PauseButtonDisabler>& type);
};

// Presses the button on its own object when Escape or the pad's start button goes down, on
// desktop (handhelds have the on-screen control only). The button decides whether it acts, so a
// hidden or unfocused window's button does nothing.
class PauseKeyButton : public engine::Component {
  public:
    PauseKeyButton() = default;

  protected:
    void onStart() override;
    void update() override;

  private:
    bool InFront() const;

    engine::Ref<ReviVar::UserInterfaceManager::WindowAgregator> windows_;
};
