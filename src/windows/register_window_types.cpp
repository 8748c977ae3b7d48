#include "windows/register_window_types.hpp"

#include "engine/content/type_registry.hpp"
#include "windows/panels.hpp"
#include "windows/window.hpp"
#include "windows/window_agregator.hpp"
#include "windows/window_buttons.hpp"

void registerWindowTypes() {
    using namespace ReviVar::UserInterfaceManager;
    auto& registry = engine::TypeRegistry::global();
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
