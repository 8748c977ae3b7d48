/*
 * Tests the scene graph through the engine fixture: component lookup, traversal order, finding by
 * name or path, reparenting, layers, references to destroyed targets, and the choice of active
 * scene. Objects are created in the fixture's main scene or in extra scenes from the runtime, then
 * changed and read back through the public calls. Where a request must be refused, a log capture
 * opened just before it counts the errors, and the test also checks that the earlier state still
 * stands.
 */
#include <gtest/gtest.h>

#include "../engine_fixture.hpp"
#include "engine/core/log.hpp"

namespace engine::testing {
namespace {

using SceneTest = EngineTest;

// Returns the names in the order forEachObject visits the objects, so a test can compare order and
// content in one step.
std::vector<std::string> names(Scene& scene, bool includeInactive) {
    std::vector<std::string> seen;
    scene.forEachObject([&](SceneObject& object) { seen.push_back(object.name()); },
                        includeInactive);
    return seen;
}

// Lookups remember where a type sits inside each kind of component: the answers must stay those of
// dynamic_cast, for an interface behind another base and for a subclass laid out differently.
class Clickable {
  public:
    virtual ~Clickable() = default;
    virtual int clicks() const { return 1; }
};
// Has neither Clickable nor Button as a base, so lookups for those on it must come back null.
class Plain : public Component {};
class Button : public Component, public Clickable {
  public:
    std::int64_t padding = 0;
};
class Counter {
  public:
    virtual ~Counter() = default;
    std::int64_t count = 0;
};
// With Counter as the first base, the Button part normally no longer starts at the front of the
// object. An offset remembered for a plain Button would then give a wrong pointer here, so the
// answer has to depend on the real class of the component.
class PaddedButton : public Counter, public Button {
  public:
    int clicks() const override { return 2; }
};

TEST_F(SceneTest, ComponentLookupsFindInterfacesAndBasesAtTheirOwnAddresses) {
    SceneObject& plainObject = main.createObject("plain");
    SceneObject& buttonObject = main.createObject("button");
    SceneObject& paddedObject = main.createObject("padded");
    Plain& plain = plainObject.addComponent<Plain>();
    Button& button = buttonObject.addComponent<Button>();
    PaddedButton& padded = paddedObject.addComponent<PaddedButton>();
    for (int pass = 0; pass < 2; ++pass) {  // the second pass answers from what was remembered
        SCOPED_TRACE(pass);
        // Misses are asked for twice as well, so a remembered miss must stay a miss.
        EXPECT_EQ(plainObject.getComponent<Clickable>(), nullptr);
        EXPECT_EQ(plainObject.getComponent<Button>(), nullptr);
        EXPECT_EQ(plainObject.getComponent<Plain>(), &plain);
        // Clickable is the second base, so its address normally differs from that of the
        // component. The static_cast applies the right adjustment, and the lookup has to arrive at
        // the same address.
        EXPECT_EQ(buttonObject.getComponent<Clickable>(), static_cast<Clickable*>(&button));
        EXPECT_EQ(buttonObject.getComponent<Plain>(), nullptr);
        EXPECT_EQ(paddedObject.getComponent<Clickable>(), static_cast<Clickable*>(&padded));
        EXPECT_EQ(paddedObject.getComponent<Button>(), static_cast<Button*>(&padded));
        EXPECT_EQ(paddedObject.getComponent<Counter>(), static_cast<Counter*>(&padded));
        // A call through the found pointer reaches the override only if the pointer really
        // addresses the Clickable part.
        EXPECT_EQ(paddedObject.getComponent<Clickable>()->clicks(), 2);
    }
}

TEST_F(SceneTest, TraversalIsDepthFirstWithParentsBeforeChildren) {
    SceneObject& a = main.createObject("a");
    SceneObject& b = main.createObject("b", &a);
    main.createObject("c", &b);
    main.createObject("d", &a).setActive(false);
    main.createObject("e");
    // c comes before d because the whole subtree of b is visited before the next child of a.
    EXPECT_EQ(names(main, true), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    EXPECT_EQ(names(main, false), (std::vector<std::string>{"a", "b", "c", "e"}));
}

TEST_F(SceneTest, FindingChildrenByNameAndPathIncludesInactiveOnes) {
    SceneObject& ui = main.createObject("UI");
    SceneObject& windows = main.createObject("Windows", &ui);
    SceneObject& pause = main.createObject("Pause", &windows);
    windows.setActive(false);
    EXPECT_EQ(ui.findChild("Windows"), &windows);
    // Each path segment names a direct child of the object found before it, and the inactive
    // Windows does not stop the search.
    EXPECT_EQ(ui.findChild("Windows/Pause"), &pause);
    EXPECT_EQ(ui.findChild("Pause"), nullptr);  // not a direct child
    EXPECT_EQ(ui.findDescendant("Pause"), &pause);
    // For a scene, the first segment names a root object.
    EXPECT_EQ(main.find("UI/Windows/Pause"), &pause);
    EXPECT_EQ(main.find("UI/Missing"), nullptr);
    EXPECT_EQ(ui.transform().find("Windows/Pause"), &pause.transform());
}

TEST_F(SceneTest, SiblingOrderCanBeChanged) {
    SceneObject& parent = main.createObject("parent");
    SceneObject& first = main.createObject("first", &parent);
    SceneObject& second = main.createObject("second", &parent);
    SceneObject& third = main.createObject("third", &parent);
    // The order becomes second, third, first.
    first.transform().setAsLastSibling();
    EXPECT_EQ(&parent.child(0), &second);
    EXPECT_EQ(&parent.child(2), &first);
    EXPECT_EQ(first.siblingIndex(), 2u);
    // From second, third, first this makes third, second, first.
    third.transform().setAsFirstSibling();
    EXPECT_EQ(&parent.child(0), &third);
}

TEST_F(SceneTest, ReparentingKeepsOrResetsTheWorldPlacement) {
    SceneObject& parent = main.createObject("parent");
    parent.transform().setPosition({10, 0, 0});
    parent.transform().setRotation(Quaternion::euler(0, 90, 0));
    parent.transform().setLocalScale({2, 2, 2});
    SceneObject& kept = main.createObject("kept");
    kept.transform().setPosition({1, 2, 3});
    SceneObject& local = main.createObject("local");
    local.transform().setLocalPosition({1, 2, 3});

    kept.setParent(&parent, true);
    EXPECT_TRUE(approxEqual(kept.transform().position(), {1, 2, 3}, 1e-4f));
    // The parent is scaled by 2, so a world scale of 1 means the local scale has been changed to
    // make up for it.
    EXPECT_TRUE(approxEqual(kept.transform().lossyScale(), {1, 1, 1}, 1e-5f));
    local.setParent(&parent, false);
    EXPECT_EQ(local.transform().localPosition(), (Vector3{1, 2, 3}));
    // Local (1, 2, 3) doubles to (2, 4, 6). The yaw of 90 turns +X to -Z and +Z to +X, giving (6,
    // 4, -2), and the parent's (10, 0, 0) is added.
    EXPECT_TRUE(approxEqual(local.transform().position(), {10 + 6, 4, -2}, 1e-4f));

    // Without a second argument the world placement is kept, and the object becomes a root of the
    // scene it was in.
    kept.setParent(nullptr);
    EXPECT_EQ(kept.parent(), nullptr);
    EXPECT_EQ(kept.scene(), &main);
    EXPECT_TRUE(approxEqual(kept.transform().position(), {1, 2, 3}, 1e-4f));
}

TEST_F(SceneTest, ReparentingUnderAnInactiveParentDeactivatesAndRefusesCycles) {
    SceneObject& hidden = main.createObject("hidden");
    hidden.setActive(false);
    SceneObject& object = main.createObject("object");
    SceneObject& child = main.createObject("child", &object);
    object.setParent(&hidden);
    EXPECT_FALSE(object.activeInHierarchy());
    EXPECT_FALSE(child.activeInHierarchy());

    ScopedLogCapture capture;
    // child sits below object, so this would close a loop. The call logs one error and leaves
    // object under hidden.
    object.setParent(&child);
    EXPECT_EQ(object.parent(), &hidden);
    EXPECT_EQ(capture.sink().count(LogSeverity::Error), 1u);
}

TEST_F(SceneTest, ParentingIntoAnotherSceneMovesTheObject) {
    Scene& other = runtime->createScene("Other");
    SceneObject& parent = other.createObject("parent");
    SceneObject& object = main.createObject("object");
    SceneObject& child = main.createObject("child", &object);
    object.setParent(&parent);
    // The subtree moves as a whole: child changes scene although only its parent was reparented.
    EXPECT_EQ(child.scene(), &other);
    EXPECT_EQ(main.rootCount(), 0u);
    runtime->unloadScene(other);
    EXPECT_EQ(runtime->sceneCount(), 2u);  // the persistent scene and Main
}

TEST_F(SceneTest, LayersOutsideTheRangeAreRefused) {
    SceneObject& object = main.createObject("o");
    ScopedLogCapture capture;
    // Both values lie just outside the range. Each logs one error and the accepted 11 logs none,
    // which gives the count of 2.
    for (int layer : {-1, 32}) {
        object.setLayer(layer);
    }
    object.setLayer(11);
    EXPECT_EQ(object.layer(), 11);
    EXPECT_EQ(capture.sink().count(LogSeverity::Error), 2u);
}

TEST_F(SceneTest, ReferencesKnowWhenTheirTargetIsGone) {
    SceneObject& object = main.createObject("o");
    struct Marker : Component {};
    Marker& marker = object.addComponent<Marker>();
    Ref<SceneObject> objectRef(&object);
    Ref<Component> markerRef(&marker);
    Ref<Marker> typed = dynamicRefCast<Marker>(markerRef);
    Ref<SceneObject> empty;
    EXPECT_EQ(typed.get(), &marker);
    // A reference that never had a target does not count as expired, so expired() tells it from
    // one whose target was destroyed.
    EXPECT_FALSE(empty.expired());
    runtime->destroyImmediate(object);
    for (bool alive : {objectRef.alive(), markerRef.alive(), typed.alive()}) {
        EXPECT_FALSE(alive);
    }
    EXPECT_TRUE(objectRef.expired());
    // Equality does not make that distinction: an expired reference equals an empty one.
    EXPECT_EQ(objectRef, empty);
}

TEST_F(SceneTest, ActiveSceneMovesOnWhenItIsUnloaded) {
    Scene& second = runtime->createScene("Second", 1);
    // Creating a scene does not make it the active one.
    EXPECT_EQ(runtime->activeScene(), &main);
    runtime->unloadScene(main);
    EXPECT_EQ(runtime->activeScene(), &second);
    // No scene is named here, so the object goes into whichever scene is active.
    SceneObject& created = runtime->createObject("x");
    EXPECT_EQ(created.scene(), &second);
}

// Misuse is logged once and refused; the running engine goes on as it was.
TEST_F(SceneTest, ASecondRuntimeIsRefusedWithOneErrorAndTheFirstStaysCurrent) {
    main.createObject("kept");
    ScopedLogCapture log;
    {
        // Lives only to the end of this block, so the checks after it also cover its destruction.
        Runtime second;
        EXPECT_EQ(&Runtime::current(), &*runtime);
    }
    EXPECT_EQ(log.sink().count(LogSeverity::Error), 1u);
    EXPECT_TRUE(log.sink().contains(LogSeverity::Error, "only one runtime"));
    ASSERT_TRUE(Runtime::exists());
    // Destroying the refused runtime must not unregister the first one.
    EXPECT_EQ(&Runtime::current(), &*runtime);
    EXPECT_NE(main.find("kept"), nullptr);
    frames(1);
}

}  // namespace
}  // namespace engine::testing
