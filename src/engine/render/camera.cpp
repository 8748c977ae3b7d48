/*
 * Keeps enabled cameras in the runtime's component list, picks the main one and the drawing order
 * from it, and converts points between the world, the viewport and target pixels. A world point
 * passes through the view matrix and the projection to the viewport, then through the pixel
 * rectangle to the screen; the opposite conversions undo these steps with inverse matrices.
 * Matrices and sizes are worked out again on each call, so a moved transform, resized target or
 * changed field counts from the next call on.
 */
#include "engine/render/camera.hpp"

#include <algorithm>
#include <cmath>

#include "engine/content/type_registry.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/render/screen.hpp"

namespace engine {

namespace {
// Zero stays 0 here, unlike in a two-way sign, so a clip plane with no tilt along an axis picks
// the middle of that axis.
float sign(float v) {
    return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f);
}
}  // namespace

void Camera::onEnabled() {
    Runtime::current().components<Camera>().add(*this);
}

void Camera::onDisabled() {
    Runtime::current().components<Camera>().remove(*this);
}

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> cameras;
    allCameras(cameras);
    return cameras;
}

// Clears the output before looking for a runtime, so a caller without one gets an empty list and
// not stale pointers.
void Camera::allCameras(std::vector<Camera*>& out) {
    out.clear();
    if (!Runtime::exists()) {
        return;
    }
    // Must stay a strict order: equal cameras compare false, which stops the insertion below and
    // keeps ties as they were.
    const auto drawsBefore = [](const Camera* a, const Camera* b) {
        const bool aOff = a->targetTexture() != nullptr;
        const bool bOff = b->targetTexture() != nullptr;
        if (aOff != bOff) {
            return aOff;
        }
        return a->depth() < b->depth();
    };
    // A handful of cameras: an insertion sort keeps ties in order and needs no buffer.
    Runtime::current().components<Camera>().forEach([&](Camera& camera) {
        out.push_back(&camera);
        // Moves the new camera forward past those it draws before. With depths 0 and 1 in place, a
        // new 0 passes the 1 and stops behind the first 0.
        for (std::size_t i = out.size() - 1; i > 0 && drawsBefore(out[i], out[i - 1]); --i) {
            std::swap(out[i], out[i - 1]);
        }
    });
}

// One pass tracks two candidates: the lowest depth among marked cameras and the lowest among all
// that draw to the window. The second is used only if no camera is marked. On equal depths the one
// met first stays.
Camera* Camera::main() {
    if (!Runtime::exists()) {
        return nullptr;
    }
    Camera* best = nullptr;
    Camera* bestAny = nullptr;
    Runtime::current().components<Camera>().forEach([&](Camera& camera) {
        // Leaves the lambda for this camera only; the loop goes on with the next.
        if (camera.targetTexture()) {
            return;
        }
        if (camera.isMain() && (!best || camera.depth() < best->depth())) {
            best = &camera;
        }
        if (!bestAny || camera.depth() < bestAny->depth()) {
            bestAny = &camera;
        }
    });
    return best ? best : bestAny;
}

void Camera::setTargetTexture(std::shared_ptr<const RenderTexture> texture) {
    target_ = AssetRef<const RenderTexture>({}, std::move(texture));
}

