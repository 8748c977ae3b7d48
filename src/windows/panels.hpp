#pragma once

#include <string>
#include <vector>

#include "engine/content/asset_ref.hpp"
#include "engine/content/field_set_fwd.hpp"
#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/ref.hpp"
#include "windows/window.hpp"
#include "windows/window_buttons.hpp"

namespace ReviVar::UserInterfaceManager {

// The panels (a header, a currency bar) that all windows of a scene share.
class PanelsAgregator : public engine::Component {
  public:
    // A copy shares no panels.
    std::vector<engine::Ref<engine::SceneObject>> PanelsPool;
};

// Shows the shared panels a window wants: they follow whichever window changed focus last.
class PanelsWindow : public engine::Component {
  public:
    std::vector<engine::TemplateRef> prefabs;
    // The buttons of the panel placed last; a copy has placed none.
    std::vector<engine::Ref<ButtonBaseBehaviour>> buttonsInPanel;

    static void describe(engine::FieldSetBuilder<PanelsWindow>& type);

  protected:
    void onStart() override;
    void onDisabled() override;
    void onDestroyed() override;

  private:
    void PlacePanels(bool makeMissing);

    // Found in the start phase: a copy finds its own.
    engine::Ref<PanelsAgregator> _panelsAgregator;
    engine::Ref<Window> _window;
    std::vector<std::string> prefabNames_;
    engine::Subscription focusSubscription_ = 0;
    bool placing_ = false;
};

}  // namespace ReviVar::UserInterfaceManager
