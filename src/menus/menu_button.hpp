#pragma once

#include <memory>
#include <string>

#include "battle/reward_holder.hpp"
#include "battle/round_counter.hpp"
#include "battle/team_generator.hpp"
#include "battle/team_holder.hpp"
#include "engine/content/asset_ref.hpp"
#include "engine/content/field_set_fwd.hpp"
#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/ref.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/sprite.hpp"
#include "engine/ui/ui_event.hpp"
#include "windows/abstract_views.hpp"

class AsyncSceneLoader;

// The sprites and the text of one mode of the main menu.
class MenuButtonConfig {
  public:
    engine::AssetRef<const engine::Sprite> selectedIcon;
    engine::AssetRef<const engine::Sprite> unselectedIcon;
    engine::AssetRef<const engine::Sprite> selectedButton;
    engine::AssetRef<const engine::Sprite> unselectedButton;
    // A source text for the localisation, normally a bracketed key.
    std::string selectedText;

    const engine::AssetRef<const engine::Sprite>& SelectedIcon() const { return selectedIcon; }
    const engine::AssetRef<const engine::Sprite>& UnselectedIcon() const { return unselectedIcon; }
    const engine::AssetRef<const engine::Sprite>& SelectedButton() const { return selectedButton; }
    const engine::AssetRef<const engine::Sprite>& UnselectedButton() const {
        return unselectedButton;
    }
    const std::string& SelectedText() const { return selectedText; }

    static void describe(engine::FieldSetBuilder<MenuButtonConfig>& type);
};

// The two images that show a mode's state.
class MenuButtonView : public engine::Component {
  public:
    MenuButtonView() = default;

    engine::Ref<engine::Image> icon;
    engine::Ref<engine::Image> button;

    void View(const engine::AssetRef<const engine::Sprite>& iconSprite,
              const engine::AssetRef<const engine::Sprite>& buttonSprite);

    static void describe(engine::FieldSetBuilder<MenuButtonView>& type);
};

// One mode of the main menu. The first click selects it (OnSelect); a click on the selected mode
// runs it (OnSelectedClick).
class MenuButton : public ReviVar::Extensions::AbstractButtonView {
  public:
    // Raised when a click selects the button.
    engine::Event<MenuButton*> OnSelect;
    // Raised each time the button is set unselected, selected before or not.
    engine::Event<> OnUnselect;

    engine::Ref<MenuButtonView> view;
    engine::AssetRef<const MenuButtonConfig> config;
    bool unlock = true;

    const MenuButtonConfig* Config() const { return config.get(); }
    bool Unlock() const { return unlock; }
    bool Selected() const { return selected_; }

    // Shows the state in the view; never raises OnSelect.
    void Select(bool isSelect);
    virtual void OnSelectedClick() = 0;

    // The fields every mode has, for the modes' own descriptions.
    template <class Derived>
    static void describeMode(engine::FieldSetBuilder<Derived>& type);

  protected:
    MenuButton() = default;

    void OnButtonClicked() override;

  private:
    bool selected_ = false;
};

// The battle mode: resets the battle's shared data, draws new teams and goes to the arena.
class MenuButtonStart : public MenuButton {
  public:
    static constexpr const char* SCENE_GAME = "Game";

    MenuButtonStart() = default;

    engine::AssetRef<RewardHolder> revardHolder;
    engine::AssetRef<RoundCounter> roundCounter;
    engine::AssetRef<TeamHolder> teamHolder;
    // Found in the loaded scenes when the button starts (again at the click, if gone by then).
    engine::Ref<AsyncSceneLoader> asyncSceneLoader;
    engine::Ref<TeamGenerator> teamGenerator;

    void OnSelectedClick() override;

    static void describe(engine::FieldSetBuilder<MenuButtonStart>& type);

  protected:
    void onStart() override;
};

// A mode that runs callbacks, such as one that only says "soon".
class MenuButtonOrvexEvent : public MenuButton {
  public:
    MenuButtonOrvexEvent() = default;

    engine::UiEvent<> OnClick;

    void OnSelectedClick() override { OnClick.invoke(); }

    static void describe(engine::FieldSetBuilder<MenuButtonOrvexEvent>& type);
    void remapReferences(const engine::CloneMap& map) override;
};
