#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/content/asset_ref.hpp"
#include "engine/content/field_set_fwd.hpp"
#include "engine/core/component.hpp"
#include "engine/math/color.hpp"
#include "engine/math/matrix4x4.hpp"
#include "engine/math/rect.hpp"
#include "engine/math/vector.hpp"
#include "engine/render/render_texture.hpp"
#include "engine/ui/screen_camera.hpp"

namespace engine {

enum class CameraClear {
    SolidColor,
    Depth,  // keeps the colour of cameras drawn before
    Nothing,
    Skybox,  // the scene's sky (RenderSettings) behind everything
};

struct Ray {
    Vector3 origin;
    Vector3 direction;  // unit length
    Vector3 point(float distance) const { return origin + direction * distance; }
};

// Sees the world along its own +Z. worldToCameraMatrix maps into GL eye space (looking down -Z)
// and projectionMatrix into GL clip space, so the back end uses them as they are. Viewport points
// run 0..1 from the bottom left of the camera's rect; screen points are pixels of the target
// (window or render texture) from its bottom left; z of either is the distance in front.
// Content fields: "fieldOfView" (vertical, degrees), "nearClipPlane", "farClipPlane", "rect"
// ([x, y, width, height] in 0..1), "depth", "cullingMask" (layer bits), "clearFlags",
// "backgroundColor", "targetTexture" (a RenderTexture path), "main".
class Camera : public Component {
  public:
    Camera() = default;

    // The enabled main camera drawing to the screen: the lowest depth among those marked main,
    // else among all screen cameras. Null when there is none.
    static Camera* main();
    // Enabled cameras in drawing order: render-texture cameras first, then by depth (ties in the
    // order they were enabled).
    static std::vector<Camera*> allCameras();
    // The same into `out`, reusing its storage.
    static void allCameras(std::vector<Camera*>& out);

    float fieldOfView() const { return fieldOfView_; }
    void setFieldOfView(float degrees) { fieldOfView_ = degrees; }
    float nearClipPlane() const { return near_; }
    void setNearClipPlane(float distance) { near_ = distance; }
    float farClipPlane() const { return far_; }
    void setFarClipPlane(float distance) { far_ = distance; }
    Rect rect() const { return rect_; }
    void setRect(Rect rect) { rect_ = rect; }
    float depth() const { return depth_; }
    void setDepth(float depth) { depth_ = depth; }
    std::uint32_t cullingMask() const { return cullingMask_; }
    void setCullingMask(std::uint32_t mask) { cullingMask_ = mask; }
    bool sees(int layer) const { return layer >= 0 && layer < 32 && (cullingMask_ >> layer) & 1u; }
    CameraClear clearFlags() const { return clearFlags_; }
    void setClearFlags(CameraClear flags) { clearFlags_ = flags; }
    Color backgroundColor() const { return background_; }
    void setBackgroundColor(Color color) { background_ = color; }
    bool isMain() const { return main_; }
    void setMain(bool main) { main_ = main; }

    const std::shared_ptr<const RenderTexture>& targetTexture() const { return target_.shared(); }
    void setTargetTexture(std::shared_ptr<const RenderTexture> texture);

    // The target's size in pixels and the camera's part of it.
    Vector2 targetSize() const;
    Rect pixelRect() const;
    float aspect() const;

    Matrix4x4 worldToCameraMatrix() const;
    Matrix4x4 cameraToWorldMatrix() const { return worldToCameraMatrix().inverse(); }
    // Perspective from field of view, aspect and clip planes, unless one was set.
    Matrix4x4 projectionMatrix() const;
    void setProjectionMatrix(const Matrix4x4& projection) { customProjection_ = projection; }
    void resetProjectionMatrix() { customProjection_.reset(); }
    // The projection with its near plane replaced by clipPlane (a plane in camera space, xyz the
    // normal, w the offset; the kept side is where dot(plane, p) > 0), Lengyel's method. The far
    // plane tilts with it, so depth precision is kept.
    Matrix4x4 calculateObliqueMatrix(Vector4 clipPlane) const;

    Vector3 worldToViewportPoint(Vector3 world) const;
    Vector3 worldToScreenPoint(Vector3 world) const;
    Vector3 viewportToWorldPoint(Vector3 viewport) const;
    Vector3 screenToWorldPoint(Vector3 screen) const;
    Vector3 screenToViewportPoint(Vector3 screen) const;
    Vector3 viewportToScreenPoint(Vector3 viewport) const;
    // From the near plane through the point.
    Ray viewportPointToRay(Vector2 viewport) const;
    Ray screenPointToRay(Vector3 screen) const;

    // This camera as the UI sees one (for canvases and rects in the world), for as long as the
    // camera lives.
    class UiView : public ScreenCamera {
      public:
        explicit UiView(const Camera& camera) : camera_(&camera) {}
        ScreenRay screenPointToRay(Vector2 screenPoint) const override;
        Vector2 worldToScreenPoint(Vector3 worldPoint) const override;

      private:
        const Camera* camera_;
    };
    UiView asScreenCamera() const { return UiView(*this); }

    static void describe(FieldSetBuilder<Camera>& type);

  protected:
    // Listed in Runtime::components<Camera>() while enabled.
    void onEnabled() override;
    void onDisabled() override;

  private:
    void setRectFromVector(Vector4 rect);
    Vector4 rectAsVector() const { return {rect_.x, rect_.y, rect_.width, rect_.height}; }
    void setCullingMaskFromInt(int mask);
    int cullingMaskAsInt() const { return static_cast<int>(cullingMask_); }

    float fieldOfView_ = 60.0f;
    float near_ = 0.3f;
    float far_ = 1000.0f;
    Rect rect_{0, 0, 1, 1};
    float depth_ = 0.0f;
    std::uint32_t cullingMask_ = 0xffffffffu;
    CameraClear clearFlags_ = CameraClear::SolidColor;
    Color background_{0.19f, 0.30f, 0.47f, 1.0f};
    bool main_ = false;
    AssetRef<const RenderTexture> target_;
    std::optional<Matrix4x4> customProjection_;
};

}  // namespace engine
