#pragma once

namespace engine {

// Process-wide (class-level) state registers how to put itself back to its start-up values, so a
// test can begin as if it were a fresh process.
class ClassState {
  public:
    using ResetFunction = void (*)();

    // Registering the same function twice keeps one entry.
    static void add(ResetFunction reset);
    static void resetAll();
};

// Registers a reset function during static initialisation: `ClassStateRegistration reg{&T::reset};`
struct ClassStateRegistration {
    explicit ClassStateRegistration(ClassState::ResetFunction reset) { ClassState::add(reset); }
};

}  // namespace engine
