/*
 * Checks that JSON files become scenes, templates, shared data and configurations, and that bad
 * ones fail without leaving anything behind. The tests write their files first and then load them
 * through scenes() or resources(), with Probe, SpeedConfig and Counter as the main types the JSON
 * names. Where errors are counted, the log capture has to be open before the load that causes
 * them. Templates are loaded into a prototype, and the objects that run in a scene are copies of
 * it.
 */
#include <gtest/gtest.h>

#include "content_fixture.hpp"
#include "engine/content/object_template.hpp"
#include "engine/content/scene_builder.hpp"

namespace engine::testing {
namespace {

using ContentLoadTest = ContentTest;

// `levels` arrays inside each other.
std::string nestedArrays(std::size_t levels) {
    return std::string(levels, '[') + std::string(levels, ']');
}

// An object with a chain of `levels` objects below it, each the only child of the one before.
std::string objectChain(std::size_t levels) {
    // objectChain(1) gives a link holding the end object, so the result is levels + 1 objects
    // deep.
    std::string text;
    for (std::size_t i = 0; i < levels; ++i) {
        text += R"({"name": "link", "children": [)";
    }
    text += R"({"name": "end"})";
    for (std::size_t i = 0; i < levels; ++i) {
        text += "]}";
    }
    return text;
}

// A scene of one object named "probe" with one Probe component carrying the given fields.
std::string probeScene(const std::string& fields, const std::string& extraObjects = "") {
    // extraObjects is pasted right after the probe object, so it has to start with a comma.
    return R"({"objects": [{"id": "probe", "name": "probe", "components": [{"type": "Probe",
             "id": "probeComponent", "fields": )" +
           fields + "}]}" + extraObjects + "]}";
}

TEST_F(ContentLoadTest, EveryFieldKindReadsFromItsJson) {
    write("scenes/build.json", R"(["Level"])");
    write("resources/Configs/fast.json", R"({"type": "SpeedConfig", "speed": 7.5,
          "names": ["a", "b"], "next": "Configs/slow"})");
    write("resources/Configs/slow.json", R"({"type": "SpeedConfig", "speed": 0.5})");
    write("resources/Data/coins.json", R"({"type": "Counter", "value": 3})");
    write("resources/Templates/Coin.json", R"({"object": {"name": "Coin"}})");
    // The probe refers to "other", which comes later in the file, so references can only be
    // resolved once the objects after it exist. v3 is given as an object with x, y and z, where v2
    // and v4 are arrays.
    write("scenes/Level.json", probeScene(R"({
        "flag": true, "count": -12, "speed": 2.5, "label": "Привет 你好",
        "v2": [1, 2], "v3": {"x": 1, "y": 2, "z": 3}, "v4": [1, 2, 3, 4],
        "turn": [0, 90, 0], "tint": "#FF800080", "mode": "Strafe",
        "numbers": [3, 1, 2], "targets": [{"ref": "other"}, null], "target": {"ref": "other"},
        "peer": {"ref": "other"}, "config": "Configs/fast", "shared": "Data/coins",
        "spawn": "Templates/Coin"})",
                                          R"(, {"id": "other", "name": "other",
           "components": [{"type": "Probe"}]})"));
    ASSERT_TRUE(scenes().loadSceneNow("Level"));
    SceneObject* object = scene().find("probe");
    ASSERT_NE(object, nullptr);
    const Probe& probe = *object->getComponent<Probe>();
    SceneObject* other = scene().find("other");

    EXPECT_TRUE(probe.flag);
    EXPECT_EQ(probe.count, -12);
    EXPECT_EQ(probe.speed, 2.5f);
    EXPECT_EQ(probe.label, "Привет 你好");
    EXPECT_EQ(probe.v2, (Vector2{1, 2}));
    EXPECT_EQ(probe.v3, (Vector3{1, 2, 3}));
    EXPECT_EQ(probe.v4, (Vector4{1, 2, 3, 4}));
    EXPECT_TRUE(approxEqual(probe.turn * Vector3::forward(), Vector3::right(), 1e-5f));
    // The hex digits run red, green, blue, alpha: FF, 80, 00, 80 give 1, 128/255, 0, 128/255.
    EXPECT_TRUE(approxEqual(Vector4{probe.tint.r, probe.tint.g, probe.tint.b, probe.tint.a},
                            Vector4{1, 128 / 255.0f, 0, 128 / 255.0f}, 1e-6f));
    EXPECT_EQ(probe.mode, Mode::Strafe);
    EXPECT_EQ(probe.numbers, (std::vector<int>{3, 1, 2}));
    ASSERT_EQ(probe.targets.size(), 2u);
    EXPECT_EQ(probe.targets[0].get(), other);
    // A null item keeps its place in the list as an empty reference.
    EXPECT_FALSE(probe.targets[1]);
    EXPECT_EQ(probe.target.get(), other);
    EXPECT_EQ(probe.peer.get(),
              other->getComponent<Probe>());  // an object stands for its component
    ASSERT_TRUE(probe.config);
    EXPECT_EQ(probe.config->speed, 7.5f);
    EXPECT_EQ(probe.config->names, (std::vector<std::string>{"a", "b"}));
    ASSERT_TRUE(probe.config->next);
    EXPECT_EQ(probe.config->next->speed, 0.5f);
    ASSERT_TRUE(probe.shared);
    EXPECT_EQ(probe.shared->value, 3);
    ASSERT_TRUE(probe.spawn);
    EXPECT_EQ(probe.spawn->prototype().name(), "Coin");
}

