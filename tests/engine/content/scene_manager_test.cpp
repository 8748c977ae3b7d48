/*
 * Drives scene loading through real content files: a build list gives each scene name its index,
 * and scene files describe the objects to build. The fixture writes a small valid set, and tests
 * overwrite single files when they need a larger, faulty or unusual one. Loads go in by three
 * routes: at once, at the end of the current frame, or in the background through a handle that
 * reports progress and can hold back activation. Because the last two only advance while frames
 * run, those tests step frames by hand and check state between steps. Refused or failed loads are
 * judged by the errors logged and by Boot still being the active scene.
 */
#include <gtest/gtest.h>

#include "../hostile_files.hpp"
#include "content_fixture.hpp"

namespace engine::testing {
namespace {

// The constructor writes the files before a test body runs, so a test can overwrite one of them
// and then load it. Each scene has one root named after it, such as BootRoot, carrying one Probe,
// so counting Probes tells how many of these scenes are running.
class SceneManagerTest : public ContentTest {
  protected:
    SceneManagerTest() {
        write("scenes/build.json", R"(["Boot", "Menu", "Game"])");
        for (const char* name : {"Boot", "Menu", "Game"}) {
            write(std::string("scenes/") + name + ".json",
                  std::string(R"({"objects": [{"name": ")") + name +
                      R"(Root", "components": [{"type": "Probe"}]}]})");
        }
    }
    // Filled only after watch() is called, with the name and build index of each scene in the
    // order they were reported loaded.
    std::vector<std::pair<std::string, int>> loaded;
    void watch() {
        scenes().sceneLoaded.subscribe(
            [this](Scene& scene) { loaded.emplace_back(scene.name(), scene.buildIndex()); });
    }
};

TEST_F(SceneManagerTest, BuildListNamesScenesInIndexOrder) {
    EXPECT_EQ(scenes().sceneCountInBuildSettings(), 3);
    EXPECT_EQ(scenes().sceneNameAt(1), "Menu");
    // The list has indices 0 to 2, so 3 is the first one past the end and gives an empty name
    // instead of an error value.
    EXPECT_EQ(scenes().sceneNameAt(3), "");
    EXPECT_EQ(scenes().buildIndexOf("Game"), 2);
    EXPECT_EQ(scenes().buildIndexOf("Nowhere"), -1);
}

TEST_F(SceneManagerTest, LoadingReplacesTheLoadedScenesAtTheEndOfTheFrame) {
    watch();
    ASSERT_TRUE(scenes().loadSceneNow("Boot"));
    EXPECT_EQ(scenes().activeSceneName(), "Boot");
    EXPECT_EQ(scenes().activeSceneBuildIndex(), 0);

    ASSERT_TRUE(scenes().loadScene(1));
    EXPECT_EQ(scenes().activeSceneName(), "Boot");  // not before the frame ends
    frames(1);
    EXPECT_EQ(scenes().activeSceneName(), "Menu");
    // One Probe, not two: Boot's went with its scene when Menu came in.
    EXPECT_EQ(runtime->findObjectsOfType<Probe>().size(), 1u);
    EXPECT_EQ(runtime->sceneCount(), 2u);  // the persistent scene and Menu
    EXPECT_EQ(loaded, (std::vector<std::pair<std::string, int>>{{"Boot", 0}, {"Menu", 1}}));
    frames(1);
    // Menu arrived at the end of the previous frame, so one more frame runs before its Probe is
    // expected to have started, and to have done so exactly once.
    EXPECT_EQ(runtime->findObjectOfType<Probe>()->started, 1);
}

TEST_F(SceneManagerTest, UnknownScenesAreRefusedWithAnError) {
    ASSERT_TRUE(scenes().loadSceneNow("Boot"));
    ScopedLogCapture capture;
    EXPECT_FALSE(scenes().loadScene("Nowhere"));
    EXPECT_FALSE(scenes().loadScene(7));
    // Names are matched against the build list, so a path that leads to an existing file is still
    // refused.
    EXPECT_FALSE(scenes().loadSceneNow("../Boot"));
    EXPECT_EQ(scenes().loadSceneAsync("Nowhere"), nullptr);
    // One error for each of the four refused calls above, including the asynchronous one, which
    // returns no handle.
    EXPECT_EQ(capture.sink().count(LogSeverity::Error), 4u);
    EXPECT_EQ(scenes().activeSceneName(), "Boot");
}

