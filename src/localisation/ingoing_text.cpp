/*
 * Gives placeholder sources their values: the plain one returns its text as it is, the localising
 * one treats that text as a key.
 */
#include "localisation/ingoing_text.hpp"

#include "engine/content/type_registry.hpp"
#include "localisation/localizator.hpp"

void IngoingText::describe(engine::FieldSetBuilder<IngoingText>& type) {
    type.field("text", &IngoingText::text);
}

std::string IngoingLocalize::Text() const {
    return Localizator::GetString(text);
}

void IngoingLocalize::describe(engine::FieldSetBuilder<IngoingLocalize>& type) {
    type.property("text", &IngoingLocalize::SetText, &IngoingLocalize::GetText);
}
