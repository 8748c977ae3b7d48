/*
 * Loads input action assets from files and from JSON text and checks both ways a load can end: the
 * parsed maps, actions and bindings, or an error text that names the fault. The character control
 * asset is compared with fixed names, ids and paths, then resolved against the fixture's scripted
 * devices. Broken JSON runs through a table in which each row holds a fragment its error must
 * contain. Trouble with the file itself has to come back as an error result carrying the path.
 * Lookups for actions and maps return a plain pointer, so their failures are read from the
 * captured log.
 */
#include <gtest/gtest.h>

#include "../hostile_files.hpp"
#include "engine/core/log.hpp"
#include "engine/input/control_path.hpp"
#include "input_fixture.hpp"

namespace engine::testing {
namespace {

// The original sixteen actions and twenty bindings come first, in their order; the direct spell
// choices follow.
TEST(CharacterControlAsset, LoadsItsMapWithTheOriginalActionsFirstThenTheSpellChoices) {
    const auto asset = InputActionAsset::fromFile(characterControlPath());
    // An ASSERT, because the rest of the test reads through the result; an EXPECT would carry on
    // and dereference an error.
    ASSERT_TRUE(asset.ok()) << asset.error();
    EXPECT_EQ((*asset)->name(), "CharacterControl");
    ASSERT_EQ((*asset)->mapCount(), 1u);
    const InputActionMap& gameplay = (*asset)->map(0);
    EXPECT_EQ(gameplay.name(), "Gameplay");
    EXPECT_EQ(gameplay.id(), "a3b0e046-fe49-43ab-8894-fc20f31eebb9");

    // The order matters as much as the names: the checks further down pick actions by index, with
    // 0 for Move, 15 for TouchState and 16 onwards for the spell choices. A new action put in the
    // middle would shift them all.
    const std::vector<std::string> names = {"Move",
                                            "Dash",
                                            "CameraMove",
                                            "Jump",
                                            "Attack",
                                            "DashGamePad",
                                            "AttackGamepad",
                                            "CameraMoveGamepad",
                                            "JumpGamePad",
                                            "MoveGamepad",
                                            "NextSpellKeyBoard",
                                            "NextSpellGamepad",
                                            "MoveTouchCamera",
                                            "Touch",
                                            "MouseAttack",
                                            "TouchState",
                                            "SelectSpell1",
                                            "SelectSpell2",
                                            "SelectSpell3",
                                            "SelectSpell4",
                                            "NextSpellWheel",
                                            "PreviousSpellWheel",
                                            "NextSpellShoulder",
                                            "PreviousSpellShoulder"};
    // Stops the test on a different count, so the loop below can't index past the end of either
    // list.
    ASSERT_EQ(gameplay.actionCount(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(gameplay.action(i).name(), names[i]);
    }
    // Twenty original bindings plus one for each of the eight spell choices. Index 19 is therefore
    // the last of the originals, and finding the touch path there shows that nothing was inserted
    // before it.
    ASSERT_EQ(gameplay.bindings().size(), 28u);
    EXPECT_EQ(gameplay.bindings()[19].path, "<Touchscreen>/primaryTouch");
    const char* spellPaths[] = {"<Keyboard>/1",
                                "<Keyboard>/2",
                                "<Keyboard>/3",
                                "<Keyboard>/4",
                                "<Mouse>/scroll/down",
                                "<Mouse>/scroll/up",
                                "<Gamepad>/rightShoulder",
                                "<Gamepad>/leftShoulder"};
    // Action 16 + i pairs with path i. For i = 4 that is action 20, NextSpellWheel, on
    // "<Mouse>/scroll/down"; for i = 7 it is action 23, PreviousSpellShoulder, on
    // "<Gamepad>/leftShoulder".
    for (std::size_t i = 0; i < 8; ++i) {
        const InputAction& choice = gameplay.action(16 + i);
        EXPECT_EQ(choice.type(), InputActionType::Button) << choice.name();
        ASSERT_EQ(choice.bindingCount(), 1u) << choice.name();
        EXPECT_EQ(choice.binding(0).path, spellPaths[i]) << choice.name();
    }
    EXPECT_TRUE((*asset)->controlSchemes().empty());

    const InputAction& move = gameplay.action(0);
    EXPECT_EQ(move.type(), InputActionType::PassThrough);
    // Five bindings for one movement: the composite itself at index 0, followed by its four parts
    // at 1 to 4. The ASSERT guards those fixed indexes.
    ASSERT_EQ(move.bindingCount(), 5u);
    EXPECT_TRUE(move.binding(0).isComposite);
    EXPECT_EQ(move.binding(0).path, "2DVector");
    EXPECT_EQ(move.binding(0).id, "e82badbd-bac9-4658-a0ce-9a0f9afb1579");
    for (std::size_t i = 1; i < 5; ++i) {
        EXPECT_TRUE(move.binding(i).isPartOfComposite);
    }
    const InputAction& touchState = gameplay.action(15);
    EXPECT_EQ(touchState.type(), InputActionType::Value);
    EXPECT_EQ(touchState.expectedControlType(), "Touch");
    EXPECT_EQ(touchState.id(), "6388d366-1fd0-4a39-8788-e3555c0079e6");

    // Every action is bound, and every control path the game uses exists on our devices.
    for (std::size_t i = 0; i < gameplay.actionCount(); ++i) {
        EXPECT_GT(gameplay.action(i).bindingCount(), 0u) << gameplay.action(i).name();
    }
    for (const InputBinding& binding : gameplay.bindings()) {
        // A composite's path, such as "2DVector", names the kind of composite and not a control on
        // a device, so the control path check would not apply to it.
        if (!binding.isComposite) {
            const Result<void> known = checkControlPath(binding.path);
            EXPECT_TRUE(known.ok()) << known.error();
        }
    }
}

TEST_F(InputTest, EveryActionOfTheGameResolvesToControlsOfTheScriptedDevices) {
    const auto asset = loadCharacterControl();
    ASSERT_TRUE(asset);
    const InputActionMap& gameplay = asset->map(0);
    for (std::size_t i = 0; i < gameplay.actionCount(); ++i) {
        // A path can be known to checkControlPath and still match nothing that is plugged in. This
        // asks for controls actually found on the fixture's devices, which is what an action needs
        // in order to hear anything.
        EXPECT_FALSE(gameplay.action(i).controls().empty()) << gameplay.action(i).name();
    }
    // The composite's four keys; "shift" follows either shift key.
    EXPECT_EQ(asset->findAction("Gameplay/Move")->controls().size(), 4u);
    // Compares addresses, so Dash must hold the keyboard's own shift control and not one of the
    // two side keys.
    EXPECT_EQ(asset->findAction("Gameplay/Dash")->controls().front(), &keyboard().shift());
}

TEST(InputActionAssetJson, BadTextGivesAnErrorNamingTheProblem) {
    const std::string okAction = R"({"name": "Jump", "type": "Button"})";
    // Splices raw JSON fragments into an otherwise complete asset with a single map, which leaves
    // the fragment as the only place for a fault. An empty string gives an empty list; several
    // entries are joined by commas in the caller's text.
    const auto mapWith = [](const std::string& actions, const std::string& bindings) {
        return R"({"name": "Test", "maps": [{"name": "Gameplay", "actions": [)" + actions +
               R"(], "bindings": [)" + bindings + "]}]}";
    };
    // Each error is a fragment to be found inside the message, not the whole message. The maps "G"
    // and "g" collide, so map names are compared without regard to case. The misspelt "Buton" and
    // "Jupm" must be quoted back, so whoever edits the file can find them.
    const struct {
        const char* what;
        std::string text;
        const char* error;
    } cases[] = {
        {"not JSON", "{\"name\": ", "not JSON"},
        {"not an object", "[1, 2]", "must be an object"},
        {"no name", R"({"maps": []})", "missing 'name'"},
        // The name becomes a file name in the user data folder.
        {"name leaving the folder", R"({"name": "../../../outside/x", "maps": []})",
         "must be a plain file name"},
        {"name with a folder", R"({"name": "input/x", "maps": []})", "must be a plain file name"},
        {"no maps", R"({"name": "Test"})", "missing 'maps'"},
        {"maps not a list", R"({"name": "Test", "maps": {}})", "'maps' must be a list"},
        {"map without actions", R"({"name": "Test", "maps": [{"name": "G", "bindings": []}]})",
         "missing 'actions'"},
        {"map without bindings", R"({"name": "Test", "maps": [{"name": "G", "actions": []}]})",
         "missing 'bindings'"},
        {"two maps of one name",
         R"({"name": "Test", "maps": [{"name": "G", "actions": [], "bindings": []},
                                      {"name": "g", "actions": [], "bindings": []}]})",
         "a second map named"},
        {"action without type", mapWith(R"({"name": "Jump"})", ""), "missing 'type'"},
        {"unknown action type", mapWith(R"({"name": "Jump", "type": "Buton"})", ""),
         "unknown action type 'Buton'"},
        {"two actions of one name", mapWith(okAction + "," + okAction, ""),
         "a second action of that name"},
        {"name of the wrong kind", mapWith(R"({"name": 3, "type": "Button"})", ""),
         "'name' must be a string"},
        {"binding without path", mapWith(okAction, R"({"action": "Jump"})"), "missing 'path'"},
        {"binding for a missing action",
         mapWith(okAction, R"({"path": "<Keyboard>/space", "action": "Jupm"})"),
         "no action 'Jupm'"},
        {"malformed path", mapWith(okAction, R"({"path": "Keyboard/space", "action": "Jump"})"),
         "does not start with a <Layout>"},
        {"flag of the wrong kind",
         mapWith(okAction,
                 R"({"path": "<Keyboard>/space", "action": "Jump", "isComposite": "yes"})"),
         "'isComposite' must be true or false"},
        {"unknown composite",
         mapWith(okAction, R"({"path": "3DVector", "action": "Jump", "isComposite": true})"),
         "unknown composite '3DVector'"},
        {"part without a composite",
         mapWith(okAction, R"({"name": "up", "path": "<Keyboard>/w", "action": "Jump",
                               "isPartOfComposite": true})"),
         "does not follow a composite"},
        {"unknown part",
         mapWith(okAction, R"({"path": "2DVector", "action": "Jump", "isComposite": true},
                              {"name": "forward", "path": "<Keyboard>/w", "action": "Jump",
                               "isPartOfComposite": true})"),
         "has no part 'forward'"},
        {"one binding id twice",
         mapWith(okAction, R"({"id": "x", "path": "<Keyboard>/space", "action": "Jump"},
                              {"id": "x", "path": "<Keyboard>/j", "action": "Jump"})"),
         "binding id 'x' used twice"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto asset = InputActionAsset::fromJson(c.text);
        // Has to come before error() is read. An ASSERT in a loop leaves the whole test, so the
        // first text that loads by mistake also ends the remaining cases; the trace above tells
        // which one it was.
        ASSERT_FALSE(asset.ok());
        EXPECT_NE(asset.error().find(c.error), std::string::npos) << asset.error();
    }
}

