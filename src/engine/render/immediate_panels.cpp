/*
 * Keeps a process-wide list of panel callbacks with a flag for whether they are shown, and runs
 * them in the order they were added. The static methods all work on one state object, which a
 * reset replaces whole.
 */
#include "engine/render/immediate_panels.hpp"

#include <algorithm>
#include <vector>

#include "engine/core/class_state.hpp"

namespace engine {

namespace {
struct Entry {
    int id;
    std::string name;
    ImmediatePanels::Panel panel;
};
struct PanelState {
    std::vector<Entry> panels;
    int nextId = 1;
    bool shown = false;
};
// Built on first use, so it is ready even for callers that run during static initialisation.
PanelState& state() {
    static PanelState s;
    return s;
}
const ClassStateRegistration panelsReset{&ImmediatePanels::reset};
}  // namespace

int ImmediatePanels::add(std::string name, Panel panel) {
    // Ids count up and are not reused after a removal, but a reset starts again at 1.
    const int id = state().nextId++;
    state().panels.push_back({id, std::move(name), std::move(panel)});
    return id;
}

// An unknown id changes nothing.
void ImmediatePanels::remove(int id) {
    auto& panels = state().panels;
    panels.erase(std::remove_if(panels.begin(), panels.end(),
                                [id](const Entry& entry) { return entry.id == id; }),
                 panels.end());
}

std::size_t ImmediatePanels::count() {
    return state().panels.size();
}

bool ImmediatePanels::shown() {
    return state().shown;
}

void ImmediatePanels::setShown(bool shown) {
    state().shown = shown;
}

void ImmediatePanels::drawAll() {
    // A snapshot: panels that change the list do so for the next frame.
    const std::vector<Entry> panels = state().panels;
    for (const Entry& entry : panels) {
        entry.panel();
    }
}

void ImmediatePanels::reset() {
    state() = PanelState{};
}

}  // namespace engine
