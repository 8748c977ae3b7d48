// Relabelling: each localised label is kept with its authored text and the text it was given. A
// refresh renders the authored text again for every label still alive and still showing what it
// was given (a label a view has rewritten since is left alone and forgotten). Dead entries are
// swept whenever the list has doubled since the last sweep, so scene loads never grow it for good.
#include "localisation/localized_labels.hpp"

#include <vector>

#include "engine/core/class_state.hpp"
#include "localisation/localizator.hpp"
#include "localisation/text_case.hpp"

namespace {

struct Entry {
    engine::Ref<engine::Text> label;
    std::string source;
    std::string shown;
    LocalizedLabels::Flags flags;
};

struct State {
    std::vector<Entry> entries;
    std::size_t sweepAt = 64;
};

State& state() {
    static State instance;
    return instance;
}

const engine::ClassStateRegistration registration{&LocalizedLabels::reset};

bool stillShown(const Entry& entry) {
    const engine::Text* label = entry.label.get();
    return label && label->text() == entry.shown;
}

void sweep() {
    std::vector<Entry>& entries = state().entries;
    std::erase_if(entries, [](const Entry& entry) { return !stillShown(entry); });
    state().sweepAt = std::max<std::size_t>(64, entries.size() * 2);
}

}  // namespace

std::string LocalizedLabels::Render(std::string_view source, Flags flags) {
    std::string localized = Localizator::Localize(source);
    if (flags.upperText) {
        localized = TextCase::ToUpper(localized);
    }
    if (flags.firstToUpper) {
        localized = TextCase::Capitalize(localized);
    }
    return localized;
}

void LocalizedLabels::Remember(engine::Text& label, std::string source, Flags flags) {
    if (source.find('[') == std::string::npos) {
        return;  // nothing in it changes with the language
    }
    if (state().entries.size() >= state().sweepAt) {
        sweep();
    }
    state().entries.push_back(
        Entry{engine::Ref<engine::Text>(&label), std::move(source), label.text(), flags});
}

void LocalizedLabels::Refresh() {
    sweep();
    for (Entry& entry : state().entries) {
        entry.shown = Render(entry.source, entry.flags);
        entry.label.get()->setText(entry.shown);
    }
}

std::size_t LocalizedLabels::size() {
    return state().entries.size();
}

void LocalizedLabels::reset() {
    state() = State{};
}
