/*
 * Fills the global type registry for windows: the toolkit's own controls first, then the window
 * asset type and the window, panel and button components, each under its class name without the
 * namespace.
 */
#include "ui/register_ui_types.hpp"

#include "engine/content/type_registry.hpp"
#include "engine/ui/ui_types.hpp"
#include "ui/panels.hpp"
#include "ui/window.hpp"
#include "ui/window_agregator.hpp"
#include "ui/window_buttons.hpp"

void registerUiTypes() {
    using namespace ReviVar::UserInterfaceManager;
    // Window templates are made of the toolkit's controls.
    engine::registerUiToolkitTypes();
    auto& registry = engine::TypeRegistry::global();
    // Registered as an asset, not a component: it is content that others point to, as
    // FocusApplicationEvent does through an AssetRef, rather than a part of a scene object.
    registry.addAsset<WindowAsset>("WindowAsset");
    registry.addComponent<Window>("Window");
    registry.addComponent<LoadWindowInspector>("LoadWindowInspector");
    registry.addComponent<LoadWindowResource>("LoadWindowResource");
    registry.addComponent<WindowAgregator>("WindowAgregator");
    registry.addComponent<PanelsAgregator>("PanelsAgregator");
    registry.addComponent<PanelsWindow>("PanelsWindow");
    registry.addComponent<ButtonActions>("ButtonActions");
    registry.addComponent<ButtonClose>("ButtonClose");
    registry.addComponent<ButtonOpen>("ButtonOpen");
    registry.addComponent<DisableAllPrevWindowsBtn>("DisableAllPrevWindowsBtn");
    registry.addComponent<EscapeButton>("EscapeButton");
}
