/*
 * Loads UI components from JSON object templates and checks that their fields arrive in the
 * components. The test registers the toolkit types, writes a template into the fixture's content
 * folder, loads it through the resources and reads the prototype's components back through their
 * getters. A second template with an unknown enum name has to be refused.
 */
#include "engine/ui/ui_types.hpp"

#include <gtest/gtest.h>

#include "../content/content_fixture.hpp"
#include "engine/content/object_template.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text.hpp"

namespace engine::testing {
namespace {

using UiTypesTest = ContentTest;

TEST_F(UiTypesTest, ToolkitComponentsReadTheirSettingsFromTemplates) {
    // Has to come before the load below, which finds the component types by the names the template
    // gives.
    registerUiToolkitTypes();
    write("resources/Templates/Hud.json", R"({"object": {"name": "Hud", "components": [
        {"type": "Canvas", "fields": {"sortingOrder": 3}},
        {"type": "CanvasScaler", "fields": {"scaleMode": "ScaleWithScreenSize",
                                            "referenceResolution": [1920, 1080]}},
        {"type": "CanvasGroup", "fields": {"alpha": 0.5, "blocksRaycasts": false}}],
      "children": [{"name": "Bar", "components": [
        {"type": "RectTransform", "fields": {"anchorMin": [0, 1], "anchorMax": [0, 1],
                                             "pivot": [0, 1], "sizeDelta": [300, 40]}},
        {"type": "Image", "fields": {"color": "#FF0000", "type": "Filled",
                                     "fillMethod": "Horizontal", "fillAmount": 0.25}},
        {"type": "Text", "fields": {"text": "Здоровье", "fontSize": 28, "alignment": "MiddleLeft"}},
        {"type": "Slider", "fields": {"maxValue": 10, "value": 4, "interactable": false}}]}]}})");
    auto hud = resources().loadTemplate("Templates/Hud");
    ASSERT_TRUE(hud);
    const SceneObject& root = hud->prototype();
    EXPECT_EQ(root.getComponent<Canvas>()->sortingOrder(), 3);
    EXPECT_EQ(root.getComponent<CanvasScaler>()->scaleMode(),
              CanvasScaler::ScaleMode::ScaleWithScreenSize);
    // 0.5 and 0.25 are exact in binary, so comparing these floats for equality is sound.
    EXPECT_EQ(root.getComponent<CanvasGroup>()->alpha(), 0.5f);
    EXPECT_FALSE(root.getComponent<CanvasGroup>()->blocksRaycasts());
    const SceneObject& bar = *root.findChild("Bar");
    EXPECT_EQ(bar.getComponent<RectTransform>()->sizeDelta(), (Vector2{300, 40}));
    EXPECT_EQ(bar.getComponent<RectTransform>()->pivot(), (Vector2{0, 1}));
    const Image& image = *bar.getComponent<Image>();
    // The template's "#FF0000" has no alpha digits, so equality with Color::red() also pins the
    // alpha that is filled in.
    EXPECT_EQ(image.color(), Color::red());
    EXPECT_EQ(image.fillMethod(), Image::FillMethod::Horizontal);
    EXPECT_EQ(image.fillAmount(), 0.25f);
    EXPECT_EQ(bar.getComponent<Text>()->text(), "Здоровье");
    EXPECT_EQ(bar.getComponent<Text>()->alignment(), TextAnchor::MiddleLeft);
    EXPECT_EQ(bar.getComponent<Slider>()->value(), 4.0f);
    EXPECT_FALSE(bar.getComponent<Slider>()->interactable());

    // Capturing starts here, so the log checked below holds messages of the bad template only.
    ScopedLogCapture capture;
    write("resources/Templates/Bad.json", R"({"object": {"name": "Bad", "components": [
        {"type": "Image", "fields": {"fillMethod": "Spiral"}}]}})");
    // One bad enum name fails the whole load, and the error quotes the field so that the
    // template's author can find it.
    EXPECT_FALSE(resources().loadTemplate("Templates/Bad"));
    EXPECT_TRUE(capture.sink().contains(LogSeverity::Error, "\"fillMethod\""));
}

}  // namespace
}  // namespace engine::testing
