// Loading scenes and copying templates, against building the same objects in code.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/content/object_template.hpp"
#include "engine/content/resources.hpp"
#include "engine/content/scene_manager.hpp"
#include "engine/content/type_registry.hpp"
#include "engine/core/runtime.hpp"

namespace {

using namespace engine;

// The names passed to describe() are the keys that objectJson() writes under "fields", so the two
// must be changed together; the same holds for Stats and Link.
struct Mover : Component {
    float speed = 1.0f;
    Vector3 direction;
    static void describe(FieldSetBuilder<Mover>& type) {
        type.field("speed", &Mover::speed).field("direction", &Mover::direction);
    }
};
struct Stats : Component {
    int health = 100;
    std::string team;
    static void describe(FieldSetBuilder<Stats>& type) {
        type.field("health", &Stats::health).field("team", &Stats::team);
    }
};
struct Link : Component {
    // Written in the JSON as {"ref": "o0"}, that is, by the id of another object in the same file.
    Ref<SceneObject> target;
    static void describe(FieldSetBuilder<Link>& type) { type.field("target", &Link::target); }
};

// Has to run before any JSON that names these types is loaded. Google Benchmark may enter a
// benchmark function several times while it settles the iteration count, so the same names are
// registered repeatedly in the global registry.
void registerTypes() {
    auto& registry = TypeRegistry::global();
    registry.addComponent<Mover>("Mover");
    registry.addComponent<Stats>("Stats");
    registry.addComponent<Link>("Link");
}

// Object i gets "o" plus i as both id and name, so objectJson(3) describes "o3". Its link refers
// to o0, so a file built from these must contain object 0. The children are a ready
// comma-separated list, and an empty one leaves the key out.
std::string objectJson(int i, const std::string& children = "") {
    const std::string id = "o" + std::to_string(i);
    std::string json = R"({"id": ")";
    json += id;
    json += R"(", "name": ")";
    json += id;
    json += R"(", "position": [1, 2, 3],
        "components": [{"type": "Mover", "fields": {"speed": 2.5, "direction": [0, 0, 1]}},
                       {"type": "Stats", "fields": {"health": 80, "team": "yellow"}},
                       {"type": "Link", "fields": {"target": {"ref": "o0"}}}])";
    if (!children.empty()) {
        json += R"(, "children": [)";
        json += children;
        json += "]";
    }
    json += "}";
    return json;
}

// Items joined with commas.
template <class Make>
std::string joined(int from, int to, Make make) {
    // The range is half open: from 1 to 3 gives items 1 and 2 with one comma between them, as JSON
    // allows none at the end. An empty range gives an empty string.
    std::string text;
    for (int i = from; i < to; ++i) {
        if (i > from) {
            text += ",";
        }
        text += make(i);
    }
    return text;
}

// Writes the content to disk when constructed and deletes it when destroyed. The path is fixed, so
// only one of these may be in use at a time.
struct ContentFolder {
    std::filesystem::path root = std::filesystem::temp_directory_path() / "arena-bench-content";
    ContentFolder() {
        // Clears what a run that ended before its destructor may have left behind.
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "scenes");
        std::filesystem::create_directories(root / "resources" / "Templates");
        const auto object = [](int i) { return objectJson(i); };
        // Each stream is a temporary that is flushed and closed at the end of its statement, so
        // the files are complete before the constructor returns.
        std::ofstream(root / "scenes" / "build.json") << R"(["Big"])";
        std::ofstream(root / "scenes" / "Big.json")
            << R"({"objects": [)" << joined(0, 2000, object) << "]}";
        // One root, o0, with o1 to o19 as direct children: the 20 objects that the item counts
        // below rely on.
        std::ofstream(root / "resources" / "Templates" / "Squad.json")
            << R"({"object": )" << objectJson(0, joined(1, 20, object)) << "}";
    }
    ~ContentFolder() { std::filesystem::remove_all(root); }
};

void BM_LoadSceneOf2000ObjectsWith3Components(benchmark::State& state) {
    registerTypes();
    ContentFolder folder;
    Runtime runtime;
    Resources resources(runtime, folder.root);
    SceneManager scenes(runtime, resources);
    for (auto _ : state) {
        // The timer is not paused between loads, so whatever this call does with the previous
        // iteration's scene is part of the figure.
        if (!scenes.loadSceneNow("Big")) {
            state.SkipWithError("the scene did not load");
            // SkipWithError() only marks the run as failed; the loop has to be left by hand.
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_LoadSceneOf2000ObjectsWith3Components)->Unit(benchmark::kMillisecond);

constexpr int COPIES = 1000;

void clear(Runtime& runtime, Scene& scene) {
    // The count is read again on each turn, so this ends only because destroyImmediate() takes the
    // root out of the scene at once; a postponed destruction would loop for ever.
    while (scene.rootCount() > 0) {
        runtime.destroyImmediate(scene.root(scene.rootCount() - 1));
    }
}

void BM_Instantiate20ObjectTemplate1000Times(benchmark::State& state) {
    registerTypes();
    ContentFolder folder;
    Runtime runtime;
    Scene& scene = runtime.createScene("bench");
    Resources resources(runtime, folder.root);
    // Loaded once before the loop, so reading and parsing the file stay out of the copying figure.
    auto squad = resources.loadTemplate("Templates/Squad");
    for (auto _ : state) {
        for (int i = 0; i < COPIES; ++i) {
            benchmark::DoNotOptimize(squad->instantiate());
        }
        state.PauseTiming();
        // Removes the copies off the clock, so each iteration starts from an empty scene. Only
        // this scene is emptied, so the copies have to land in it.
        clear(runtime, scene);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * COPIES * 20);
}
BENCHMARK(BM_Instantiate20ObjectTemplate1000Times)->Unit(benchmark::kMillisecond);

// Repeats by hand the tree and the values of the Squad template, so the two figures compare like
// with like; a change to objectJson() or to the squad's size has to be made here too.
void BM_Build20ObjectsInCode1000Times(benchmark::State& state) {
    Runtime runtime;
    Scene& scene = runtime.createScene("bench");
    for (auto _ : state) {
        for (int copy = 0; copy < COPIES; ++copy) {
            SceneObject& root = scene.createObject("o0");
            for (int i = 0; i < 20; ++i) {
                // Index 0 is the root itself, so a copy has 20 objects and not 21.
                SceneObject& object =
                    i == 0 ? root : scene.createObject("o" + std::to_string(i), &root);
                object.transform().setLocalPosition({1, 2, 3});
                auto& mover = object.addComponent<Mover>();
                mover.speed = 2.5f;
                mover.direction = {0, 0, 1};
                auto& stats = object.addComponent<Stats>();
                stats.health = 80;
                stats.team = "yellow";
                object.addComponent<Link>().target = &root;
            }
            benchmark::DoNotOptimize(&root);
        }
        state.PauseTiming();
        clear(runtime, scene);
        state.ResumeTiming();
    }
    // 1000 copies of 20 objects make 20,000 items per iteration, counted as in the template
    // benchmark so that the rates can be compared directly.
    state.SetItemsProcessed(state.iterations() * COPIES * 20);
}
BENCHMARK(BM_Build20ObjectsInCode1000Times)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