TEST(InputActionAssetJson, AMissingFileIsAnErrorResult) {
    const auto asset = InputActionAsset::fromFile("/nonexistent/Controls.json");
    ASSERT_FALSE(asset.ok());
    // The path must be part of the message, since the caller gets nothing else to tell which file
    // failed.
    EXPECT_NE(asset.error().find("/nonexistent/Controls.json"), std::string::npos);
}

TEST_F(InputTest, ActionsAreFoundByPathNameOrIdAndAMissingOneIsAnError) {
    const auto asset = loadCharacterControl();
    ASSERT_TRUE(asset);
    // The lookups below must all return this same pointer, not an equal copy: by "map/action", by
    // bare name, by the action's id, and by name through its own map.
    InputAction* move = asset->findAction("Gameplay/Move");
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->path(), "Gameplay/Move");
    EXPECT_EQ(asset->findAction("Move"), move);
    EXPECT_EQ(asset->findAction("79a219af-8da4-47f7-b703-87fb9ba89609"), move);
    EXPECT_EQ(asset->findActionMap("Gameplay")->findAction("Move"), move);

    // "Menus/Move" fails on its first half, so the error names the map alone, although an action
    // called Move does exist in Gameplay. The two other misses repeat the whole text that was
    // asked for.
    const struct {
        const char* path;
        const char* error;
    } missing[] = {
        {"Gameplay/Fly", "no action 'Gameplay/Fly' in 'CharacterControl'"},
        {"Fly", "no action 'Fly' in 'CharacterControl'"},
        {"Menus/Move", "no action map 'Menus'"},
    };
    for (const auto& m : missing) {
        SCOPED_TRACE(m.path);
        // Made anew for each case, so a message logged by an earlier lookup can't satisfy a later
        // check.
        ScopedLogCapture capture;
        EXPECT_EQ(asset->findAction(m.path), nullptr);
        EXPECT_TRUE(capture.sink().contains(LogSeverity::Error, m.error));
    }
    ScopedLogCapture capture;
    EXPECT_EQ(asset->findActionMap("Menus"), nullptr);
    // Asked through the map, the error says "in map 'Gameplay'"; the same miss asked through the
    // asset, above, says "in 'CharacterControl'".
    EXPECT_EQ(asset->map(0).findAction("Fly"), nullptr);
    EXPECT_TRUE(capture.sink().contains(LogSeverity::Error, "no action map 'Menus'"));
    EXPECT_TRUE(capture.sink().contains(LogSeverity::Error, "no action 'Fly' in map 'Gameplay'"));
}

