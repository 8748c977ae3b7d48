/*
 * Binds the window classes to fixed names in the global type registry, in one pass with no
 * branches. The names are spelled out as strings, so renaming a C++ class here does not change the
 * name it is registered under. Interfaces such as ILoadableWindow are left out, since the registry
 * receives concrete types.
 */
#include "windows/register_window_types.hpp"

#include "engine/content/type_registry.hpp"
#include "windows/extensions/animation_transition.hpp"
#include "windows/extensions/drag_drop_item.hpp"
#include "windows/extensions/drop_to_slot_lerp.hpp"
#include "windows/extensions/focus_application_event.hpp"
#include "windows/extensions/swipe_image.hpp"
#include "windows/extensions/window_pause_event.hpp"
#include "windows/panels.hpp"
#include "windows/window.hpp"
#include "windows/window_agregator.hpp"
#include "windows/window_buttons.hpp"

void registerWindowTypes() {
    using namespace ReviVar::UserInterfaceManager;
    auto& registry = engine::TypeRegistry::global();
    // WindowAsset is plain data that does not derive from Component, so it goes in through
    // addAsset, unlike the types below, which are attached to scene objects.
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
    using namespace ReviVar::UserInterfaceManager::Extensions;
    // Extenstions, with its extra t, is a different namespace from the Extensions opened just
    // above, so this type has to be qualified.
    registry.addComponent<Extenstions::Animations::AnimationTransition>("AnimationTransition");
    registry.addComponent<WindowPauseEvent>("WindowPauseEvent");
    registry.addComponent<FocusApplicationEvent>("FocusApplicationEvent");
    registry.addComponent<SwipeImage>("SwipeImage");
    registry.addComponent<DragDropItem>("DragDropItem");
    registry.addComponent<DropToSlotLerp>("DropToSlotLerp");
    registry.addComponent<RectSlot>("RectSlot");
    registry.addComponent<SlotsContainer>("SlotsContainer");
}
