/*
 * Checks the camera's conversions between world, camera, viewport and screen space, its rays, its
 * oblique near plane, and how the main camera and visible layers are chosen. Many tests go there
 * and back through two conversions or compare with hand-worked points, over a few poses. World
 * forward is +Z, camera space looks down -Z, and viewport and screen points carry the distance
 * along the view axis in z.
 */
#include "engine/render/camera.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "../engine_fixture.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/render/screen.hpp"

namespace engine {
namespace {

using testing::EngineTest;

void expectNear(Vector3 actual, Vector3 expected, float eps = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, eps);
    EXPECT_NEAR(actual.y, expected.y, eps);
    EXPECT_NEAR(actual.z, expected.z, eps);
}

struct Pose {
    Vector3 position;
    Vector3 euler;
};

// The poses go from no rotation through a plain yaw to pitch, yaw and roll together away from the
// origin, so swapped axes or a wrong rotation order cannot cancel out.
const Pose POSES[] = {
    {{0, 0, 0}, {0, 0, 0}},
    {{3, 2, -5}, {0, 90, 0}},
    {{-1, 4, 2}, {30, -45, 0}},
    {{0, 1, 0}, {10, 200, 15}},
};

class CameraTest : public EngineTest {
  protected:
    // The runtime owns the object and its camera; the caller gets a reference only.
    Camera& makeCamera(const Pose& pose) {
        SceneObject& object = runtime->createObject("Camera");
        object.transform().setPosition(pose.position);
        object.transform().setRotation(Quaternion::euler(pose.euler));
        return object.addComponent<Camera>();
    }
};

TEST_F(CameraTest, CameraSpaceIsGlEyeSpaceLookingAlongTheCamerasForward) {
    for (const Pose& pose : POSES) {
        Camera& camera = makeCamera(pose);
        const Transform& t = camera.transform();
        const Matrix4x4 view = camera.worldToCameraMatrix();
        // A point 2 ahead lands at z = -2, which shows the flip between world and camera space.
        expectNear(view.multiplyPoint(t.position() + t.forward() * 2.0f), {0, 0, -2});
        expectNear(view.multiplyPoint(t.position() + t.right()), {1, 0, 0});
        expectNear(view.multiplyPoint(t.position() + t.up()), {0, 1, 0});
        // The object's scale never stretches the view.
        camera.transform().setLocalScale({2, 3, 4});
        expectNear(camera.worldToCameraMatrix().multiplyPoint(t.position() + t.forward()),
                   {0, 0, -1});
    }
}

TEST_F(CameraTest, ViewportPointsRunFromTheBottomLeftWithDistanceInZ) {
    Camera& camera = makeCamera({{0, 0, 0}, {0, 0, 0}});
    expectNear(camera.worldToViewportPoint({0, 0, 10}), {0.5f, 0.5f, 10});
    const Vector3 upRight = camera.worldToViewportPoint({1, 1, 10});
    EXPECT_GT(upRight.x, 0.5f);
    EXPECT_GT(upRight.y, 0.5f);
    // The top edge of the view at distance d is d * tan(fov / 2) above the axis.
    const float top = 10.0f * std::tan(30.0f * 3.14159265f / 180.0f);
    // The half angle of 30 degrees relies on the default vertical field of view being 60. At
    // distance 10 the top edge is 10 x 0.577 = 5.77 above the axis, and that must map to exactly y
    // = 1.
    EXPECT_NEAR(camera.worldToViewportPoint({0, top, 10}).y, 1.0f, 1e-4f);
}

TEST_F(CameraTest, ViewportAndWorldPointsRoundTrip) {
    // The z values are distances along the axis, spread over near and far, and the corners are
    // included because errors in the field of view or aspect are largest there.
    const Vector3 viewportPoints[] = {{0.5f, 0.5f, 4}, {0, 0, 1}, {1, 1, 30}, {0.2f, 0.9f, 7.5f}};
    for (const Pose& pose : POSES) {
        Camera& camera = makeCamera(pose);
        for (Vector3 v : viewportPoints) {
            const Vector3 world = camera.viewportToWorldPoint(v);
            expectNear(camera.worldToViewportPoint(world), v);
            const Vector3 screen = camera.viewportToScreenPoint(v);
            // The tolerance is wider here because the way through pixels adds another conversion
            // and its rounding.
            expectNear(camera.screenToWorldPoint(screen), world, 2e-3f);
        }
    }
}

TEST_F(CameraTest, RaysStartOnTheNearPlaneAndPassThroughThePoint) {
    for (const Pose& pose : POSES) {
        Camera& camera = makeCamera(pose);
        const Ray centre = camera.viewportPointToRay({0.5f, 0.5f});
        expectNear(centre.direction, camera.transform().forward());
        // 0.3 is the default near distance; only the centre ray starts exactly that far along the
        // forward axis.
        expectNear(centre.origin,
                   camera.transform().position() + camera.transform().forward() * 0.3f);
        for (Vector2 v : {Vector2{0, 0}, Vector2{1, 1}, Vector2{0.25f, 0.8f}}) {
            const Ray ray = camera.viewportPointToRay(v);
            EXPECT_NEAR(ray.direction.magnitude(), 1.0f, 1e-5f);
            // Any point on the ray must project back to where the ray was made. z is not compared,
            // since 12 is the length along the ray and not the depth along the axis.
            const Vector3 back = camera.worldToViewportPoint(ray.point(12.0f));
            EXPECT_NEAR(back.x, v.x, 1e-3f);
            EXPECT_NEAR(back.y, v.y, 1e-3f);
        }
    }
}

TEST_F(CameraTest, ScreenPointsAreTargetPixelsOfTheCamerasRect) {
    Screen::setSize(800, 600);
    Camera& camera = makeCamera({{0, 0, 0}, {0, 0, 0}});
    // The right half of 800 x 600 is 400 x 600 pixels starting at x = 400, so the view's centre is
    // at 400 + 200 = 600, and 300 up.
    camera.setRect({0.5f, 0.0f, 0.5f, 1.0f});
    EXPECT_FLOAT_EQ(camera.aspect(), 400.0f / 600.0f);
    expectNear(camera.worldToScreenPoint({0, 0, 5}), {600, 300, 5});
    const Ray ray = camera.screenPointToRay(Vector3{600, 300, 0});
    expectNear(ray.direction, {0, 0, 1});

    auto texture = std::make_shared<RenderTexture>();
    texture->width = 128;
    texture->height = 64;
    // With a target texture the pixels are the texture's and no longer the screen's, so the centre
    // becomes (64, 32).
    camera.setTargetTexture(texture);
    camera.setRect({0, 0, 1, 1});
    expectNear(camera.worldToScreenPoint({0, 0, 5}), {64, 32, 5});
    // The UI's view of the camera agrees.
    const Vector2 ui = camera.asScreenCamera().worldToScreenPoint({0, 0, 5});
    EXPECT_NEAR(ui.x, 64.0f, 1e-3f);
    EXPECT_NEAR(ui.y, 32.0f, 1e-3f);
}

TEST_F(CameraTest, ObliqueNearPlaneClipsAtThePlaneAndKeepsTheRest) {
    Camera& camera = makeCamera({{0, 1, 0}, {0, 0, 0}});
    const Matrix4x4 projection = camera.projectionMatrix();
    // In camera space the camera looks down -Z: a tilted plane 5 m ahead, kept side beyond it.
    const Vector3 normal = Vector3{0.3f, 0.2f, -1.0f}.normalized();
    const Vector3 onPlane{0, 0, -5};
    // The fourth component is minus the dot product of normal and point, so the plane equation
    // gives zero on the plane and positive values on the kept side.
    const Vector4 plane{normal.x, normal.y, normal.z,
                        -(normal.x * onPlane.x + normal.y * onPlane.y + normal.z * onPlane.z)};
    const Matrix4x4 oblique = camera.calculateObliqueMatrix(plane);
    // Only the depth row may differ. The other three decide where a point appears and its
    // perspective divide, so the picture stays the same and just the clipping moves.
    for (int row : {0, 1, 3}) {
        const Vector4 a = oblique.getRow(row);
        const Vector4 b = projection.getRow(row);
        EXPECT_NEAR(a.x, b.x, 1e-5f);
        EXPECT_NEAR(a.y, b.y, 1e-5f);
        EXPECT_NEAR(a.z, b.z, 1e-5f);
        EXPECT_NEAR(a.w, b.w, 1e-5f);
    }
    // Depth after the divide runs from -1 at the near plane to 1 at the far plane, as in OpenGL.
    auto ndcZ = [&](Vector3 p) {
        const Vector4 clip = oblique * Vector4{p.x, p.y, p.z, 1};
        return clip.z / clip.w;
    };
    // Points on the plane land on the near plane; beyond it inside; before it clipped away.
    const Vector3 tangent = Vector3::cross(normal, Vector3{0, 1, 0}).normalized();
    // The tangent is perpendicular to the normal, so these points stay on the plane while their
    // distance from the camera changes; a matrix that is right at one point only would fail.
    for (float s : {-1.0f, 0.0f, 1.5f}) {
        EXPECT_NEAR(ndcZ(onPlane + tangent * s), -1.0f, 1e-3f);
    }
    const float beyond = ndcZ(onPlane + normal * 2.0f);
    EXPECT_GT(beyond, -1.0f);
    EXPECT_LT(beyond, 1.0f);
    EXPECT_LT(ndcZ(onPlane - normal * 1.0f), -1.0f);
}

TEST_F(CameraTest, MainCameraIsTheLowestDepthMarkedMainOnScreen) {
    Camera& a = makeCamera({});
    Camera& b = makeCamera({});
    Camera& offscreen = makeCamera({});
    a.setDepth(2);
    b.setDepth(1);
    offscreen.setDepth(-5);
    offscreen.setTargetTexture(std::make_shared<RenderTexture>());
    EXPECT_EQ(Camera::main(), &b);  // none marked: the lowest screen depth
    // The mark outweighs depth: a has depth 2 and still beats b with depth 1.
    a.setMain(true);
    EXPECT_EQ(Camera::main(), &a);
    // A disabled camera drops out even if it is marked, and the unmarked fallback applies again.
    a.setEnabled(false);
    EXPECT_EQ(Camera::main(), &b);
    b.object().setActive(false);
    // The camera that draws into a texture is still active but is never a candidate for main.
    EXPECT_EQ(Camera::main(), nullptr);

    a.setEnabled(true);
    b.object().setActive(true);
    const auto order = Camera::allCameras();
    ASSERT_EQ(order.size(), 3u);
    // The full list does include the offscreen camera, ordered by rising depth: -5, 1, 2.
    EXPECT_EQ(order[0], &offscreen);
    EXPECT_EQ(order[1], &b);
    EXPECT_EQ(order[2], &a);
}

TEST_F(CameraTest, CullingMaskSelectsLayers) {
    Camera& camera = makeCamera({});
    camera.setCullingMask((1u << 0) | (1u << 9));
    EXPECT_TRUE(camera.sees(0));
    EXPECT_TRUE(camera.sees(9));
    EXPECT_FALSE(camera.sees(8));
    // Layers 32 and -1 have no bit in a 32-bit mask, and shifting by such a count is undefined in
    // C++, so the answer has to be a plain false.
    EXPECT_FALSE(camera.sees(32));
    EXPECT_FALSE(camera.sees(-1));
}

}  // namespace
}  // namespace engine
