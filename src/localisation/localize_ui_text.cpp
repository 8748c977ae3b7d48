// Self-localising labels. LocalizeUIText: at start, load the tables if needed (its step then runs
// from the tables' loaded event), replace the label's keys, apply the case flags, remember the
// label for a later change of language, remove itself.
// FormatedLocalizeKey: at start, fill the key's format from its inputs and set the label; again
// when the player picks another language, unless the label was rewritten since.
#include "localisation/localize_ui_text.hpp"

#include "engine/content/type_registry.hpp"
#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/platform/device.hpp"
#include "localisation/localizator.hpp"
#include "localisation/localized_labels.hpp"
#include "localisation/text_case.hpp"
#include "localisation/text_format.hpp"

void LocalizeUIText::describe(engine::FieldSetBuilder<LocalizeUIText>& type) {
    type.field("upperText", &LocalizeUIText::upperText)
        .field("firstToUpper", &LocalizeUIText::firstToUpper);
}

void LocalizeUIText::onCreated() {
    text = engine::Ref<engine::Text>(object().getComponent<engine::Text>());
}

void LocalizeUIText::onStart() {
    if (Localizator::isInited) {
        Localize();
        return;
    }
    subscription_ = Localizator::onInitedEvent().subscribe([this] { Localize(); });
    subscribed = true;
    Localizator::Init();
}

void LocalizeUIText::onDestroyed() {
    if (subscribed) {
        Localizator::onInitedEvent().unsubscribe(subscription_);
        subscribed = false;
    }
}

void LocalizeUIText::Localize() {
    if (destroyed()) {
        return;
    }
    if (!Localizator::isInited && engine::Device::isDevelopmentEnvironment()) {
        Localizator::Init();
    }
    if (engine::Text* label = text.get()) {
        std::string source = label->text();
        const LocalizedLabels::Flags flags{upperText, firstToUpper};
        label->setText(LocalizedLabels::Render(source, flags));
        LocalizedLabels::Remember(*label, std::move(source), flags);
    }
    engine::Runtime::current().destroy(*this);
}

void FormatedLocalizeKey::describe(engine::FieldSetBuilder<FormatedLocalizeKey>& type) {
    type.field("key", &FormatedLocalizeKey::key)
        .field("formatInputs", &FormatedLocalizeKey::formatInputs)
        .field("isUpper", &FormatedLocalizeKey::isUpper);
}

void FormatedLocalizeKey::remapReferences(const engine::CloneMap& map) {
    onEndInit.remapReferences(map);
}

void FormatedLocalizeKey::onStart() {
    txtLocalize = engine::Ref<engine::Text>(object().getComponent<engine::Text>());
    if (engine::Text* label = txtLocalize.get()) {
        shown_ = Compose();
        label->setText(shown_);
    }
    languageToken_ =
        Localizator::onLanguageChanged().subscribe(this, &FormatedLocalizeKey::Relabel);
    subscribed_ = true;
    onEndInit.invoke();
}

void FormatedLocalizeKey::onDestroyed() {
    if (subscribed_) {
        Localizator::onLanguageChanged().unsubscribe(languageToken_);
        subscribed_ = false;
    }
}

std::string FormatedLocalizeKey::Compose() const {
    const std::string format = Localizator::GetString(key);
    std::vector<std::string> arguments;
    for (const engine::Ref<AbstractIngoingText>& input : formatInputs) {
        const AbstractIngoingText* source = input.get();
        arguments.push_back(source ? source->Text() : std::string());
    }
    bool faulty = false;
    std::string result = FormatNumbered(format, arguments, faulty);
    if (faulty) {
        engine::Log::error("FormatedLocalizeKey: the text of \"" + key + "\" has placeholders " +
                           "that name no input or stray braces: \"" + format + "\"");
    }
    if (isUpper) {
        result = TextCase::ToUpper(result);
    }
    return result;
}

void FormatedLocalizeKey::Relabel() {
    engine::Text* label = txtLocalize.get();
    // A label a view has rewritten since keeps its text.
    if (!label || label->text() != shown_) {
        return;
    }
    shown_ = Compose();
    label->setText(shown_);
}
