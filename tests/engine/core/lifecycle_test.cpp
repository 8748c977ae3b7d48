/*
 * Checks which component hooks run, and in what order, as scene objects are created, activated,
 * copied, moved between scenes and destroyed. Recorder components write their hooks into one
 * shared journal; a test acts on the runtime, compares the journal with an exact list and empties
 * it for the next step. Created, enabled and disabled show up as soon as the causing call returns,
 * while start and update need a frame, so tests run frames() before looking for those. Tests that
 * instantiate keep a TestCopier alive, since it supplies the copying of their component types.
 */
#include <gtest/gtest.h>

#include "../engine_fixture.hpp"
#include "engine/core/time.hpp"
#include "test_copier.hpp"

namespace engine::testing {
namespace {

using Journal = std::vector<std::string>;

class LifecycleTest : public EngineTest {
  protected:
    // Recorders hold a pointer to this vector, so it must keep its address and outlive the
    // runtime. The fixture's TearDown() destroys the runtime before this member goes; an override
    // here would have to call it.
    Journal journal;
    Recorder& record(SceneObject& object, const std::string& name) {
        return object.addComponent<Recorder>(journal, name);
    }
    // Hands over the entries and leaves the same vector empty, so the Recorders' pointers stay
    // good and the next expectation sees only hooks run since this call.
    Journal take() { return std::exchange(journal, {}); }
};

TEST_F(LifecycleTest, ComponentOnActiveObjectIsCreatedAtOnceAndStartsBeforeItsFirstUpdate) {
    SceneObject& object = main.createObject("a");
    Recorder& a = record(object, "a");
    EXPECT_EQ(take(), (Journal{"a:created", "a:enabled"}));
    EXPECT_FALSE(a.started());
    frames(1);
    EXPECT_EQ(take(), (Journal{"a:start"}));
    EXPECT_EQ(a.updates, 1);
    frames(2);
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(a.updates, 3);
}

TEST_F(LifecycleTest, InactiveObjectRunsNoHooksUntilActivated) {
    SceneObject& object = main.createObject("a");
    object.setActive(false);
    Recorder& a = record(object, "a");
    frames(2);
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(a.updates, 0);
    object.setActive(true);
    EXPECT_EQ(take(), (Journal{"a:created", "a:enabled"}));
    frames(1);
    EXPECT_EQ(take(), (Journal{"a:start"}));
    object.setActive(false);
    object.setActive(true);
    EXPECT_EQ(take(), (Journal{"a:disabled", "a:enabled"}));  // created and start run once
}

TEST_F(LifecycleTest, DisabledComponentIsCreatedButNotEnabledOrStarted) {
    SceneObject& object = main.createObject("a");
    // The object is deactivated first because adding to an active one would run created and
    // enabled inside addComponent(), before setEnabled(false) could take effect.
    object.setActive(false);
    Recorder& a = record(object, "a");
    a.setEnabled(false);
    object.setActive(true);
    frames(2);
    EXPECT_EQ(take(), (Journal{"a:created"}));
    EXPECT_EQ(a.updates, 0);
    // Enabling runs its hook at once, but start waits for the next frame, which also brings the
    // first update: the count goes from 0 to 1 and stays there once disabled.
    a.setEnabled(true);
    EXPECT_EQ(take(), (Journal{"a:enabled"}));
    frames(1);
    EXPECT_EQ(take(), (Journal{"a:start"}));
    EXPECT_EQ(a.updates, 1);
    a.setEnabled(false);
    frames(1);
    EXPECT_EQ(take(), (Journal{"a:disabled"}));
    EXPECT_EQ(a.updates, 1);
}

TEST_F(LifecycleTest, ActivationWalksParentsBeforeChildrenAndDeactivationReachesDescendants) {
    SceneObject& parent = main.createObject("parent");
    parent.setActive(false);
    SceneObject& child = main.createObject("child", &parent);
    SceneObject& grandchild = main.createObject("grandchild", &child);
    SceneObject& sibling = main.createObject("sibling", &parent);
    record(parent, "parent");
    record(child, "child");
    record(grandchild, "grandchild");
    record(sibling, "sibling");
    EXPECT_TRUE(take().empty());

    parent.setActive(true);
    // The walk is depth first, in creation order among siblings: grandchild comes up before
    // sibling, and an object is both created and enabled before the walk moves on.
    EXPECT_EQ(take(), (Journal{"parent:created", "parent:enabled", "child:created", "child:enabled",
                               "grandchild:created", "grandchild:enabled", "sibling:created",
                               "sibling:enabled"}));
    EXPECT_TRUE(grandchild.activeInHierarchy());

    // Clears the child's own flag and no other: the grandchild gets its disabled hook and leaves
    // the active hierarchy, yet activeSelf() stays true for it.
    child.setActive(false);
    EXPECT_EQ(take(), (Journal{"child:disabled", "grandchild:disabled"}));
    EXPECT_TRUE(grandchild.activeSelf());
    EXPECT_FALSE(grandchild.activeInHierarchy());

    parent.setActive(false);
    EXPECT_EQ(take(), (Journal{"parent:disabled", "sibling:disabled"}));
    parent.setActive(true);  // the child stays inactive by its own flag
    EXPECT_EQ(take(), (Journal{"parent:enabled", "sibling:enabled"}));
}

TEST_F(LifecycleTest, NewSceneCreatesEveryObjectBeforeAnyStarts) {
    // Passing false keeps the scene from going live, so its objects gather components without
    // running hooks until makeLive().
    Scene& loaded = runtime->createScene("Loaded", 1, false);
    for (const char* name : {"a", "b", "c"}) {
        record(loaded.createObject(name), name);
    }
    EXPECT_TRUE(take().empty());
    runtime->makeLive(loaded);
    // Created and enabled run as a pair per object, so b is not yet created when a is enabled; the
    // starts wait for a frame, when c is up too.
    EXPECT_EQ(take(), (Journal{"a:created", "a:enabled", "b:created", "b:enabled", "c:created",
                               "c:enabled"}));
    frames(1);
    EXPECT_EQ(take(), (Journal{"a:start", "b:start", "c:start"}));
}

// Keeping a root takes it out of the scene's root list while makeLive() is still going through the
// roots. A walk by position would then miss a neighbour: with music gone from place 0, windows
// slides into it and a step to place 1 lands on camera.
TEST_F(LifecycleTest, ARootKeptAcrossLoadsAsItIsCreatedLeavesTheOthersToComeUp) {
    // As the music player does, first in a scene file.
    struct KeptWhenCreated : Component {
        void onCreated() override { Runtime::current().keepAcrossLoads(object()); }
    };
    Scene& loaded = runtime->createScene("Loaded", 1, false);
    loaded.createObject("music").addComponent<KeptWhenCreated>();
    for (const char* name : {"windows", "camera"}) {
        record(loaded.createObject(name), name);
    }
    runtime->makeLive(loaded);
    EXPECT_EQ(take(),
              (Journal{"windows:created", "windows:enabled", "camera:created", "camera:enabled"}));
    EXPECT_EQ(loaded.rootCount(), 2u);
}

TEST_F(LifecycleTest, HookThatDeactivatesItsOwnObjectLeavesAConsistentState) {
    struct SelfDeactivating : Component {
        void onEnabled() override { object().setActive(false); }
    };
    SceneObject& object = main.createObject("a");
    object.setActive(false);
    // The order of the two components matters: the self-deactivating one is added first, so its
    // hook runs before the Recorder has been created.
    object.addComponent<SelfDeactivating>();
    Recorder& after = record(object, "after");
    object.setActive(true);
    EXPECT_FALSE(object.activeInHierarchy());
    EXPECT_FALSE(after.isActiveAndEnabled());
    // The nested deactivation took over before the second component was reached.
    EXPECT_TRUE(take().empty());
    object.setActive(true);
    EXPECT_TRUE(take().empty());
    EXPECT_FALSE(object.activeSelf());
}

TEST_F(LifecycleTest, InstantiatingCopiesHierarchyAndRunsHooksOnlyWhenActive) {
    TestCopier copier;
    // The copy is default-constructed, with a null journal_, so the pointer must be copied before
    // its first hook writes through it. The updates count is left out and starts at 0 in the copy.
    copier.add<Recorder>([](const Recorder& original, Recorder& copy) {
        copy.journal_ = original.journal_;
        copy.name_ = original.name_;
    });
    SceneObject& original = main.createObject("enemy");
    original.setLayer(10);
    original.transform().setLocalPosition({1, 2, 3});
    record(original, "enemy");
    SceneObject& gun = main.createObject("gun", &original);
    record(gun, "gun");
    take();

    SceneObject* copy = runtime->instantiate(original);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(take(), (Journal{"enemy:created", "enemy:enabled", "gun:created", "gun:enabled"}));
    EXPECT_EQ(copy->name(), "enemy");
    EXPECT_EQ(copy->layer(), 10);
    EXPECT_EQ(copy->transform().position(), (Vector3{1, 2, 3}));
    ASSERT_NE(copy->findChild("gun"), nullptr);
    EXPECT_NE(copy->findChild("gun")->getComponent<Recorder>(), gun.getComponent<Recorder>());

    // An inactive original gives an inactive copy. Though the original has been created already,
    // its copy has not, so the first activation runs created as well as enabled.
    original.setActive(false);
    take();
    SceneObject* inactiveCopy = runtime->instantiate(original);
    ASSERT_NE(inactiveCopy, nullptr);
    EXPECT_FALSE(inactiveCopy->activeSelf());
    EXPECT_TRUE(take().empty());
    inactiveCopy->setActive(true);
    EXPECT_EQ(take(), (Journal{"enemy:created", "enemy:enabled", "gun:created", "gun:enabled"}));
}

TEST_F(LifecycleTest, InstantiatingRemapsReferencesIntoTheCopy) {
    struct Aim : Component {
        Ref<SceneObject> muzzle;
        Ref<SceneObject> world;
        // Runs on the copy after its fields were filled, when both references still name the
        // original's targets. remap() swaps a reference into the copied hierarchy for its
        // counterpart, here the new muzzle, and gives back one that points outside, here world, as
        // it was.
        void remapReferences(const CloneMap& map) override {
            muzzle = map.remap(muzzle);
            world = map.remap(world);
        }
    };
    TestCopier copier;
    copier.add<Aim>([](const Aim& original, Aim& copy) {
        copy.muzzle = original.muzzle;
        copy.world = original.world;
    });
    SceneObject& outside = main.createObject("outside");
    SceneObject& original = main.createObject("enemy");
    SceneObject& muzzle = main.createObject("muzzle", &original);
    Aim& aim = original.addComponent<Aim>();
    aim.muzzle = &muzzle;
    aim.world = &outside;

    SceneObject* copy = runtime->instantiate(original);
    ASSERT_NE(copy, nullptr);
    Aim* copied = copy->getComponent<Aim>();
    EXPECT_EQ(copied->muzzle.get(), copy->findChild("muzzle"));
    EXPECT_EQ(copied->world.get(), &outside);
}

TEST_F(LifecycleTest, ObjectWithAComponentThatCannotBeCopiedIsNotInstantiated) {
    struct Unique : Component {
        std::unique_ptr<int> owned;
    };
    TestCopier copier;  // it knows no Unique
    SceneObject& original = main.createObject("original");
    // The copier's finder returns null for a type without an entry, and one such component makes
    // instantiate() give up on the whole object, leaving no half-built root in the scene.
    original.addComponent<Unique>();
    const std::size_t roots = main.rootCount();
    EXPECT_EQ(runtime->instantiate(original), nullptr);
    EXPECT_EQ(main.rootCount(), roots);
}

TEST_F(LifecycleTest, DestroyIsDeferredToTheEndOfTheFrame) {
    struct Destroyer : Component {
        Ref<SceneObject> target;
        void update() override {
            if (target) {
                Runtime::current().destroy(*target);
            }
        }
    };
    SceneObject& killer = main.createObject("killer");
    SceneObject& victim = main.createObject("victim");
    Recorder& recorder = record(victim, "victim");
    main.createObject("child", &victim);
    frames(1);
    take();
    killer.addComponent<Destroyer>().target = &victim;
    const Ref<SceneObject> victimRef(&victim);
    const Ref<Recorder> recorderRef(&recorder);
    frames(1);  // the destroyer starts and destroys during this frame's updates
    EXPECT_FALSE(victimRef);
    EXPECT_FALSE(recorderRef);
    EXPECT_TRUE(recorderRef.expired());
    EXPECT_EQ(take(), (Journal{"victim:disabled", "victim:destroyed"}));
    EXPECT_EQ(main.find("victim"), nullptr);
}

// The victim first updates once in a frame of its own, count 1. In the next frame the destroyer
// runs before it. With destroy() the victim still gets that frame's update, count 2, and is gone
// by the frame's end; with destroyImmediate() it is gone before its turn, count 1. A further frame
// changes neither.
TEST_F(LifecycleTest, ObjectDestroyedDuringUpdatesUpdatesThatFrameOnlyWhenDeferred) {
    struct Destroyer : Component {
        Ref<SceneObject> target;
        bool immediate = false;
        void update() override {
            if (!target) {
                return;
            }
            if (immediate) {
                Runtime::current().destroyImmediate(*target);
            } else {
                Runtime::current().destroy(*target);
            }
        }
    };
    struct Counter : Component {
        int* count = nullptr;
        void update() override { ++*count; }
    };
    for (bool immediate : {false, true}) {
        SCOPED_TRACE(immediate ? "immediate" : "deferred");
        SceneObject& killer = main.createObject("killer");
        Destroyer& destroyer = killer.addComponent<Destroyer>();
        destroyer.immediate = immediate;
        frames(1);  // the destroyer now updates before anything created later
        int updates = 0;
        SceneObject& victim = main.createObject("victim");
        victim.addComponent<Counter>().count = &updates;
        frames(1);
        ASSERT_EQ(updates, 1);
        const Ref<SceneObject> victimRef(&victim);
        destroyer.target = &victim;
        frames(1);
        EXPECT_FALSE(victimRef);
        EXPECT_EQ(updates, immediate ? 1 : 2);
        frames(1);
        EXPECT_EQ(updates, immediate ? 1 : 2);
        runtime->destroyImmediate(killer);
    }
}

// Destruction mirrors creation: a component whose object was never active has had no created hook
// and gets neither disabled nor destroyed. destroyImmediate() runs the hooks before it returns, so
// no frame is needed.
TEST_F(LifecycleTest, DestroyedHookRunsOnlyForCreatedComponents) {
    SceneObject& never = main.createObject("never");
    never.setActive(false);
    record(never, "never");
    SceneObject& once = main.createObject("once");
    record(once, "once");
    take();
    runtime->destroyImmediate(never);
    runtime->destroyImmediate(once);
    EXPECT_EQ(take(), (Journal{"once:disabled", "once:destroyed"}));
}

TEST_F(LifecycleTest, DestroyingAComponentLeavesItsObject) {
    SceneObject& object = main.createObject("a");
    Recorder& recorder = record(object, "a");
    take();
    frames(1);
    take();
    runtime->destroy(recorder);
    EXPECT_EQ(object.getComponent<Recorder>(), &recorder);
    frames(1);
    EXPECT_EQ(take(), (Journal{"a:disabled", "a:destroyed"}));
    EXPECT_EQ(object.getComponent<Recorder>(), nullptr);
    EXPECT_EQ(object.componentCount(), 0u);
}

TEST_F(LifecycleTest, DelayedDestroyWaitsForGameTime) {
    SceneObject& object = main.createObject("a");
    const Ref<SceneObject> ref(&object);
    // At 1/60 s a frame, 25 frames make about 0.42 s, short of the 0.5 s delay, and 35 make about
    // 0.58 s, past it. The margins keep float rounding from deciding the result.
    runtime->destroy(object, 0.5f);
    frames(25);
    EXPECT_TRUE(ref);
    frames(10);
    EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, ObjectsKeptAcrossLoadsSurviveUnloadingTheirScene) {
    Scene& level = runtime->createScene("Level", 1);
    SceneObject& music = level.createObject("music");
    SceneObject& child = level.createObject("child", &music);
    record(child, "music");
    SceneObject& prop = level.createObject("prop");
    record(prop, "prop");
    take();
    runtime->keepAcrossLoads(child);  // moves the whole root
    runtime->unloadScene(level);
    // The Recorder named music sits on the child that moved. It reports nothing, so the move
    // neither disables nor recreates what it carries.
    EXPECT_EQ(take(), (Journal{"prop:disabled", "prop:destroyed"}));
    EXPECT_EQ(music.scene(), &runtime->persistentScene());
    EXPECT_TRUE(child.activeInHierarchy());
    EXPECT_EQ(runtime->findObjectOfType<Recorder>(), child.getComponent<Recorder>());
}

// Moves its own object to the persistent scene as soon as it is created.
class KeepsItself : public Component {
  public:
    KeepsItself() = default;

