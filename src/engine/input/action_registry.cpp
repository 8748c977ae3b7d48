// The enabled actions of the process, kept in one list in the order they were enabled.
//
// Enabling appends and records the slot in the action; disabling erases the slot and renumbers
// those after it. An input update walks the list by index: listeners may enable actions (they
// join the end and are evaluated in the same walk) or disable them (their slot is only emptied,
// and the holes are closed once the outermost walk ends), so the walk never skips or repeats an
// action and never touches one that was removed.

#include "engine/input/action_registry.hpp"

#include <algorithm>
#include <vector>

#include "engine/core/class_state.hpp"
#include "engine/input/input_action.hpp"

namespace engine {

namespace {

struct RegistryState {
    std::vector<InputAction*> slots;
    int evaluating = 0;
    bool holes = false;
};

RegistryState registryState;

const ClassStateRegistration registration{&ActionRegistry::reset};

}  // namespace

void ActionRegistry::add(InputAction& action) {
    action.registrySlot_ = registryState.slots.size();
    registryState.slots.push_back(&action);
}

void ActionRegistry::remove(InputAction& action) {
    auto& slots = registryState.slots;
    const std::size_t slot = action.registrySlot_;
    if (slot >= slots.size() || slots[slot] != &action) {
        return;
    }
    if (registryState.evaluating > 0) {
        slots[slot] = nullptr;
        registryState.holes = true;
        return;
    }
    slots.erase(slots.begin() + static_cast<std::ptrdiff_t>(slot));
    renumber(slot);
}

bool ActionRegistry::holds(std::size_t slot, const InputAction* action) {
    return slot < registryState.slots.size() && registryState.slots[slot] == action;
}

void ActionRegistry::evaluateAll(const InputSystem& input) {
    ++registryState.evaluating;
    // Actions enabled by listeners join the walk; they took their snapshot when enabled.
    for (std::size_t slot = 0; slot < registryState.slots.size(); ++slot) {
        if (InputAction* action = registryState.slots[slot]) {
            action->evaluate(input, slot);
        }
    }
    if (--registryState.evaluating == 0 && registryState.holes) {
        compact();
    }
}

void ActionRegistry::compact() {
    std::erase(registryState.slots, nullptr);
    registryState.holes = false;
    renumber(0);
}

void ActionRegistry::renumber(std::size_t from) {
    for (std::size_t i = from; i < registryState.slots.size(); ++i) {
        registryState.slots[i]->registrySlot_ = i;
    }
}

void ActionRegistry::reset() {
    for (InputAction* action : registryState.slots) {
        if (action) {
            action->forgetEnabled();
        }
    }
    registryState = RegistryState{};
}

void InputAction::evaluateEnabled(const InputSystem& input) {
    ActionRegistry::evaluateAll(input);
}

}  // namespace engine