TEST_F(ContentLoadTest, PlacementLayerAndActiveFlagsComeFromTheFile) {
    write("scenes/build.json", R"(["Level"])");
    write("scenes/Level.json", R"({"objects": [{"name": "root", "layer": 10, "active": false,
        "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2],
        "children": [{"name": "child", "position": [0, 0, 1],
                      "components": [{"type": "Probe", "enabled": false}]}]}]})");
    ASSERT_TRUE(scenes().loadSceneNow("Level"));
    // The root is inactive from the file, so find has to return inactive objects too.
    SceneObject* root = scene().find("root");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->layer(), 10);
    EXPECT_FALSE(root->activeSelf());
    SceneObject* child = root->findChild("child");
    ASSERT_NE(child, nullptr);
    // The child's local (0, 0, 1) is doubled by the scale to (0, 0, 2), turned by 90 degrees about
    // y to (2, 0, 0), and moved by (1, 2, 3) to (3, 2, 3).
    EXPECT_TRUE(approxEqual(child->transform().position(), {3, 2, 3}, 1e-4f));
    EXPECT_FALSE(child->getComponent<Probe>()->enabled());
}

TEST_F(ContentLoadTest, SharedDataAssetsAreOneInstanceAndConfigurationsAreReadOnce) {
    write("resources/Data/coins.json", R"({"type": "Counter", "value": 3})");
    write("resources/Configs/fast.json", R"({"type": "SpeedConfig", "speed": 7.5})");
    auto first = resources().loadShared<Counter>("Data/coins");
    ASSERT_TRUE(first);
    first->value = 10;  // changed at run time, never written back
    EXPECT_EQ(resources().loadShared<Counter>("Data/coins")->value, 10);
    // Compares the two results themselves, so the second load has to return the configuration made
    // by the first.
    EXPECT_EQ(resources().loadConfig<SpeedConfig>("Configs/fast"),
              resources().loadConfig<SpeedConfig>("Configs/fast"));
    EXPECT_NE(resources().loadText("Data/coins")->find("\"value\": 3"), std::string::npos);
}

TEST_F(ContentLoadTest, FoldersListInAStableOrder) {
    for (const char* path :
         {"Sounds/b.json", "Sounds/a.txt", "Sounds/deep/c.xml", "Other/x.json"}) {
        write(std::string("resources/") + path, "{}");
    }
    // The files were written b before a, so the order doesn't come from creation. Paths are
    // relative to the resources folder, lose their extension and include subfolders; Other stays
    // out.
    EXPECT_EQ(resources().list("Sounds"),
              (std::vector<std::string>{"Sounds/a", "Sounds/b", "Sounds/deep/c"}));
    EXPECT_TRUE(resources().list("Missing").empty());
    EXPECT_FALSE(resources().loadText("Missing/none"));
}

