/*
 * Checks that the bindings of the CharacterControl asset can be overridden at run time, saved to a
 * JSON file and loaded back. The tests apply overrides to actions, or write the file by hand, and
 * then judge the result by the override fields, by the captured log and by tapping scripted keys.
 * The fixture gives each test its own temporary folder and a freshly loaded asset, enabled before
 * the body runs. Saving also takes a callback that sees the steps of the write and can fake a
 * crash at one of them, after which loading must find the old file or the new one complete.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "../hostile_files.hpp"
#include "engine/core/log.hpp"
#include "engine/input/binding_overrides.hpp"
#include "input_fixture.hpp"

namespace engine::testing {
namespace {

// Both ids must match those in the loaded asset. Jump's is used for overrides that should work and
// for mismatches; the other has to name a composite, because one case expects exactly that
// refusal.
constexpr const char* JUMP_BINDING = "7fab3d0c-0380-4d75-a668-ab465e6f1c55";
constexpr const char* WASD_BINDING = "e82badbd-bac9-4658-a0ce-9a0f9afb1579";

// Adds an overrides folder and an enabled asset to the scripted input system. The asset depends on
// that system, so it is made after it and dropped before it.
class BindingOverrideTest : public InputTest {
  protected:
    void SetUp() override {
        // The running test's name is part of the path, so two tests of this suite never share an
        // overrides file.
        folder = std::filesystem::temp_directory_path() /
                 ("arena-input-" +
                  std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what an aborted run may have left, since TearDown() would not have run then. A
        // folder that does not exist is no error here.
        std::filesystem::remove_all(folder);
        asset = loadCharacterControl();
        ASSERT_TRUE(asset);
        asset->enable();
    }
    void TearDown() override {
        // The asset has to go first: InputTest::TearDown() destroys the input system, while this
        // member would otherwise live on until the fixture's destructor.
        asset.reset();
        InputTest::TearDown();
        std::filesystem::remove_all(folder);
    }
    std::filesystem::path overridesFile() const { return bindingOverridesPath(folder, *asset); }
    void writeOverrides(const std::string& text) const {
        // An ofstream does not create missing folders, so the parent must exist before the file is
        // opened.
        std::filesystem::create_directories(overridesFile().parent_path());
        // The stream is a temporary, so it is closed and its text flushed at the end of this
        // statement, before a test loads the file. Opening it truncates, so a shorter text leaves
        // no tail of a longer one.
        std::ofstream(overridesFile()) << text;
    }
    // Whether a tap of the key performs Jump.
    bool jumpsOn(Key key) {
        int performed = 0;
        InputAction& jump = *asset->findAction("Gameplay/Jump");
        const Subscription token =
            jump.performed.subscribe([&performed](const auto&) { ++performed; });
        // Press and release go into separate calls because keys() runs one frame per call; the
        // action sees a press in one frame and the release in the next.
        keys({{key, true}});
        keys({{key, false}});
        // The callback refers to a local counter, so it must be gone before this function returns.
        jump.performed.unsubscribe(token);
        // Exactly one: an action that fired twice for a single tap counts as a failure too.
        return performed == 1;
    }

    std::filesystem::path folder;
    std::unique_ptr<InputActionAsset> asset;
};

TEST_F(BindingOverrideTest, ARebindingTakesEffectAtOnceAndCanBeUndone) {
    InputAction& jump = *asset->findAction("Gameplay/Jump");
    ASSERT_TRUE(jump.applyBindingOverride(0, "<Keyboard>/j"));
    EXPECT_EQ(jump.binding(0).effectivePath(), "<Keyboard>/j");
    // The override is kept beside the path from the asset and does not overwrite it, which is what
    // lets removal restore Space further down.
    EXPECT_EQ(jump.binding(0).path, "<Keyboard>/space");
    EXPECT_TRUE(jumpsOn(Key::J));
    EXPECT_FALSE(jumpsOn(Key::Space));

    // One part of a composite: up moves to the arrow key, the rest stays.
    InputAction& move = *asset->findAction("Gameplay/Move");
    // Index 0 is the composite itself and its parts follow, so 1 is the up part.
    ASSERT_TRUE(move.applyBindingOverride(1, "<Keyboard>/upArrow"));
    // Up and right together give (1, 1), which is scaled to length 1: 1 / sqrt(2) = 0.70710678 on
    // both axes. D still working shows that the other parts kept their keys.
    keys({{Key::UpArrow, true}, {Key::D, true}});
    EXPECT_TRUE(approxEqual(move.readValue<Vector2>(), {0.70710678f, 0.70710678f}));
    // W was the up key before the override. With the other two released in the same frame, nothing
    // that is still bound is down.
    keys({{Key::UpArrow, false}, {Key::D, false}, {Key::W, true}});
    EXPECT_FALSE(move.inProgress());
    // Lets W go again so that it is not held during the checks below.
    keys({{Key::W, false}});

    EXPECT_TRUE(jump.removeBindingOverride(0));
    EXPECT_TRUE(jumpsOn(Key::Space));
    // An empty override unbinds.
    ASSERT_TRUE(jump.applyBindingOverride(0, ""));
    // An empty override differs from having none: it takes precedence over the asset's path, so
    // Space stays dead although the asset still names it.
    EXPECT_FALSE(jumpsOn(Key::Space));
}

TEST_F(BindingOverrideTest, RebindingsThatCannotWorkAreRefused) {
    InputAction& move = *asset->findAction("Gameplay/Move");
    // Move has five bindings, the composite at 0 and its parts at 1 to 4, so 5 is the first index
    // out of range. The last two rows use a valid index and fail on the path alone: one lacks the
    // angle brackets, the other names a key the keyboard does not have.
    const struct {
        std::size_t index;
        const char* path;
        const char* error;
    } cases[] = {
        {0, "<Keyboard>/w", "is a composite; rebind its parts"},
        {5, "<Keyboard>/w", "has no binding 5"},
        {1, "Keyboard/w", "does not start with a <Layout>"},
        {1, "<Keyboard>/jump", "has no control 'jump'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // A new capture per case, so a message from an earlier row cannot satisfy this one.
        ScopedLogCapture capture;
        EXPECT_FALSE(move.applyBindingOverride(c.index, c.path));
        EXPECT_TRUE(capture.sink().contains(LogSeverity::Error, c.error));
    }
    // A refusal must leave no trace, so after all the cases no binding may carry an override, the
    // composite included.
    for (std::size_t i = 0; i < move.bindingCount(); ++i) {
        EXPECT_FALSE(move.binding(i).overridePath);
    }
}

TEST_F(BindingOverrideTest, ARebindingSurvivesARestartThroughTheOverridesFile) {
    // Two overrides on different actions and devices, so the file has to carry more than one
    // entry.
    ASSERT_TRUE(asset->findAction("Gameplay/Jump")->applyBindingOverride(0, "<Keyboard>/j"));
    ASSERT_TRUE(asset->applyBindingOverride("Gameplay/JumpGamePad", 0, "<Gamepad>/buttonNorth"));
    ASSERT_TRUE(saveBindingOverrides(*asset, overridesFile()));
    // The file name comes from the asset's name, which keeps the overrides of different assets
    // apart in the same folder.
    EXPECT_EQ(overridesFile(), folder / "input" / "CharacterControl.bindings.json");

    // A new process: engine, input and actions made from scratch.
    asset.reset();
    // The asset was dropped just before, because restart() destroys the input system it was
    // working with.
    restart();
    asset = loadCharacterControl();
    ASSERT_TRUE(asset);
    asset->enable();
    // Proves that nothing in the process remembered the override, so whatever works after the load
    // came from the file.
    EXPECT_FALSE(jumpsOn(Key::J));

    ScopedLogCapture capture;
    EXPECT_EQ(loadBindingOverrides(*asset, overridesFile()), OverridesLoad::Loaded);
    EXPECT_EQ(capture.sink().count(LogSeverity::Error), 0u);
    EXPECT_TRUE(jumpsOn(Key::J));
    EXPECT_FALSE(jumpsOn(Key::Space));
    EXPECT_EQ(asset->findAction("Gameplay/JumpGamePad")->binding(0).effectivePath(),
              "<Gamepad>/buttonNorth");
}

TEST_F(BindingOverrideTest, NoFileIsTheFirstRunAndChangesNothing) {
    ScopedLogCapture capture;
    // Missing is a result of its own, apart from Rejected, so that a player without saved bindings
    // causes no error in the log.
    EXPECT_EQ(loadBindingOverrides(*asset, overridesFile()), OverridesLoad::Missing);
    EXPECT_EQ(capture.sink().count(LogSeverity::Error), 0u);
    EXPECT_TRUE(jumpsOn(Key::Space));
}

TEST_F(BindingOverrideTest, ABadOverridesFileIsReportedOnceAndTheBindingsStay) {
    // A complete and valid entry that moves Jump to J. It serves as the sound half of the cases
    // where something else in the file is wrong.
    const std::string good = std::string(R"({"action": "Gameplay/Jump", "id": ")") + JUMP_BINDING +
                             R"(", "path": "<Keyboard>/j"})";
    // Wraps entries in an object with the right asset name, so that a case fails on its entry and
    // not on the frame around it.
    const auto file = [](const std::string& bindings) {
        return R"({"asset": "CharacterControl", "bindings": [)" + bindings + "]}";
    };
    // The cases go from the outside in: the text as JSON, its top level, then single entries. The
    // cut at 40 characters falls right after the quoted word bindings, before its colon, so the
    // JSON breaks off inside the object. In the case with a good entry first, the error must name
    // bindings[1], as entries are counted from 0, and the good entry must not take effect either.
    const struct {
        const char* what;
        std::string text;
        const char* error;
    } cases[] = {
        {"empty file", "", "not JSON"},
        {"cut short", file(good).substr(0, 40), "not JSON"},
        {"a list", "[]", "must be an object"},
        {"another asset's", R"({"asset": "MenuControl", "bindings": []})",
         "for 'MenuControl', not 'CharacterControl'"},
        {"no bindings", R"({"asset": "CharacterControl"})", "missing 'bindings'"},
        {"entry not an object", file("3"), "bindings[0] must be an object"},
        {"unknown id", file(R"({"id": "nope", "path": "<Keyboard>/j"})"),
         "no binding with id 'nope'"},
        {"id of another action",
         file(std::string(R"({"action": "Gameplay/Dash", "id": ")") + JUMP_BINDING +
              R"(", "path": "<Keyboard>/j"})"),
         "belongs to 'Gameplay/Jump', not 'Gameplay/Dash'"},
        {"path not a string", file(std::string(R"({"id": ")") + JUMP_BINDING + R"(", "path": 7})"),
         "'path' must be a string"},
        {"unknown control",
         file(std::string(R"({"id": ")") + JUMP_BINDING + R"(", "path": "<Keyboard>/jj"})"),
         "has no control 'jj'"},
        {"composite",
         file(std::string(R"({"id": ")") + WASD_BINDING + R"(", "path": "<Keyboard>/w"})"),
         "is a composite"},
        {"good entry then a bad one", file(good + R"(, {"id": "nope", "path": "<Keyboard>/k"})"),
         "bindings[1]"},
        {"one binding twice", file(good + "," + good), "a second override"},
        // The refusal prints the index it was given, and printing a value recurses.
        {"index nested deep",
         file(R"({"action": "Gameplay/Jump", "path": "<Keyboard>/j", "index": )" +
              std::string(100000, '[') + std::string(100000, ']') + "}"),
         "deeper than"},
    };
    // The cases share one asset, so an override that slipped through in one row would also show in
    // the rows after it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeOverrides(c.text);
        ScopedLogCapture capture;
        EXPECT_EQ(loadBindingOverrides(*asset, overridesFile()), OverridesLoad::Rejected);
        // One error per file, however much is wrong with it; the same message has to name the file
        // and the reason.
        EXPECT_EQ(capture.sink().count(LogSeverity::Error), 1u);
        EXPECT_TRUE(capture.sink().contains(LogSeverity::Error, overridesFile().string()));
        EXPECT_TRUE(capture.sink().contains(LogSeverity::Error, c.error));
        // Loading is all or nothing. This matters most for the rows that start with a good entry:
        // applying entries while reading them would leave Jump on J here.
        EXPECT_FALSE(asset->findAction("Gameplay/Jump")->binding(0).overridePath);
        EXPECT_TRUE(jumpsOn(Key::Space));
    }
}

TEST_F(BindingOverrideTest, LoadingAFileReplacesTheOverridesBefore) {
    InputAction& dash = *asset->findAction("Gameplay/Dash");
    // Dash is not mentioned in the file written below, so this override can only disappear if
    // loading clears the old ones first.
    ASSERT_TRUE(dash.applyBindingOverride(0, "<Keyboard>/c"));
    // The entry has no action, only an id; that is enough to find the binding.
    writeOverrides(std::string(R"({"asset": "CharacterControl", "bindings": [{"id": ")") +
                   JUMP_BINDING + R"(", "path": "<Keyboard>/j"}]})");
    EXPECT_EQ(loadBindingOverrides(*asset, overridesFile()), OverridesLoad::Loaded);
    EXPECT_FALSE(dash.binding(0).overridePath);
    EXPECT_TRUE(jumpsOn(Key::J));
}

TEST_F(BindingOverrideTest, AnOverridesFileThatIsNoRegularFileOfASaneSizeIsRejectedAtOnce) {
    // The makers below put their file straight into this folder, so it must exist beforehand.
    std::filesystem::create_directories(overridesFile().parent_path());
    for (const HostileFile& c : hostileFiles(InputActionAsset::MAX_FILE_BYTES)) {
        SCOPED_TRACE(c.what);
        // Takes away the file of the previous case. In the first round there is none, which
        // remove() reports by returning false, not by throwing.
        std::filesystem::remove(overridesFile());
        c.make(overridesFile());
        ScopedLogCapture capture;
        EXPECT_EQ(withoutBlocking(overridesFile(),
                                  [this] { return loadBindingOverrides(*asset, overridesFile()); }),
                  OverridesLoad::Rejected);
        EXPECT_EQ(capture.sink().count(LogSeverity::Error), 1u);
        EXPECT_TRUE(capture.sink().contains(LogSeverity::Error, overridesFile().string()));
        EXPECT_TRUE(capture.sink().contains(LogSeverity::Error, c.reason));
        EXPECT_TRUE(jumpsOn(Key::Space));
    }
}

// Every step of a replacement that survives a crash or a power cut, the syncs included.
TEST_F(BindingOverrideTest, SavingWritesSyncsRenamesAndSyncsTheFolder) {
    ASSERT_TRUE(asset->findAction("Gameplay/Jump")->applyBindingOverride(0, "<Keyboard>/j"));
    std::vector<WriteStep> steps;
    // The callback hears of the steps in order, and returning None lets the save go on.
    ASSERT_TRUE(saveBindingOverrides(*asset, overridesFile(), [&steps](WriteStep step) {
        steps.push_back(step);
        return WriteFault::None;
    }));
    // The order is the point. Syncing the temporary file before the rename means the final name
    // never refers to contents still waiting to be written, and syncing the folder afterwards
    // makes the rename itself last.
    EXPECT_EQ(steps, (std::vector<WriteStep>{WriteStep::OpenTemporary, WriteStep::WriteTemporary,
                                             WriteStep::SyncTemporary, WriteStep::Rename,
                                             WriteStep::SyncFolder}));
}

TEST_F(BindingOverrideTest, ACrashWhileSavingLeavesTheOldOverridesOrTheNewWhole) {
    // The flag tells which file a crash at that step leaves. The first four steps come before the
    // rename takes effect, so the old file stands; at SyncFolder the rename is already done and
    // the new file is in place.
    const struct {
        WriteStep step;
        const char* name;
        bool newInPlace;
    } cases[] = {
        {WriteStep::OpenTemporary, "before the temporary file is made", false},
        {WriteStep::WriteTemporary, "half way through writing", false},
        {WriteStep::SyncTemporary, "before the flush", false},
        {WriteStep::Rename, "between the write and the rename", false},
        {WriteStep::SyncFolder, "after the rename", true},
    };
    InputAction& jump = *asset->findAction("Gameplay/Jump");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every round first saves J without a fault, then tries to save K, so the old and new
        // contents can be told apart whatever the round before left.
        ASSERT_TRUE(jump.applyBindingOverride(0, "<Keyboard>/j"));
        ASSERT_TRUE(saveBindingOverrides(*asset, overridesFile()));
        ASSERT_TRUE(jump.applyBindingOverride(0, "<Keyboard>/k"));
        // Saving reports failure even for the last step, where the new file is already visible,
        // because its survival was not yet assured.
        EXPECT_FALSE(saveBindingOverrides(*asset, overridesFile(), [&c](WriteStep step) {
            return step == c.step ? WriteFault::Crash : WriteFault::None;
        }));

        // K is still set in memory after the failed save. Without this, a path found below might
        // not have come from the file.
        asset->removeAllBindingOverrides();
        ScopedLogCapture capture;
        EXPECT_EQ(loadBindingOverrides(*asset, overridesFile()), OverridesLoad::Loaded);
        EXPECT_EQ(capture.sink().count(LogSeverity::Error), 0u);
        EXPECT_EQ(jump.binding(0).effectivePath(), c.newInPlace ? "<Keyboard>/k" : "<Keyboard>/j");
        // Loading cleared what the crash left.
        std::vector<std::string> names;
        for (const auto& entry :
             std::filesystem::directory_iterator(overridesFile().parent_path())) {
            names.push_back(entry.path().filename().string());
        }
        // Directory iteration has no fixed order. The expected list is written sorted too, so the
        // lock file's name has to sort before the overrides file's name.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{std::string(FolderLock::FILE_NAME),
                                                   overridesFile().filename().string()}));
    }
}

// Earlier versions wrote every save through one temporary name; what stands there now is left be.
TEST_F(BindingOverrideTest, AFolderWhereTheOldTemporaryFileWentDoesNotStopSaving) {
    std::filesystem::path stale = overridesFile();
    // Appends to the file name without adding a separator, giving
    // CharacterControl.bindings.json.tmp next to the real file.
    stale += ".tmp";
    // The inner folder makes the stale one non-empty, so neither a plain remove nor a rename of a
    // file onto it could clear it away.
    std::filesystem::create_directories(stale / "inside");
    ASSERT_TRUE(asset->findAction("Gameplay/Jump")->applyBindingOverride(0, "<Keyboard>/j"));
    ASSERT_TRUE(saveBindingOverrides(*asset, overridesFile()));
    // Ensures that J works afterwards because of the file and not because of the override still in
    // memory.
    asset->removeAllBindingOverrides();
    EXPECT_EQ(loadBindingOverrides(*asset, overridesFile()), OverridesLoad::Loaded);
    EXPECT_TRUE(jumpsOn(Key::J));
}

}  // namespace
}  // namespace engine::testing
