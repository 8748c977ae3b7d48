/*
 * Shares panels between windows: each window lists templates, and the panels made from them are
 * kept in the PanelsAgregator's pool, where they are found again by object name. A window pulls
 * its listed panels under itself at start and on each focus change, so a panel sits under
 * whichever window placed it last. onStart has to resolve the pool, the window and the names
 * first, since PlacePanels does nothing without them.
 */
#include "windows/panels.hpp"

#include <string>

#include "engine/content/object_template.hpp"
#include "engine/content/type_registry.hpp"
#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"

namespace ReviVar::UserInterfaceManager {

namespace {
// Searches from the beginning after each erase, so "Panel(Clone)(Clone)" becomes "Panel". The pool
// is searched by the template's name; a suffix left on a new panel would hide it and make the next
// placement create another.
std::string withoutCloneSuffix(std::string name) {
    static const std::string suffix = "(Clone)";
    for (auto at = name.find(suffix); at != std::string::npos; at = name.find(suffix)) {
        name.erase(at, suffix.size());
    }
    return name;
}
}  // namespace

void PanelsWindow::describe(engine::FieldSetBuilder<PanelsWindow>& type) {
    type.field("prefabs", &PanelsWindow::prefabs);
}

void PanelsWindow::onStart() {
    _panelsAgregator = engine::Runtime::current().findObjectOfType<PanelsAgregator>();
    _window = getComponent<Window>();
    if (!_panelsAgregator.get() || !_window.get()) {
        engine::Log::error(!_panelsAgregator.get() ? "no PanelsAgregator in the loaded scenes"
                                                   : "no Window on \"" + object().name() + "\"");
        engine::Runtime::current().destroy(*this);
        return;
    }
    // Templates can go before the windows do (resources closing first); their names stay known.
    prefabNames_.clear();
    for (const engine::TemplateRef& prefab : prefabs) {
        // A missing template still adds an empty name, which keeps index i pointing at the same
        // panel in both lists; PlacePanels skips empty names.
        prefabNames_.push_back(prefab ? prefab->prototype().name() : std::string());
    }
    PlacePanels(true);
    focusSubscription_ =
        _window.get()->ChangeFocusHandler.subscribe([this](bool) { PlacePanels(true); });
}

void PanelsWindow::onDisabled() {
    // Only panels that exist already move here: a window may be disabled as its scene goes, and
    // nothing should be made then.
    PlacePanels(false);
}

void PanelsWindow::onDestroyed() {
    if (Window* window = _window.get()) {
        window->ChangeFocusHandler.unsubscribe(focusSubscription_);
    }
    focusSubscription_ = 0;
}

void PanelsWindow::PlacePanels(bool makeMissing) {
    PanelsAgregator* agregator = _panelsAgregator.get();
    Window* window = _window.get();
    // Moving a panel disables and enables things, which may ask for another placement at once.
    if (!agregator || !window || placing_) {
        return;
    }
    placing_ = true;
    auto& pool = agregator->PanelsPool;
    std::erase_if(pool, [](const auto& panel) { return !panel; });
    const std::vector<std::string>& names = prefabNames_;
    for (std::size_t i = 0; i < names.size() && i < prefabs.size(); ++i) {
        const std::string& name = names[i];
        if (name.empty()) {
            continue;
        }
        engine::SceneObject* panel = nullptr;
        for (const auto& pooled : pool) {
            if (pooled && pooled->name() == name) {
                panel = pooled.get();
                break;
            }
        }
        if (!panel && !makeMissing) {
            continue;
        }
        if (!panel) {
            panel = prefabs[i]->instantiate(&object());
            if (!panel) {
                continue;
            }
            panel->setName(withoutCloneSuffix(panel->name()));
            pool.emplace_back(panel);
        }
        panel->setParent(&object(), false);
        // Each panel goes last in turn, so templates A, B, C end up in that order after the
        // window's other children.
        panel->transform().setAsLastSibling();
        panel->setActive(true);
        buttonsInPanel.clear();
        for (ButtonBaseBehaviour* button :
             panel->getComponentsInChildren<ButtonBaseBehaviour>(true)) {
            // Set on every placement, because a pooled panel may arrive with its buttons still
            // tied to another window.
            button->CurrentWindow = window;
            buttonsInPanel.emplace_back(button);
        }
    }
    placing_ = false;
}

}  // namespace ReviVar::UserInterfaceManager
