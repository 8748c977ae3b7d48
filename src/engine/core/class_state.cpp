/*
 * Keeps one process-wide list of reset functions and runs them in the order they were added.
 */
#include "engine/core/class_state.hpp"

#include <algorithm>
#include <vector>

namespace engine {

namespace {
std::vector<ClassState::ResetFunction>& registry() {
    // Built on first call, so registrations during static initialisation find a constructed list.
    static std::vector<ClassState::ResetFunction> functions;
    return functions;
}
}  // namespace

void ClassState::add(ResetFunction reset) {
    auto& functions = registry();
    if (std::find(functions.begin(), functions.end(), reset) == functions.end()) {
        functions.push_back(reset);
    }
}

void ClassState::resetAll() {
    for (ResetFunction reset : registry()) {
        reset();
    }
}

}  // namespace engine
