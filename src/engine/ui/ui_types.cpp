#include "engine/ui/ui_types.hpp"

#include "engine/content/type_registry.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_mask.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/scroll_rect.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/toggle.hpp"

namespace engine {

namespace {
// Toolkit components keep their state private behind setters: describe them by those.
struct RectTransformFields {
    static void describe(FieldSetBuilder<RectTransform>& type) {
        type.property("anchorMin", &RectTransform::setAnchorMin)
            .property("anchorMax", &RectTransform::setAnchorMax)
            .property("pivot", &RectTransform::setPivot)
            .property("sizeDelta", &RectTransform::setSizeDelta)
            .property("anchoredPosition", &RectTransform::setAnchoredPosition);
    }
};

template <class G>
void describeGraphic(FieldSetBuilder<G>& type) {
    type.property("color", &Graphic::setColor)
        .property("raycastTarget", &Graphic::setRaycastTarget);
}

template <class S>
void describeSelectable(FieldSetBuilder<S>& type) {
    type.property("interactable", &Selectable::setInteractable);
}

template <class C>
void add(const char* name, void (*describe)(FieldSetBuilder<C>&)) {
    TypeRegistry::global().addComponent<C>(name, describe);
}
}  // namespace

void registerUiToolkitTypes() {
    add<RectTransform>("RectTransform", &RectTransformFields::describe);
    add<Canvas>("Canvas", [](FieldSetBuilder<Canvas>& type) {
        type.property("sortingOrder", &Canvas::setSortingOrder)
            .property("scaleFactor", &Canvas::setScaleFactor);
    });
    add<CanvasScaler>("CanvasScaler", [](FieldSetBuilder<CanvasScaler>& type) {
        using Scaler = CanvasScaler;
        type.property("scaleMode", &Scaler::setScaleMode,
                      {{"ConstantPixelSize", Scaler::ScaleMode::ConstantPixelSize},
                       {"ScaleWithScreenSize", Scaler::ScaleMode::ScaleWithScreenSize}})
            .property("screenMatchMode", &Scaler::setScreenMatchMode,
                      {{"MatchWidthOrHeight", Scaler::ScreenMatchMode::MatchWidthOrHeight},
                       {"Expand", Scaler::ScreenMatchMode::Expand},
                       {"Shrink", Scaler::ScreenMatchMode::Shrink}})
            .property("referenceResolution", &Scaler::setReferenceResolution)
            .property("matchWidthOrHeight", &Scaler::setMatchWidthOrHeight)
            .property("scaleFactor", &Scaler::setScaleFactor);
    });
    add<CanvasGroup>("CanvasGroup", [](FieldSetBuilder<CanvasGroup>& type) {
        type.property("alpha", &CanvasGroup::setAlpha)
            .property("interactable", &CanvasGroup::setInteractable)
            .property("blocksRaycasts", &CanvasGroup::setBlocksRaycasts)
            .property("ignoreParentGroups", &CanvasGroup::setIgnoreParentGroups);
    });
    add<RectMask>("RectMask", [](FieldSetBuilder<RectMask>&) {});
    add<Image>("Image", [](FieldSetBuilder<Image>& type) {
        describeGraphic(type);
        type.property("type", &Image::setType,
                      {{"Simple", Image::Type::Simple},
                       {"Sliced", Image::Type::Sliced},
                       {"Tiled", Image::Type::Tiled},
                       {"Filled", Image::Type::Filled}})
            .property("fillMethod", &Image::setFillMethod,
                      {{"Horizontal", Image::FillMethod::Horizontal},
                       {"Vertical", Image::FillMethod::Vertical},
                       {"Radial90", Image::FillMethod::Radial90},
                       {"Radial180", Image::FillMethod::Radial180},
                       {"Radial360", Image::FillMethod::Radial360}})
            .property("fillAmount", &Image::setFillAmount)
            .property("fillOrigin", &Image::setFillOrigin)
            .property("fillClockwise", &Image::setFillClockwise)
            .property("preserveRatio", &Image::setPreserveRatio);
    });
    add<Text>("Text", [](FieldSetBuilder<Text>& type) {
        describeGraphic(type);
        type.property("text", &Text::setText)
            .property("fontPath", &Text::setFontPath)
            .property("fontSize", &Text::setFontSize)
            .property("lineSpacing", &Text::setLineSpacing)
            .property("alignment", &Text::setAlignment,
                      {{"UpperLeft", TextAnchor::UpperLeft},
                       {"UpperCenter", TextAnchor::UpperCenter},
                       {"UpperRight", TextAnchor::UpperRight},
                       {"MiddleLeft", TextAnchor::MiddleLeft},
                       {"MiddleCenter", TextAnchor::MiddleCenter},
                       {"MiddleRight", TextAnchor::MiddleRight},
                       {"LowerLeft", TextAnchor::LowerLeft},
                       {"LowerCenter", TextAnchor::LowerCenter},
                       {"LowerRight", TextAnchor::LowerRight}});
    });
    add<Button>("Button", [](FieldSetBuilder<Button>& type) { describeSelectable(type); });
    add<Toggle>("Toggle", [](FieldSetBuilder<Toggle>& type) {
        describeSelectable(type);
        type.property("isOn", &Toggle::setIsOnWithoutNotify);
    });
    add<Slider>("Slider", [](FieldSetBuilder<Slider>& type) {
        describeSelectable(type);
        type.property("minValue", &Slider::setMinValue)
            .property("maxValue", &Slider::setMaxValue)
            .property("wholeNumbers", &Slider::setWholeNumbers)
            .property("value", &Slider::setValueWithoutNotify);
    });
    add<ScrollRect>("ScrollRect", [](FieldSetBuilder<ScrollRect>& type) {
        type.property("horizontal", &ScrollRect::setHorizontal)
            .property("vertical", &ScrollRect::setVertical)
            .property("scrollSensitivity", &ScrollRect::setScrollSensitivity);
    });
}

}  // namespace engine
