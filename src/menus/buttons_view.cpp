// The menu's modes: when created, the view listens to every mode's OnSelect and sets them all
// unselected. A selected mode (ViewMenu) shows the start button, its text and whether it is
// locked, moves the start button's click from the old mode to it and unselects the others.
#include "menus/buttons_view.hpp"

#include "engine/content/type_registry.hpp"
#include "localisation/localizator.hpp"

void ButtonsView::describe(engine::FieldSetBuilder<ButtonsView>& type) {
    type.field("menuButtons", &ButtonsView::menuButtons)
        .field("buttonText", &ButtonsView::buttonText)
        .field("soonObject", &ButtonsView::soonObject)
        .field("buttonStart", &ButtonsView::buttonStart);
}

// Each token is stored with the button that issued it, so onDestroyed unsubscribes from the right
// mode even if menuButtons has changed since.
void ButtonsView::onCreated() {
    for (const engine::Ref<MenuButton>& reference : menuButtons) {
        if (MenuButton* button = reference.get()) {
            selectTokens_.emplace_back(reference,
                                       button->OnSelect.subscribe(this, &ButtonsView::ViewMenu));
            // Select(false) raises OnUnselect but not OnSelect, so this pass does not call back
            // into ViewMenu, and selected_ stays empty until a mode is chosen.
            button->Select(false);
        }
    }
}

void ButtonsView::onDestroyed() {
    for (const auto& [reference, token] : selectTokens_) {
        if (MenuButton* button = reference.get()) {
            button->OnSelect.unsubscribe(token);
        }
    }
    selectTokens_.clear();
    if (engine::Button* start = startWiredOn_.get()) {
        start->onClick().removeListener(startToken_);
    }
}

// The mode is looked up at click time through selected_, so one listener serves whichever mode was
// viewed last; if that mode is gone, the click does nothing.
void ButtonsView::RunSelected() {
    if (MenuButton* button = selected_.get()) {
        button->OnSelectedClick();
    }
}

void ButtonsView::ViewMenu(MenuButton* selected) {
    if (!selected) {
        return;
    }
    MenuButton& menuButton = *selected;
    engine::Button* start = buttonStart.get();
    if (start) {
        start->object().setActive(true);
        // The old listener has to go before the new one is added below: otherwise, after three
        // selections, one click would call RunSelected three times.
        if (engine::Button* wired = startWiredOn_.get()) {
            wired->onClick().removeListener(startToken_);
        }
        startWiredOn_ = {};
    }
    // A click has only set the mode's flag before raising OnSelect; this call swaps its sprites.
    // It raises no event, so ViewMenu is not re-entered.
    menuButton.Select(true);
    const MenuButtonConfig* config = menuButton.Config();
    if (engine::Text* label = buttonText.get()) {
        label->setText(config ? Localizator::Localize(config->SelectedText()) : std::string());
    }
    if (engine::SceneObject* soon = soonObject.get()) {
        soon->setActive(!menuButton.Unlock());
    }
    selected_ = engine::Ref<MenuButton>(&menuButton);
    if (start) {
        // A locked mode is wired like the others; only the interactable flag holds its click back.
        start->setInteractable(menuButton.Unlock());
        startToken_ = start->onClick().addListener(this, &ButtonsView::RunSelected);
        startWiredOn_ = engine::Ref<engine::Button>(start);
    }
    // With modes A, B and C, choosing B makes both A and C raise OnUnselect, even if C was already
    // unselected, so listeners must tolerate repeats.
    for (const engine::Ref<MenuButton>& reference : menuButtons) {
        if (MenuButton* button = reference.get()) {
            button->Select(button == &menuButton);
        }
    }
}

void ButtonTextView::describe(engine::FieldSetBuilder<ButtonTextView>& type) {
    type.field("menuButton", &ButtonTextView::menuButton)
        .field("text", &ButtonTextView::text)
        .field("selectedColor", &ButtonTextView::selectedColor)
        .field("unselectedColor", &ButtonTextView::unselectedColor);
}

void ButtonTextView::onCreated() {
    MenuButton* button = menuButton.get();
    if (!button) {
        return;
    }
    selectToken_ = button->OnSelect.subscribe(this, &ButtonTextView::OnSelected);
    unselectToken_ = button->OnUnselect.subscribe(this, &ButtonTextView::OnUnselected);
    // Kept apart from the public menuButton field, because both tokens belong to this button; it
    // stays empty when there was none, and onDestroyed then skips the unsubscribing.
    subscribedTo_ = engine::Ref<MenuButton>(button);
    // The menu may have set its modes before this view was made: start from the mode's state.
    if (engine::Text* label = text.get()) {
        label->setColor(button->Selected() ? selectedColor : unselectedColor);
    }
}

void ButtonTextView::onDestroyed() {
    if (MenuButton* button = subscribedTo_.get()) {
        button->OnSelect.unsubscribe(selectToken_);
        button->OnUnselect.unsubscribe(unselectToken_);
    }
}

// The argument can be ignored, since the subscription is to a single mode's event.
void ButtonTextView::OnSelected(MenuButton*) {
    if (engine::Text* label = text.get()) {
        label->setColor(selectedColor);
    }
}

void ButtonTextView::OnUnselected() {
    if (engine::Text* label = text.get()) {
        label->setColor(unselectedColor);
    }
}
