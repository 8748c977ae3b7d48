/*
 * Registers the UI toolkit's components with the global TypeRegistry, each under the name it goes
 * by in content, together with the properties that can be set on it. A property is a name, a
 * setter and a getter, plus a table of names where the value is an enumeration. Properties that
 * several components inherit are described once in function templates, which the describers of the
 * concrete types call before adding their own. Registration happens when registerUiToolkitTypes is
 * called, not at static initialisation.
 */
#include "engine/ui/ui_types.hpp"

#include "engine/content/type_registry.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/on_screen_control.hpp"
#include "engine/ui/rect_mask.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/scroll_rect.hpp"
#include "engine/ui/shrink_to_fit.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/sprite.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/toggle.hpp"

namespace engine {

namespace {
// Toolkit components keep their state private behind setters: describe them by those, with the
// getters that read each value back.
struct RectTransformFields {
    // The strings are the names content uses, so renaming one breaks the files that set it, while
    // renaming a C++ accessor does not.
    static void describe(FieldSetBuilder<RectTransform>& type) {
        type.property("anchorMin", &RectTransform::setAnchorMin, &RectTransform::anchorMin)
            .property("anchorMax", &RectTransform::setAnchorMax, &RectTransform::anchorMax)
            .property("pivot", &RectTransform::setPivot, &RectTransform::pivot)
            .property("sizeDelta", &RectTransform::setSizeDelta, &RectTransform::sizeDelta)
            .property("anchoredPosition", &RectTransform::setAnchoredPosition,
                      &RectTransform::anchoredPosition);
    }
};

// Takes the builder of the concrete component rather than one for Graphic, so that Image and Text
// can add their own properties to the same builder afterwards. G must derive from Graphic for
// these member pointers to apply.
template <class G>
void describeGraphic(FieldSetBuilder<G>& type) {
    type.property("color", &Graphic::setColor, &Graphic::color)
        .property("raycastTarget", &Graphic::setRaycastTarget, &Graphic::raycastTarget);
}

// The shared part of Button, Toggle and Slider. A property added here becomes settable on all
// three, so one that suits a single control belongs in that control's own describer.
template <class S>
void describeSelectable(FieldSetBuilder<S>& type) {
    // targetGraphic is the one pair here whose getter is not named after the property: it reads
    // back through authoredTargetGraphic, so the value described is the authored one.
    type.property("interactable", &Selectable::setInteractable, &Selectable::interactable)
        .property("targetGraphic", &Selectable::setTargetGraphic,
                  &Selectable::authoredTargetGraphic)
        .property("normalColor", &Selectable::setNormalColor, &Selectable::normalColor)
        .property("highlightedColor", &Selectable::setHighlightedColor,
                  &Selectable::highlightedColor)
        .property("pressedColor", &Selectable::setPressedColor, &Selectable::pressedColor)
        .property("selectedColor", &Selectable::setSelectedColor, &Selectable::selectedColor)
        .property("disabledColor", &Selectable::setDisabledColor, &Selectable::disabledColor)
        .property("colorMultiplier", &Selectable::setColorMultiplier, &Selectable::colorMultiplier);
}

// Takes a plain function pointer, so a lambda passed here must capture nothing. The calls name C
// explicitly because it cannot be deduced from a lambda, only from a real function pointer.
template <class C>
void add(const char* name, void (*describe)(FieldSetBuilder<C>&)) {
    TypeRegistry::global().addComponent<C>(name, describe);
}
}  // namespace

void registerUiToolkitTypes() {
    // Sprite goes in as an asset, not a component: Image refers to one through its "sprite"
    // property.
    TypeRegistry::global().addAsset<Sprite>("Sprite");
    add<RectTransform>("RectTransform", &RectTransformFields::describe);
    // This scaleFactor belongs to the canvas itself; CanvasScaler below has a property of the same
    // name that goes through its own setter.
    add<Canvas>("Canvas", [](FieldSetBuilder<Canvas>& type) {
        type.property("sortingOrder", &Canvas::setSortingOrder, &Canvas::sortingOrder)
            .property("scaleFactor", &Canvas::setScaleFactor, &Canvas::scaleFactor);
    });
    add<CanvasScaler>("CanvasScaler", [](FieldSetBuilder<CanvasScaler>& type) {
        using Scaler = CanvasScaler;
        // An enumeration carries a table that pairs each name with its value. A new enumerator
        // needs a row here, or it has no name that content could use.
        type.property("scaleMode", &Scaler::setScaleMode, &Scaler::scaleMode,
                      {{"ConstantPixelSize", Scaler::ScaleMode::ConstantPixelSize},
                       {"ScaleWithScreenSize", Scaler::ScaleMode::ScaleWithScreenSize}})
            .property("screenMatchMode", &Scaler::setScreenMatchMode, &Scaler::screenMatchMode,
                      {{"MatchWidthOrHeight", Scaler::ScreenMatchMode::MatchWidthOrHeight},
                       {"Expand", Scaler::ScreenMatchMode::Expand},
                       {"Shrink", Scaler::ScreenMatchMode::Shrink}})
            .property("referenceResolution", &Scaler::setReferenceResolution,
                      &Scaler::referenceResolution)
            .property("matchWidthOrHeight", &Scaler::setMatchWidthOrHeight,
                      &Scaler::matchWidthOrHeight)
            .property("scaleFactor", &Scaler::setScaleFactor, &Scaler::scaleFactor);
    });
    add<CanvasGroup>("CanvasGroup", [](FieldSetBuilder<CanvasGroup>& type) {
        type.property("alpha", &CanvasGroup::setAlpha, &CanvasGroup::alpha)
            .property("interactable", &CanvasGroup::setInteractable, &CanvasGroup::interactable)
            .property("blocksRaycasts", &CanvasGroup::setBlocksRaycasts,
                      &CanvasGroup::blocksRaycasts)
            .property("ignoreParentGroups", &CanvasGroup::setIgnoreParentGroups,
                      &CanvasGroup::ignoreParentGroups);
    });
    // RectMask and ShrinkToFit have nothing to set: an empty describer still registers the name,
    // so that the component can be put on an object.
    add<RectMask>("RectMask", [](FieldSetBuilder<RectMask>&) {});
    add<ShrinkToFit>("ShrinkToFit", [](FieldSetBuilder<ShrinkToFit>&) {});
    add<Image>("Image", [](FieldSetBuilder<Image>& type) {
        // Adds the inherited color and raycastTarget; the rest is Image's own. The same call opens
        // the Text describer.
        describeGraphic(type);
        // All fill properties are described whatever the type is, so a file may give fillAmount
        // for an image that is not Filled; nothing here ties one property to another.
        type.property("type", &Image::setType, &Image::type,
                      {{"Simple", Image::Type::Simple},
                       {"Sliced", Image::Type::Sliced},
                       {"Tiled", Image::Type::Tiled},
                       {"Filled", Image::Type::Filled}})
            .property("fillMethod", &Image::setFillMethod, &Image::fillMethod,
                      {{"Horizontal", Image::FillMethod::Horizontal},
                       {"Vertical", Image::FillMethod::Vertical},
                       {"Radial90", Image::FillMethod::Radial90},
                       {"Radial180", Image::FillMethod::Radial180},
                       {"Radial360", Image::FillMethod::Radial360}})
            .property("fillAmount", &Image::setFillAmount, &Image::fillAmount)
            .property("fillOrigin", &Image::setFillOrigin, &Image::fillOrigin)
            .property("fillClockwise", &Image::setFillClockwise, &Image::fillClockwise)
            .property("preserveRatio", &Image::setPreserveRatio, &Image::preserveRatio)
            .property("sprite", &Image::setSprite, &Image::sprite);
    });
    add<Text>("Text", [](FieldSetBuilder<Text>& type) {
        describeGraphic(type);
        // The font is given as a path string, unlike Image's sprite, which is set as an asset. The
        // alignment table has nine rows, three heights by three sides.
        type.property("text", &Text::setText, &Text::text)
            .property("fontPath", &Text::setFontPath, &Text::fontPath)
            .property("fontSize", &Text::setFontSize, &Text::fontSize)
            .property("lineSpacing", &Text::setLineSpacing, &Text::lineSpacing)
            .property("alignment", &Text::setAlignment, &Text::alignment,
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
    // A button adds no property to the selectable ones. Its listeners are given in code, so they
    // have no entry here.
    add<Button>("Button", [](FieldSetBuilder<Button>& type) { describeSelectable(type); });
    add<Toggle>("Toggle", [](FieldSetBuilder<Toggle>& type) {
        describeSelectable(type);
        // Goes through the setter without notification rather than the ordinary one, so that
        // setting the initial state is not taken for a change made by the player.
        type.property("isOn", &Toggle::setIsOnWithoutNotify, &Toggle::isOn);
    });
    add<Slider>("Slider", [](FieldSetBuilder<Slider>& type) {
        describeSelectable(type);
        // The value uses the setter without notification, as isOn does on Toggle. It is listed
        // after the bounds and wholeNumbers, the properties that decide which values are allowed.
        type.property("minValue", &Slider::setMinValue, &Slider::minValue)
            .property("maxValue", &Slider::setMaxValue, &Slider::maxValue)
            .property("wholeNumbers", &Slider::setWholeNumbers, &Slider::wholeNumbers)
            .property("value", &Slider::setValueWithoutNotify, &Slider::value);
    });
    add<ScrollRect>("ScrollRect", [](FieldSetBuilder<ScrollRect>& type) {
        type.property("horizontal", &ScrollRect::setHorizontal, &ScrollRect::horizontal)
            .property("vertical", &ScrollRect::setVertical, &ScrollRect::vertical)
            .property("scrollSensitivity", &ScrollRect::setScrollSensitivity,
                      &ScrollRect::scrollSensitivity);
    });
    // The on-screen controls use the overload without a describer, so they are registered by name
    // with no properties described here.
    TypeRegistry::global().addComponent<OnScreenStick>("OnScreenStick");
    TypeRegistry::global().addComponent<OnScreenButton>("OnScreenButton");
}

}  // namespace engine
