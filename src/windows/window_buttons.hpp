#pragma once

#include "engine/content/asset_ref.hpp"
#include "engine/content/field_set_fwd.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/ui_event.hpp"
#include "windows/window.hpp"

namespace ReviVar::UserInterfaceManager {

// A button of a window. All but DisableAllPrevWindowsBtn act only while their window has focus.
class ButtonBaseBehaviour : public engine::Component {
  public:
    // Found once the button is created and started: a copy finds its own.
    engine::Ref<engine::Button> Button;
    engine::Ref<Window> CurrentWindow;

  protected:
    ButtonBaseBehaviour() = default;

    void onCreated() override;
    void onStart() override;
    void onDestroyed() override;
    virtual void Action() = 0;

    bool WindowHasFocus() const {
        const Window* window = CurrentWindow.get();
        return window && window->Focus();
    }
};

// Runs its authored callbacks.
class ButtonActions : public ButtonBaseBehaviour {
  public:
    ButtonActions() = default;

    engine::UiEvent<> Events;

    void remapReferences(const engine::CloneMap& map) override;

  protected:
    void Action() override;
};

// Closes its window, taking the focus from it first.
class ButtonClose : public ButtonBaseBehaviour {
  public:
    ButtonClose() = default;

  protected:
    void Action() override;
};

// Opens another window over its own, hiding its own when needClose is set.
class ButtonOpen : public ButtonBaseBehaviour {
  public:
    ButtonOpen() = default;

    engine::AssetRef<const WindowAsset> targetWindow;
    bool needClose = false;

    static void describe(engine::FieldSetBuilder<ButtonOpen>& type);

  protected:
    void Action() override;
};

// Hides every window below the current one, focus or not.
class DisableAllPrevWindowsBtn : public ButtonBaseBehaviour {
  public:
    DisableAllPrevWindowsBtn() = default;

  protected:
    void Action() override;
};

// What the escape key does in a window; nothing runs it yet.
class EscapeButton : public engine::Component {
  public:
    EscapeButton() = default;

    engine::UiEvent<> customEventOnEscape;
    engine::Ref<Window> window;

    // The authoring check: a missing window is reported.
    void OnValidate() const;

    static void describe(engine::FieldSetBuilder<EscapeButton>& type);
    void remapReferences(const engine::CloneMap& map) override;
};

}  // namespace ReviVar::UserInterfaceManager
