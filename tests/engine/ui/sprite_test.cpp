/*
 * Checks how a JSON file becomes a Sprite, which files are refused and with what message, and how
 * an Image refers to its sprite by path. Most tests write small files into the fixture's content
 * folder and load them back through its resources, so reading and validation run together. One
 * validates sprites built in code, and the last reads the committed content and compares each
 * stated size with the PNG itself.
 */
#include "engine/ui/sprite.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>

#include "../content/content_fixture.hpp"
#include "engine/content/object_template.hpp"
#include "engine/render/image_file.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/ui_types.hpp"

namespace engine::testing {
namespace {

class SpriteTest : public ContentTest {
  protected:
    // Registered in the constructor so that the type names in the files are known before a test
    // body loads its first one.
    SpriteTest() { registerUiToolkitTypes(); }

    // Each file under a name of its own: resources keep what they have loaded.
    Result<std::shared_ptr<void>> load(const std::string& fields) {
        const std::string path = "Sprites/Test" + std::to_string(++files_);
        // The fields are spliced in after a comma, so they must hold at least one member and no
        // trailing comma, or the file is not valid JSON.
        write("resources/" + path + ".json", R"({"type": "Sprite", )" + fields + "}");
        return resources().loadAsset(path, typeid(Sprite), nullptr);
    }

  private:
    int files_ = 0;
};

TEST_F(SpriteTest, ReadsItsFieldsAndTakesTheWholeTextureWithoutARect) {
    auto loaded = load(R"("texture": "Sprites/Panel", "textureSize": [96, 64], "pivot": [0, 1],
                          "border": [10, 12, 14, 16], "pixelsPerUnit": 50)");
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    // The asset comes back as a shared_ptr<void>; the cast holds because the load asked for
    // typeid(Sprite). The reference points into what loaded owns, so loaded has to stay in scope.
    const auto& sprite = *static_cast<const Sprite*>(loaded->get());
    EXPECT_EQ(sprite.texturePath, "Sprites/Panel");
    // Without a rect the region starts at 0, 0 and takes the stated 96 x 64. Width and height
    // differ, as do the four border numbers, so a swapped pair would show.
    EXPECT_EQ(sprite.region(), (Rect{0, 0, 96, 64}));
    EXPECT_EQ(sprite.size(), (Vector2{96, 64}));
    EXPECT_EQ(sprite.pivot, (Vector2{0, 1}));
    EXPECT_EQ(sprite.border, (Vector4{10, 12, 14, 16}));
    EXPECT_EQ(sprite.pixelsPerUnit, 50.0f);

    auto region =
        load(R"("texture": "Sheet", "textureSize": [256, 128], "rect": [64, 32, 32, 16])");
    ASSERT_TRUE(region.ok()) << region.error();
    EXPECT_EQ(static_cast<const Sprite*>(region->get())->region(), (Rect{64, 32, 32, 16}));
}

TEST_F(SpriteTest, RefusesBadFilesNamingWhatIsWrong) {
    struct Case {
        const char* fields;
        const char* error;
    };
    // Border x and z share the width, y and w the height: [5, 0, 4, 0] needs 5 + 4 = 9 of 8
    // pixels. With the 16 x 8 rect, 4 + 5 = 9 would fit the texture's 64 but not the rect's 8, so
    // the rect is the limit. A rect at 4 that is 8 wide ends at 12, past a texture of 8. 1e300 is
    // a valid JSON number but above the largest float, about 3.4e38.
    const Case cases[] = {
        {R"("texture": "../outside", "textureSize": [8, 8])", "inside the resources folder"},
        {R"("texture": "/etc/passwd", "textureSize": [8, 8])", "inside the resources folder"},
        {R"("texture": "Sprites/A")", "needs its \"textureSize\""},
        {R"("texture": "A", "textureSize": [8.5, 8])", "whole pixels"},
        {R"("texture": "A", "textureSize": [-8, 8])", "whole pixels"},
        {R"("texture": "A", "textureSize": [9000, 8])", "whole pixels"},
        {R"("texture": "A", "textureSize": [8, 8], "rect": [4, 0, 8, 8])", "inside the texture"},
        {R"("texture": "A", "textureSize": [8, 8], "rect": [-1, 0, 4, 4])", "inside the texture"},
        {R"("texture": "A", "textureSize": [8, 8], "rect": [0, 0, -4, 4])", "negative size"},
        {R"("texture": "A", "textureSize": [8, 8], "border": [5, 0, 4, 0])", "must fit the rect"},
        {R"("texture": "A", "textureSize": [64, 64], "rect": [0, 0, 16, 8],
            "border": [0, 4, 0, 5])",
         "must fit the rect"},
        {R"("texture": "A", "textureSize": [8, 8], "border": [-1, 0, 0, 0])", "not be negative"},
        {R"("texture": "A", "textureSize": [8, 8], "pixelsPerUnit": 0)", "\"pixelsPerUnit\""},
        {R"("texture": "A", "textureSize": [8, 8], "pixelsPerUnit": -100)", "\"pixelsPerUnit\""},
        {R"("texture": "A", "textureSize": [8, 8], "pivot": [0, 1e300])", "range of a float"},
        {R"("texture": "A", "textureSize": [8, 8], "rect": [0, 0, 8])", "4 numbers"},
        {R"("texture": 5)", "expected a string"},
        {R"("tint": [1, 1, 1])", "\"tint\""},
    };
    for (const Case& c : cases) {
        auto loaded = load(c.fields);
        ASSERT_FALSE(loaded.ok()) << c.fields;
        EXPECT_NE(loaded.error().find(c.error), std::string::npos)
            << c.fields << ": " << loaded.error();
        // Whatever the reason, the message must also name the file, so that its writer can find
        // it.
        EXPECT_NE(loaded.error().find("Sprites/Test"), std::string::npos) << loaded.error();
    }
}

TEST_F(SpriteTest, CodeMadeSpritesWithNonFiniteNumbersAreRefused) {
    Sprite sprite;
    sprite.texturePath = "A";
    sprite.textureSize = {8, 8};
    // The starting sprite has to be valid, or the two refusals below could come from some other
    // field.
    ASSERT_TRUE(sprite.validate().ok()) << sprite.validate().error();
    Sprite infinite = sprite;
    infinite.border.x = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(infinite.validate().ok());
    Sprite notANumber = sprite;
    // NaN compares false with every number, so a check that only refuses values <= 0 would let it
    // through. JSON can spell neither NaN nor infinity, so these sprites are made in code.
    notANumber.pixelsPerUnit = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(notANumber.validate().ok());
}

TEST_F(SpriteTest, AnImageNamesItsSpriteByPathAndWritesThePathBack) {
    write("resources/Sprites/Panel.json",
          R"({"type": "Sprite", "texture": "Sprites/Panel", "textureSize": [96, 96],
              "border": [28, 28, 28, 28]})");
    write("resources/Templates/Box.json", R"({"object": {"name": "Box", "components": [
        {"type": "RectTransform"},
        {"type": "Image", "fields": {"sprite": "Sprites/Panel", "type": "Sliced"}}]}})");
    auto box = resources().loadTemplate("Templates/Box");
    ASSERT_TRUE(box);
    const Image& image = *box->prototype().getComponent<Image>();
    ASSERT_TRUE(image.sprite());
    EXPECT_EQ(image.sprite().path(), "Sprites/Panel");
    EXPECT_EQ(image.sprite()->border, (Vector4{28, 28, 28, 28}));

    const FieldDescription* field =
        TypeRegistry::global().findComponent("Image")->fields.find("sprite");
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(field->write);
    // The Image writes its sprite as a path and not as the sprite's own fields, so the value read
    // from the template comes back unchanged.
    EXPECT_EQ(field->write(&image, [](const Tracked&) { return std::string(); }), "Sprites/Panel");

    Scene& scene = runtime->createScene("Copies", -1, false);
    SceneObject* copy = box->instantiateInto(scene);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getComponent<Image>()->sprite().path(), "Sprites/Panel");
    // Compares addresses, not contents: an equal but separate sprite would fail here.
    EXPECT_EQ(copy->getComponent<Image>()->sprite().get(), image.sprite().get());

    // The copy shares the one sprite; a missing sprite fails the template naming it.
    ScopedLogCapture capture;
    write("resources/Templates/Missing.json", R"({"object": {"name": "Missing", "components": [
        {"type": "Image", "fields": {"sprite": "Sprites/Nowhere"}}]}})");
    // One missing sprite fails the whole template instead of leaving an Image without its picture.
    // The log capture must already be in place, or the error would be missed.
    EXPECT_FALSE(resources().loadTemplate("Templates/Missing"));
    EXPECT_TRUE(capture.sink().contains(LogSeverity::Error, "Sprites/Nowhere"));
}

