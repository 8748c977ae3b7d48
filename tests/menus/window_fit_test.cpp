/*
 * Opens the window assets one after another through the window manager and measures where their
 * graphics land in screen pixels. For each window the test goes through two screen sizes and, on
 * each, the interface sizes from small to large, running a frame after each change before it reads
 * the rects. The interface size is a stored setting, so the fixture points user data and settings
 * at a temporary folder named after the test. The window is destroyed and the screen size reset
 * before the next one opens.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "../motion/motion_fixture.hpp"
#include "engine/content/object_template.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/platform/data_folders.hpp"
#include "engine/settings/settings.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_mask.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/shrink_to_fit.hpp"
#include "engine/ui/ui_screen.hpp"
#include "menus/settings/setting_slider.hpp"
#include "windows/window.hpp"
#include "windows/window_agregator.hpp"

namespace arena::testing {
namespace {

using ReviVar::UserInterfaceManager::WindowAgregator;
using ReviVar::UserInterfaceManager::WindowAsset;

// Every window of the game's content, each opened alone by a window manager as a scene's first
// window, with a user folder of its own.
class WindowFitTest : public MotionTest {
  protected:
    WindowFitTest() {
        folder = std::filesystem::temp_directory_path() /
                 ("arena-window-fit-" +
                  std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Cleared here as well as in the destructor, since an interrupted run may leave old
        // settings behind.
        std::filesystem::remove_all(folder);
        engine::DataFolders::setUserData(folder);
        engine::Settings::open(folder);
    }
    ~WindowFitTest() override { std::filesystem::remove_all(folder); }

    std::vector<std::string> windowIds() const {
        std::vector<std::string> ids;
        for (const std::string& path : resources->list("WindowAssets")) {
            // Keeps the bare file name: "WindowAssets/X" becomes "X". open() puts the prefix back
            // to load the asset and searches the manager's pool by the bare id.
            ids.push_back(std::filesystem::path(path).filename().string());
        }
        return ids;
    }

    // Sets up the manager while its object is inactive, so activation finds the canvas template
    // and the start window in place. Two frames then run before the pool is searched. Returns null
    // if the window is not there, which the caller has to check.
    engine::SceneObject* open(const std::string& id) {
        engine::SceneObject& windows = scene().createObject("Windows");
        windows.setActive(false);
        auto& manager = windows.addComponent<WindowAgregator>();
        manager.StateLoad = WindowAgregator::TypeLoad::ResourceLoad;
        manager.Canvas = {"Templates/UI/Canvas", resources->loadTemplate("Templates/UI/Canvas")};
        manager.StartWindow = {"WindowAssets/" + id,
                               resources->loadConfig<WindowAsset>("WindowAssets/" + id)};
        windows.setActive(true);
        frames(2);
        auto* window = manager.SearchWindowInPool(id);
        return window ? &window->object() : nullptr;
    }

    // Where each graphic of the window is drawn, in screen pixels: below a mask, the mask's rect
    // instead of what it clips.
    static void drawnRects(engine::SceneObject& object,
                           std::vector<std::pair<std::string, engine::Rect>>& out) {
        auto* rect = object.getComponent<engine::RectTransform>();
        const bool masks = rect && object.getComponent<engine::RectMask>();
        // Inactive objects are recorded too, as no active flag is looked at. An object without a
        // rect adds nothing, but its children are still visited.
        if (rect && (masks || object.getComponent<engine::Graphic>())) {
            out.emplace_back(object.name(), rect->worldBounds());
        }
        // A long list inside a mask may reach far past the screen without being seen there, so its
        // parts must not count.
        if (masks) {
            return;
        }
        for (std::size_t i = 0; i < object.childCount(); ++i) {
            drawnRects(object.child(i), out);
        }
    }

    std::filesystem::path folder;
};

// At every interface size the slider offers, on a wide screen and a narrow one, every window
// lies on screen, shown parts or not; a larger size never draws a window smaller; and at the
// usual size on the usual screen every window is drawn as it was laid out.
TEST_F(WindowFitTest, EveryWindowLiesOnScreenAtEveryInterfaceSize) {
    const SettingSlider::Range& range =
        SettingSlider::RangeOf(SettingSlider::Setting::InterfaceScale);
    std::vector<float> sizes;
    // Each size is computed from the minimum, so rounding errors do not add up. The strict bound
    // leaves the maximum to the line after the loop, which adds it exactly; rounding can at worst
    // put a near duplicate just before it.
    for (int step = 0; range.min + 0.05f * static_cast<float>(step) < range.max; ++step) {
        sizes.push_back(range.min + 0.05f * static_cast<float>(step));
    }
    sizes.push_back(range.max);
    const engine::Vector2 screens[] = {{1280, 720}, {800, 600}};
    const std::vector<std::string> ids = windowIds();
    // Without this, an empty list would skip the loop and pass with nothing checked.
    ASSERT_GE(ids.size(), 8u);
    for (const std::string& id : ids) {
        SCOPED_TRACE(id);
        engine::SceneObject* window = open(id);
        ASSERT_NE(window, nullptr);
        auto* fitter = window->getComponent<engine::ShrinkToFit>();
        ASSERT_NE(fitter, nullptr) << "every window fits itself to its screen";
        auto* canvas = window->parent()->getComponent<engine::Canvas>();
        ASSERT_NE(canvas, nullptr);
        for (const engine::Vector2 screen : screens) {
            engine::UiScreen::setSize(screen);
            // Starts again for each screen, because sizes are compared within one screen only.
            float drawnBefore = 0.0f;
            for (const float size : sizes) {
                const std::string at = std::to_string(static_cast<int>(screen.x)) + "x" +
                                       std::to_string(static_cast<int>(screen.y)) +
                                       " at interface size " + std::to_string(size);
                SCOPED_TRACE(at);
                SettingSlider::Store(SettingSlider::Setting::InterfaceScale, size);
                frames(1);
                std::vector<std::pair<std::string, engine::Rect>> rects;
                drawnRects(*window, rects);
                for (const auto& [name, r] : rects) {
                    constexpr float SLACK = 0.5f;  // pixels
                    EXPECT_TRUE(r.xMin() >= -SLACK && r.yMin() >= -SLACK &&
                                r.xMax() <= screen.x + SLACK && r.yMax() <= screen.y + SLACK)
                        << name << " is drawn at " << r << ", off the screen";
                }
                // The size on screen is the product of both scales: a canvas at 1.5 and a fitter
                // at 0.8 draw at 1.2. The fitter alone may shrink as the canvas grows, so only the
                // product can show that a window got smaller.
                const float drawn = canvas->scaleFactor() * fitter->scale();
                EXPECT_GE(drawn, drawnBefore - 1e-4f) << "a larger size drew the window smaller";
                drawnBefore = drawn;
                // The size comes from adding steps of 0.05, so it is matched with a tolerance,
                // while the fitter's scale must be exactly 1.
                if (screen.x == 1280.0f && std::abs(size - 1.0f) < 1e-4f) {
                    EXPECT_EQ(fitter->scale(), 1.0f) << "shrunk at the usual size";
                }
            }
        }
        // Removes the window's grandparent, above its canvas, at once and not at a later frame, so
        // the next window opens alone.
        runtime->destroyImmediate(*window->parent()->parent());
        // The next open() runs its two frames before a screen size is set, so it must not inherit
        // the narrow screen.
        engine::UiScreen::setSize(engine::UiScreen::DEFAULT_SIZE);
    }
}

}  // namespace
}  // namespace arena::testing
