#pragma once

#include <string>

#include "engine/content/field_set_fwd.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/ui/text.hpp"
#include "motion/character_input_controller.hpp"

namespace ReviVar::Engines::RizaDed {

// The key of one of the player's actions on a label (the number on a HUD spell button): the
// keyboard key its first binding names, as the user rebound it, "1" or "Z"; nothing when it is
// bound elsewhere or on a handheld device, which has no keys. It follows a rebinding made while
// it is shown.
class ActionKeyLabel : public engine::Component {
  public:
    ActionKeyLabel() = default;

    // An action of the player's map "Gameplay".
    std::string action;
    // Shown only while there is a key to show (a backing behind the label, not above it); optional.
    engine::Ref<engine::SceneObject> badge;

    // "<Keyboard>/1" -> "1", "<Keyboard>/leftShift" -> "LeftShift"; "" for any other device.
    static std::string KeyName(const std::string& path);

    static void describe(engine::FieldSetBuilder<ActionKeyLabel>& type);

  protected:
    void onStart() override;
    void update() override;

  private:
    engine::Ref<engine::Text> label_;
    engine::Ref<CharacterInputController> player_;
    // The path shown, so the label is written again only when the binding changes.
    std::string shown_;
    bool written_ = false;
};

}  // namespace ReviVar::Engines::RizaDed
