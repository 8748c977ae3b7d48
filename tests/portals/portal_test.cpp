// The portal over real physics and the game's own types: its openings, what it carries and how,
// the view its cameras take through it, and the free camera rig's teleporter.
#include "portals/portal.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "combat/spell.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/core/time.hpp"
#include "engine/render/screen.hpp"
#include "motion/motion_fixture.hpp"
#include "portals/portal_controller.hpp"
#include "portals/portal_trigger.hpp"
#include "portals/teleporters.hpp"

namespace arena::testing {
namespace {

using engine::Quaternion;
using engine::Vector3;
using engine::Vector4;
using ReviVar::Engines::Portal::CharacterTeleporter;
using ReviVar::Engines::Portal::IPortableObject;
using ReviVar::Engines::Portal::Portal;
using ReviVar::Engines::Portal::PortalController;
using ReviVar::Engines::Portal::PortalSpawnPosition;
using ReviVar::Engines::Portal::PortalTrigger;
using ReviVar::Engines::Portal::Teleporter;
using ReviVar::Engines::RizaDed::CamController;
using ReviVar::Engines::RizaDed::DesktopCamera;
using ReviVar::Engines::RizaDed::Spell;

// Each axis has the tolerance to itself, so the distance between two points that pass can reach
// about 1.7 times the tolerance.
void expectNear(Vector3 a, Vector3 b, float tolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// The same rotation (q and -q alike).
void expectSameRotation(Quaternion a, Quaternion b) {
    // For unit quaternions the dot product is the cosine of half the angle between them, and its
    // sign says nothing about the rotation. A tolerance of 1e-4 therefore lets through a
    // difference of about 1.6 degrees.
    const float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    EXPECT_NEAR(std::abs(dot), 1.0f, 1e-4f);
}

// Tests call build first, then either wait for the controller to open the portal or call openAt to
// fix both ends. Everything is made in the fixture's scene, and the members only point into it.
class PortalTest : public MotionTest {
  protected:
    // Entry places in a row along x, each facing south with its centre 1.2 up; exits along the
    // far side, each turned its own way.
    void build(int entries, int exits) {
        for (int i = 0; i < entries; ++i) {
            engine::SceneObject& place = scene().createObject("Entry " + std::to_string(i));
            // Three entries stand at x = -10, 0 and 10, so the first one is at -10 however many
            // are built.
            place.transform().setPositionAndRotation({-10.0f + 10.0f * i, 0.0f, 0.0f},
                                                     Quaternion::euler(0, 180, 0));
            // The centre is a child of its place because the two have different uses: the portal
            // object is put at the place, on the floor, while the centre is the source that
            // offsets and views are measured from.
            engine::SceneObject& centre = scene().createObject("Centre", &place);
            centre.transform().setLocalPosition({0.0f, 1.2f, 0.0f});
            auto& spawn = place.addComponent<PortalSpawnPosition>();
            spawn.portalCenter = &centre;
            places.push_back(&spawn);
        }
        for (int i = 0; i < exits; ++i) {
            engine::SceneObject& exit = scene().createObject("Exit " + std::to_string(i));
            // Exit 0 is at (-20, 1.2, 30) facing east and exit 1 at (20, 1.2, 30) facing south.
            // The different turns show whether a rotation was really applied.
            exit.transform().setPositionAndRotation({-20.0f + 40.0f * i, 1.2f, 30.0f},
                                                    Quaternion::euler(0, 90.0f + 90.0f * i, 0));
            ends.push_back(&exit);
        }
        portalObject = &scene().createObject("Portal");
        portalObject->setActive(false);
        portal = &portalObject->addComponent<Portal>();
        // A 2 x 2.4 opening, 0.4 deep, around the centre.
        auto& box = portalObject->addComponent<engine::BoxCollider>();
        box.setIsTrigger(true);
        // The portal object stands at floor level, so the box is raised by half its height and
        // reaches from 0 to 2.4. Across the opening it spans -1 to 1, and in depth -0.2 to 0.2.
        box.setCenter({0.0f, 1.2f, 0.0f});
        box.setSize({2.0f, 2.4f, 0.4f});
        trigger = &portalObject->addComponent<PortalTrigger>();
        engine::SceneObject& arena = scene().createObject("Arena");
        // The controller's object stays inactive until its references and lists are filled, so
        // that nothing it does on becoming active can find them empty by accident.
        arena.setActive(false);
        controller = &arena.addComponent<PortalController>();
        controller->portal = portal;
        controller->portalTrigger = trigger;
        for (auto* place : places) {
            controller->portalStartPositions.push_back(place);
        }
        for (auto* exit : ends) {
            controller->portalEndPositions.push_back(exit);
        }
        arena.setActive(true);
    }

    // Opens the portal at once at the first entry place, leading to the given exit.
    void openAt(int exit) {
        engine::Random::seed(1);
        // The controller opens the portal by its own route with ends it draws itself. The lines
        // below then replace the draw, so that a test knows which entry and exit it has.
        controller->RandomizeNextPortal();
        portal->Source = places[0]->PortalCenter();
        portal->Destination = ends[static_cast<std::size_t>(exit)];
        portalObject->transform().setPositionAndRotation(places[0]->transform().position(),
                                                         places[0]->transform().rotation());
        // The trigger keeps its own pair of ends. Without this call it would still carry to the
        // exit that was drawn, whatever the portal now says.
        trigger->UpdatePositions(portal->Source.get(), portal->Destination.get());
    }

    engine::Vector3 entryCentre() const {
        return places[0]->PortalCenter()->transform().position();
    }

    // A flying spell, no gravity, heading north into the first entry.
    Spell& launchSpell(Vector3 at, Vector3 velocity) {
        engine::SceneObject& object = scene().createObject("Spell");
        // The object is inactive while it is put together, so the spell becomes active with its
        // body and collider already there.
        object.setActive(false);
        object.transform().setPosition(at);
        auto& body = object.addComponent<engine::Rigidbody>();
        body.setUseGravity(false);
        object.addComponent<engine::SphereCollider>().setRadius(0.15f);
        auto& spell = object.addComponent<Spell>();
        object.setActive(true);
        body.setVelocity(velocity);
        return spell;
    }

    // Filled by build, which appends. A test that builds more than once has to clear both lists in
    // between.
    std::vector<PortalSpawnPosition*> places;
    std::vector<engine::SceneObject*> ends;
    engine::SceneObject* portalObject = nullptr;
    Portal* portal = nullptr;
    PortalTrigger* trigger = nullptr;
    PortalController* controller = nullptr;
};

TEST_F(PortalTest, OpensFifteenSecondsAfterTheStartAndAfterEachCarryAtAPlaceDrawnAgain) {
    build(3, 2);
    // A negative time stands for no carry yet, since the clock does not go below zero.
    double carriedAt = -1.0;
    trigger->OnPortalUsed.subscribe([&] { carriedAt = engine::Time::time(); });
    // The two checks fall at 14.9 s and 15.1 s, one on each side of the wait.
    seconds(PortalController::WAIT_FOR_NEXT_PORTAL - 0.1f);
    EXPECT_FALSE(portalObject->activeSelf());
    seconds(0.2f);
    ASSERT_TRUE(portalObject->activeSelf());

    std::set<const engine::SceneObject*> seenPlaces;
    for (int opening = 0; opening < 6; ++opening) {
        SCOPED_TRACE(opening);
        ASSERT_TRUE(portalObject->activeSelf());
        const engine::SceneObject* centre = portal->Source.get();
        ASSERT_NE(centre, nullptr);
        // The source is a centre, and its parent is the entry place where the portal object itself
        // should stand.
        const engine::Transform& place = *centre->transform().parent();
        expectNear(portalObject->transform().position(), place.position());
        expectSameRotation(portalObject->transform().rotation(), place.rotation());
        EXPECT_EQ(trigger->portalCenter.get(), centre);
        EXPECT_EQ(trigger->portTransform.get(), portal->Destination.get());
        seenPlaces.insert(centre);

        // A spell through it: the portal closes, and opens again 15 s after the carry.
        carriedAt = -1.0;
        // The spell starts 1.5 south of the centre and has a radius of 0.15, and the trigger
        // reaches 0.2 out, so they meet after 1.15 m. At 8 m/s that takes about 0.14 s, well
        // within the 30 frames.
        launchSpell(centre->transform().position() + Vector3{0, 0, -1.5f}, {0, 0, 8});
        frames(30);
        ASSERT_GE(carriedAt, 0.0) << "the spell never reached the trigger";
        EXPECT_FALSE(portalObject->activeSelf());
        // The carry happens somewhere inside the 30 frames above, so the wait is measured on the
        // clock from the moment recorded, not by a fixed number of frames.
        const auto until = [&](double t) {
            while (engine::Time::time() < t) {
                frames(1);
            }
        };
        until(carriedAt + PortalController::WAIT_FOR_NEXT_PORTAL - 0.05);
        EXPECT_FALSE(portalObject->activeSelf());
        until(carriedAt + PortalController::WAIT_FOR_NEXT_PORTAL + 0.05);
    }
    // Even draws from three places would give the same one six times in about 1 of 243 runs, so a
    // single place here points to a draw that is not repeated.
    EXPECT_GT(seenPlaces.size(), 1u) << "every opening drew the same place";
}

TEST_F(PortalTest, TheOpeningWaitStandsStillWhileTheGameIsPaused) {
    build(1, 1);
    engine::Time::setTimeScale(0.0f);
    // Frames go on while game time stands still. Thirty seconds is twice the wait, so a timer that
    // ignored the time scale would have opened the portal by now.
    seconds(30.0f);
    EXPECT_FALSE(portalObject->activeSelf());
    engine::Time::setTimeScale(1.0f);
    seconds(PortalController::WAIT_FOR_NEXT_PORTAL + 0.1f);
    EXPECT_TRUE(portalObject->activeSelf());
}

TEST_F(PortalTest, EmptyListsGiveOneErrorNamingTheListAndThePortalStaysHidden) {
    // The error has to contain the first string, and no log line may contain the second. Where
    // both lists are empty there is nothing to rule out, hence the null.
    struct Case {
        int entries, exits;
        const char* named;
        const char* notNamed;
    };
    const Case cases[] = {
        {0, 2, "portalStartPositions", "portalEndPositions"},
        {3, 0, "portalEndPositions", "portalStartPositions"},
        {0, 0, "portalStartPositions\" and \"portalEndPositions", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        // Without clearing, the places of the case before would be handed to the new controller
        // and its lists would not be empty.
        places.clear();
        ends.clear();
        // Capture starts before build, because the controller becomes active in there and may
        // report at once.
        engine::ScopedLogCapture log;
        build(c.entries, c.exits);
        // Authored visible: it is hidden all the same.
        portalObject->setActive(true);
        // Two full waits give an error raised at every attempt the time to show up as a count
        // above one.
        seconds(2 * PortalController::WAIT_FOR_NEXT_PORTAL);
        EXPECT_EQ(log.sink().count(engine::LogSeverity::Error), 1u);
        EXPECT_TRUE(log.sink().contains(engine::LogSeverity::Error, c.named));
        if (c.notNamed) {
            EXPECT_FALSE(log.sink().contains(c.notNamed));
        }
        EXPECT_FALSE(portalObject->activeSelf());
        EXPECT_FALSE(controller->Pending());
    }
}

TEST_F(PortalTest, TheControllerHearsThePortalOnlyWhileEnabled) {
    build(2, 2);
    openAt(0);
    controller->setEnabled(false);
    // Raising the event by hand leaves the carry out of it, so only the controller's subscription
    // is tested.
    trigger->OnPortalUsed.raise();
    EXPECT_TRUE(portalObject->activeSelf());
    const std::size_t unheard = trigger->OnPortalUsed.size();
    controller->setEnabled(true);
    // The count may grow by just one. A second subscription would make the controller answer each
    // carry twice.
    EXPECT_EQ(trigger->OnPortalUsed.size(), unheard + 1);
    trigger->OnPortalUsed.raise();
    EXPECT_FALSE(portalObject->activeSelf());
    EXPECT_TRUE(controller->Pending());
}

TEST_F(PortalTest, ASpellKeepsItsOffsetInWorldAxesAndLeavesWithItsVelocityTurnedByTheExit) {
    makeFloor();
    build(1, 2);
    openAt(0);
    const Vector3 right{-1.0f, 0.0f, 0.0f};  // the entry faces south: its right is west
    // The start is (-10.3, 1.2, -2), which is 0.3 to the west of the centre and far enough south
    // to be clear of the trigger.
    Spell& spell = launchSpell(entryCentre() + right * 0.3f + Vector3{0, 0, -2.0f}, {0, 0, 10});
    Vector3 carriedTo;
    Vector3 velocityAfter;
    // Both values are read in the event, which comes after the carry. By the end of the 30 frames
    // the spell has flown on from where it was put.
    trigger->OnPortalUsed.subscribe([&] {
        carriedTo = spell.transform().position();
        velocityAfter = spell.Body()->velocity();
    });
    frames(30);
    ASSERT_FALSE(portalObject->activeSelf()) << "the spell never reached the trigger";
    const engine::Transform& exit = ends[0]->transform();
    // The sign is what matters here: in world axes the offset is -0.3, while in the space of the
    // entry, which is turned half round, it would be +0.3. The z part is not checked against a
    // number, as it depends on the step in which the spell touches the trigger.
    EXPECT_NEAR(trigger->tempPos.x, -0.3f, 1e-3f);
    EXPECT_NEAR(trigger->tempPos.y, 0.0f, 1e-3f);
    expectNear(carriedTo, exit.position() + trigger->tempPos);
    EXPECT_NEAR(carriedTo.x - exit.position().x, -0.3f, 1e-3f);
    // Exit 0 is turned a quarter to the right: north becomes east.
    expectNear(velocityAfter, exit.rotation() * Vector3{0, 0, 10}, 1e-3f);
    expectNear(velocityAfter, {10, 0, 0}, 1e-3f);
    expectSameRotation(spell.transform().localRotation(), exit.localRotation());
}

TEST_F(PortalTest, ThePlayerArrivesExactlyOnTheExitWithItsLookTurnedByIt) {
    makeFloor();
    build(1, 2);
    openAt(1);
    // The body is made far from the entry at (-10, 0, 0), so it cannot be carried before the look
    // and the teleporter are linked.
    Body body = makeBody({30, 0, -30});
    body.object->setActive(false);
    auto& look = body.object->addComponent<RigidbodyFirstPersonController>();
    look.characterInputController = body.input;
    look.groundChecker = body.ground;
    look.cam = body.pivot;
    look.lookSettings = {"Configs/TestLook", std::make_shared<MouseLook>()};
    auto& teleporter = body.object->addComponent<CharacterTeleporter>();
    teleporter.rigidbodyFirstPersonController = &look;
    body.object->setActive(true);
    frames(3);
    // Both rotations are saved before the carry, since the expected results are built from them.
    const Quaternion targetBefore = look.mouseLook().m_CharacterTargetRot;
    const Quaternion rotationBefore = body.object->transform().localRotation();
    Vector3 arrived;
    trigger->OnPortalUsed.subscribe([&] { arrived = body.object->transform().position(); });
    // Stepping into the opening.
    body.object->transform().setPosition(entryCentre() + Vector3{0, -1.2f, 0});
    // The loop ends in the very frame that hides the portal, because the checks below are about
    // the view in that frame and not a later one.
    for (int i = 0; i < 3 && portalObject->activeSelf(); ++i) {
        frames(1);
    }
    ASSERT_FALSE(portalObject->activeSelf()) << "the player never reached the trigger";
    // In the frame of the carry the view is already there, not on its way across the arena.
    const Vector3 eyesAt = body.pivot->transform().position();
    // The eyes belong at (20, 2.8, 30). A view still easing over from the entry would be up to
    // some 42 m away, so 0.2 leaves room for small motion only.
    EXPECT_LT((eyesAt - (ends[1]->transform().position() + Vector3{0, 1.6f, 0})).magnitude(), 0.2f);
    const engine::Transform& exit = ends[1]->transform();
    EXPECT_EQ(arrived, exit.position());
    // The look target takes the exit's turn on its right and the body takes it on its left. For
    // turns about the same vertical axis the order makes no difference, so the look and the body
    // stay in line.
    expectSameRotation(look.mouseLook().m_CharacterTargetRot, targetBefore * exit.rotation());
    expectSameRotation(body.object->transform().localRotation(),
                       exit.localRotation() * rotationBefore);
    // Exit 1 is turned half round: the body now faces south.
    expectNear(body.object->transform().forward(), {0, 0, -1}, 1e-3f);
}

TEST_F(PortalTest, TheCharacterTeleporterPlacesExactlyAndTurnsTheVelocityByTheExitsLocalRotation) {
    build(1, 2);
    Body body = makeBody({3, 0, 3});
    // A kinematic body is not driven by its velocity, so it is made dynamic before one is given to
    // it.
    body.rigidbody->setIsKinematic(false);
    auto& teleporter = body.object->addComponent<CharacterTeleporter>();
    frames(1);
    body.rigidbody->setVelocity({0, 0, 5});
    const engine::Transform& exit = ends[0]->transform();
    teleporter.Teleport(exit, {0.3f, 0.0f, 0.0f});
    // Exactly on the exit, the offset unused.
    EXPECT_EQ(body.object->transform().position(), exit.position());
    // Exit 0 is turned a quarter to the right, so (0, 0, 5) has to become (5, 0, 0).
    expectNear(body.rigidbody->velocity(), exit.localRotation() * Vector3{0, 0, 5});
}

// Things that cannot be carried walk through and leave the portal open.
TEST_F(PortalTest, APropOrABotWithoutAPortableComponentLeavesItOpen) {
    makeFloor();
    build(1, 1);
    openAt(0);
    // A prop: a plain body; a bot: a body with the bots' own pieces but no portable one.
    engine::SceneObject& prop = scene().createObject("Crate");
    // The crate passes 0.6 to one side of the centre and the bot stands 0.6 to the other. Both are
    // inside the opening, which reaches 1 m each way, and the crate has a free path.
    prop.transform().setPosition(entryCentre() + Vector3{0.6f, 0, -2});
    auto& propBody = prop.addComponent<engine::Rigidbody>();
    propBody.setUseGravity(false);
    prop.addComponent<engine::BoxCollider>().setSize({0.5f, 0.5f, 0.5f});
    Body bot = makeBody({30, 0, -30});
    frames(1);
    propBody.setVelocity({0, 0, 4});
    bot.object->transform().setPosition(entryCentre() + Vector3{-0.6f, -1.2f, 0});
    // Sixty frames at 4 m/s bring the crate from 2 m before the centre to about 2 m behind it. The
    // bot stands in the trigger all that time.
    frames(60);
    EXPECT_GT(prop.transform().position().z, entryCentre().z + 1.0f) << "the crate went through";
    expectNear(bot.object->transform().position(), entryCentre() + Vector3{-0.6f, -1.2f, 0}, 0.1f);
    EXPECT_TRUE(portalObject->activeSelf());
    EXPECT_FALSE(trigger->Carried());
}

TEST_F(PortalTest, OnlyTheFirstPortableObjectOfAStepIsCarried) {
    makeFloor();
    build(1, 1);
    openAt(0);
    int used = 0;
    trigger->OnPortalUsed.subscribe([&] { ++used; });
    // Even with nobody hiding the portal, it is closed once it has carried.
    controller->setEnabled(false);
    // Side by side, the same distance out: they reach the trigger in the same step.
    Spell& left = launchSpell(entryCentre() + Vector3{0.4f, 0, -1.0f}, {0, 0, 5});
    Spell& right = launchSpell(entryCentre() + Vector3{-0.4f, 0, -1.0f}, {0, 0, 5});
    frames(20);
    EXPECT_EQ(used, 1);
    const Vector3 exit = ends[0]->transform().position();
    // The exit is more than 30 m from the entry, and a carried spell flies on for about a metre in
    // the frames left. A limit of 3 m separates the two outcomes clearly.
    const bool leftCarried = (left.transform().position() - exit).magnitude() < 3.0f;
    const bool rightCarried = (right.transform().position() - exit).magnitude() < 3.0f;
    // Which of the two comes first within a step is left open; only a double carry or none at all
    // fails.
    EXPECT_NE(leftCarried, rightCarried) << "exactly one of the two is carried";
    // Nor does it carry a later one until it opens again.
    Spell& late = launchSpell(entryCentre() + Vector3{0, 0, -1.0f}, {0, 0, 5});
    frames(20);
    EXPECT_EQ(used, 1);
    EXPECT_GT((late.transform().position() - exit).magnitude(), 3.0f);
    // New ends make the trigger ready for one more carry. The late spell is by now about 0.67 m
    // past the centre, outside the trigger, so it cannot use up that carry before the next one
    // arrives.
    trigger->UpdatePositions(portal->Source.get(), portal->Destination.get());
    Spell& next = launchSpell(entryCentre() + Vector3{0, 0, -1.0f}, {0, 0, 5});
    frames(20);
    EXPECT_EQ(used, 2);
    EXPECT_LT((next.transform().position() - exit).magnitude(), 3.0f);
}

// The portal's cameras; no physics needed, but the game's types are there all the same.
class PortalCameraTest : public PortalTest {
  protected:
    void SetUp() override {
        engine::SceneObject& eyes = scene().createObject("Eyes");
        // The entry faces south and the eyes are 3 m south of it, so the main camera looks at the
        // front of the opening.
        eyes.transform().setPositionAndRotation({0.5f, 1.6f, -3.0f}, Quaternion::euler(5, 10, 0));
        mainCamera = &eyes.addComponent<engine::Camera>();
        mainCamera->setMain(true);
        source = &scene().createObject("Source");
        source->transform().setPositionAndRotation({0, 1.2f, 0}, Quaternion::euler(0, 180, 0));
        destination = &scene().createObject("Destination");
        destination->transform().setPositionAndRotation({10, 1.2f, 5}, Quaternion::euler(0, 90, 0));
        engine::SceneObject& through = scene().createObject("Portal Camera");
        // The portal camera is parked far from both ends, so that being moved, or being left
        // alone, is plain to see.
        through.transform().setPosition({100, 100, 100});
        portalCamera = &through.addComponent<engine::Camera>();
        auto texture = std::make_shared<engine::RenderTexture>();
        texture->followScreen = true;
        texture->screenScale = 0.5f;
        portalCamera->setTargetTexture(texture);
        engine::SceneObject& surface = scene().createObject("Surface");
        // The surface becomes active only after its cameras are set, so the portal does not start
        // without them.
        surface.setActive(false);
        view = &surface.addComponent<Portal>();
        view->MainCamera = mainCamera;
        view->PortalCameras = {portalCamera};
        surface.setActive(true);
    }

    // Kept apart from SetUp so that a test can also run frames on a portal that has no ends yet.
    void setEnds() {
        view->Source = source;
        view->Destination = destination;
    }

    engine::Camera* mainCamera = nullptr;
    engine::Camera* portalCamera = nullptr;
    engine::SceneObject* source = nullptr;
    engine::SceneObject* destination = nullptr;
    Portal* view = nullptr;
};

TEST_F(PortalCameraTest, WhatLiesBeyondTheExitShowsWhereTheEntryWouldShowIt) {
    setEnds();
    frames(1);
    // The camera stands behind the exit as the main camera stands before the entry.
    const Vector3 local =
        source->transform().inverseTransformPoint(mainCamera->transform().position());
    expectNear(portalCamera->transform().position(),
               destination->transform().transformPoint({-local.x, local.y, -local.z}));
    // Points the main camera would see behind the entry, and where they lie beyond the exit.
    const Vector3 behindEntry[] = {{0, 1.2f, 4}, {1.5f, 0.2f, 9}, {-3, 2.5f, 20}};
    for (const Vector3 virtualPoint : behindEntry) {
        // The first point, 4 m behind the entry at (0, 1.2, 4), corresponds to (14, 1.2, 5), which
        // is 4 m in front of the exit. Both cameras have to show it in the same spot and at the
        // same depth.
        const Vector3 l = source->transform().inverseTransformPoint(virtualPoint);
        const Vector3 real = destination->transform().transformPoint({-l.x, l.y, -l.z});
        const Vector3 seen = mainCamera->worldToViewportPoint(virtualPoint);
        const Vector3 through = portalCamera->worldToViewportPoint(real);
        EXPECT_NEAR(through.x, seen.x, 1e-3f);
        EXPECT_NEAR(through.y, seen.y, 1e-3f);
        EXPECT_NEAR(through.z, seen.z, 1e-3f);
    }
}

TEST_F(PortalCameraTest, TheExitsPlaneIsTheNearPlaneOfThePortalCamera) {
    setEnds();
    frames(1);
    const Vector3 at = destination->transform().position();
    const Vector3 forward = destination->transform().forward();
    const Vector3 side = destination->transform().right();
    // Takes a world point through the view and the projection and divides by w. The result is -1
    // on the near plane and 1 on the far plane, and points outside that range are clipped.
    const auto ndcZ = [&](Vector3 world) {
        const Vector3 eye = portalCamera->worldToCameraMatrix().multiplyPoint3x4(world);
        const Vector4 clip = portalCamera->projectionMatrix() * Vector4{eye.x, eye.y, eye.z, 1};
        return clip.z / clip.w;
    };
    // Points to both sides, above and below the centre show that the whole plane of the exit maps
    // to -1, which a near plane moved without tilting would miss.
    for (float s : {-0.8f, 0.0f, 0.6f}) {
        EXPECT_NEAR(ndcZ(at + side * s + Vector3{0, s * 0.5f, 0}), -1.0f, 1e-3f);
    }
    EXPECT_LT(ndcZ(at - forward * 0.5f), -1.0f) << "between the camera and the exit: clipped";
    // Tilting the near plane also shifts the far one, so a point 3 m past the exit is checked to
    // be still inside the range.
    const float beyond = ndcZ(at + forward * 3.0f);
    EXPECT_GT(beyond, -1.0f);
    EXPECT_LT(beyond, 1.0f);
}

TEST_F(PortalCameraTest, ACameraOnOrBeyondTheClipPlaneKeepsThePlainProjection) {
    setEnds();
    // Where the main camera stands from the entry decides where the portal camera lands: on the
    // exit's plane, and just beyond it.
    const float distances[] = {0.0f, -0.5f};
    for (float z : distances) {
        SCOPED_TRACE(z);
        const Vector3 onEntrySide = source->transform().transformPoint({0.2f, 0.3f, z});
        // A point with z = 0 in the entry's space lands on the exit's plane, and z = -0.5 lands
        // half a metre beyond it, because z changes sign on the way through.
        mainCamera->transform().setPosition(onEntrySide);
        frames(1);
        const Vector4 plane = Portal::ClipPlane(*portalCamera, *destination);
        // A w of zero or more marks a camera on or past the plane, where it cannot serve as a near
        // plane. The small slack is for rounding in the first case, in which w should be exactly
        // zero.
        EXPECT_GE(plane.w, -1e-3f);
        const engine::Matrix4x4 plain = mainCamera->projectionMatrix();
        const engine::Matrix4x4 used = portalCamera->projectionMatrix();
        for (int i = 0; i < 16; ++i) {
            EXPECT_FLOAT_EQ(used.m[i], plain.m[i]);
        }
    }
}

TEST_F(PortalCameraTest, APortalShownBeforeItsFirstOpeningLeavesItsCamerasAlone) {
    const Vector3 before = portalCamera->transform().position();
    frames(3);
    EXPECT_EQ(portalCamera->transform().position(), before);
    // One end alone must not move the cameras, as the view needs both to be worked out.
    view->Source = source;
    frames(1);
    EXPECT_EQ(portalCamera->transform().position(), before) << "Destination is still unset";
    view->Destination = destination;
    frames(1);
    EXPECT_NE(portalCamera->transform().position(), before);
}

TEST_F(PortalCameraTest, EveryNthFrameTheCamerasDrawAndACameraSwitchedOffElsewhereStaysOff) {
    setEnds();
    // With 3, the cameras draw in frames 1, 4 and 7 and are disabled in the two frames between.
    view->renderEveryNthFrame = 3;
    std::vector<bool> drawn;
    for (int i = 0; i < 7; ++i) {
        frames(1);
        drawn.push_back(portalCamera->enabled());
    }
    EXPECT_EQ(drawn, (std::vector<bool>{true, false, false, true, false, false, true}));
    portalCamera->setEnabled(false);
    // The seventh frame drew, so the next turn to draw is the tenth. Four more frames go past it,
    // and a portal that simply enabled its cameras again would be caught there.
    frames(4);
    EXPECT_FALSE(portalCamera->enabled());
}

TEST_F(PortalCameraTest, TheRenderTextureFollowsTheScreensSizeAndAspect) {
    const auto& texture = *portalCamera->targetTexture();
    engine::Screen::setSize(1280, 720);
    // The scale is 0.5, so 1280 by 720 gives 640 by 360. No frame is run in between: the size
    // follows the screen as soon as it is asked for.
    EXPECT_EQ(texture.pixelWidth(), 640);
    EXPECT_EQ(texture.pixelHeight(), 360);
    engine::Screen::setSize(1000, 1000);
    EXPECT_EQ(texture.pixelWidth(), 500);
    EXPECT_EQ(texture.pixelHeight(), 500);
    EXPECT_FLOAT_EQ(portalCamera->aspect(), mainCamera->aspect());
}

// The free camera rig flown forward with W through In's plane in different places.
class TeleporterTest : public PortalTest {};

TEST_F(TeleporterTest, FiresOnlyWhenTheRigCrossesFromTheFrontToTheBackWithinTheOpening) {
    struct Case {
        const char* what;
        Vector3 start;  // in In's space
        float heading;  // the rig's yaw in In's space: 180 flies from the front to the back
        bool fires;
    };
    // A step of one metre takes z from 0.5 to -0.5 in the cases that cross from the front. The
    // limits lie between 0.9 and 1.5 to the side and between 1.1 and 1.3 upwards. The last rig
    // goes from -0.2 to -1.2 and so never crosses the plane.
    const Case cases[] = {
        {"through the middle", {0.0f, 0.0f, 0.5f}, 180.0f, true},
        {"near the side", {0.9f, 1.1f, 0.5f}, 180.0f, true},
        {"1.5 beside the centre", {1.5f, 0.0f, 0.5f}, 180.0f, false},
        {"above the opening", {0.0f, 1.3f, 0.5f}, 180.0f, false},
        {"from the back to the front", {0.0f, 0.0f, -0.5f}, 0.0f, false},
        {"already behind, flying on", {0.0f, 0.0f, -0.2f}, 180.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::SceneObject& in = scene().createObject("In");
        in.transform().setPositionAndRotation({2, 1, 0}, Quaternion::euler(0, 90, 0));
        engine::SceneObject& out = scene().createObject("Out");
        out.transform().setPositionAndRotation({-10, 3, 8}, Quaternion::euler(0, 180, 0));
        engine::SceneObject& rigObject = scene().createObject("Rig");
        rigObject.setActive(false);
        // Start and heading are given in the space of In, which is itself turned by 90 degrees.
        // The first case thus begins at (2.5, 1, 0) in the world and heads west.
        rigObject.transform().setPositionAndRotation(
            in.transform().transformPoint(c.start),
            in.transform().rotation() * Quaternion::euler(0, c.heading, 0));
        auto& rig = rigObject.addComponent<CamController>();
        auto desk = std::make_shared<DesktopCamera>();
        desk->MoveSpeed = 60.0f;  // a metre a frame
        rig.DesktopCamera = {"Configs/TestDesktop", desk};
        auto& teleporter = rigObject.addComponent<Teleporter>();
        teleporter.In = &in;
        teleporter.Out = &out;
        teleporter.CamController = &rig;
        rigObject.setActive(true);
        const Vector3 start = rigObject.transform().position();
        const Quaternion heading = rigObject.transform().rotation();
        play(engine::InputScript().keyDown(engine::Key::W), 1);
        // Where a single frame of flight alone would take the rig, worked out from the pose saved
        // before the key went down.
        const Vector3 flown = start + heading * Vector3{0, 0, 1};
        if (c.fires) {
            // In the first case the rig flies to (1.5, 1, 0), which is (0, 0, -0.5) in the space
            // of In. It comes out at (0, 0, 0.5) in the space of Out, so at (-10, 3, 7.5), and it
            // heads south, away from the exit.
            const Vector3 l = in.transform().inverseTransformPoint(flown);
            expectNear(rigObject.transform().position(),
                       out.transform().transformPoint({-l.x, l.y, -l.z}));
            expectSameRotation(rigObject.transform().rotation(),
                               out.transform().rotation() * Quaternion::euler(0, 180, 0) *
                                   Quaternion::inverse(in.transform().rotation()) * heading);
        } else {
            expectNear(rigObject.transform().position(), flown);
        }
        // The key is released and the rig switched off, so that neither a held key nor an earlier
        // rig carries over into the next case.
        play(engine::InputScript().keyUp(engine::Key::W), 1);
        rigObject.setActive(false);
    }
}

}  // namespace
}  // namespace arena::testing