  protected:
    void onCreated() override { Runtime::current().keepAcrossLoads(object()); }
};

// Two roots in a row leave, so the walk must cope with the list shrinking twice before it reaches
// a root that stays.
TEST_F(LifecycleTest, RootsThatKeepThemselvesWhileALoadedSceneGoesLiveSkipNoOtherRoot) {
    Scene& loaded = runtime->createScene("Loaded", 1, false);
    loaded.createObject("loader").addComponent<KeepsItself>();
    loaded.createObject("music").addComponent<KeepsItself>();
    record(loaded.createObject("mover"), "mover");
    record(loaded.createObject("camera"), "camera");
    runtime->makeLive(loaded);
    EXPECT_EQ(take(),
              (Journal{"mover:created", "mover:enabled", "camera:created", "camera:enabled"}));
    EXPECT_EQ(runtime->persistentScene().rootCount(), 2u);
}

TEST_F(LifecycleTest, FindingComponentsOfATypeWithAndWithoutInactiveObjects) {
    SceneObject& visible = main.createObject("visible");
    Recorder& a = record(visible, "a");
    SceneObject& hidden = main.createObject("hidden");
    SceneObject& nested = main.createObject("nested", &hidden);
    Recorder& b = record(nested, "b");
    // Nested stays active by its own flag; it counts as inactive through hidden, so the searches
    // leave b out unless passed true.
    hidden.setActive(false);

    EXPECT_EQ(runtime->findObjectsOfType<Recorder>(), (std::vector<Recorder*>{&a}));
    EXPECT_EQ(runtime->findObjectsOfType<Recorder>(true), (std::vector<Recorder*>{&a, &b}));
    EXPECT_EQ(hidden.getComponentInChildren<Recorder>(), nullptr);
    EXPECT_EQ(hidden.getComponentInChildren<Recorder>(true), &b);
    EXPECT_EQ(nested.getComponentInParent<Recorder>(), &b);
    EXPECT_EQ(runtime->findObjectOfType<LifecycleTest>(), nullptr);
}

TEST_F(LifecycleTest, NewRuntimeStartsFromFreshProcessState) {
    frames(10);
    Time::setTimeScale(0.5f);
    // From here the fixture's main reference dangles, since its scene dies with this runtime.
    runtime.reset();
    runtime.emplace();
    EXPECT_EQ(Time::frameCount(), 0u);
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_EQ(runtime->activeScene(), nullptr);
    runtime->createScene("Again");  // the fixture's scene went with the old runtime
}

}  // namespace
}  // namespace engine::testing
