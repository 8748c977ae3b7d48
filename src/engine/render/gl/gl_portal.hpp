#pragma once

namespace engine {

struct CameraPass;
struct DrawItem;
struct Material;

// Surfaces that show a render texture as a window onto another view of the same screen (a
// portal): each fragment samples the texture where it lies in the camera's viewport, so the
// picture lines up with the screen whatever shape the surface has. Needs the back end's context.
class ScreenSpaceSurfaces {
  public:
    ScreenSpaceSurfaces();
    ~ScreenSpaceSurfaces();
    ScreenSpaceSurfaces(const ScreenSpaceSurfaces&) = delete;
    ScreenSpaceSurfaces& operator=(const ScreenSpaceSurfaces&) = delete;

    // Draws the item's mesh (bound as `vao`, `count` indices) with `texture` in the pass's
    // viewport; the view-projection is the pass's.
    void draw(const CameraPass& pass, const DrawItem& item, const Material& material, unsigned vao,
              int count, unsigned texture);

  private:
    unsigned program_ = 0;
    int viewProj_ = -1;
    int model_ = -1;
    int viewport_ = -1;
    int tint_ = -1;
    int emission_ = -1;
    int texture_ = -1;
};

}  // namespace engine
