#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/content/asset_ref.hpp"
#include "engine/content/field_set_fwd.hpp"
#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/ref.hpp"
#include "engine/input/held_controls.hpp"
#include "windows/animation_window.hpp"

namespace engine {
class CanvasGroup;
}  // namespace engine

namespace ReviVar::UserInterfaceManager {

// One kind of window: the template to copy and the id the window manager knows it by.
class WindowAsset {
  public:
    engine::TemplateRef window;
    std::string id;

    const engine::TemplateRef& Window() const { return window; }
    const std::string& Id() const { return id; }

    static void describe(engine::FieldSetBuilder<WindowAsset>& type);
};

class IWindow {
  public:
    virtual ~IWindow() = default;
    virtual void OnOpen() = 0;
    virtual void OnRefresh() = 0;
    virtual void OnClose() = 0;
};

// The root of a window. Each activation opens it: it registers with the window manager, takes the
// focus and comes to the front of its siblings.
//
// A window covers the windows under it: its manager fades out what lies below as the window over
// it fades in (see Visibility), so no text of a lower window shows through an upper one. And a
// window fits its screen: laid out larger than the screen (a large interface size, a narrow
// window), it shrinks until all of it is on screen (engine::ShrinkToFit, which every window gets).
class Window : public engine::Component, public IWindow {
  public:
    std::string IdWindow;
    // Fires on OnRefresh, when a caller asks the window to show its data again.
    engine::Event<> RefreshWindowHandler;
    // Fires on SetFocus, with the new focus: true when the window opens or comes back on top,
    // false when a window opened over it takes the focus.
    engine::Event<bool> ChangeFocusHandler;

    bool Focus() const { return focus_; }
    // Raises ChangeFocusHandler with the value, changed or not.
    void SetFocus(bool focus);
    // Whether the control has been down since the window last took the focus, without being let
    // go: a key held from before the window came (a jump as the round ends) must be released
    // and pressed again to work the window's controls.
    bool HeldSinceFocus(const engine::InputControl& control) const {
        return heldAtFocus_.held(control);
    }

    void OnRefresh() override;
    void OnOpen() override;
    // Closes through the window's animation when it has one, else at once.
    void OnClose() override;
    void OnDisableWindow();
    void CloseEvent();

    // How much of the window shows through the windows over it: 1 with none over it, 0 under
    // one fully faded in. Its manager sets it each frame; a window not shown at all takes no
    // pointer either.
    float Visibility() const;
    void SetVisibility(float shown);
    // The window's own opacity (its fade), leaving out what covers it.
    float Opacity() const;
    // The group that covers the window, which is not the window's own: a fade leaves it alone.
    const engine::CanvasGroup* CoverGroup() const { return cover_.get(); }

    Extenstions::Animations::IAnimationWindow* animation() const { return animation_.get(); }

    static void describe(engine::FieldSetBuilder<Window>& type);

  protected:
    void onCreated() override;
    // The activation hook: every activation opens the window.
    void onEnabled() override;
    void onDestroyed() override;
    void update() override;

  private:
    // A copy is a new window: no focus, no listeners, its animation found when it is created.
    bool focus_ = false;
    engine::Ref<Extenstions::Animations::IAnimationWindow> animation_;
    std::function<void()> handlerClose_;
    engine::HeldControls heldAtFocus_;
    // A group of its own, beside the window's, so that a fade and a cover never fight.
    engine::Ref<engine::CanvasGroup> cover_;
};

class ILoadableWindow {
  public:
    virtual ~ILoadableWindow() = default;
    // Null when there is no asset of that id.
    virtual std::shared_ptr<const WindowAsset> GetWindowAsset(const std::string& idWindow) = 0;
};

// Window assets authored on the scene.
class LoadWindowInspector : public engine::Component, public ILoadableWindow {
  public:
    std::vector<engine::AssetRef<const WindowAsset>> WindowsForScene;

    std::shared_ptr<const WindowAsset> GetWindowAsset(const std::string& idWindow) override;

    static void describe(engine::FieldSetBuilder<LoadWindowInspector>& type);
};

// Window assets from the game's resources, by id under PATH.
class LoadWindowResource : public engine::Component, public ILoadableWindow {
  public:
    static constexpr const char* PATH = "WindowAssets/";

    std::shared_ptr<const WindowAsset> GetWindowAsset(const std::string& idWindow) override;
};

}  // namespace ReviVar::UserInterfaceManager
