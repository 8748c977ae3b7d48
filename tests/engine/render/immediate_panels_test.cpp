/*
 * Drives the static panel list through its drawing and its lifetime. Panels draw in the order
 * added, a change made while drawing shows from the next draw, and a new runtime begins with an
 * empty, hidden list.
 */
#include "engine/render/immediate_panels.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../engine_fixture.hpp"

namespace engine {
namespace {

class ImmediatePanelsTest : public testing::EngineTest {};

TEST_F(ImmediatePanelsTest, PanelsDrawInOrderAndListChangesWaitForTheNextFrame) {
    std::vector<std::string> drawn;
    int late = 0;
    const int first = ImmediatePanels::add("First", [&] {
        drawn.push_back("first");
        // Adds the late panel once, from inside a draw, which must finish without drawing it.
        if (late == 0) {
            late = ImmediatePanels::add("Late", [&] { drawn.push_back("late"); });
        }
    });
    ImmediatePanels::add("Second", [&] { drawn.push_back("second"); });
    ImmediatePanels::drawAll();
    EXPECT_EQ(drawn, (std::vector<std::string>{"first", "second"}));
    drawn.clear();
    ImmediatePanels::remove(first);
    ImmediatePanels::drawAll();
    EXPECT_EQ(drawn, (std::vector<std::string>{"second", "late"}));
    EXPECT_EQ(ImmediatePanels::count(), 2u);
}

TEST_F(ImmediatePanelsTest, ANewRuntimeStartsWithoutPanelsAndHidden) {
    ImmediatePanels::add("Stats", [] {});
    ImmediatePanels::setShown(true);
    // Replacing the runtime must reset state that is reached through static calls.
    runtime.reset();
    runtime.emplace();
    EXPECT_EQ(ImmediatePanels::count(), 0u);
    EXPECT_FALSE(ImmediatePanels::shown());
}

}  // namespace
}  // namespace engine
