/*
 * Puts the menus' asset and component types into the global type registry, each under a string
 * equal to its class name. Components with described fields also pass their describe function,
 * which lists those fields for the registry; the rest are added by name alone. The calls don't use
 * each other's results, so a new type needs just its own line here.
 */
#include "menus/register_menu_types.hpp"

#include "engine/content/type_registry.hpp"
#include "menus/async_scene_loader.hpp"
#include "menus/buttons_view.hpp"
#include "menus/menu_button.hpp"
#include "menus/pause_window.hpp"
#include "menus/small_views.hpp"

void registerMenuTypes() {
    engine::TypeRegistry& registry = engine::TypeRegistry::global();
    registry.addAsset<MenuButtonConfig>("MenuButtonConfig");
    registry.addComponent<MenuButtonView>("MenuButtonView", &MenuButtonView::describe);
    // MenuButton has no entry because OnSelectedClick is pure and no object of it can exist. Its
    // shared fields reach the registry through describeMode, which each mode's describe calls
    // first.
    registry.addComponent<MenuButtonStart>("MenuButtonStart", &MenuButtonStart::describe);
    registry.addComponent<MenuButtonOrvexEvent>("MenuButtonOrvexEvent",
                                                &MenuButtonOrvexEvent::describe);
    registry.addComponent<ButtonsView>("ButtonsView", &ButtonsView::describe);
    registry.addComponent<ButtonTextView>("ButtonTextView", &ButtonTextView::describe);
    registry.addComponent<AsyncSceneLoader>("AsyncSceneLoader");
    registry.addComponent<LoadingView>("LoadingView", &LoadingView::describe);
    registry.addComponent<AsyncSceneLoadButton>("AsyncSceneLoadButton",
                                                &AsyncSceneLoadButton::describe);
    registry.addComponent<LoadNextScene>("LoadNextScene");
    registry.addComponent<LoadMenuOnStart>("LoadMenuOnStart");
    // Added without a description: its one field is Transient and is found at run time, as is
    // PauseKeyButton's.
    registry.addComponent<PauseWindow>("PauseWindow");
    registry.addComponent<PauseButtonDisabler>("PauseButtonDisabler",
                                               &PauseButtonDisabler::describe);
    registry.addComponent<PauseKeyButton>("PauseKeyButton");
    registry.addComponent<ClickButton>("ClickButton");
    registry.addComponent<OpenURLButton>("OpenURLButton", &OpenURLButton::describe);
    registry.addComponent<RandomObjectView>("RandomObjectView", &RandomObjectView::describe);
    registry.addComponent<Scroller>("Scroller", &Scroller::describe);
    registry.addComponent<IPhoneXFixer>("IPhoneXFixer", &IPhoneXFixer::describe);
    registry.addComponent<MenuNavigation>("MenuNavigation", &MenuNavigation::describe);
    registry.addComponent<QuitButton>("QuitButton");
    registry.addComponent<SliderFill>("SliderFill", &SliderFill::describe);
}
