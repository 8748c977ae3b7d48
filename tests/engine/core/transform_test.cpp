/*
 * Tests world placement in an object hierarchy, first by worked examples and then by trying to
 * catch stale cached values. The first fixture uses a moved, turned and scaled parent, whose
 * effect on its child can be worked out by hand. The second builds a chain of three objects and
 * one outsider, changes one object, reads one value of another, and compares it with a result
 * composed afresh from the local values. The version tests check that a transform's change counter
 * moves when its own placement or one above it may have changed, and stays put otherwise.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>

#include "../engine_fixture.hpp"

namespace engine::testing {
namespace {

class TransformTest : public EngineTest {
  protected:
    // parent at (10, 0, 0), yawed +90, scaled 2; child at local (1, 0, 0)
    SceneObject& parent = main.createObject("parent");
    // Members are initialised in the order they are declared, so parent has to stand before child.
    SceneObject& child = main.createObject("child", &parent);

    void SetUp() override {
        parent.transform().setLocalPosition({10, 0, 0});
        parent.transform().setLocalRotation(Quaternion::euler(0, 90, 0));
        parent.transform().setLocalScale({2, 2, 2});
        child.transform().setLocalPosition({1, 0, 0});
    }
};

TEST_F(TransformTest, WorldPlacementComposesTheParentChain) {
    // The child's local (1, 0, 0) is scaled to (2, 0, 0), turned by the yaw to (0, 0, -2) and
    // moved by (10, 0, 0), which gives (10, 0, -2).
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
        // The matrix and the point method must lead to the same place, and both inverses must lead
        // back to the point they started from.
        EXPECT_TRUE(approxEqual(t.localToWorldMatrix().multiplyPoint3x4(p), world, 1e-4f));
        EXPECT_TRUE(approxEqual(t.inverseTransformPoint(world), p, 1e-4f));
        EXPECT_TRUE(approxEqual(t.worldToLocalMatrix().multiplyPoint3x4(world), p, 1e-4f));
    }
    // Directions ignore position and scale; vectors ignore position only.
    EXPECT_TRUE(approxEqual(t.transformDirection({0, 0, 1}), {1, 0, 0}, 1e-5f));
    // The parent's scale of 2 lengthens the vector, while the direction above keeps its length of
    // 1.
    EXPECT_TRUE(approxEqual(t.transformVector({0, 0, 1}), {2, 0, 0}, 1e-4f));
    EXPECT_TRUE(approxEqual(t.inverseTransformDirection({1, 0, 0}), {0, 0, 1}, 1e-5f));
    EXPECT_TRUE(approxEqual(t.inverseTransformVector({2, 0, 0}), {0, 0, 1}, 1e-4f));
}

TEST_F(TransformTest, SettingWorldValuesUnderAParent) {
    Transform& t = child.transform();
    // The setter has to work back through the parent. The offset (-10, 5, 0) is turned back to (0,
    // 5, -10) and halved, so the local position becomes (0, 2.5, -5).
    t.setPosition({0, 5, 0});
    EXPECT_TRUE(approxEqual(t.position(), {0, 5, 0}, 1e-4f));
    t.setRotation(Quaternion::identity());
    EXPECT_TRUE(approxEqual(t.forward(), {0, 0, 1}, 1e-5f));
    // To face along the world axes below a parent yawed by 90, the child needs a local yaw of -90.
    EXPECT_TRUE(approxEqual(t.localRotation(), Quaternion::euler(0, -90, 0), 1e-5f));
}

TEST_F(TransformTest, MovingAndTurning) {
    Transform& t = main.createObject("mover").transform();
    t.setRotation(Quaternion::euler(0, 90, 0));
    t.translate({0, 0, 1});  // along its own forward
    EXPECT_TRUE(approxEqual(t.position(), {1, 0, 0}, 1e-5f));
    // The yaw no longer matters in world space: the step goes along world +Z, from (1, 0, 0) to
    // (1, 0, 1).
    t.translate({0, 0, 1}, Space::World);
    EXPECT_TRUE(approxEqual(t.position(), {1, 0, 1}, 1e-5f));
    // Adds to the yaw already there, making 180, so forward points along -Z.
    t.rotate({0, 90, 0});
    EXPECT_TRUE(approxEqual(t.forward(), {0, 0, -1}, 1e-5f));
    // The mover stands at (1, 0, 1), so the target lies straight along +Z.
    t.lookAt({1, 0, 5});
    EXPECT_TRUE(approxEqual(t.forward(), {0, 0, 1}, 1e-5f));
    // The offset from the pivot is (1, 0, 0). A quarter turn makes it (0, 0, -1), which added to
    // the pivot (0, 0, 1) gives the origin. The object's own heading turns by the same angle.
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
    // With no second argument the world position is kept, so it still equals the composed one.
    child.transform().setParent(nullptr);
    EXPECT_TRUE(approxEqual(child.transform().position(), {10, 0, -2}, 1e-4f));
}

// World placement is cached and recomputed only when stale. These cases read part of the cache,
// change something elsewhere in the chain, and read again: a stale value would show here.
class TransformCacheTest : public EngineTest {
  public:  // the cases below reach the objects from plain functions
    // leaf is two levels below root, so a change at root has to reach it through middle. other is
    // a separate root whose changes must not affect the chain until something is parented to it.
    SceneObject& root = main.createObject("root");
    SceneObject& middle = main.createObject("middle", &root);
    SceneObject& leaf = main.createObject("leaf", &middle);
    SceneObject& other = main.createObject("other");

    void SetUp() override {
        root.transform().setLocalPosition({1, 2, 3});
        middle.transform().setLocalPosition({0, 1, 0});
        middle.transform().setLocalRotation(Quaternion::euler(0, 30, 0));
        middle.transform().setLocalScale({1, 2, 1});
        leaf.transform().setLocalPosition({2, 0, 0});
        other.transform().setLocalPosition({-5, 0, 0});
        other.transform().setLocalRotation(Quaternion::euler(10, 0, 40));
    }

  protected:
    // Composed afresh from the local values, with no cache involved.
    static Matrix4x4 expectedMatrix(const SceneObject& object) {
        const Transform& t = object.transform();
        const Matrix4x4 local =
            Matrix4x4::trs(t.localPosition(), t.localRotation(), t.localScale());
        // The recursion ends at a root object, whose local matrix is also its world matrix. The
        // parent stands on the left, so a point goes through the innermost transform first.
        return object.parent() ? expectedMatrix(*object.parent()) * local : local;
    }
    static Quaternion expectedRotation(const SceneObject& object) {
        const Quaternion local = object.transform().localRotation();
        return object.parent() ? expectedRotation(*object.parent()) * local : local;
    }
    static Vector3 expectedScale(const SceneObject& object) {
        const Vector3 local = object.transform().localScale();
        // Multiplies the scales per axis and leaves rotation out. Under an uneven scale with
        // turned children this is not the true shape, but it is what lossyScale is expected to
        // return.
        return object.parent() ? Vector3::scale(expectedScale(*object.parent()), local) : local;
    }

    // Each value selects one getter, so that a step can ask for one kind of world value and leave
    // the others unasked.
    enum class Read { Matrix, Inverse, Point, Rotation, Scale };
    static void expectFresh(const SceneObject& object, Read read) {
        const Transform& t = object.transform();
        // Uses only local getters and parent links, so working out the expected value does not ask
        // the transform for a world value and thereby refresh it.
        const Matrix4x4 expected = expectedMatrix(object);
        switch (read) {
            case Read::Matrix:
                EXPECT_TRUE(approxEqual(t.localToWorldMatrix(), expected, 1e-4f)) << object.name();
                break;
            case Read::Inverse:
                EXPECT_TRUE(approxEqual(t.worldToLocalMatrix(), expected.inverse(), 1e-4f))
                    << object.name();
                break;
            case Read::Point:
                EXPECT_TRUE(approxEqual(t.transformPoint({1, 1, 1}),
                                        expected.multiplyPoint3x4({1, 1, 1}), 1e-4f))
                    << object.name();
                break;
            case Read::Rotation:
                EXPECT_TRUE(approxEqual(t.rotation(), expectedRotation(object), 1e-5f))
                    << object.name();
                break;
            case Read::Scale:
                EXPECT_TRUE(approxEqual(t.lossyScale(), expectedScale(object), 1e-5f))
                    << object.name();
                break;
        }
    }
    // Reads all five values of all four objects. It serves as a check and also brings the cached
    // values up to date, so that the changes that follow start from a full cache.
    void expectAllFresh() {
        for (const SceneObject* object : {&root, &middle, &leaf, &other}) {
            for (Read read :
                 {Read::Matrix, Read::Inverse, Read::Point, Read::Rotation, Read::Scale}) {
                expectFresh(*object, read);
            }
        }
    }
};

TEST_F(TransformCacheTest, ReadsFollowEveryKindOfChangeAnywhereUpTheChain) {
    // Each step changes one object and then reads one part of one object, so that the cache is
    // left partly fresh, partly stale, in ever different mixes.
    enum Object { ROOT, MIDDLE, LEAF, OTHER };
    // Kept in the order of the enum, whose values are used as indices here.
    SceneObject* const objects[] = {&root, &middle, &leaf, &other};
    struct Step {
        Object moved;
        // A plain function pointer, so the lambdas below cannot capture and work only on the
        // transform they are given.
        void (*change)(Transform&);
        Object read;
        Read what;
    };
    // Nothing is undone between steps, so each one meets the state and the half-stale cache left
    // by those before it. Moving or removing a step changes what the later ones test.
    const Step steps[] = {
        {ROOT,
         [](Transform& t) {
             t.setLocalPosition({4, 0, 0});
         },
         LEAF, Read::Matrix},
        {ROOT, [](Transform& t) { t.setLocalRotation(Quaternion::euler(0, 90, 0)); }, LEAF,
         Read::Rotation},
        {MIDDLE,
         [](Transform& t) {
             // A world setter under a turned root: the local value has to come from the root's
             // current placement. Reading the root afterwards checks that a change below leaves it
             // correct.
             t.setPosition({0, 0, 5});
         },
         ROOT, Read::Matrix},
        {ROOT,
         [](Transform& t) {
             t.setLocalScale({2, 2, 2});
         },
         LEAF, Read::Point},
        {ROOT,
         [](Transform& t) {
             t.rotate({0, 0, 45}, Space::World);
         },
         LEAF, Read::Matrix},
        {MIDDLE, [](Transform& t) { t.setRotation(Quaternion::euler(20, 0, 0)); }, LEAF,
         Read::Inverse},
        {ROOT,
         [](Transform& t) {
             // Moves the root along its own axes. The scale of the object below must come out the
             // same as before.
             t.translate({1, 0, 0});
         },
         MIDDLE, Read::Scale},
        {LEAF,
         [](Transform& t) {
             // Changes the very object that is read, with nothing above it moving.
             t.setLocalScale({3, 1, 1});
         },
         LEAF, Read::Scale},
        {ROOT,
         [](Transform& t) {
             // An uneven scale above a turned object shears what lies below. A matrix rebuilt from
             // rotation and lossyScale could not show that, so the read passes only if the
             // parent's full matrix is used.
             t.setLocalScale({1, 0.5f, 1});
         },
         LEAF, Read::Matrix},
        {ROOT,
         [](Transform& t) {
             t.rotateAround({0, 0, 0}, Vector3::up(), 30);
         },
         LEAF, Read::Rotation},
        {MIDDLE,
         [](Transform& t) {
             t.lookAt({10, 10, 10});
         },
         LEAF, Read::Point},
        {OTHER,
         [](Transform& t) {
             // The outsider moves, and the leaf's inverse must still be correct.
             t.setLocalPosition({9, 9, 9});
         },
         LEAF, Read::Inverse},
        {ROOT,
         [](Transform& t) {
             // Position and rotation change in one call, while the root's uneven scale has to
             // survive it.
             t.setPositionAndRotation({0, 1, 0}, Quaternion::identity());
         },
         LEAF, Read::Scale},
    };
    expectAllFresh();
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE("step " + std::to_string(i));
        steps[i].change(objects[steps[i].moved]->transform());
        expectFresh(*objects[steps[i].read], steps[i].what);
    }
    // Reads the values the single reads left out, so anything still stale after the last step
    // shows up here.
    expectAllFresh();
}

TEST_F(TransformCacheTest, ReparentingRefreshesTheMovedSubtree) {
    // Fills the cache first; otherwise the reads after the move would be computed for the first
    // time and could not be stale.
    expectAllFresh();
    // Keeping the world placement: the same place under the new parent, new local values.
    const Matrix4x4 before = leaf.transform().localToWorldMatrix();
    middle.setParent(&other, true);
    // Only middle was reparented. The leaf keeps its local values, so its matrix stays the same
    // only if middle's world placement did.
    EXPECT_TRUE(approxEqual(leaf.transform().localToWorldMatrix(), before, 1e-4f));
    expectAllFresh();
    // Keeping the local values: the subtree now follows the new parent.
    const Vector3 local = middle.transform().localPosition();
    middle.setParent(&root, false);
    // Compared exactly, since the local values are to be left alone and not recomputed.
    EXPECT_EQ(middle.transform().localPosition(), local);
    expectFresh(leaf, Read::Matrix);
    // As a root, the leaf's local values are also its world values.
    leaf.setParent(nullptr, false);
    expectFresh(leaf, Read::Point);
    leaf.setParent(&other, false);
    expectAllFresh();
}

TEST_F(TransformCacheTest, ChangeVersionGrowsExactlyWhenThePlacementMayHaveChanged) {
    auto version = [](const SceneObject& object) { return object.transform().changeVersion(); };
    // A live transform does not report 0, which leaves that value free for a caller to mean
    // "nothing seen yet".
    EXPECT_NE(version(leaf), 0u);
    // A system that saw the leaf while a change above it was pending still sees the next one.
    middle.transform().setLocalPosition({0, 0, 1});
    (void)leaf.transform().rotation();  // a fresh rotation, a stale matrix
    // Taken while the leaf's matrix is still stale. A counter that grew only when a fresh value
    // turned stale would miss the root's move below.
    const std::uint64_t seen = version(leaf);
    root.transform().setLocalPosition({3, 3, 3});
    EXPECT_NE(version(leaf), seen);

    struct Case {
        const char* name;
        void (*act)(TransformCacheTest&);
        bool rootChanges;
        bool leafChanges;
    };
    // The version may grow without a real move, as in the sibling order case, which counts as a
    // change for the root and the leaf. Writing back equal local values does not count.
    const Case cases[] = {
        {"nothing", [](TransformCacheTest&) {}, false, false},
        {"the same local values again",
         [](TransformCacheTest& f) {
             Transform& t = f.root.transform();
             t.setLocalPosition(t.localPosition());
             t.setLocalRotation(t.localRotation());
             t.setLocalScale(t.localScale());
         },
         false, false},
        {"an unrelated object moves",
         [](TransformCacheTest& f) {
             f.other.transform().setLocalPosition({7, 7, 7});
         },
         false, false},
        {"the leaf moves",
         [](TransformCacheTest& f) {
             f.leaf.transform().translate({0, 1, 0});
         },
         false, true},
        {"the root turns",
         [](TransformCacheTest& f) {
             f.root.transform().rotate({0, 15, 0}, Space::World);
         },
         true, true},
        {"the root is rescaled",
         [](TransformCacheTest& f) {
             f.root.transform().setLocalScale({2, 2, 2});
         },
         true, true},
        {"the root changes its sibling order",
         [](TransformCacheTest& f) { f.root.transform().setAsLastSibling(); }, true, true},
        // Moved twice with nothing read in between: the first change left the leaf stale.
        {"the root moves twice",
         [](TransformCacheTest& f) {
             f.root.transform().setLocalPosition({0, 5, 0});
             (void)f.root.transform().localToWorldMatrix();
             // The root's matrix has just been read and the leaf's has not, so this second move
             // finds a fresh root above a stale leaf. It must still reach the leaf's version.
             f.root.transform().setLocalPosition({0, 6, 0});
         },
         true, true},
        {"the middle changes parent",
         [](TransformCacheTest& f) { f.middle.setParent(&f.other, true); }, false, true},
    };
    // The cases share one fixture and run in order. The last one takes middle, and the leaf with
    // it, away from root, so a case added after it could no longer reach the leaf by moving the
    // root.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint64_t rootBefore = version(root);
        const std::uint64_t leafBefore = version(leaf);
        c.act(*this);
        // Comparing with the expected flag catches a missed change as well as a needless one.
        EXPECT_EQ(version(root) != rootBefore, c.rootChanges);
        EXPECT_EQ(version(leaf) != leafBefore, c.leafChanges);
        // Asking again with nothing changed in between gives the same answer.
        EXPECT_EQ(version(leaf), version(leaf));
    }
    expectAllFresh();
}

}  // namespace
}  // namespace engine::testing
