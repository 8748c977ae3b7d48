#pragma once

#include "engine/content/field_set_fwd.hpp"
#include "engine/core/component.hpp"

namespace ReviVar::UserInterfaceManager::Extensions {

// Switches the game activity with its window: shown sets it (stopped when pauseOnEnable),
// hidden sets the opposite, whatever it was before the window showed.
class WindowPauseEvent : public engine::Component {
  public:
    WindowPauseEvent() = default;

    bool pauseOnEnable = false;

    void SetStatus(bool pause);

    static void describe(engine::FieldSetBuilder<WindowPauseEvent>& type);

  protected:
    void onEnabled() override;
    void onDisabled() override;
};

}  // namespace ReviVar::UserInterfaceManager::Extensions
