#pragma once

#include <utility>
#include <vector>

#include "engine/content/field_set_fwd.hpp"
#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/ref.hpp"
#include "engine/math/color.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/text.hpp"
#include "menus/menu_button.hpp"

// The main menu's modes and their one start button: selecting a mode shows it and wires the start
// button to it; a locked mode shows soonObject and a start button that cannot be clicked.
class ButtonsView : public engine::Component {
  public:
    ButtonsView() = default;

    std::vector<engine::Ref<MenuButton>> menuButtons;
    engine::Ref<engine::Text> buttonText;
    engine::Ref<engine::SceneObject> soonObject;
    engine::Ref<engine::Button> buttonStart;

    // Null is ignored.
    void ViewMenu(MenuButton* menuButton);

    static void describe(engine::FieldSetBuilder<ButtonsView>& type);

  protected:
    void onCreated() override;
    void onDestroyed() override;

  private:
    void RunSelected();

    std::vector<std::pair<engine::Ref<MenuButton>, engine::Subscription>> selectTokens_;
    // The start button's listener added here: only it is replaced, so a click sound or another
    // listener on the same button stays.
    engine::Subscription startToken_ = 0;
    engine::Ref<engine::Button> startWiredOn_;
    engine::Ref<MenuButton> selected_;
};

// Colours a mode's label by its state.
class ButtonTextView : public engine::Component {
  public:
    ButtonTextView() = default;

    engine::Ref<MenuButton> menuButton;
    engine::Ref<engine::Text> text;
    engine::Color selectedColor{1.0f, 1.0f, 1.0f, 1.0f};
    engine::Color unselectedColor{0.6f, 0.6f, 0.6f, 1.0f};

    static void describe(engine::FieldSetBuilder<ButtonTextView>& type);

  protected:
    void onCreated() override;
    void onDestroyed() override;

  private:
    void OnSelected(MenuButton* button);
    void OnUnselected();

    engine::Subscription selectToken_ = 0;
    engine::Subscription unselectToken_ = 0;
    engine::Ref<MenuButton> subscribedTo_;
};
