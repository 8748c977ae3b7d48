#include "engine/core/component_list.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "../engine_fixture.hpp"
#include "engine/core/scene_object.hpp"

namespace engine::testing {
namespace {

// Lists itself the way the engine's renderers, lights, cameras and sources do.
class Listed : public Component {
  public:
    Listed() = default;
    std::function<void()> onUpdate;

  protected:
    void onEnabled() override { Runtime::current().components<Listed>().add(*this); }
    void onDisabled() override { Runtime::current().components<Listed>().remove(*this); }
    void update() override {
        if (onUpdate) {
            onUpdate();
        }
    }
};

class ComponentListTest : public EngineTest {
  protected:
    Listed& listed(const char* name, SceneObject* parent = nullptr) {
        return runtime->createObject(name, parent).addComponent<Listed>();
    }
    std::vector<Listed*> walk() {
        std::vector<Listed*> seen;
        list().forEach([&](Listed& component) { seen.push_back(&component); });
        return seen;
    }
    ComponentList<Listed>& list() { return runtime->components<Listed>(); }
};

TEST_F(ComponentListTest, FollowsEnablingDisablingAndDestruction) {
    Listed& a = listed("a");
    Listed& b = listed("b");
    Listed& c = listed("c");
    EXPECT_EQ(walk(), (std::vector<Listed*>{&a, &b, &c}));

    // Disabled during the frame's updates: gone by the render phase.
    a.onUpdate = [&] { b.setEnabled(false); };
    frames(1);
    EXPECT_EQ(walk(), (std::vector<Listed*>{&a, &c}));
    b.setEnabled(true);  // back, as the one enabled last
    EXPECT_EQ(walk(), (std::vector<Listed*>{&a, &c, &b}));

    // An inactive object takes its components out, and back.
    c.object().setActive(false);
    EXPECT_FALSE(list().contains(c));
    c.object().setActive(true);
    EXPECT_TRUE(list().contains(c));

    // Deferred destruction leaves at the end of the frame; immediate destruction at once.
    a.onUpdate = nullptr;
    runtime->destroy(a.object());
    EXPECT_TRUE(list().contains(a));
    frames(1);
    EXPECT_EQ(walk(), (std::vector<Listed*>{&b, &c}));
    runtime->destroyImmediate(b);
    EXPECT_EQ(walk(), (std::vector<Listed*>{&c}));
    EXPECT_EQ(list().size(), 1u);
}

TEST_F(ComponentListTest, ScenesJoinWhenLiveAndLeaveWhenUnloaded) {
    Listed& kept = listed("kept");
    Scene& level = runtime->createScene("Level", 1, false);
    Listed& inLevel = level.createObject("guard").addComponent<Listed>();
    level.createObject("child", &inLevel.object()).addComponent<Listed>();
    EXPECT_EQ(list().size(), 1u);  // a scene being built runs no hooks
    runtime->makeLive(level);
    EXPECT_EQ(list().size(), 3u);
    runtime->unloadScene(level);
    EXPECT_EQ(walk(), (std::vector<Listed*>{&kept}));
    runtime->unloadScene(main);
    EXPECT_TRUE(list().empty());
    EXPECT_EQ(list().first(), nullptr);
}

TEST_F(ComponentListTest, ChangesDuringAWalkAreSafe) {
    Listed& a = listed("a");
    Listed& b = listed("b");
    Listed& c = listed("c");
    Listed& d = listed("d");
    SceneObject& spare = runtime->createObject("spare");
    spare.setActive(false);
    Listed& e = spare.addComponent<Listed>();

    std::vector<Listed*> seen;
    list().forEach([&](Listed& component) {
        seen.push_back(&component);
        if (&component == &a) {
            c.setEnabled(false);                    // not reached any more
            spare.setActive(true);                  // joins, first seen by the next walk
            runtime->destroyImmediate(b.object());  // leaves before its turn
        }
        if (&component == &d) {
            c.setEnabled(true);  // left and came back within the walk: listed once, at the end
            std::vector<Listed*> nested;
            list().forEach([&](Listed& inner) { nested.push_back(&inner); });
            EXPECT_EQ(nested, (std::vector<Listed*>{&a, &d, &e, &c}));
        }
    });
    EXPECT_EQ(seen, (std::vector<Listed*>{&a, &d}));
    EXPECT_EQ(walk(), (std::vector<Listed*>{&a, &d, &e, &c}));
    EXPECT_EQ(list().size(), 4u);
}

}  // namespace
}  // namespace engine::testing