TEST_F(SceneManagerTest, ObjectsKeptAcrossLoadsSurvive) {
    ASSERT_TRUE(scenes().loadSceneNow("Boot"));
    SceneObject* root = scene().find("BootRoot");
    ASSERT_NE(root, nullptr);
    runtime->keepAcrossLoads(*root);
    // Taken before the load, so that it shows afterwards whether the object itself survived rather
    // than a new one of the same name.
    const Ref<SceneObject> kept(root);
    ASSERT_TRUE(scenes().loadSceneNow("Game"));
    EXPECT_TRUE(kept);
    EXPECT_TRUE(kept->activeInHierarchy());
    // The kept BootRoot still has its Probe, and GameRoot brings the second.
    EXPECT_EQ(runtime->findObjectsOfType<Probe>().size(), 2u);
}

TEST_F(SceneManagerTest, BackgroundLoadHoldsAtNineTenthsUntilActivationIsAllowed) {
    watch();
    ASSERT_TRUE(scenes().loadSceneNow("Boot"));
    auto load = scenes().loadSceneAsync("Game");
    ASSERT_TRUE(load);
    // Set before any frame runs; otherwise the load could activate the scene as soon as it was
    // built.
    load->setAllowSceneActivation(false);
    std::vector<float> progress;
    for (int i = 0; i < 4; ++i) {
        frames(1);
        progress.push_back(load->progress());
    }
    // Held at exactly this value while activation is refused; the last tenth is reached only by
    // letting the scene in.
    EXPECT_EQ(progress.back(), 0.9f);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_FALSE(load->isDone());
    EXPECT_EQ(scenes().activeSceneName(), "Boot");
    EXPECT_EQ(runtime->findObjectsOfType<Probe>().size(), 1u);  // the new scene is not running

    load->setAllowSceneActivation(true);
    // The scene is already built, so a single frame after permission is enough to activate it and
    // finish the load.
    frames(1);
    EXPECT_TRUE(load->isDone());
    EXPECT_FALSE(load->failed());
    EXPECT_EQ(load->progress(), 1.0f);
    EXPECT_EQ(scenes().activeSceneName(), "Game");
    EXPECT_EQ(loaded.back(), (std::pair<std::string, int>{"Game", 2}));
}

// A scene of `roots` roots, each a Probe that points at the next root (forward, across steps)
// and at its own child, so what one step builds is reached by a later one.
std::string chainScene(int roots) {
    std::string objects;
    for (int i = 0; i < roots; ++i) {
        const std::string id = std::to_string(i);
        // The last root wraps round to the first: with 24 roots, p23 refers to p0. Every other
        // reference points at a root not yet built when its own is, so references can't be
        // resolved root by root.
        const std::string next = std::to_string((i + 1) % roots);
        // For i = 0 and 24 roots this adds object r0 named R0, whose Probe p0 has count 0, peer p1
        // and target c0, with a child c0 named C0.
        objects += (i > 0 ? ", " : "") + std::string(R"({"id": "r)") + id + R"(", "name": "R)" +
                   id + R"(", "components": [{"type": "Probe", "id": "p)" + id +
                   R"(", "fields": {"count": )" + id + R"(, "peer": {"ref": "p)" + next +
                   R"("}, "target": {"ref": "c)" + id + R"("}}}], "children": [{"id": "c)" + id +
                   R"(", "name": "C)" + id + R"("}]})";
    }
    return R"({"objects": [)" + objects + "]}";
}

// The load builds a step at a time at the end of each frame: its progress moves in many small
// rises over many frames, never back, and the scene it lets in is whole.
TEST_F(SceneManagerTest, BackgroundLoadBuildsInStepsOverFramesAndItsProgressFollowsThem) {
    write("scenes/Game.json", chainScene(24));
    ASSERT_TRUE(scenes().loadSceneNow("Boot"));
    const std::size_t scenesBefore = runtime->sceneCount();
    auto load = scenes().loadSceneAsync("Game");
    load->setAllowSceneActivation(false);
    std::vector<float> progress;
    // The limit of 100 frames ends the loop if the load stalls, and the assertion after it then
    // reports the value it stalled at.
    for (int i = 0; i < 100 && load->progress() < 0.9f; ++i) {
        frames(1);
        progress.push_back(load->progress());
        EXPECT_EQ(runtime->findObjectsOfType<Probe>().size(), 1u);  // only Boot's runs
    }
    ASSERT_EQ(progress.back(), 0.9f);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    // 24 roots and 3 steps of fields: one step a frame at 60 frames a second, in half a second.
    EXPECT_GE(progress.size(), 20u);
    // Half a second at 60 frames a second is 30 frames, with one to spare; the 24 + 3 = 27 steps
    // fit within it.
    EXPECT_LE(progress.size(), 31u);
    EXPECT_LT(progress.front(), 0.1f);
    // No two neighbouring values may be equal, so progress rose on every frame. The search leaves
    // out the last value, which must differ from the one before it because the loop goes on only
    // below 0.9.
    EXPECT_EQ(std::adjacent_find(progress.begin(), progress.end() - 1), progress.end() - 1);
    EXPECT_EQ(runtime->sceneCount(), scenesBefore + 1);  // the scene being built, not live

    load->setAllowSceneActivation(true);
    frames(1);
    ASSERT_EQ(scenes().activeSceneName(), "Game");
    const auto probes = runtime->findObjectsOfType<Probe>();
    ASSERT_EQ(probes.size(), 24u);
    // Checks that references came out right across steps: Probe 5 must point at the one with count
    // 6, Probe 23 at count 0, and each target must be a child of its own root.
    for (Probe* probe : probes) {
        SCOPED_TRACE(probe->object().name());
        ASSERT_TRUE(probe->peer);
        EXPECT_EQ(probe->peer->count, (probe->count + 1) % 24);
        ASSERT_TRUE(probe->target);
        EXPECT_EQ(probe->target->parent(), &probe->object());
    }
}

