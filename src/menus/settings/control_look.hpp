#pragma once

#include "engine/content/field_set_fwd.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"

// Links the parts a slider or a switch on the same object draws with, which the toolkit's own
// fields do not name: the slider's fill (stretched from the start to the value) and the switch's
// knob (shown while it is on).
class ControlLook : public engine::Component {
  public:
    ControlLook() = default;

    engine::Ref<engine::RectTransform> fillRect;
    engine::Ref<engine::Graphic> toggleGraphic;

    static void describe(engine::FieldSetBuilder<ControlLook>& type);

  protected:
    void onCreated() override;
};
