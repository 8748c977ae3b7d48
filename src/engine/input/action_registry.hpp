#pragma once

#include <cstddef>

namespace engine {

class InputAction;
class InputSystem;

// The process-wide list of enabled actions, in the order they were enabled: the order they are
// evaluated in. Each action knows its slot, so removal is by index.
struct ActionRegistry {
    static void add(InputAction& action);
    // While actions are being evaluated the slot is only emptied, so the walk stays valid.
    static void remove(InputAction& action);
    // Whether `action` is still enabled in `slot`: a listener may have disabled it.
    static bool holds(std::size_t slot, const InputAction* action);
    // Evaluates every enabled action once, including those enabled by listeners on the way.
    static void evaluateAll(const InputSystem& input);
    // A fresh process has no enabled actions; actions that outlive the reset are quietly off.
    static void reset();

  private:
    static void compact();
    static void renumber(std::size_t from);
};

}  // namespace engine