// The generated sprites as committed, by the names the game's windows use: each loads, and its
// texture is a PNG of the size it states.
using CommittedSpritesTest = EngineTest;

TEST_F(CommittedSpritesTest, EachLoadsAndStatesItsTexturesSize) {
    const char* const names[] = {
        "Panel",        "Button",        "ButtonRound",  "Outline",    "BarBack",   "BarFill",
        "SliderHandle", "SwitchTrack",   "SwitchKnob",   "Vignette",   "Crosshair", "Coin",
        "IconPause",    "IconPlay",      "IconSettings", "IconBack",   "IconClose", "IconSoundOn",
        "IconSoundOff", "IconMusicOn",   "IconMusicOff", "IconLock",   "IconEmote", "IconKeyboard",
        "IconGamepad",  "IconTrophy",    "IconSkull",    "IconSwords", "IconFlag",  "IconFire",
        "IconIce",      "IconLightning", "IconArcane",   "IconHeart",  "IconDrop",  "IconQuit",
        "IconLanguage", "IconReset",
    };
    // This fixture is not SpriteTest, whose constructor registers the types, so the test does it
    // before loading.
    registerUiToolkitTypes();
    Resources resources(*runtime, ARENA_CONTENT_DIR);
    for (const char* name : names) {
        SCOPED_TRACE(name);
        auto loaded = resources.loadAsset(std::string("Sprites/") + name, typeid(Sprite), nullptr);
        ASSERT_TRUE(loaded.ok()) << loaded.error();
        const auto& sprite = *static_cast<const Sprite*>(loaded->get());
        ASSERT_FALSE(sprite.texturePath.empty());
        // The texture path has no extension, so Sprites/Panel is read from Sprites/Panel.png. It
        // comes from the sprite and not from the name in the list, as a sprite may use a texture
        // named differently.
        const ImagePixels png =
            readImage(resources.resourcesFolder() / (sprite.texturePath + ".png"));
        // The cast drops no fraction, since a texture size that is not in whole pixels is refused
        // on loading.
        EXPECT_EQ(png.width, static_cast<int>(sprite.textureSize.x));
        EXPECT_EQ(png.height, static_cast<int>(sprite.textureSize.y));
    }
}

}  // namespace
}  // namespace engine::testing
