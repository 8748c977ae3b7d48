/*
 * Checks a singleton base class through a small component of its own. Asking for the instance
 * first looks for an existing component and makes an object in the persistent scene only if there
 * is none. A component added later is destroyed together with its object.
 */
#include <gtest/gtest.h>

#include "../engine/engine_fixture.hpp"
#include "pooling/generic_singleton_class.hpp"

namespace {

class InternetChecker : public ReviVar::Extensions::GenericSingletonClass<InternetChecker> {
  public:
    InternetChecker() = default;
};

using SingletonTest = engine::testing::EngineTest;

// Looks through every scene, because a made instance lives in the persistent scene and not in the
// test's own.
int objectsNamed(engine::Runtime& runtime, const char* name) {
    int count = 0;
    for (std::size_t i = 0; i < runtime.sceneCount(); ++i) {
        runtime.scene(i).forEachObject(
            [&](engine::SceneObject& object) { count += object.name() == name ? 1 : 0; });
    }
    return count;
}

TEST_F(SingletonTest, InstanceMakesExactlyOneObjectNamedAfterTheType) {
    InternetChecker* made = InternetChecker::Instance();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->object().name(), "InternetChecker");
    EXPECT_EQ(made->object().scene(), &runtime->persistentScene());
    EXPECT_EQ(InternetChecker::Instance(), made);
    EXPECT_EQ(objectsNamed(*runtime, "InternetChecker"), 1);
}

TEST_F(SingletonTest, ALaterComponentTakesItsWholeObjectWithIt) {
    engine::SceneObject& first = scene().createObject("Checker");
    auto& kept = first.addComponent<InternetChecker>();
    engine::SceneObject& late = scene().createObject("Late");
    late.addComponent<InternetChecker>();
    engine::Ref<engine::SceneObject> lateRef = &late;
    // The late object is checked after a frame, through a reference that can tell it is gone.
    frames(1);
    EXPECT_FALSE(lateRef.alive());
    EXPECT_EQ(InternetChecker::Instance(), &kept);
}

TEST_F(SingletonTest, AnExistingComponentIsFoundBeforeOneIsMade) {
    engine::SceneObject& object = scene().createObject("Checker");
    auto& existing = object.addComponent<InternetChecker>();
    EXPECT_EQ(InternetChecker::Instance(), &existing);
    // The existing object is called "Checker", so a count of 0 proves that none was made beside
    // it.
    EXPECT_EQ(objectsNamed(*runtime, "InternetChecker"), 0);
}

}  // namespace
