/*
 * Loads object templates from JSON and checks that the physics components come out with the
 * settings written there, and that a bad setting makes the load fail.
 */
#include "engine/physics/physics_types.hpp"

#include <gtest/gtest.h>

#include "../content/content_fixture.hpp"
#include "engine/content/object_template.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"

namespace engine::testing {
namespace {

using PhysicsTypesTest = ContentTest;

TEST_F(PhysicsTypesTest, BodiesAndCollidersReadTheirSettingsFromTemplates) {
    // The type names in the JSON can be resolved only once they are registered, so this comes
    // before the first load.
    registerPhysicsTypes();
    write("resources/Templates/Crate.json", R"({"object": {"name": "Crate", "components": [
        {"type": "Rigidbody", "fields": {"mass": 4, "useGravity": false,
                                         "constraints": ["FreezeRotation", "FreezePositionY"],
                                         "collisionDetectionMode": "Continuous"}},
        {"type": "BoxCollider", "fields": {"size": [2, 1, 2], "center": [0, 0.5, 0]}},
        {"type": "SphereCollider", "fields": {"radius": 3, "isTrigger": true}},
        {"type": "CapsuleCollider", "fields": {"radius": 0.4, "height": 1.8}}]}})");
    auto crate = resources().loadTemplate("Templates/Crate");
    ASSERT_TRUE(crate);
    const SceneObject& object = crate->prototype();
    const Rigidbody& body = *object.getComponent<Rigidbody>();
    EXPECT_EQ(body.mass(), 4.0f);
    EXPECT_FALSE(body.useGravity());
    // The JSON lists flag names in an array, and the loader joins them into one value with a
    // bitwise or.
    EXPECT_EQ(body.constraints(),
              RigidbodyConstraints::FreezeRotation | RigidbodyConstraints::FreezePositionY);
    EXPECT_EQ(body.collisionDetectionMode(), CollisionDetectionMode::Continuous);
    EXPECT_EQ(object.getComponent<BoxCollider>()->size(), (Vector3{2, 1, 2}));
    EXPECT_TRUE(object.getComponent<SphereCollider>()->isTrigger());
    // 1.8 has no exact binary form; the comparison holds because the field is rounded to the same
    // float as the literal.
    EXPECT_EQ(object.getComponent<CapsuleCollider>()->height(), 1.8f);

    // Must exist before the bad template is loaded, to catch the error logged during the load.
    ScopedLogCapture capture;
    write("resources/Templates/Bad.json", R"({"object": {"name": "Bad", "components": [
        {"type": "Rigidbody", "fields": {"constraints": ["FreezeTime"]}}]}})");
    // One unknown flag name rejects the whole template instead of being skipped, and the log names
    // the culprit.
    EXPECT_FALSE(resources().loadTemplate("Templates/Bad"));
    EXPECT_TRUE(capture.sink().contains(LogSeverity::Error, "FreezeTime"));
}

}  // namespace
}  // namespace engine::testing
