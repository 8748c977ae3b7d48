/*
 * Carries a window through opening, covering and closing, and finds window assets by id.
 * Activation leads to OnOpen, which announces the window through WindowAgregator, takes the focus
 * and moves it in front of its siblings. OnClose leads, directly or by way of the closing
 * animation, to CloseEvent, which asks the manager to take the window away. Two kinds of fade stay
 * apart: the cover group, written through SetVisibility, and the window's other canvas groups,
 * which Opacity multiplies together.
 */
#include "windows/window.hpp"

#include "engine/content/resources.hpp"
#include "engine/content/type_registry.hpp"
#include "engine/input/input_system.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/shrink_to_fit.hpp"
#include "windows/window_agregator.hpp"

namespace ReviVar::UserInterfaceManager {

using Extenstions::Animations::IAnimationWindow;

void WindowAsset::describe(engine::FieldSetBuilder<WindowAsset>& type) {
    type.field("window", &WindowAsset::window).field("id", &WindowAsset::id);
}

void Window::describe(engine::FieldSetBuilder<Window>& type) {
    type.field("IdWindow", &Window::IdWindow);
}

void Window::onCreated() {
    for (std::size_t i = 0; i < object().componentCount(); ++i) {
        engine::Component& component = object().component(i);
        // The first component with the interface wins. The reference borrows that component's
        // liveness, so it empties along with the component.
        if (auto* found = dynamic_cast<IAnimationWindow*>(&component)) {
            animation_ = engine::Ref<IAnimationWindow>(found, component.liveness());
            break;
        }
    }
    handlerClose_ = [this] { CloseEvent(); };
    // An authored ShrinkToFit is kept as it is; a second one is not added.
    if (getComponent<engine::RectTransform>() && !getComponent<engine::ShrinkToFit>()) {
        object().addComponent<engine::ShrinkToFit>();
    }
    // Added even if the window already has a canvas group. Opacity later tells the two apart by
    // comparing pointers with cover_.
    engine::CanvasGroup& cover = object().addComponent<engine::CanvasGroup>();
    cover_ = engine::Ref<engine::CanvasGroup>(&cover);
}

void Window::onEnabled() {
    OnOpen();
}

void Window::onDestroyed() {
    handlerClose_ = nullptr;
}

void Window::SetFocus(bool focus) {
    focus_ = focus;
    // Controls already down at this moment are remembered, so that HeldSinceFocus can report them
    // until update sees them released. Losing the focus drops them all.
    if (focus && engine::InputSystem::exists()) {
        heldAtFocus_.capture(engine::InputSystem::current());
    } else if (!focus) {
        heldAtFocus_.clear();
    }
    ChangeFocusHandler.raise(focus);
}

void Window::update() {
    if (!heldAtFocus_.empty() && engine::InputSystem::exists()) {
        heldAtFocus_.forgetReleased(engine::InputSystem::current());
    }
}

void Window::OnRefresh() {
    RefreshWindowHandler.raise();
}

void Window::OnOpen() {
    // The manager hears of the window before the focus is raised, so a focus listener that
    // searches the pool can already find it. Being the last sibling also matters to the manager:
    // lateUpdate takes the last active window as the top one.
    WindowAgregator::AddWindow(*this);
    SetFocus(true);
    transform().setAsLastSibling();
}

void Window::OnClose() {
    if (IAnimationWindow* closing = animation()) {
        // Nothing is removed on this path: the window leaves the manager only when the handler
        // passed here runs CloseEvent.
        closing->OnCloseWindowAnim(handlerClose_);
        return;
    }
    CloseEvent();
}

void Window::OnDisableWindow() {
    object().setActive(false);
}

void Window::CloseEvent() {
    WindowAgregator::RemoveWindow(*this);
}

float Window::Visibility() const {
    const engine::CanvasGroup* cover = cover_.get();
    return cover ? cover->alpha() : 1.0f;
}

void Window::SetVisibility(float shown) {
    engine::CanvasGroup* cover = cover_.get();
    // Both values must match to skip the write. The pointer is blocked at any value above 0, so a
    // window at 0.01 still takes clicks and one at 0 does not.
    if (!cover || (cover->alpha() == shown && cover->blocksRaycasts() == (shown > 0.0f))) {
        return;
    }
    cover->setAlpha(shown);
    cover->setBlocksRaycasts(shown > 0.0f);
}

float Window::Opacity() const {
    const engine::CanvasGroup* cover = cover_.get();
    // Groups multiply: two enabled ones at 0.5 and 0.8 give 0.4, and a window with no group of its
    // own counts as fully opaque, 1.
    float opacity = 1.0f;
    // By index: this runs every frame, and a list of the groups would be made anew each time.
    for (std::size_t i = 0; i < object().componentCount(); ++i) {
        const auto* group = dynamic_cast<const engine::CanvasGroup*>(&object().component(i));
        if (group && group != cover && group->enabled() && !group->destroyed()) {
            opacity *= group->alpha();
        }
    }
    return opacity;
}

void LoadWindowInspector::describe(engine::FieldSetBuilder<LoadWindowInspector>& type) {
    type.field("WindowsForScene", &LoadWindowInspector::WindowsForScene);
}

std::shared_ptr<const WindowAsset> LoadWindowInspector::GetWindowAsset(
    const std::string& idWindow) {
    // The first asset with the id wins; unset entries in the list are passed over.
    for (const auto& asset : WindowsForScene) {
        if (asset && asset->Id() == idWindow) {
            return asset.shared();
        }
    }
    return nullptr;
}

std::shared_ptr<const WindowAsset> LoadWindowResource::GetWindowAsset(const std::string& idWindow) {
    if (!engine::Resources::exists()) {
        return nullptr;
    }
    engine::Resources& resources = engine::Resources::current();
    // The id is the file's name under PATH: "Shop" is looked up as "WindowAssets/Shop". The id
    // stored inside the asset is not compared.
    const std::string path = std::string(PATH) + idWindow;
    // A missing asset is the manager's to report, in its own words.
    if (!resources.locate(path)) {
        return nullptr;
    }
    return resources.loadConfig<WindowAsset>(path);
}

}  // namespace ReviVar::UserInterfaceManager