TEST_F(ContentLoadTest, TemplateCopiesRemapReferencesIntoTheCopy) {
    write("resources/Data/coins.json", R"({"type": "Counter", "value": 1})");
    write("resources/Templates/Enemy.json", R"({"object": {"id": "root", "name": "Enemy",
        "position": [5, 0, 0],
        "components": [{"type": "Probe", "id": "brain", "fields": {"target": {"ref": "gun"},
                        "peer": {"ref": "brain"}, "shared": "Data/coins"}}],
        "children": [{"id": "gun", "name": "Gun"}]}})");
    auto enemy = resources().loadTemplate("Templates/Enemy");
    ASSERT_TRUE(enemy);
    SceneObject* first = enemy->instantiate();
    SceneObject* second = enemy->instantiate({0, 0, 9}, Quaternion::identity());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->scene(), &main);
    EXPECT_EQ(first->transform().position(), (Vector3{5, 0, 0}));
    EXPECT_EQ(second->transform().position(), (Vector3{0, 0, 9}));
    for (SceneObject* copy : {first, second}) {
        // With two copies in the same scene, a reference left pointing at the prototype or at the
        // other copy would fail here. Ids in the template, "gun" for an object and "brain" for a
        // component, have to lead to the copy's own parts, while shared data stays the one
        // instance that loadShared returns.
        Probe* brain = copy->getComponent<Probe>();
        EXPECT_EQ(brain->target.get(), copy->findChild("Gun"));
        EXPECT_EQ(brain->peer.get(), brain);
        EXPECT_EQ(brain->shared.get(), resources().loadShared<Counter>("Data/coins").get());
    }
    frames(1);
    EXPECT_EQ(first->getComponent<Probe>()->started, 1);
    EXPECT_EQ(enemy->prototype().getComponent<Probe>()->started, 0);  // the prototype never runs
}

// Kept private behind a setter that clamps, as the engine's toolkit types are.
class Gauge : public Component {
  public:
    int level() const { return level_; }
    void setLevel(int level) { level_ = level < 0 ? 0 : level; }
    int readings = 0;  // run-time state

  private:
    int level_ = 0;
};

// A copy is a fresh component given the described fields, members and properties (through the
// getter and the setter) alike; nothing else comes along, even when code set it on the prototype.
// A type whose property could not be read back for a copy is refused when it registers.
TEST_F(ContentLoadTest, ACopyTakesTheDescribedFieldsAndNothingElse) {
    // The registry is shared by the whole process, and the type has to be known before the
    // template below names it. The property goes in with its setter first, then the getter that a
    // copy reads from.
    TypeRegistry::global().addComponent<Gauge>("Gauge", [](FieldSetBuilder<Gauge>& type) {
        type.property("level", &Gauge::setLevel, &Gauge::level);
    });
    write("resources/Templates/Meter.json", R"({"object": {"name": "Meter",
        "components": [{"type": "Probe", "fields": {"speed": 2.5, "label": "fast"}},
                       {"type": "Gauge", "fields": {"level": 7}}]}})");
    auto meter = resources().loadTemplate("Templates/Meter");
    ASSERT_TRUE(meter);
    // The cast allows writing to the prototype, which is handed out as const. started and readings
    // are not among the fields the file describes, so a plain copy of the whole component would
    // wrongly bring 4 and 9 along.
    auto& prototype = const_cast<SceneObject&>(meter->prototype());
    prototype.getComponent<Probe>()->started = 4;
    prototype.getComponent<Gauge>()->readings = 9;
    SceneObject* copy = meter->instantiateInto(main);
    ASSERT_NE(copy, nullptr);
    const Probe* probe = copy->getComponent<Probe>();
    EXPECT_EQ(probe->speed, 2.5f);
    EXPECT_EQ(probe->label, "fast");
    EXPECT_EQ(probe->started, 0);
    EXPECT_EQ(copy->getComponent<Gauge>()->level(), 7);
    EXPECT_EQ(copy->getComponent<Gauge>()->readings, 0);

    struct WriteOnly : Component {
        void setLevel(int) {}
    };
    // The refusal is reported through the log, with the names of the type and the property, and
    // the type can't be found afterwards.
    ScopedLogCapture capture;
    TypeRegistry::global().addComponent<WriteOnly>(
        "WriteOnly",
        [](FieldSetBuilder<WriteOnly>& type) { type.property("level", &WriteOnly::setLevel); });
    EXPECT_EQ(TypeRegistry::global().findComponent("WriteOnly"), nullptr);
    EXPECT_TRUE(capture.sink().contains(LogSeverity::Error, "\"WriteOnly\""));
    EXPECT_TRUE(capture.sink().contains(LogSeverity::Error, "\"level\""));
}

TEST_F(ContentLoadTest, SceneFilesPlaceTemplateCopies) {
    write("scenes/build.json", R"(["Level"])");
    write("resources/Templates/Coin.json", R"({"object": {"name": "Coin",
        "components": [{"type": "Probe"}]}})");
    // The entry's name and position take the place of the template's, and its id lets other
    // objects refer to the copy just like an object written out in full.
    write("scenes/Level.json", R"({"objects": [
        {"template": "Templates/Coin", "id": "coin", "name": "Gold", "position": [1, 0, 0]},
        {"name": "watcher", "components": [{"type": "Probe", "fields": {"target": {"ref": "coin"}}}]}]})");
    ASSERT_TRUE(scenes().loadSceneNow("Level"));
    SceneObject* gold = scene().find("Gold");
    ASSERT_NE(gold, nullptr);
    EXPECT_EQ(gold->transform().position(), (Vector3{1, 0, 0}));
    EXPECT_EQ(scene().find("watcher")->getComponent<Probe>()->target.get(), gold);
}

