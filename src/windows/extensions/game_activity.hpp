#pragma once

#include "engine/core/event.hpp"

namespace ReviVar::UserInterfaceManager::Extensions {

// Whether the game runs or stands still, for the whole process: a stopped game has its time
// scale at 0, so everything counting game time waits (fades and holds count real time).
class GameActivity {
  public:
    enum class State { Active = 0, Stopped = 1 };

    // Fires on Set, after Current has changed; never for a state that was already current.
    static engine::Event<> onChangeGameActivity;

    static State Current() { return current_; }
    static bool GameRunning() { return current_ == State::Active; }
    // Stores a new state, tells the listeners and sets the time scale (0 stopped, 1 active).
    static void Set(State state);

    static void reset();

  private:
    static State current_;
};

}  // namespace ReviVar::UserInterfaceManager::Extensions
