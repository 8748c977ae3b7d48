/*
 * Drives pooled scene objects from the generic registry up to the finished bench scene. Most tests
 * build a template from a prototype, wrap it in a pool description and let an initializer install
 * it, or let the first spawn do so. After that, spawns and returns go through static calls that
 * find a pool by its string id, so a test needs no handle on the pool itself. Objects come back by
 * an explicit call or through a returner component that counts game time. The last two tests build
 * their own runtime and load real content in place of made-up templates.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../engine/engine_fixture.hpp"
#include "engine/content/object_template.hpp"
#include "engine/content/resources.hpp"
#include "engine/content/scene_manager.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/input/input_system.hpp"
#include "engine/input/scripted_input.hpp"
#include "engine/physics/physics_system.hpp"
#include "engine/render/particle_system.hpp"
#include "game/game_setup.hpp"
#include "pooling/abstact_pool_manager.hpp"
#include "pooling/pool_manager.hpp"
#include "pooling/pool_object.hpp"
#include "pooling/pool_test_setup.hpp"
#include "pooling/simple_pooling.hpp"

namespace {

using ManagerPooling::AbstactPoolManager;
using ManagerPooling::PoolInitializator;
using ManagerPooling::PoolManager;
using ManagerPooling::PoolObject;
using ManagerPooling::SimplePooling;
using ReviVar::Extensions::PoolReturner;

class PoolTest : public engine::testing::EngineTest {
  protected:
    PoolTest() { setUpGame(); }

    // A template "Spark" (or another name) whose prototype lives in a scene that never runs.
    engine::TemplateRef makeTemplate(const std::string& name, float returnAfter = 0.0f,
                                     const std::string& returnTo = "") {
        // One prototype scene serves every template of a test. It is made on the first call, and
        // since gtest builds a new fixture for each test, the pointer starts out null each time.
        if (!prototypes_) {
            prototypes_ = &runtime->createScene("Prototypes", -1, false);
        }
        engine::SceneObject& root = prototypes_->createObject(name);
        // Off the origin on purpose: a spawned copy found at (1, 2, 3) must have taken its place
        // from the prototype.
        root.transform().setPosition({1.0f, 2.0f, 3.0f});
        // With the default time of 0 the prototype gets no returner and `returnTo` goes unused, so
        // its copies stay out until a test returns them.
        if (returnAfter > 0.0f) {
            auto& returner = root.addComponent<PoolReturner>();
            returner.TimeBeforeCleanup = returnAfter;
            returner.poolId = returnTo;
        }
        return engine::TemplateRef("Templates/" + name,
                                   std::make_shared<engine::ObjectTemplate>(name, root));
    }

    // `id` serves twice: as the group a pool is looked up by and as the end of the asset's path,
    // so "bolts" gives "Pools/bolts".
    engine::AssetRef<const PoolObject> makePoolObject(const engine::TemplateRef& prefab, int count,
                                                      const std::string& id) {
        auto asset = std::make_shared<PoolObject>();
        asset->poolingObject = prefab;
        asset->numPreparedObjects = count;
        asset->idGroup = id;
        return {"Pools/" + id, asset};
    }

    PoolInitializator& makeInitializer(std::vector<engine::AssetRef<const PoolObject>> entries) {
        engine::SceneObject& object = scene().createObject("Pools");
        // The object is inactive while the component is added and filled, because the pools are
        // installed when it is activated. Added to an active object, the initializer could start
        // with an empty list. Callers look for their pools straight after this returns, without
        // running a frame.
        object.setActive(false);
        auto& initializer = object.addComponent<PoolInitializator>();
        initializer.poolObjects = std::move(entries);
        object.setActive(true);
        return initializer;
    }

  private:
    engine::Scene* prototypes_ = nullptr;
};

TEST_F(PoolTest, SpawningWithoutAPoolInstallsOneUnderARootNamedAfterTheTemplate) {
    // The template's name and the pool's id differ, so the root "Spark Pool" can only be named
    // after the template.
    const engine::TemplateRef spark = makeTemplate("Spark");
    engine::SceneObject* first = PoolManager::SpawnObject(spark, "sparks");
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->activeSelf());
    engine::SceneObject* root = scene().find("Spark Pool");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(first->parent(), root);
    // A pool made by a spawn starts with the one copy it hands out, so there is no spare and the
    // next spawn has to grow it.
    EXPECT_EQ(root->childCount(), 1u);
    EXPECT_TRUE(engine::approxEqual(first->transform().position(), {1.0f, 2.0f, 3.0f}));

    engine::SceneObject* second = PoolManager::SpawnObject(spark, "sparks");
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);  // the first is still out
    EXPECT_TRUE(second->activeSelf());
    EXPECT_EQ(root->childCount(), 2u);
}

TEST_F(PoolTest, APreparedPoolHandsOutItsFreeCopiesOldestFirstThenGrows) {
    makeInitializer({makePoolObject(makeTemplate("Bolt"), 3, "bolts")});
    engine::SceneObject* root = scene().find("Bolt Pool");
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->childCount(), 3u);
    // Noted before the first spawn, so that a copy made later can be told by its absence from this
    // list.
    std::vector<engine::SceneObject*> copies;
    for (std::size_t i = 0; i < 3; ++i) {
        copies.push_back(&root->child(i));
        EXPECT_FALSE(copies.back()->activeSelf());
    }
    const engine::TemplateRef none;  // the pool exists, so the template is not needed
    // Three copies were prepared but only two can be spawned: copy 0 was taken at installation and
    // not given back, so the hand-out starts at index 1.
    EXPECT_EQ(PoolManager::SpawnObject(none, "bolts"), copies[1]);
    EXPECT_EQ(PoolManager::SpawnObject(none, "bolts"), copies[2]);
    // Nothing is free now, and the call brings an empty template, so the fourth copy has to come
    // from the template the pool was installed with.
    engine::SceneObject* fourth = PoolManager::SpawnObject(none, "bolts");
    ASSERT_NE(fourth, nullptr);
    EXPECT_EQ(std::find(copies.begin(), copies.end(), fourth), copies.end());
    EXPECT_EQ(root->childCount(), 4u);
    EXPECT_FALSE(copies[0]->activeSelf());  // the installer's own copy stays out, inactive

    PoolManager::BackToPool(*copies[1], "bolts");
    EXPECT_FALSE(copies[1]->activeSelf());
    // The returned copy is the only free one, and reusing it goes before growing the pool.
    EXPECT_EQ(PoolManager::SpawnObject(none, "bolts"), copies[1]);
    EXPECT_TRUE(copies[1]->activeSelf());
}

TEST_F(PoolTest, BackToPoolIgnoresUnknownIdsAndFreesNoForeignObject) {
    const engine::TemplateRef spark = makeTemplate("Spark");
    engine::SceneObject* pooled = PoolManager::SpawnObject(spark, "sparks");
    ASSERT_NE(pooled, nullptr);
    engine::SceneObject& stranger = scene().createObject("Stranger");

    // An unknown id leaves the object wholly untouched, still active.
    PoolManager::BackToPool(*pooled, "nobody");
    EXPECT_TRUE(pooled->activeSelf());

    // With a known id the object is switched off even though the pool does not own it, but no
    // entry becomes free. The count stays 0 because the pool's own copy is still out.
    PoolManager::BackToPool(stranger, "sparks");
    EXPECT_FALSE(stranger.activeSelf());
    EXPECT_EQ(PoolManager::FindPool("sparks")->FreeCount(), 0u);
    // With no free entry the pool has to grow, so this is a third object, neither the stranger nor
    // the copy already out.
    engine::SceneObject* next = PoolManager::SpawnObject(spark, "sparks");
    EXPECT_NE(next, &stranger);
    EXPECT_NE(next, pooled);
}

TEST_F(PoolTest, AnIdInstalledTwiceStopsTheInitializerThereWithOneErrorNamingIt) {
    engine::ScopedLogCapture capture;
    // The first entry installs, the second repeats its id and ends the run, and the third is not
    // reached although its own id is new. Pools installed before the clash stay.
    makeInitializer({makePoolObject(makeTemplate("Bolt"), 2, "bolts"),
                     makePoolObject(makeTemplate("Orb"), 2, "bolts"),
                     makePoolObject(makeTemplate("Flash"), 2, "flashes")});
    EXPECT_EQ(capture.sink().count(engine::LogSeverity::Error), 1u);
    EXPECT_TRUE(capture.sink().contains(engine::LogSeverity::Error, "\"bolts\""));
    EXPECT_NE(scene().find("Bolt Pool"), nullptr);
    EXPECT_EQ(scene().find("Orb Pool"), nullptr);
    EXPECT_EQ(PoolManager::FindPool("flashes"), nullptr);
}

TEST_F(PoolTest, APoolNeverHandsOutAnObjectThatWentWithAnEarlierScene) {
    const engine::TemplateRef spark = makeTemplate("Spark");
    engine::Scene& first = runtime->createScene("First");
    runtime->setActiveScene(first);
    engine::SceneObject* old = PoolManager::SpawnObject(spark, "sparks");
    ASSERT_NE(old, nullptr);
    // Returned before its scene goes, so the pool holds a free entry whose object is about to die.
    // That entry is what the next spawn would pick if dead objects were not passed over.
    PoolManager::BackToPool(*old, "sparks");
    // A tracking reference, since a raw pointer could not tell whether its object still exists.
    engine::Ref<engine::SceneObject> oldRef = old;

    // The main scene becomes active again before the unload, so the next spawn has a living scene
    // to place its copy in.
    runtime->setActiveScene(main);
    runtime->unloadScene(first);
    ASSERT_FALSE(oldRef.alive());
    engine::SceneObject* fresh = PoolManager::SpawnObject(spark, "sparks");
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh->activeInHierarchy());
    EXPECT_EQ(fresh->scene(), &main);
    // The earlier root went with the unloaded scene, so the fresh copy needs a new one of the same
    // name.
    EXPECT_EQ(fresh->parent()->name(), "Spark Pool");
}

TEST_F(PoolTest, AReturnerHandsItsObjectBackAfterItsGameTimeAndStartsOverOnEachActivation) {
    const engine::TemplateRef flash = makeTemplate("Flash", 0.5f, "flashes");
    // Two copies, because the installer keeps one out: that leaves exactly one to spawn, and the
    // same one again after its return.
    makeInitializer({makePoolObject(flash, 2, "flashes")});
    engine::SceneObject* out = PoolManager::SpawnObject(flash, "flashes");
    ASSERT_NE(out, nullptr);
    frames(20, 0.02f);  // 0.4 s
    EXPECT_TRUE(out->activeSelf());
    // The time scale is global, so it has to be set back to 1 before the wait can go on.
    engine::Time::setTimeScale(0.0f);
    frames(50, 0.02f);  // paused: the wait stands still
    EXPECT_TRUE(out->activeSelf());
    engine::Time::setTimeScale(1.0f);
    // 0.4 s before the pause, nothing during it, and 6 x 0.02 = 0.12 s now make 0.52 s, just past
    // the wait of 0.5 s.
    frames(6, 0.02f);
    EXPECT_FALSE(out->activeSelf());
    EXPECT_EQ(PoolManager::FindPool("flashes")->FreeCount(), 1u);

    // Taken off early and sent out again: the new wait is a whole one.
    ASSERT_EQ(PoolManager::SpawnObject(flash, "flashes"), out);
    // 0.2 s of the new wait pass before the object is switched off and on. Had the wait carried
    // on, the next 20 frames would bring it to 0.6 s and the object would be gone; started over,
    // it stands at 0.4 s, and 6 more frames end it at 0.52 s.
    frames(10, 0.02f);
    out->setActive(false);
    out->setActive(true);
    frames(20, 0.02f);
    EXPECT_TRUE(out->activeSelf());
    frames(6, 0.02f);
    EXPECT_FALSE(out->activeSelf());
}

TEST_F(PoolTest, AnEffectBackFromItsPoolShowsOnlyItsOwnFreshBurst) {
    engine::SceneObject& root =
        runtime->createScene("BlastPrototype", -1, false).createObject("Blast");
    auto& returner = root.addComponent<PoolReturner>();
    returner.TimeBeforeCleanup = 0.3f;
    returner.poolId = "blasts";
    auto& prototypeSparks = root.addComponent<engine::ParticleSystem>();
    // With a rate of 0 the burst is the only source of sparks, so the count must be exactly 24.
    // Their 2 s life outlasts the 0.3 s before the return, so they cannot have died of age by
    // then.
    prototypeSparks.burst = 24;
    prototypeSparks.rate = 0.0f;
    prototypeSparks.lifetime = 2.0f;
    const engine::TemplateRef blast("Templates/Blast",
                                    std::make_shared<engine::ObjectTemplate>("Blast", root));
    // The installer keeps the single prepared copy, so the spawn below grows the pool. That second
    // copy is later the only free one, which is why the next spawn must give it back.
    makeInitializer({makePoolObject(blast, 1, "blasts")});
    engine::SceneObject* out = PoolManager::SpawnObject(blast, "blasts");
    ASSERT_NE(out, nullptr);
    auto* sparks = out->getComponent<engine::ParticleSystem>();
    ASSERT_NE(sparks, nullptr);
    frames(2, 0.02f);
    EXPECT_EQ(sparks->particleCount(), 24u);
    // 22 frames in all are 0.44 s: past the return at 0.3 s, well short of the sparks' 2 s. The
    // count of 0 below therefore comes from the return and not from ageing.
    frames(20, 0.02f);  // the returner hands it back while its sparks still live
    ASSERT_FALSE(out->activeSelf());
    EXPECT_EQ(sparks->particleCount(), 0u);

    // Moved while it is in the pool, far beyond the tolerance of 1 used below, so a spark kept
    // from the first burst would stand out. The spawn leaves this position as it is.
    out->transform().setPosition({40.0f, 0.0f, 0.0f});
    ASSERT_EQ(PoolManager::SpawnObject(blast, "blasts"), out);
    // A single frame lets the new burst appear without giving its sparks time to drift far from x
    // = 40.
    frames(1, 0.02f);
    ASSERT_EQ(sparks->particleCount(), 24u);
    for (const engine::Particle& p : sparks->particles()) {
        EXPECT_NEAR(p.position.x, 40.0f, 1.0f) << "a spark of the earlier blast";
    }
}

TEST_F(PoolTest, TheGenericRegistryBuildsGrowsAndRefusesRepeats) {
    using Registry = AbstactPoolManager<std::shared_ptr<int>>;
    // Counts the factory's calls and gives each object its call number, so a value tells which
    // call made it.
    int made = 0;
    auto factory = [&made] { return std::make_shared<int>(++made); };

    // A missing pool is made with one object, which is the one handed out.
    auto first = Registry::GetFromPool("numbers", nullptr, factory);
    EXPECT_EQ(*first, 1);
    auto second = Registry::GetFromPool("numbers", nullptr, factory);
    EXPECT_EQ(*second, 2);
    EXPECT_NE(first, second);
    Registry::BackToPool("numbers", first);
    Registry::BackToPool("numbers", std::make_shared<int>(99));  // foreign: ignored
    EXPECT_EQ(Registry::GetFromPool("numbers", nullptr, factory), first);
    // Two objects from two factory calls: the reused first one added nothing, and neither did the
    // foreign 99.
    EXPECT_EQ(Registry::Find("numbers")->Count(), 2u);

    // A list pool hands out its objects in list order, then grows with the caller's factory.
    auto a = std::make_shared<int>(10);
    auto b = std::make_shared<int>(20);
    // Both listed objects are free at once; unlike the installer of scene pools, this call keeps
    // none for itself.
    ASSERT_TRUE(Registry::CreateNewPool("listed", {a, b}).ok());
    EXPECT_EQ(Registry::GetFromPool("listed", nullptr, factory), a);
    EXPECT_EQ(Registry::GetFromPool("listed", nullptr, factory), b);
    auto grown = Registry::GetFromPool("listed", nullptr, factory);
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(Registry::Find("listed")->Count(), 3u);

    const auto again = Registry::CreateNewPool("listed", {std::make_shared<int>(1)});
    EXPECT_FALSE(again.ok());
    EXPECT_NE(again.error().find("\"listed\""), std::string::npos);
    // A list that holds the same object twice would let it be handed out to two callers at once.
    // It is refused as a whole, and no pool stays registered under the id.
    EXPECT_FALSE(Registry::CreateNewPool("twice", {a, a}).ok());
    EXPECT_EQ(Registry::Find("twice"), nullptr);
}

TEST_F(PoolTest, TheSimplePoolTakesTheFirstInactiveCopyAndGrowsAtTheEnd) {
    engine::SceneObject& owner = scene().createObject("Capsules");
    auto& pooler = owner.addComponent<SimplePooling>();
    pooler.Prefab = makeTemplate("Capsule");
    // Here too every copy is free from the start, and the copies hang directly under the owner,
    // without a pool root between them.
    pooler.PoolInstaller(2);
    ASSERT_EQ(pooler.Pool.size(), 2u);
    EXPECT_EQ(pooler.Pool[0]->parent(), &owner);

    EXPECT_EQ(pooler.Spawn(), pooler.Pool[0].get());
    EXPECT_EQ(pooler.Spawn(), pooler.Pool[1].get());
    engine::SceneObject* third = pooler.Spawn();
    ASSERT_EQ(pooler.Pool.size(), 3u);
    EXPECT_EQ(third, pooler.Pool[2].get());
    EXPECT_TRUE(third->activeSelf());
    pooler.BackToPool(*pooler.Pool[0]);
    // Copies 1 and 2 are still active, so the search stops at slot 0. A returned copy keeps its
    // slot, and the list does not grow.
    EXPECT_EQ(pooler.Spawn(), pooler.Pool[0].get());
}

TEST_F(PoolTest, OnlyTheFirstSurvivingManagerKeepsItsComponent) {
    struct Case {
        PoolManager::SceneType second;
        bool secondKept;
    };
    for (const Case& c : {Case{PoolManager::SceneType::DontDestroy, false},
                          Case{PoolManager::SceneType::OnceLoad, true}}) {
        SCOPED_TRACE(static_cast<int>(c.second));
        // The manager's instance is static and would outlive a pass of this loop; without the
        // reset, "First" would be the later manager in the second pass.
        PoolManager::reset();
        auto make = [this](const char* name, PoolManager::SceneType kind) -> engine::SceneObject& {
            engine::SceneObject& object = scene().createObject(name);
            // The kind of manager is read on activation, so it has to be set while the object is
            // still inactive.
            object.setActive(false);
            object.addComponent<PoolManager>().TypeLoad = kind;
            object.setActive(true);
            return object;
        };
        engine::SceneObject& first = make("First", PoolManager::SceneType::DontDestroy);
        engine::SceneObject& second = make("Second", c.second);
        frames(1);
        EXPECT_EQ(PoolManager::Instance(), first.getComponent<PoolManager>());
        EXPECT_EQ(first.scene(), &runtime->persistentScene());
        // A second DontDestroy manager loses its component, while a OnceLoad one keeps it without
        // taking over as the instance.
        EXPECT_EQ(second.getComponent<PoolManager>() != nullptr, c.secondKept);
        EXPECT_EQ(second.scene(), &main);  // its object stays either way
    }
}

TEST_F(PoolTest, APoolDescriptionWithACountOutOfRangeIsRefusedNamingTheField) {
    struct Case {
        const char* name;
        const char* fields;
        const char* named;  // empty: it loads
    };
    // A count of 0 is valid and marks the low end, with -1 just below it. The upper limit is only
    // shown to lie under 1000000, not where it is.
    const Case cases[] = {
        {"Fine", R"("poolingObject": "Templates/Dot", "idGroup": "dots", "numPreparedObjects": 3)",
         ""},
        {"NoCopies",
         R"("poolingObject": "Templates/Dot", "idGroup": "dots", "numPreparedObjects": 0)", ""},
        {"Negative",
         R"("poolingObject": "Templates/Dot", "idGroup": "d", "numPreparedObjects": -1)",
         "numPreparedObjects"},
        {"Huge",
         R"("poolingObject": "Templates/Dot", "idGroup": "d", "numPreparedObjects": 1000000)",
         "numPreparedObjects"},
    };
    const std::filesystem::path root =
        std::filesystem::path(::testing::TempDir()) / "arena-pool-objects";
    // Clears what an interrupted run may have left, so that only the files written below are read.
    std::filesystem::remove_all(root);
    auto write = [&root](const std::string& path, const std::string& text) {
        std::filesystem::create_directories((root / path).parent_path());
        // The stream is a temporary, closed at the end of this statement, so the text is on disk
        // before anything loads it.
        std::ofstream(root / path) << text;
    };
    // The template all cases name has to exist, so that the count is the only thing a description
    // can be refused for.
    write("resources/Templates/Dot.json", R"({"object": {"name": "Dot"}})");
    for (const Case& c : cases) {
        write(std::string("resources/Pools/") + c.name + ".json",
              std::string(R"({"type": "PoolObject", )") + c.fields + "}");
    }
    engine::Resources resources(*runtime, root);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case, so the error counts start from zero.
        engine::ScopedLogCapture capture;
        const auto loaded = resources.loadConfig<PoolObject>(std::string("Pools/") + c.name);
        if (std::string(c.named).empty()) {
            EXPECT_NE(loaded, nullptr);
            EXPECT_EQ(capture.sink().count(engine::LogSeverity::Error), 0u);
        } else {
            EXPECT_EQ(loaded, nullptr);
            EXPECT_EQ(capture.sink().count(engine::LogSeverity::Error), 1u);
            EXPECT_TRUE(capture.sink().contains(engine::LogSeverity::Error,
                                                std::string("\"") + c.named + "\""));
        }
    }
    std::filesystem::remove_all(root);
}

TEST(PoolBenchScene, LoadsCleanAndInstallsItsPool) {
    engine::Runtime runtime;
    setUpGame();
    engine::Resources resources(runtime, ARENA_CONTENT_DIR);
    engine::SceneManager scenes(runtime, resources);
    engine::ScopedLogCapture capture;
    ASSERT_TRUE(scenes.loadSceneNow("Pooling")) << capture.sink().entries().front().message;
    runtime.frame(1.0f / 60.0f);
    // Whatever was logged fails the test, whatever its severity, and each message is reported
    // rather than just the first.
    for (const engine::LogEntry& entry : capture.sink().entries()) {
        ADD_FAILURE() << entry.message;
    }
    const auto* data =
        resources.loadConfig<ReviVar::Extensions::DataForPool>("Pooling/Cubes").get();
    ASSERT_NE(data, nullptr);
    const auto* pool = PoolManager::FindPool(data->idGroup);
    ASSERT_NE(pool, nullptr);
    // An exact match: installing makes the described number of copies and no extra one.
    EXPECT_EQ(pool->Count(), static_cast<std::size_t>(data->numPreparedObjects));
    auto* simple = runtime.findObjectOfType<SimplePooling>();
    ASSERT_NE(simple, nullptr);
    EXPECT_FALSE(simple->Pool.empty());
}

TEST(PoolBenchScene, HoldingAButtonSpawnsOnePerPhysicsStepAndTheyComeBackAfterTheirTime) {
    engine::Runtime runtime;
    setUpGame();
    engine::PhysicsSystem physics(runtime);
    engine::InputSystem input(runtime);
    auto& script = input.addBackend<engine::ScriptedInput>();
    engine::Resources resources(runtime, ARENA_CONTENT_DIR);
    engine::SceneManager scenes(runtime, resources);
    ASSERT_TRUE(scenes.loadSceneNow("Pooling"));
    runtime.frame(engine::Time::FIXED_STEP);
    const auto* cubes =
        resources.loadConfig<ReviVar::Extensions::DataForPool>("Pooling/Cubes").get();
    ASSERT_NE(cubes, nullptr);
    auto* capsules = runtime.findObjectOfType<SimplePooling>();
    ASSERT_NE(capsules, nullptr);
    auto out = [](const auto& objects) {
        int active = 0;
        for (const auto& object : objects) {
            active += object->activeSelf() ? 1 : 0;
        }
        return active;
    };
    // Counts active objects rather than those not free, since a copy an installer keeps for itself
    // is out but inactive.
    auto cubesOut = [&] {
        int active = 0;
        for (const auto& entry : PoolManager::FindPool(cubes->idGroup)->Entries()) {
            active += entry.ItemObject->activeSelf() ? 1 : 0;
        }
        return active;
    };

    // The right button feeds the pool manager's cubes, the left one the simple pool's capsules.
    script.play(engine::InputScript()
                    .atFrame(0)
                    .mouseButtonDown(engine::MouseButton::Right)
                    .mouseButtonDown(engine::MouseButton::Left)
                    .atFrame(10)
                    .mouseButtonUp(engine::MouseButton::Right)
                    .mouseButtonUp(engine::MouseButton::Left));
    // The buttons are down from frame 0 and released at frame 10, which gives 10 steps and so 10
    // spawns of each kind. The two frames after that show that letting go stops the spawning.
    for (int i = 0; i < 12; ++i) {
        runtime.frame(engine::Time::FIXED_STEP);  // one physics step each
    }
    EXPECT_EQ(cubesOut(), 10);
    EXPECT_EQ(out(capsules->Pool), 10);
    EXPECT_EQ(PoolManager::FindPool(cubes->idGroup)->Count(),
              static_cast<std::size_t>(cubes->numPreparedObjects));  // no growth needed

    // The last objects came out only about two frames before this loop, so it has to cover nearly
    // their whole wait as well.
    for (int i = 0; i < 160; ++i) {  // past their 3 s
        runtime.frame(engine::Time::FIXED_STEP);
    }
    EXPECT_EQ(cubesOut(), 0);
    EXPECT_EQ(out(capsules->Pool), 0);
}

}  // namespace
