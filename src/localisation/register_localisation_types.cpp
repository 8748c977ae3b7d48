/*
 * Enters the self-localising label components and their text sources in the global type registry,
 * each under a string that repeats its class name.
 */
#include "localisation/register_localisation_types.hpp"

#include "engine/content/type_registry.hpp"
#include "localisation/ingoing_text.hpp"
#include "localisation/localize_ui_text.hpp"

void registerLocalisationTypes() {
    auto& registry = engine::TypeRegistry::global();
    registry.addComponent<LocalizeUIText>("LocalizeUIText");
    registry.addComponent<FormatedLocalizeKey>("FormatedLocalizeKey");
    registry.addComponent<IngoingText>("IngoingText");
    registry.addComponent<IngoingLocalize>("IngoingLocalize");
}