Vector2 Camera::targetSize() const {
    if (const auto& texture = targetTexture()) {
        return {static_cast<float>(texture->pixelWidth()),
                static_cast<float>(texture->pixelHeight())};
    }
    return {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
}

// Clamps the edges and not the width, so a rect partly off the target is cut, not shifted. With x
// = -0.25 and width = 1 the edges are 0 and 0.75, which on an 800 pixel target gives 600 pixels.
Rect Camera::pixelRect() const {
    const Vector2 size = targetSize();
    const float x0 = std::clamp(rect_.x, 0.0f, 1.0f);
    const float y0 = std::clamp(rect_.y, 0.0f, 1.0f);
    const float x1 = std::clamp(rect_.x + rect_.width, 0.0f, 1.0f);
    const float y1 = std::clamp(rect_.y + rect_.height, 0.0f, 1.0f);
    return {x0 * size.x, y0 * size.y, (x1 - x0) * size.x, (y1 - y0) * size.y};
}

// A rect without height, as with a zero-sized target, gives 1 and avoids a division by zero in the
// projection's input.
float Camera::aspect() const {
    const Rect pixels = pixelRect();
    return pixels.height > 0.0f ? pixels.width / pixels.height : 1.0f;
}

Matrix4x4 Camera::worldToCameraMatrix() const {
    const Transform& t = transform();
    // Scale is ignored: a camera's view does not stretch with its object. Z flips into GL eye
    // space.
    const Matrix4x4 cameraToWorld = Matrix4x4::trs(t.position(), t.rotation(), Vector3::one());
    // The inverse applies first, then the flip: a point 5 units ahead of the object has z = 5 in
    // its own space and -5 in eye space.
    return Matrix4x4::scale({1.0f, 1.0f, -1.0f}) * cameraToWorld.inverse();
}

Matrix4x4 Camera::projectionMatrix() const {
    // A projection set by hand is returned as it is, so field of view, aspect and clip planes have
    // no effect on it until it is reset.
    if (customProjection_) {
        return *customProjection_;
    }
    return Matrix4x4::perspective(fieldOfView_, aspect(), near_, far_);
}

// Starts from the current projection, custom or not, and changes only its third row, so x, y and w
// in clip space stay the same.
Matrix4x4 Camera::calculateObliqueMatrix(Vector4 clipPlane) const {
    Matrix4x4 m = projectionMatrix();
    // The clip-space corner opposite the plane, taken back into camera space.
    const Vector4 q = m.inverse() * Vector4{sign(clipPlane.x), sign(clipPlane.y), 1.0f, 1.0f};
    // The plane must not pass through q, or dot is 0 and the scale below is not finite.
    const float dot = clipPlane.x * q.x + clipPlane.y * q.y + clipPlane.z * q.z + clipPlane.w * q.w;
    const float scale = 2.0f / dot;
    const Vector4 c{clipPlane.x * scale, clipPlane.y * scale, clipPlane.z * scale,
                    clipPlane.w * scale};
    const Vector4 row3 = m.getRow(3);
    // In GL clip space the near plane is row 3 plus row 2, which now adds up to c. The far plane
    // is row 3 minus row 2, or 2 * row3 - c. At q, row 3 gives 1 and the scaled plane gives 2, so
    // the far plane passes exactly through that corner.
    m.setRow(2, {c.x - row3.x, c.y - row3.y, c.z - row3.z, c.w - row3.w});
    return m;
}

// Dividing by w gives -1..1, which is mapped to 0..1, so the view's centre lands on 0.5. A point
// behind the camera gets a negative z; check it before using x and y, which still look like
// ordinary coordinates.
Vector3 Camera::worldToViewportPoint(Vector3 world) const {
    const Vector3 eye = worldToCameraMatrix().multiplyPoint3x4(world);
    const Vector4 clip = projectionMatrix() * Vector4{eye.x, eye.y, eye.z, 1.0f};
    // Keeps a point level with the camera, where w is 0, from dividing by zero; its x and y become
    // very large instead.
    const float w = std::abs(clip.w) > 1e-12f ? clip.w : 1e-12f;
    return {(clip.x / w + 1.0f) * 0.5f, (clip.y / w + 1.0f) * 0.5f, -eye.z};
}

// For a camera on the right half of an 800 pixel target, x = 0.5 becomes 400 + 0.5 * 400 = 600.
Vector3 Camera::viewportToScreenPoint(Vector3 viewport) const {
    const Rect pixels = pixelRect();
    return {pixels.x + viewport.x * pixels.width, pixels.y + viewport.y * pixels.height,
            viewport.z};
}

// Undoes viewportToScreenPoint. An empty rect divides by 1, so the result stays finite.
Vector3 Camera::screenToViewportPoint(Vector3 screen) const {
    const Rect pixels = pixelRect();
    const float w = pixels.width > 0.0f ? pixels.width : 1.0f;
    const float h = pixels.height > 0.0f ? pixels.height : 1.0f;
    return {(screen.x - pixels.x) / w, (screen.y - pixels.y) / h, screen.z};
}

Vector3 Camera::worldToScreenPoint(Vector3 world) const {
    return viewportToScreenPoint(worldToViewportPoint(world));
}

Vector3 Camera::viewportToWorldPoint(Vector3 viewport) const {
    // The point on the ray through the viewport point whose distance along the view axis is z.
    const Vector4 clip{viewport.x * 2.0f - 1.0f, viewport.y * 2.0f - 1.0f, -1.0f, 1.0f};
    const Vector4 onNear = (projectionMatrix().inverse()) * clip;
    // The inverse projection leaves a w other than 1, so the division is needed to get a real
    // eye-space position. With near 0.3 and a wanted depth of 3, eye.z is -0.3 and the scale below
    // is 10.
    Vector3 eye{onNear.x / onNear.w, onNear.y / onNear.w, onNear.z / onNear.w};
    // eye.z is -near on the near plane; scale along the eye ray to the wanted depth.
    eye = eye * (viewport.z / -eye.z);
    return cameraToWorldMatrix().multiplyPoint3x4(eye);
}

Vector3 Camera::screenToWorldPoint(Vector3 screen) const {
    return viewportToWorldPoint(screenToViewportPoint(screen));
}

// Takes the viewport point back to the world at both ends of GL depth, -1 for near and 1 for far,
// and joins them. Distances along the ray therefore count from the near plane, not from the
// camera's position.
Ray Camera::viewportPointToRay(Vector2 viewport) const {
    const Matrix4x4 inverse = (projectionMatrix() * worldToCameraMatrix()).inverse();
    const float x = viewport.x * 2.0f - 1.0f;
    const float y = viewport.y * 2.0f - 1.0f;
    const Vector3 nearPoint = inverse.multiplyPoint({x, y, -1.0f});
    const Vector3 farPoint = inverse.multiplyPoint({x, y, 1.0f});
    return {nearPoint, (farPoint - nearPoint).normalized()};
}

// The z of the screen point is ignored.
Ray Camera::screenPointToRay(Vector3 screen) const {
    const Vector3 viewport = screenToViewportPoint(screen);
    return viewportPointToRay({viewport.x, viewport.y});
}

ScreenRay Camera::UiView::screenPointToRay(Vector2 screenPoint) const {
    const Ray ray = camera_->screenPointToRay(Vector3{screenPoint.x, screenPoint.y, 0.0f});
    return {ray.origin, ray.direction};
}

// Drops the depth, so the result alone does not tell whether the point was behind the camera.
Vector2 Camera::UiView::worldToScreenPoint(Vector3 worldPoint) const {
    const Vector3 screen = camera_->worldToScreenPoint(worldPoint);
    return {screen.x, screen.y};
}

// z and w carry width and height. Values are stored unclamped; pixelRect() limits them when used.
void Camera::setRectFromVector(Vector4 rect) {
    rect_ = {rect.x, rect.y, rect.z, rect.w};
}

// Keeps the bit pattern: -1 in content becomes 0xffffffff, which is all 32 layers.
void Camera::setCullingMaskFromInt(int mask) {
    cullingMask_ = static_cast<std::uint32_t>(mask);
}

// The strings are the names content uses, so renaming one breaks existing content. The rect and
// the mask go through setter and getter pairs because they are stored in other types than those
// exchanged here.
void Camera::describe(FieldSetBuilder<Camera>& type) {
    type.field("fieldOfView", &Camera::fieldOfView_)
        .field("nearClipPlane", &Camera::near_)
        .field("farClipPlane", &Camera::far_)
        .field("depth", &Camera::depth_)
        .field("clearFlags", &Camera::clearFlags_,
               {{"SolidColor", CameraClear::SolidColor},
                {"Skybox", CameraClear::Skybox},
                {"Depth", CameraClear::Depth},
                {"Nothing", CameraClear::Nothing}})
        .field("backgroundColor", &Camera::background_)
        .field("targetTexture", &Camera::target_)
        .field("main", &Camera::main_)
        .property("rect", &Camera::setRectFromVector, &Camera::rectAsVector)
        .property("cullingMask", &Camera::setCullingMaskFromInt, &Camera::cullingMaskAsInt);
}

}  // namespace engine
