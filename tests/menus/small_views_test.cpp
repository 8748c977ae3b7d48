/*
 * Runs two small menu components in a test scene: a view that activates one random object of its
 * list when its own object is activated, and a scroller that eases a scroll rect down over several
 * frames. Both tests set the components up on an inactive object and activate it afterwards, so
 * the fields are filled before the components start. Results are read from the scene: the objects'
 * active flags and the rect's normalized position.
 */
#include "menus/small_views.hpp"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "../engine/engine_fixture.hpp"
#include "engine/core/random.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/scroll_rect.hpp"

namespace {

class SmallViewsTest : public engine::testing::EngineTest {};

TEST_F(SmallViewsTest, RandomObjectViewShowsExactlyOneOfItsObjectsOrLeavesAnEmptyListAlone) {
    // A fixed seed makes the draws repeat from run to run. With fair draws among three objects, 30
    // rounds would miss one of them about once in 60,000 seeds.
    engine::Random::seed(3);
    for (const int count : {0, 1, 3}) {
        SCOPED_TRACE(count);
        engine::SceneObject& holder = main.createObject("Tips");
        holder.setActive(false);
        auto& view = holder.addComponent<RandomObjectView>();
        std::vector<engine::SceneObject*> tips;
        for (int i = 0; i < count; ++i) {
            tips.push_back(&main.createObject("Tip"));
            view.gameObjects.emplace_back(tips.back());
        }
        std::set<int> shown;
        for (int round = 0; round < 30; ++round) {
            holder.setActive(true);
            int active = 0;
            for (int i = 0; i < count; ++i) {
                if (tips[static_cast<std::size_t>(i)]->activeSelf()) {
                    ++active;
                    shown.insert(i);
                }
            }
            EXPECT_EQ(active, count == 0 ? 0 : 1);
            holder.setActive(false);
        }
        EXPECT_EQ(static_cast<int>(shown.size()), count);  // every object comes up

        // An index outside the list changes nothing.
        std::vector<bool> before;
        for (auto* tip : tips) {
            before.push_back(tip->activeSelf());
        }
        // count is one past the last index, and 0 for an empty list, so both ends of the range are
        // tried.
        view.TryViewSingleObject(count);
        view.TryViewSingleObject(-1);
        for (std::size_t i = 0; i < tips.size(); ++i) {
            EXPECT_EQ(tips[i]->activeSelf(), before[i]);
        }
    }
}

TEST_F(SmallViewsTest, ScrollDownEasesTowardsTheBottomAndStopsWithinItsOffset) {
    engine::SceneObject& viewObject = main.createObject("View");
    viewObject.setActive(false);
    auto& viewport = viewObject.addComponent<engine::RectTransform>();
    viewport.setSizeDelta({200.0f, 200.0f});
    engine::SceneObject& contentObject = main.createObject("Content", &viewObject);
    auto& content = contentObject.addComponent<engine::RectTransform>();
    content.setSizeDelta({200.0f, 2000.0f});
    auto& scroll = viewObject.addComponent<engine::ScrollRect>();
    scroll.setContent(&content);
    scroll.setViewport(&viewport);
    scroll.setHorizontal(false);
    auto& scroller = viewObject.addComponent<Scroller>();
    scroller.scrollSpeed = 6.0f;
    viewObject.setActive(true);
    scroll.setVerticalNormalizedPosition(1.0f);
    ASSERT_NEAR(scroll.verticalNormalizedPosition(), 1.0f, 1e-4f);

    scroller.ScrollDown();
    std::vector<float> positions;
    // Easing on through all these frames would leave 0.9^120, about 0.000003, so an end value
    // close to minOffset shows an early stop.
    for (int i = 0; i < 120; ++i) {
        frames(1);
        positions.push_back(scroll.verticalNormalizedPosition());
    }
    // Each frame moves a tenth of the way (1/60 s x 6), so it never overshoots ...
    EXPECT_NEAR(positions[0], 0.9f, 1e-3f);
    EXPECT_NEAR(positions[1], 0.81f, 1e-3f);
    // ... and it ends as soon as it is within minOffset, without snapping to the bottom.
    const float last = positions.back();
    EXPECT_LE(last, scroller.minOffset);
    // The step that crosses minOffset starts above it and keeps nine tenths, so the end lies near
    // 0.9 of minOffset or higher; a snap to 0 would fail here.
    EXPECT_GT(last, scroller.minOffset * 0.85f);
    EXPECT_FALSE(scroller.scrollCoroutine.running());
}

}  // namespace
