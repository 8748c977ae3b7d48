// Menu modes: Select shows a state in the view (OnUnselect first when unselecting); a click on
// an unselected mode selects it and raises OnSelect, a click on the selected one runs it. The
// battle mode resets the reward and the round, clears the old teams' flags, draws new teams and
// goes to "Game" through the loading screen; no teams drawn, no arena.
#include "menus/menu_button.hpp"

#include "engine/content/type_registry.hpp"
#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "menus/async_scene_loader.hpp"

void MenuButtonConfig::describe(engine::FieldSetBuilder<MenuButtonConfig>& type) {
    type.field("selectedIcon", &MenuButtonConfig::selectedIcon)
        .field("unselectedIcon", &MenuButtonConfig::unselectedIcon)
        .field("selectedButton", &MenuButtonConfig::selectedButton)
        .field("unselectedButton", &MenuButtonConfig::unselectedButton)
        .field("selectedText", &MenuButtonConfig::selectedText);
}

void MenuButtonView::View(const engine::AssetRef<const engine::Sprite>& iconSprite,
                          const engine::AssetRef<const engine::Sprite>& buttonSprite) {
    if (engine::Image* image = icon.get()) {
        image->setSprite(iconSprite);
    }
    if (engine::Image* image = button.get()) {
        image->setSprite(buttonSprite);
    }
}

void MenuButtonView::describe(engine::FieldSetBuilder<MenuButtonView>& type) {
    type.field("icon", &MenuButtonView::icon).field("button", &MenuButtonView::button);
}

void MenuButton::Select(bool isSelect) {
    const MenuButtonConfig* shown = config.get();
    MenuButtonView* target = view.get();
    if (isSelect) {
        if (shown && target) {
            target->View(shown->SelectedIcon(), shown->SelectedButton());
        }
    } else {
        OnUnselect.raise();
        if (shown && target) {
            target->View(shown->UnselectedIcon(), shown->UnselectedButton());
        }
    }
    selected_ = isSelect;
}

void MenuButton::OnButtonClicked() {
    if (Selected()) {
        OnSelectedClick();
        return;
    }
    selected_ = true;
    OnSelect.raise(this);
}

template <class Derived>
void MenuButton::describeMode(engine::FieldSetBuilder<Derived>& type) {
    type.field("view", static_cast<engine::Ref<MenuButtonView> Derived::*>(&MenuButton::view))
        .field("config", static_cast<engine::AssetRef<const MenuButtonConfig> Derived::*>(
                             &MenuButton::config))
        .field("unlock", static_cast<bool Derived::*>(&MenuButton::unlock));
}

void MenuButtonStart::describe(engine::FieldSetBuilder<MenuButtonStart>& type) {
    describeMode(type);
    type.field("revardHolder", &MenuButtonStart::revardHolder)
        .field("roundCounter", &MenuButtonStart::roundCounter)
        .field("teamHolder", &MenuButtonStart::teamHolder);
}

void MenuButtonStart::onStart() {
    asyncSceneLoader = AsyncSceneLoader::Find();
    teamGenerator = engine::Runtime::current().findObjectOfType<TeamGenerator>();
}

void MenuButtonStart::OnSelectedClick() {
    if (!revardHolder || !roundCounter || !teamHolder) {
        engine::Log::error("the battle mode \"" + object().name() +
                           "\" misses its reward holder, round counter or team holder");
        return;
    }
    revardHolder->SetBattleReward(0);
    roundCounter->SetCurrentRound(1);
    teamHolder->Reset();
    if (!teamGenerator) {
        teamGenerator = engine::Runtime::current().findObjectOfType<TeamGenerator>();
    }
    TeamGenerator* generator = teamGenerator.get();
    if (!generator) {
        engine::Log::error("the battle mode \"" + object().name() + "\" finds no team generator");
        return;
    }
    // The generator has said why it drew nothing: without teams there is no battle to load.
    if (!generator->GenerateAndSet()) {
        return;
    }
    if (!asyncSceneLoader) {
        asyncSceneLoader = AsyncSceneLoader::Find();
    }
    if (AsyncSceneLoader* loader = asyncSceneLoader.get()) {
        loader->LoadScene(SCENE_GAME);
    } else {
        engine::Log::error("the battle mode \"" + object().name() + "\" finds no scene loader");
    }
}

void MenuButtonOrvexEvent::describe(engine::FieldSetBuilder<MenuButtonOrvexEvent>& type) {
    describeMode(type);
}

void MenuButtonOrvexEvent::remapReferences(const engine::CloneMap& map) {
    OnClick.remapReferences(map);
}
