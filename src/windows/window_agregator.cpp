/*
 * Opens, hides, closes and reuses the windows of a scene in answer to class-level calls. A static
 * call raises an event, and the enabled manager's subscription passes it to a private method.
 * Those methods share two records: windowsPool, the instances kept for reuse, and
 * idWindowsInHistory, the ids in order of opening. A window being activated calls back through
 * AddWindow, and that is how it enters the pool. Fading is separate: lateUpdate works from the
 * order of the siblings, not from the history.
 */
#include "windows/window_agregator.hpp"

#include <algorithm>

#include "engine/content/object_template.hpp"
#include "engine/content/type_registry.hpp"
#include "engine/core/class_state.hpp"
#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/scene.hpp"
#include "engine/ui/canvas.hpp"

namespace ReviVar::UserInterfaceManager {

engine::Event<Window&> WindowAgregator::onRemoveWindowHandler;
engine::Event<std::string> WindowAgregator::onSetWindowHandler;
engine::Event<std::string, bool> WindowAgregator::onSetWindowHandlerWithParam;
engine::Event<Window&> WindowAgregator::onAddWindowHandler;
engine::Event<> WindowAgregator::onDisableAllPrevWindowsHandler;

namespace {
// The events are static and outlive any one manager, so their listeners have to be dropped through
// the engine's class state, not by a destructor.
const engine::ClassStateRegistration registration{&WindowAgregator::reset};
}  // namespace

void WindowAgregator::reset() {
    onRemoveWindowHandler.clear();
    onSetWindowHandler.clear();
    onSetWindowHandlerWithParam.clear();
    onAddWindowHandler.clear();
    onDisableAllPrevWindowsHandler.clear();
}

void WindowAgregator::describe(engine::FieldSetBuilder<WindowAgregator>& type) {
    type.field(
            "StateLoad", &WindowAgregator::StateLoad,
            {{"InspectorLoad", TypeLoad::InspectorLoad}, {"ResourceLoad", TypeLoad::ResourceLoad}})
        .field("StateWindow", &WindowAgregator::StateWindow,
               {{"RectTransform", TypeWindow::RectTransform}, {"Canvas", TypeWindow::Canvas}})
        .field("Canvas", &WindowAgregator::Canvas)
        .field("StartWindow", &WindowAgregator::StartWindow);
}

void WindowAgregator::SetWindow(const WindowAsset& targetWindow) {
    // Only the id travels. The manager looks for a pooled instance first and then asks its own
    // loader, so an asset its loader does not know cannot be opened this way unless a window of
    // that id is already pooled.
    onSetWindowHandler.raise(targetWindow.Id());
}

void WindowAgregator::SetWindowWithParam(const WindowAsset& targetWindow, bool needClosePrev) {
    onSetWindowHandlerWithParam.raise(targetWindow.Id(), needClosePrev);
}

void WindowAgregator::AddWindow(Window& inputWindow) {
    onAddWindowHandler.raise(inputWindow);
}

void WindowAgregator::RemoveWindow(Window& inputWindow) {
    onRemoveWindowHandler.raise(inputWindow);
}

void WindowAgregator::DisableAllPrevWindows() {
    onDisableAllPrevWindowsHandler.raise();
}

void WindowAgregator::onCreated() {
    // The canvas copy comes before the start window, because MakeWindow parents windows to
    // whatever WindowParent returns at that time. If no copy is made, windows go under the
    // manager's own object.
    if (StateWindow == TypeWindow::RectTransform && Canvas) {
        if (engine::SceneObject* copy = Canvas->instantiate(&object())) {
            canvasCopy_ = copy;
        }
    }
    CreateStartWindow();
    // The start window needs no loader, as its asset is referenced directly. With no loader found,
    // ids already in the pool still open, and any other id ends in an error in OpenWindow.
    if (StateLoad == TypeLoad::ResourceLoad) {
        auto& loader = object().addComponent<LoadWindowResource>();
        _loadManager = engine::Ref<ILoadableWindow>(&loader, loader.liveness());
    } else if (auto* loader = getComponent<LoadWindowInspector>()) {
        _loadManager = engine::Ref<ILoadableWindow>(loader, loader->liveness());
    } else {
        engine::Log::error(
            "Add component LoadWindowInspector or sets your assets windows for this scene!");
    }
}

// The start window is made before the first subscription, so it is registered here directly.
void WindowAgregator::CreateStartWindow() {
    std::string failure;
    Window* window = nullptr;
    if (!StartWindow) {
        failure = "the start window asset is not set";
    } else {
        window = MakeWindow(*StartWindow, failure);
    }
    if (!window) {
        engine::Log::error("Not found start asset window.");
        engine::Log::error(failure);
        return;
    }
    window->object().setActive(true);
    windowsPool.emplace_back(window);
    // This first id becomes the floor of the history: CloseWindow refuses to act with fewer than
    // two ids, so it is never popped.
    idWindowsInHistory.push_back(window->IdWindow);
}

void WindowAgregator::onEnabled() {
    // Each slot belongs to one event, and onDisabled must use the same numbering. A mismatch would
    // leave a listener holding this manager subscribed. The pool and the history are kept while
    // the manager is disabled.
    std::array<engine::Subscription, 5>& subscriptions = subscriptions_;
    subscriptions[0] = onRemoveWindowHandler.subscribe(this, &WindowAgregator::CloseWindow);
    subscriptions[1] =
        onSetWindowHandler.subscribe([this](const std::string& idWindow) { OpenWindow(idWindow); });
    subscriptions[2] = onSetWindowHandlerWithParam.subscribe(
        [this](const std::string& idWindow, bool close) { OpenWindowWithParam(idWindow, close); });
    subscriptions[3] = onAddWindowHandler.subscribe(this, &WindowAgregator::RegisterWindow);
    subscriptions[4] =
        onDisableAllPrevWindowsHandler.subscribe(this, &WindowAgregator::HidePreviousWindows);
}

void WindowAgregator::onDisabled() {
    std::array<engine::Subscription, 5>& subscriptions = subscriptions_;
    onRemoveWindowHandler.unsubscribe(subscriptions[0]);
    onSetWindowHandler.unsubscribe(subscriptions[1]);
    onSetWindowHandlerWithParam.unsubscribe(subscriptions[2]);
    onAddWindowHandler.unsubscribe(subscriptions[3]);
    onDisableAllPrevWindowsHandler.unsubscribe(subscriptions[4]);
    subscriptions.fill(0);
}

engine::SceneObject& WindowAgregator::WindowParent() const {
    engine::SceneObject* canvas = canvasCopy_.get();
    if (StateWindow == TypeWindow::RectTransform && canvas) {
        return *canvas;
    }
    return object();
}

engine::Canvas* WindowAgregator::CanvasInstance() const {
    engine::SceneObject* canvas = canvasCopy_.get();
    return canvas ? canvas->getComponent<engine::Canvas>() : nullptr;
}

Window* WindowAgregator::MakeWindow(const WindowAsset& asset, std::string& failure) {
    // Both template checks come before the staging object is created, so these early returns leave
    // nothing to clean up.
    if (!asset.Window()) {
        failure = "the window asset \"" + asset.Id() + "\" has no window template";
        return nullptr;
    }
    if (!asset.Window()->prototype().getComponent<Window>()) {
        failure = "the template \"" + asset.Window().path() + "\" has no Window on its root";
        return nullptr;
    }
    // Copied under an inactive holder first, so the window opens with its id already set.
    engine::SceneObject& holder = object().scene()->createObject("(window staging)");
    holder.setActive(false);
    engine::SceneObject* copy = asset.Window()->instantiate(&holder);
    Window* window = copy ? copy->getComponent<Window>() : nullptr;
    if (window) {
        window->IdWindow = asset.Id();
        copy->setName(asset.Id());
        // Switched off before it leaves the inactive holder. Otherwise a template authored as
        // active would open as soon as it reached an active parent, before the caller asked for
        // it.
        copy->setActive(false);
        copy->setParent(&WindowParent(), false);
    } else {
        failure = "the template \"" + asset.Window().path() + "\" could not be copied";
    }
    // On success the copy has already moved to its new parent, so only the holder goes. On
    // failure, anything that was copied goes with it.
    engine::Runtime::current().destroyImmediate(holder);
    return window;
}

Window* WindowAgregator::SearchWindowInPool(const std::string& idWindow) const {
    // Matches the object's name, not IdWindow. MakeWindow sets both to the asset's id, and
    // renaming a window's object later would hide it from this search. References to destroyed
    // windows are skipped.
    for (const auto& window : windowsPool) {
        if (window && window->object().name() == idWindow) {
            return window.get();
        }
    }
    return nullptr;
}

Window* WindowAgregator::CurrentWindow() const {
    // Also null when the last id has no live instance in the pool.
    return idWindowsInHistory.empty() ? nullptr : SearchWindowInPool(idWindowsInHistory.back());
}

void WindowAgregator::lateUpdate() {
    // Windows later among their parent's children are drawn over the earlier ones.
    const engine::SceneObject& parent = WindowParent();
    float shown = 1.0f;
    // Walks from the top window down, carrying what is left for the ones below. With a top window
    // at opacity 0.25 over an opaque one, the top gets 1, the second 0.75, and a third 0.75 * (1 -
    // 1) = 0. Inactive children neither receive a value nor cover anything.
    for (std::size_t i = parent.childCount(); i-- > 0;) {
        const engine::SceneObject& child = parent.child(i);
        Window* window = child.activeInHierarchy() ? child.getComponent<Window>() : nullptr;
        if (!window) {
            continue;
        }
        window->SetVisibility(shown);
        // Uses the window's own opacity, not its visibility; the cover is already contained in the
        // running product.
        shown *= 1.0f - window->Opacity();
    }
}

void WindowAgregator::OpenWindow(const std::string& idWindow) {
    Window* window = SearchWindowInPool(idWindow);
    if (window) {
        // Taken out here and put back at the end by RegisterWindow, which OnOpen reaches through
        // AddWindow. Starting from A, opening B and then A again leaves the pool as B, A and the
        // history as A, B, A.
        std::erase_if(windowsPool, [&](const auto& pooled) { return pooled.get() == window; });
    } else {
        std::shared_ptr<const WindowAsset> asset =
            loadManager() ? loadManager()->GetWindowAsset(idWindow) : nullptr;
        // A failure returns before the history is touched, so the current window stays current.
        if (!asset) {
            engine::Log::error("Не найден ассет окна с  id = " + idWindow);
            return;
        }
        std::string failure;
        window = MakeWindow(*asset, failure);
        if (!window) {
            engine::Log::error(failure);
            return;
        }
    }
    if (window->object().activeSelf() && window->object().activeInHierarchy()) {
        // Already showing: activation would not reopen it, so open it here to keep it pooled.
        window->OnOpen();
    } else {
        window->object().setActive(true);
    }
    // Added after the window has opened. A focus listener that calls CurrentWindow during the
    // opening therefore still gets the window that was current before.
    idWindowsInHistory.push_back(window->object().name());
}

void WindowAgregator::OpenWindowWithParam(const std::string& idWindow, bool closeCurWindow) {
    if (closeCurWindow && !idWindowsInHistory.empty()) {
        if (Window* current = SearchWindowInPool(idWindowsInHistory.back())) {
            // Hidden without its closing animation, and its id stays in the history, so closing
            // the new window brings it back. When the asked window is the current one, it is
            // hidden, opened again and listed twice.
            current->OnDisableWindow();
        }
    }
    OpenWindow(idWindow);
}

void WindowAgregator::RegisterWindow(Window& inputWindow) {
    // One instance per id: a window whose id is already pooled is not added again, which makes
    // repeated calls harmless.
    if (!SearchWindowInPool(inputWindow.IdWindow)) {
        windowsPool.emplace_back(&inputWindow);
    }
}

void WindowAgregator::CloseWindow(Window& window) {
    // The last remaining window cannot be closed; the request is dropped and the window stays
    // active.
    if (idWindowsInHistory.size() < 2) {
        return;
    }
    window.object().setActive(false);
    // Drops the last id of the history, without comparing it with the window passed in.
    idWindowsInHistory.pop_back();
    RegisterWindow(window);
    if (Window* previous = SearchWindowInPool(idWindowsInHistory.back())) {
        previous->object().setActive(true);
        // A window that was hidden takes the focus by itself when activated, but one that stayed
        // visible underneath is not reopened by setActive, so the focus is given explicitly. A
        // reactivated window thus raises its focus event twice.
        previous->SetFocus(true);
    }
}

void WindowAgregator::CloseCurrentWindow() {
    if (idWindowsInHistory.size() < 2) {
        return;
    }
    // Goes straight to CloseWindow instead of Window::OnClose, so the window's closing animation
    // is not started.
    if (Window* current = SearchWindowInPool(idWindowsInHistory.back())) {
        CloseWindow(*current);
    }
}

void WindowAgregator::HidePreviousWindows() {
    if (idWindowsInHistory.empty()) {
        return;
    }
    // A window hidden here may finish closing at once (a fade cut short) and change the history:
    // walk the history as it was.
    const std::vector<std::string> history = idWindowsInHistory;
    const std::string& current = history.back();
    // The bound leaves out the last entry, the current window. For the history A, B, C, B, windows
    // A and C are hidden and B stays. The ids are not removed, so closing B later still leads back
    // to C.
    for (std::size_t i = 0; i + 1 < history.size(); ++i) {
        // An id can come back later in the history; the current window itself stays shown.
        if (history[i] == current) {
            continue;
        }
        if (Window* window = SearchWindowInPool(history[i])) {
            window->object().setActive(false);
        }
    }
}

}  // namespace ReviVar::UserInterfaceManager
