#pragma once

#include "engine/core/ref.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/ui_event.hpp"

namespace engine {

// An on/off switch: a click or a submit flips it. Its graphic (a check mark) is enabled while it
// is on.
class Toggle : public Selectable, public PointerClickHandler, public SubmitHandler {
  public:
    Toggle() = default;

    bool isOn() const { return isOn_; }
    // Notifies only when the state changes.
    void setIsOn(bool on);
    void setIsOnWithoutNotify(bool on);
    Graphic* graphic() const { return graphic_.get(); }
    void setGraphic(Graphic* graphic);
    // Fires with the new state when it changes, unless set without notifying.
    UiEvent<bool>& onValueChanged() { return onValueChanged_; }

    void onPointerClick(PointerEventData& event) override;
    void onSubmit(BaseEventData& event) override;
    void remapReferences(const CloneMap& map) override;

  protected:
    void onCreated() override;

  private:
    void set(bool on, bool notify);
    void showState();

    bool isOn_ = false;
    Ref<Graphic> graphic_;
    UiEvent<bool> onValueChanged_;
};

}  // namespace engine
