#include <gtest/gtest.h>

#include "../engine_fixture.hpp"

namespace engine::testing {
namespace {

class TransformTest : public EngineTest {
  protected:
    // parent at (10, 0, 0), yawed +90, scaled 2; child at local (1, 0, 0)
    SceneObject& parent = main.createObject("parent");
    SceneObject& child = main.createObject("child", &parent);

    void SetUp() override {
        parent.transform().setLocalPosition({10, 0, 0});
        parent.transform().setLocalRotation(Quaternion::euler(0, 90, 0));
        parent.transform().setLocalScale({2, 2, 2});
        child.transform().setLocalPosition({1, 0, 0});
    }
};

TEST_F(TransformTest, WorldPlacementComposesTheParentChain) {
    const Transform& t = child.transform();
    // +X of a +90 yaw points along world -Z.
    EXPECT_TRUE(approxEqual(t.position(), {10, 0, -2}, 1e-4f));
    EXPECT_TRUE(approxEqual(t.forward(), {1, 0, 0}, 1e-5f));
    EXPECT_TRUE(approxEqual(t.right(), {0, 0, -1}, 1e-5f));
    EXPECT_TRUE(approxEqual(t.up(), {0, 1, 0}, 1e-5f));
    EXPECT_TRUE(approxEqual(t.lossyScale(), {2, 2, 2}, 1e-5f));
    EXPECT_NEAR(t.eulerAngles().y, 90.0f, 1e-3f);
}

TEST_F(TransformTest, MatricesAndPointTransformsAgree) {
    const Transform& t = child.transform();
    const Vector3 points[] = {{0, 0, 0}, {1, 2, 3}, {-4, 0.5f, 7}};
    for (const Vector3& p : points) {
        const Vector3 world = t.transformPoint(p);
        EXPECT_TRUE(approxEqual(t.localToWorldMatrix().multiplyPoint3x4(p), world, 1e-4f));
        EXPECT_TRUE(approxEqual(t.inverseTransformPoint(world), p, 1e-4f));
        EXPECT_TRUE(approxEqual(t.worldToLocalMatrix().multiplyPoint3x4(world), p, 1e-4f));
    }
    // Directions ignore position and scale; vectors ignore position only.
    EXPECT_TRUE(approxEqual(t.transformDirection({0, 0, 1}), {1, 0, 0}, 1e-5f));
    EXPECT_TRUE(approxEqual(t.transformVector({0, 0, 1}), {2, 0, 0}, 1e-4f));
    EXPECT_TRUE(approxEqual(t.inverseTransformDirection({1, 0, 0}), {0, 0, 1}, 1e-5f));
    EXPECT_TRUE(approxEqual(t.inverseTransformVector({2, 0, 0}), {0, 0, 1}, 1e-4f));
}

TEST_F(TransformTest, SettingWorldValuesUnderAParent) {
    Transform& t = child.transform();
    t.setPosition({0, 5, 0});
    EXPECT_TRUE(approxEqual(t.position(), {0, 5, 0}, 1e-4f));
    t.setRotation(Quaternion::identity());
    EXPECT_TRUE(approxEqual(t.forward(), {0, 0, 1}, 1e-5f));
    EXPECT_TRUE(approxEqual(t.localRotation(), Quaternion::euler(0, -90, 0), 1e-5f));
}

TEST_F(TransformTest, MovingAndTurning) {
    Transform& t = main.createObject("mover").transform();
    t.setRotation(Quaternion::euler(0, 90, 0));
    t.translate({0, 0, 1});  // along its own forward
    EXPECT_TRUE(approxEqual(t.position(), {1, 0, 0}, 1e-5f));
    t.translate({0, 0, 1}, Space::World);
    EXPECT_TRUE(approxEqual(t.position(), {1, 0, 1}, 1e-5f));
    t.rotate({0, 90, 0});
    EXPECT_TRUE(approxEqual(t.forward(), {0, 0, -1}, 1e-5f));
    t.lookAt({1, 0, 5});
    EXPECT_TRUE(approxEqual(t.forward(), {0, 0, 1}, 1e-5f));
    t.rotateAround({0, 0, 1}, Vector3::up(), 90);
    EXPECT_TRUE(approxEqual(t.position(), {0, 0, 0}, 1e-5f));
    EXPECT_TRUE(approxEqual(t.forward(), {1, 0, 0}, 1e-5f));
}

TEST_F(TransformTest, HierarchyThroughTheTransform) {
    EXPECT_EQ(child.transform().parent(), &parent.transform());
    EXPECT_EQ(parent.transform().childCount(), 1u);
    EXPECT_EQ(parent.transform().child(0), &child.transform());
    EXPECT_TRUE(child.transform().isChildOf(parent.transform()));
    EXPECT_FALSE(parent.transform().isChildOf(child.transform()));
    child.transform().setParent(nullptr);
    EXPECT_TRUE(approxEqual(child.transform().position(), {10, 0, -2}, 1e-4f));
}

}  // namespace
}  // namespace engine::testing
