#pragma once

#include <string>

#include "engine/core/ref.hpp"
#include "engine/ui/text.hpp"

// The labels LocalizeUIText has localised, with the text they were authored with, so that a change
// of the player's language relabels what is already on screen. Process-wide; a label that is
// gone, or whose text was set by something else since, is dropped.
class LocalizedLabels {
  public:
    struct Flags {
        bool upperText = false;
        bool firstToUpper = false;
    };

    // The keys and case flags of `source` as they gave `label` its current text.
    static void Remember(engine::Text& label, std::string source, Flags flags);
    // Localises every remembered label again in the current language.
    static void Refresh();
    // The authored text with its keys replaced and the case flags applied.
    static std::string Render(std::string_view source, Flags flags);

    static std::size_t size();
    static void reset();
};