TEST_F(ContentLoadTest, BadFilesFailWithOneErrorNamingFileObjectAndField) {
    struct Case {
        const char* what;
        std::string scene;
        std::vector<std::string> mentions;
    };
    // mentions lists texts that must all be in the single error. A duplicate id is blamed on the
    // second object, and a wrong enum name is answered with Patrol, which the file doesn't
    // contain. 1e400 is beyond a double (about 1.8e308), so the error gives the file and the
    // number. -1e39 fits a double but not a float (about 3.4e38), so that error can name the
    // field. 18446744073709551615 is 2^64 - 1, which must not wrap to -1 when read as signed. The
    // deep cases must stop at a limit instead of exhausting the stack.
    const Case cases[] = {
        {"invalid JSON", R"({"objects": [)", {"Level.json", "invalid JSON"}},
        {"unknown component type",
         R"({"objects": [{"name": "hero", "components": [{"type": "Jetpack"}]}]})",
         {"Level.json", "\"hero\"", "Jetpack"}},
        {"field of the wrong kind",
         probeScene(R"({"count": "many"})"),
         {"Level.json", "\"probe\"", "\"count\"", "whole number"}},
        {"list item of the wrong kind",
         probeScene(R"({"numbers": [1, "two"]})"),
         {"\"probe\"", "\"numbers\""}},
        {"unknown enum name", probeScene(R"({"mode": "Dance"})"), {"\"mode\"", "Patrol"}},
        {"dangling reference",
         probeScene(R"({"target": {"ref": "ghost"}})"),
         {"\"probe\"", "\"target\"", "ghost"}},
        {"reference to the wrong type",
         probeScene(R"({"peer": {"ref": "plain"}})", R"(, {"id": "plain", "name": "plain"})"),
         {"\"peer\"", "plain"}},
        {"unknown field", probeScene(R"({"sped": 1})"), {"\"probe\"", "\"sped\"", "no such field"}},
        {"unknown object key",
         R"({"objects": [{"name": "hero", "colour": 1}]})",
         {"\"hero\"", "\"colour\""}},
        {"duplicate id",
         R"({"objects": [{"id": "a", "name": "x"}, {"id": "a", "name": "y"}]})",
         {"\"y\"", "used twice"}},
        {"missing asset",
         probeScene(R"({"config": "Configs/none"})"),
         {"\"config\"", "Configs/none"}},
        {"asset path leaving the folder",
         probeScene(R"({"config": "../../etc/passwd"})"),
         {"\"config\"", "inside the resources folder"}},
        {"layer out of range",
         R"({"objects": [{"name": "hero", "layer": 40}]})",
         {"\"hero\"", "\"layer\""}},
        {"not a scene file", R"([1, 2, 3])", {"Level.json", "objects"}},
        {"number beyond a double", probeScene(R"({"speed": 1e400})"), {"Level.json", "1e400"}},
        {"number beyond a float",
         probeScene(R"({"speed": -1e39})"),
         {"\"probe\"", "\"speed\"", "range of a float"}},
        {"whole number beyond 64 bits read as signed",
         probeScene(R"({"count": 18446744073709551615})"),
         {"\"probe\"", "\"count\"", "out of range"}},
        {"arrays nested a hundred thousand deep",
         probeScene(R"({"numbers": )" + nestedArrays(100000) + "}"),
         {"Level.json", "deeper than"}},
        {"children nested twenty thousand deep",
         R"({"objects": [)" + objectChain(20000) + "]}",
         {"Level.json", "deeper than"}},
    };
    // Keep is loaded first so that each failed load has a scene it must leave in place. It has no
    // Probe, so a count of zero below shows that no Probe of the bad file is left.
    write("scenes/build.json", R"(["Keep", "Level"])");
    write("scenes/Keep.json", R"({"objects": [{"name": "kept"}]})");
    ASSERT_TRUE(scenes().loadSceneNow("Keep"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write("scenes/Level.json", c.scene);
        ScopedLogCapture capture;
        EXPECT_FALSE(scenes().loadSceneNow("Level"));
        // All entries are taken, not just errors, so a warning beside the error would fail the
        // test as well.
        const auto errors = capture.sink().entries();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].severity, LogSeverity::Error);
        for (const std::string& text : c.mentions) {
            EXPECT_NE(errors[0].message.find(text), std::string::npos)
                << errors[0].message << " lacks " << text;
        }
        // The loaded scene stays as it was, and nothing of the bad file is left anywhere.
        EXPECT_EQ(scenes().activeSceneName(), "Keep");
        EXPECT_NE(scene().find("kept"), nullptr);
        EXPECT_EQ(runtime->findObjectsOfType<Probe>(true).size(), 0u);
        EXPECT_EQ(runtime->sceneCount(), 2u);  // the persistent scene and Keep
    }
}