// However large the scene, a frame takes its share of the steps by its length: about half a
// second of frames at any frame rate.
TEST_F(SceneManagerTest, BackgroundLoadSpreadsALargeSceneOverAboutHalfASecond) {
    write("scenes/Game.json", chainScene(300));
    ASSERT_TRUE(scenes().loadSceneNow("Boot"));
    struct Case {
        float frameTime;
        int atMost;
    };
    // Half a second is 30 frames at 1/60 and 5 frames at 1/10. With the lower bound two below
    // atMost, the accepted ranges are 30 to 32 and 5 to 7.
    for (const Case& c : {Case{1.0f / 60.0f, 32}, Case{1.0f / 10.0f, 7}}) {
        SCOPED_TRACE(c.frameTime);
        auto load = scenes().loadSceneAsync("Game");
        load->setAllowSceneActivation(false);
        int taken = 0;
        while (taken < 1000 && load->progress() < 0.9f) {
            frames(1, c.frameTime);
            ++taken;
        }
        EXPECT_GE(taken, c.atMost - 2);
        EXPECT_LE(taken, c.atMost);
        load->setAllowSceneActivation(true);
        frames(1);
        // Also 300 in the second round, when Game replaces an earlier load of itself: the old
        // Probes are gone, not added to.
        EXPECT_EQ(runtime->findObjectsOfType<Probe>().size(), 300u);
    }
}

// A fault in a late root ends the load with its one error, and nothing built before it stays.
TEST_F(SceneManagerTest, BackgroundLoadThatFailsMidwayLeavesNothingBehind) {
    std::string scene = chainScene(12);
    // The last Probe in the text belongs to the last root, R11, so eleven good roots come before
    // the fault. The 7 covers the word and its two quotes.
    scene.replace(scene.rfind("\"Probe\""), 7, "\"Nope\"");
    write("scenes/Game.json", scene);
    ASSERT_TRUE(scenes().loadSceneNow("Boot"));
    const std::size_t scenesBefore = runtime->sceneCount();
    ScopedLogCapture capture;
    auto load = scenes().loadSceneAsync("Game");
    frames(3);
    EXPECT_FALSE(load->isDone());  // built in steps: the fault is not reached at once
    // Together with the three frames before, well past the half second or so that a load is spread
    // over.
    frames(40);
    EXPECT_TRUE(load->failed());
    EXPECT_EQ(capture.sink().count(LogSeverity::Error), 1u);
    EXPECT_TRUE(capture.sink().contains(LogSeverity::Error, "R11"));
    // The partly built scene is counted while it is being built, so an unchanged count shows it
    // was removed.
    EXPECT_EQ(runtime->sceneCount(), scenesBefore);
    EXPECT_EQ(scenes().activeSceneName(), "Boot");
}

TEST_F(SceneManagerTest, HigherPriorityBackgroundLoadGoesFirst) {
    watch();
    ASSERT_TRUE(scenes().loadSceneNow("Boot"));
    auto low = scenes().loadSceneAsync("Menu", 0);
    // Requested second but with the larger number, so it must overtake the Menu load. Neither load
    // is held back, so each activates when it is ready.
    auto high = scenes().loadSceneAsync("Game", 5);
    for (int i = 0; i < 10 && !low->isDone(); ++i) {
        frames(1);
    }
    ASSERT_TRUE(high->isDone());
    ASSERT_TRUE(low->isDone());
    EXPECT_EQ(loaded,
              (std::vector<std::pair<std::string, int>>{{"Boot", 0}, {"Game", 2}, {"Menu", 1}}));
}