TEST(InputActionAssetJson, PipesDevicesAndOversizedFilesAreErrorResults) {
    // The process id keeps test processes that run at the same time out of each other's folder.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("arena-input-hostile-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    int n = 0;
    // The loader's own limit is handed over, so the cases follow MAX_FILE_BYTES when it changes.
    for (const HostileFile& c : hostileFiles(InputActionAsset::MAX_FILE_BYTES)) {
        SCOPED_TRACE(c.what);
        // The counter gives each case a fresh name, Controls0.json, then Controls1.json and so on,
        // so no case has to replace what the one before it left behind.
        const std::filesystem::path file = folder / ("Controls" + std::to_string(n++) + ".json");
        c.make(file);
        // Opening a pipe for reading normally waits until somebody opens it for writing, which
        // could hang the whole run. The load therefore goes through withoutBlocking, which is told
        // the file as well as the call to make.
        const auto asset =
            withoutBlocking(file, [&file] { return InputActionAsset::fromFile(file); });
        ASSERT_FALSE(asset.ok());
        // Two separate demands on one message: it says which file was refused, and why.
        EXPECT_NE(asset.error().find(file.string()), std::string::npos) << asset.error();
        EXPECT_NE(asset.error().find(c.reason), std::string::npos) << asset.error();
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace engine::testing
