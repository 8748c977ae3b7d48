#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/content/asset_ref.hpp"
#include "engine/content/field_set_fwd.hpp"
#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/ref.hpp"
#include "windows/window.hpp"

namespace engine {
class Canvas;
}  // namespace engine

namespace ReviVar::UserInterfaceManager {

// The window manager of a scene: makes windows from their assets on demand, keeps the instances
// for reuse and a history of the ids opened (the last is the current window). Game code talks to
// whichever manager is enabled through the class-level calls, never holding one.
class WindowAgregator : public engine::Component {
  public:
    enum class TypeLoad { InspectorLoad = 0, ResourceLoad = 1 };
    enum class TypeWindow { RectTransform = 0, Canvas = 1 };

    TypeLoad StateLoad = TypeLoad::InspectorLoad;
    TypeWindow StateWindow = TypeWindow::RectTransform;
    // The canvas template; in RectTransform mode the manager places its windows in its own copy.
    engine::TemplateRef Canvas;
    engine::AssetRef<const WindowAsset> StartWindow;
    // A copy starts with no history and no windows of its own.
    std::vector<std::string> idWindowsInHistory;
    std::vector<engine::Ref<Window>> windowsPool;

    // Class-level relays to the enabled manager; raising one with none enabled does nothing.
    // Fires on RemoveWindow (a window closing).
    static engine::Event<Window&> onRemoveWindowHandler;
    // Fires on SetWindow, with the asked window's id.
    static engine::Event<std::string> onSetWindowHandler;
    // Fires on SetWindowWithParam, with the window's id and whether the previous one closes.
    static engine::Event<std::string, bool> onSetWindowHandlerWithParam;
    // Fires on AddWindow (a window opening, from its OnOpen).
    static engine::Event<Window&> onAddWindowHandler;
    // Fires on DisableAllPrevWindows.
    static engine::Event<> onDisableAllPrevWindowsHandler;

    static void SetWindow(const WindowAsset& targetWindow);
    static void SetWindowWithParam(const WindowAsset& targetWindow, bool needClosePrev);
    static void AddWindow(Window& inputWindow);
    static void RemoveWindow(Window& inputWindow);
    static void DisableAllPrevWindows();

    // Closes the current window as RemoveWindow would, when there is one below it (for bindings).
    void CloseCurrentWindow();
    Window* SearchWindowInPool(const std::string& idWindow) const;
    // The window named by the last id of the history; null when there is none.
    Window* CurrentWindow() const;
    // The copy of the canvas template in RectTransform mode; null otherwise.
    engine::Canvas* CanvasInstance() const;
    ILoadableWindow* loadManager() const { return _loadManager.get(); }

    static void reset();
    static void describe(engine::FieldSetBuilder<WindowAgregator>& type);

  protected:
    void onCreated() override;
    void onEnabled() override;
    void onDisabled() override;
    // Covers the windows under the top one: each window shows as much as the windows over it
    // leave, so a lower one fades out as an upper one fades in, and back as that one closes.
    void lateUpdate() override;

  private:
    void OpenWindow(const std::string& idWindow);
    void OpenWindowWithParam(const std::string& idWindow, bool closeCurWindow);
    void RegisterWindow(Window& inputWindow);
    void CloseWindow(Window& window);
    void HidePreviousWindows();

    void CreateStartWindow();
    // A copy of a window template under the window parent, named and given its id before it
    // first activates; null, with the reason, when the template is not a window.
    Window* MakeWindow(const WindowAsset& asset, std::string& failure);
    engine::SceneObject& WindowParent() const;

    engine::Ref<engine::SceneObject> canvasCopy_;
    engine::Ref<ILoadableWindow> _loadManager;
    std::array<engine::Subscription, 5> subscriptions_{};
};

}  // namespace ReviVar::UserInterfaceManager
