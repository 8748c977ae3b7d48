#pragma once

#include "engine/content/field_set_fwd.hpp"
#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/ref.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_event.hpp"
#include "localisation/ingoing_text.hpp"

// Turns the bracketed keys of the label on its object into the player's language when it starts,
// optionally changing the letter case, then removes itself: a label is localised once, and
// LocalizedLabels relabels it when the player picks another language.
class LocalizeUIText : public engine::Component {
  public:
    LocalizeUIText() = default;

    bool upperText = false;
    bool firstToUpper = false;
    engine::Ref<engine::Text> text;
    // Waiting for the tables to load.
    bool subscribed = false;

    static void describe(engine::FieldSetBuilder<LocalizeUIText>& type);

  protected:
    void onCreated() override;
    void onStart() override;
    void onDestroyed() override;

  private:
    void Localize();

    engine::Subscription subscription_ = 0;
};

// Sets the label on its object to the translation of `key`, a format whose numbered
// placeholders take the texts of `formatInputs` in order, then runs `onEndInit`. A new player
// language sets it again (without running `onEndInit` again).
class FormatedLocalizeKey : public engine::Component {
  public:
    FormatedLocalizeKey() = default;

    // Run after the label has been set.
    engine::UiEvent<> onEndInit;
    std::string key;
    std::vector<engine::Ref<AbstractIngoingText>> formatInputs;
    engine::Ref<engine::Text> txtLocalize;
    bool isUpper = false;

    static void describe(engine::FieldSetBuilder<FormatedLocalizeKey>& type);
    void remapReferences(const engine::CloneMap& map) override;

  protected:
    void onStart() override;
    void onDestroyed() override;

  private:
    std::string Compose() const;
    void Relabel();

    std::string shown_;
    engine::Subscription languageToken_ = 0;
    bool subscribed_ = false;
};
