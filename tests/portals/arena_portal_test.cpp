// The arena's own portal, from its content: when it opens, where, and that it carries the player.
#include <gtest/gtest.h>

#include <set>

#include "../game/game_fixture.hpp"
#include "combat/character.hpp"
#include "engine/core/random.hpp"
#include "engine/core/time.hpp"
#include "engine/render/camera.hpp"
#include "motion/cameras.hpp"
#include "portals/portal.hpp"
#include "portals/portal_controller.hpp"
#include "portals/portal_trigger.hpp"
#include "portals/teleporters.hpp"

namespace {

using ReviVar::Engines::Portal::CharacterTeleporter;
using ReviVar::Engines::Portal::Portal;
using ReviVar::Engines::Portal::PortalController;
using ReviVar::Engines::Portal::PortalSpawnPosition;
using ReviVar::Engines::Portal::PortalTrigger;
using ReviVar::Engines::RizaDed::Player;

class ArenaPortalTest : public arena::testing::GameTest {
  protected:
    // Fixes the random sequence before the scene loads, so that a failure can be repeated.
    ArenaPortalTest() { engine::Random::seed(21); }
};

TEST_F(ArenaPortalTest, OpensAtAnEntryPlace15SecondsInAndCarriesThePlayerToItsExit) {
    ASSERT_TRUE(scenes->loadSceneNow("Game"));
    frames(2);
    auto* controller = runtime->findObjectOfType<PortalController>();
    ASSERT_NE(controller, nullptr);
    EXPECT_GE(controller->portalStartPositions.size(), 3u);
    EXPECT_GE(controller->portalEndPositions.size(), 3u);
    Portal* portal = controller->portal.get();
    ASSERT_NE(portal, nullptr);
    EXPECT_FALSE(portal->object().activeSelf());

    seconds(PortalController::WAIT_FOR_NEXT_PORTAL);
    ASSERT_TRUE(portal->object().activeSelf());
    // Any of the entry places may be chosen, so the test gathers all their centres and asks only
    // that the portal's source is one of them.
    std::set<const engine::SceneObject*> centres;
    for (const auto& place : controller->portalStartPositions) {
        centres.insert(place->PortalCenter());
    }
    EXPECT_EQ(centres.count(portal->Source.get()), 1u);
    // The portal's camera follows the player's view, behind the exit.
    const engine::Camera* eyes = engine::Camera::main();
    ASSERT_NE(eyes, nullptr);
    ASSERT_FALSE(portal->PortalCameras.empty());
    const engine::Camera& through = *portal->PortalCameras.front();
    ASSERT_TRUE(through.targetTexture());
    EXPECT_TRUE(through.targetTexture()->followScreen);
    // The eye's offset from the entrance is turned half round about the up axis and applied at the
    // exit: an offset of (1, 0.5, 4) becomes (-1, 0.5, -4) in the exit's space. Height is kept,
    // while x and z change sign.
    const engine::Vector3 local =
        portal->Source->transform().inverseTransformPoint(eyes->transform().position());
    const engine::Vector3 expected =
        portal->Destination->transform().transformPoint({-local.x, local.y, -local.z});
    EXPECT_LT((through.transform().position() - expected).magnitude(), 1e-3f);

    // The player steps into the opening.
    auto* player = runtime->findObjectOfType<Player>();
    ASSERT_NE(player, nullptr);
    ASSERT_NE(player->getComponent<CharacterTeleporter>(), nullptr);
    ASSERT_NE(player->getComponent<CharacterTeleporter>()->rigidbodyFirstPersonController.get(),
              nullptr);
    PortalTrigger& trigger = *controller->portalTrigger;
    engine::Vector3 arrived;
    // The position is taken at the moment of use. Read after the frames below, it could already
    // include the player's own movement, and the exact comparison with the exit would not hold.
    trigger.OnPortalUsed.subscribe([&] { arrived = player->transform().position(); });
    // Read before the player steps in, while the portal is still open and its destination is the
    // one in use.
    const engine::Vector3 exit = portal->Destination->transform().position();
    player->transform().setPosition(portal->Source->transform().position() +
                                    engine::Vector3{0.0f, -1.2f, 0.0f});
    frames(3);
    EXPECT_FALSE(portal->object().activeSelf());
    EXPECT_EQ(arrived, exit);
    // Using the portal closes it and leaves the controller waiting to open the next one.
    EXPECT_TRUE(controller->Pending());
}

}  // namespace
