#pragma once

#include <vector>

#include "engine/core/component.hpp"
#include "engine/math/vector.hpp"

namespace engine {

class Graphic;
class RectTransform;

// A screen-space overlay canvas: the root of a UI tree. A canvas with no canvas above it covers
// the UiScreen and drives its own rect transform (size in canvas units = screen pixels / scale
// factor). Canvases nested in another canvas lay out as ordinary rects and draw as part of it.
//
// Draw order: root canvases by sorting order (ties in hierarchy order), and inside a canvas the
// hierarchy depth first, so later siblings draw on top of earlier ones.
class Canvas : public Component {
  public:
    int sortingOrder() const { return sortingOrder_; }
    void setSortingOrder(int order) { sortingOrder_ = order; }

    // Pixels per canvas unit: the scaler's when an enabled one sits on the same object, otherwise
    // the canvas's own.
    float scaleFactor() const;
    void setScaleFactor(float factor);

    bool isRootCanvas() const;
    Canvas* rootCanvas();
    // The canvas's size in its own units.
    Vector2 size() const;
    RectTransform* rectTransform() const;

    // The active, enabled graphics of this canvas's tree in draw order, nested canvases included.
    std::vector<Graphic*> graphicsInDrawOrder() const;
    // Lays out the whole tree under this canvas.
    void refreshLayout();

    // Enabled root canvases, the one drawn first first.
    static std::vector<Canvas*> rootCanvasesInDrawOrder();
    // Lays out every enabled canvas; the screen and the interface scale call this on a change.
    static void refreshAll();
    static void reset();

  protected:
    void onEnabled() override;
    void onDisabled() override;
    // Picks up what changed without a setter: re-parented elements, fields set by content.
    void lateUpdate() override;

  private:
    int sortingOrder_ = 0;
    float scaleFactor_ = 1.0f;
};

// Sets the canvas's scale on the same object from the screen size, times the player's interface
// scale (UiScreen::userScale).
class CanvasScaler : public Component {
  public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
    // How ScaleWithScreenSize fits the reference resolution to a screen of another shape.
    enum class ScreenMatchMode {
        MatchWidthOrHeight,  // blend between width and height (0 width, 1 height)
        Expand,              // the whole reference area stays on screen
        Shrink,              // the reference area covers the screen
    };

    ScaleMode scaleMode() const { return scaleMode_; }
    void setScaleMode(ScaleMode mode);
    float scaleFactor() const { return scaleFactor_; }  // for ConstantPixelSize
    void setScaleFactor(float factor);
    Vector2 referenceResolution() const { return referenceResolution_; }
    void setReferenceResolution(Vector2 resolution);
    ScreenMatchMode screenMatchMode() const { return screenMatchMode_; }
    void setScreenMatchMode(ScreenMatchMode mode);
    float matchWidthOrHeight() const { return matchWidthOrHeight_; }
    void setMatchWidthOrHeight(float match);

    // The canvas scale this scaler gives on a screen of that size.
    float scaleFactorFor(Vector2 screenSize) const;

  protected:
    void onEnabled() override;
    void onDisabled() override;

  private:
    void changed();
    void refreshCanvas();

    ScaleMode scaleMode_ = ScaleMode::ConstantPixelSize;
    float scaleFactor_ = 1.0f;
    Vector2 referenceResolution_{800.0f, 600.0f};
    ScreenMatchMode screenMatchMode_ = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight_ = 0.0f;
};

}  // namespace engine
