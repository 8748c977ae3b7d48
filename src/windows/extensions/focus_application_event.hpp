#pragma once

#include "engine/content/asset_ref.hpp"
#include "engine/content/field_set_fwd.hpp"
#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "windows/window.hpp"

namespace ReviVar::UserInterfaceManager::Extensions {

// Opens a window (the pause window, say) when the application loses focus during play.
// Regaining focus does nothing; so does losing it with no window set or the game stopped.
class FocusApplicationEvent : public engine::Component {
  public:
    FocusApplicationEvent() = default;

    engine::AssetRef<const WindowAsset> windowOnFocus;
    bool changeActivityOnFocus = false;
    bool needCloseCurrentWindow = false;

    static void describe(engine::FieldSetBuilder<FocusApplicationEvent>& type);

  protected:
    void onEnabled() override;
    void onDisabled() override;

  private:
    void OnApplicationFocus(bool focused);

    engine::Subscription focusSubscription_ = 0;
};

}  // namespace ReviVar::UserInterfaceManager::Extensions