TEST_F(ContentLoadTest, BadAssetFilesFailToLoadWithAnError) {
    struct Case {
        const char* what;
        std::string file;
        std::string mentions;
    };
    // Each text is written to Configs/x and loaded as a SpeedConfig. One case names Configs/x as
    // its own next, which would load without end if the loader didn't notice.
    const Case cases[] = {
        {"wrong type", R"({"type": "Counter", "value": 1})", "SpeedConfig"},
        {"no type", R"({"speed": 1})", "\"type\""},
        {"bad field", R"({"type": "SpeedConfig", "speed": "fast"})", "\"speed\""},
        {"refers back to itself", R"({"type": "SpeedConfig", "next": "Configs/x"})", "itself"},
        {"invalid JSON", R"({"type": )", "invalid JSON"},
        {"number beyond a double", R"({"type": "SpeedConfig", "speed": 1e400})", "x.json"},
        {"nested a hundred thousand deep",
         R"({"type": "SpeedConfig", "names": )" + nestedArrays(100000) + "}", "deeper than"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write("resources/Configs/x.json", c.file);
        // Configurations are kept after the first read, so a new Resources per case makes sure the
        // file just written is the one read.
        Resources fresh(*runtime, contentRoot);
        ScopedLogCapture capture;
        EXPECT_EQ(fresh.loadConfig<SpeedConfig>("Configs/x"), nullptr);
        ASSERT_EQ(capture.sink().count(LogSeverity::Error), 1u);
        EXPECT_TRUE(capture.sink().contains(c.mentions)) << capture.sink().entries()[0].message;
    }
}

// Each template file nests within bounds, but copies of templates inside templates add up.
TEST_F(ContentLoadTest, TemplateCopiesCountTowardsTheNestingLimit) {
    // A chain of perFile - 1 links is perFile objects deep. The copy of the next template takes
    // the place of the end object, so B with C comes to 2 * perFile - 1 levels, within MAX_DEPTH,
    // and A with B and C to 3 * perFile - 2, beyond it.
    const int perFile = SceneBuilder::MAX_DEPTH / 2;
    for (const char* name : {"A", "B", "C"}) {
        const std::string next = name == std::string("A") ? "B" : "C";
        std::string chain = objectChain(static_cast<std::size_t>(perFile - 1));
        if (name != std::string("C")) {
            // 15 is the length of the end object's text, which is swapped for one that names the
            // next template. C ends the chain and keeps its plain end.
            chain.replace(chain.find(R"({"name": "end"})"), 15,
                          R"({"name": "end", "template": "Templates/)" + next + "\"}");
        }
        write(std::string("resources/Templates/") + name + ".json", R"({"object": )" + chain + "}");
    }
    ScopedLogCapture capture;
    EXPECT_TRUE(resources().loadTemplate("Templates/B"));  // two files: just inside the limit
    EXPECT_EQ(resources().loadTemplate("Templates/A"), nullptr);
    // One error in total also means that loading B logged none. It has to name A, the file that
    // was asked for.
    ASSERT_EQ(capture.sink().count(LogSeverity::Error), 1u);
    EXPECT_TRUE(capture.sink().contains("A.json"));
    EXPECT_TRUE(capture.sink().contains("deeper than"));
}

TEST_F(ContentLoadTest, BadTemplateLeavesNoPrototypeBehind) {
    // count takes whole numbers, so 1.5 is refused after the file has parsed as valid JSON.
    write(
        "resources/Templates/Broken.json",
        R"({"object": {"name": "Broken", "components": [{"type": "Probe", "fields": {"count": 1.5}}]}})");
    ScopedLogCapture capture;
    EXPECT_EQ(resources().loadTemplate("Templates/Broken"), nullptr);
    EXPECT_TRUE(capture.sink().contains(LogSeverity::Error, "\"count\""));
    // Looks through each scene of the runtime, since a prototype might have been left in any of
    // them.
    for (std::size_t i = 0; i < runtime->sceneCount(); ++i) {
        EXPECT_EQ(runtime->scene(i).find("Broken"), nullptr) << runtime->scene(i).name();
    }
}

}  // namespace
}  // namespace engine::testing