TEST_F(SceneManagerTest, BackgroundLoadOfABadSceneFailsAndKeepsTheLoadedOnes) {
    write("scenes/Game.json", R"({"objects": [{"name": "x", "components": [{"type": "Nope"}]}]})");
    ASSERT_TRUE(scenes().loadSceneNow("Boot"));
    ScopedLogCapture capture;
    auto load = scenes().loadSceneAsync("Game");
    frames(3);
    EXPECT_TRUE(load->isDone());
    EXPECT_TRUE(load->failed());
    EXPECT_EQ(capture.sink().count(LogSeverity::Error), 1u);
    EXPECT_EQ(scenes().activeSceneName(), "Boot");
}

TEST_F(SceneManagerTest, BadBuildListIsReportedAndLeavesNoScenes) {
    // Valid JSON of the wrong shape, a number too large for a double, and an entry nested 100000
    // levels deep.
    const std::string cases[] = {
        R"({"scenes": 3})",
        R"(["Boot", 1e400])",
        // Reported by its text, which for a deep entry would be printed level by level.
        R"(["Boot", )" + std::string(100000, '[') + std::string(100000, ']') + "]",
    };
    for (const std::string& list : cases) {
        // Cut to 40 characters, since the last case is over 200000 characters long.
        SCOPED_TRACE(list.substr(0, 40));
        write("scenes/build.json", list);
        ScopedLogCapture capture;
        // A new manager is made after the list is written and inside the log capture, so the error
        // it reports for this list is counted.
        SceneManager manager(*runtime, resources());
        EXPECT_EQ(manager.sceneCountInBuildSettings(), 0);
        EXPECT_EQ(capture.sink().count(LogSeverity::Error), 1u);
        EXPECT_TRUE(capture.sink().contains(LogSeverity::Error, "build.json"));
    }
}

// Whatever stands where a content file should be, loading neither hangs nor reads without end,
// and the one error names the file.
TEST_F(SceneManagerTest, PipesDevicesAndOversizedFilesAreRefusedByName) {
    ASSERT_TRUE(scenes().loadSceneNow("Boot"));
    const std::filesystem::path scene = contentRoot / "scenes" / "Game.json";
    const std::filesystem::path list = contentRoot / "scenes" / "build.json";
    const std::string goodList = R"(["Boot", "Menu", "Game"])";
    for (const HostileFile& c : hostileFiles(MAX_CONTENT_FILE_BYTES)) {
        SCOPED_TRACE(c.what);
        // The scene comes first, while the build list is still good, so that Game is refused for
        // its own file and not for being unlisted.
        for (const std::filesystem::path& file : {scene, list}) {
            std::filesystem::remove(file);
            c.make(file);
            ScopedLogCapture capture;
            if (file == scene) {
                EXPECT_FALSE(
                    withoutBlocking(file, [this] { return scenes().loadSceneNow("Game"); }));
                EXPECT_EQ(scenes().activeSceneName(), "Boot");
            } else {
                EXPECT_EQ(withoutBlocking(file,
                                          [this] {
                                              // The list is tested through a fresh manager, which
                                              // has to read the file now in place; a list that
                                              // can't be read leaves it with no scenes.
                                              const SceneManager another(*runtime, resources());
                                              return another.sceneCountInBuildSettings();
                                          }),
                          0);
            }
            EXPECT_EQ(capture.sink().count(LogSeverity::Error), 1u);
            EXPECT_TRUE(capture.sink().contains(LogSeverity::Error, file.string()));
            EXPECT_TRUE(capture.sink().contains(LogSeverity::Error, c.reason));
        }
        // Puts the good list back for the next kind of file. Game.json needs no restoring, as the
        // next round removes it first.
        std::filesystem::remove(list);
        write("scenes/build.json", goodList);
    }

    write("resources/Big.json", "{}");
    // Grown to one byte over the limit, the smallest size that must be refused, without writing
    // that much data from the test.
    std::filesystem::resize_file(contentRoot / "resources" / "Big.json",
                                 MAX_CONTENT_FILE_BYTES + 1);
    ScopedLogCapture capture;
    EXPECT_EQ(resources().loadJson("Big"), nullptr);
    EXPECT_EQ(resources().loadText("Big"), std::nullopt);
    // One error from each loader, since both read the same oversized file.
    EXPECT_EQ(capture.sink().count(LogSeverity::Error), 2u);
    EXPECT_TRUE(capture.sink().contains(LogSeverity::Error, "more than"));
}

}  // namespace
}  // namespace engine::testing
