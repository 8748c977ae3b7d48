// The combat views and effects over small arenas made in code: the bars, the enemy bar's focus,
// the damage vignette, the aura and the cast flash, the score texts, emotes and clean-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../combat/combat_fixture.hpp"
#include "ai/target_checker.hpp"
#include "battle/battle_controller.hpp"
#include "battle/lobby.hpp"
#include "battle/team.hpp"
#include "battle/team_controller.hpp"
#include "combat/character.hpp"
#include "combat/spell_attack_view.hpp"
#include "engine/core/random.hpp"
#include "engine/core/time.hpp"
#include "engine/render/image_file.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "hud/aura_view.hpp"
#include "hud/battle_view.hpp"
#include "hud/character_emote.hpp"
#include "hud/cleanup.hpp"
#include "hud/damage_direction_mark.hpp"
#include "hud/enemy_health_bar.hpp"
#include "hud/health_view.hpp"
#include "hud/hit_marker.hpp"
#include "hud/mana_view.hpp"
#include "hud/round_clock_view.hpp"
#include "hud/selected_spell_mark.hpp"
#include "hud/spell_cost_text.hpp"
#include "hud/vignette.hpp"
#include "pooling/pool_manager.hpp"

namespace {

using namespace ReviVar::Engines::RizaDed;
using ManagerPooling::PoolManager;

// Two numbers are enough to make two sides. In the hit marker's case the friend and the enemy are
// both plain Characters set apart by layer and position, and a hit on the one that shares the
// player's layer must not count.
constexpr int PLAYER_LAYER = 10;
constexpr int ENEMY_LAYER = 11;

// Fixture whose helpers build a scene piece by piece. They only create and wire; a case then calls
// frames() so that the new components run before anything is asserted. The references and pointers
// handed out point at objects of the scene and are good only until those objects are destroyed.
class ViewsTest : public arena::testing::CombatTest {
  protected:
    // A fighter with health (100) and mana (100, no refill during a case) on a layer.
    template <class C>
    C& makeFighter(const std::string& name, int layer, engine::Vector3 position = {}) {
        engine::SceneObject& object = scene().createObject(name);
        // Inactive while components are added and wired, so that the fighter comes to life in
        // setActive(true) with its health, mana and config already in place.
        object.setActive(false);
        object.setLayer(layer);
        object.transform().setPosition(position);
        auto& health = object.addComponent<HealthController>();
        auto manaConfig = std::make_shared<ManaConfig>();
        manaConfig->resetTime = 1000.0f;
        auto& mana = object.addComponent<ManaController>();
        mana.config = {"Configs/Mana", manaConfig};
        auto& character = object.addComponent<C>();
        character.healthController = &health;
        character.manaController = &mana;
        object.setActive(true);
        return character;
    }
    // Stands at the origin unturned, so the angle given to makeEnemyAt is also the angle off the
    // player's view until turn() is called.
    Player& makePlayer() { return makeFighter<Player>("Player", PLAYER_LAYER); }

    // An enemy `angle` degrees to the right of the player's view (at the origin, facing +Z).
    Character& makeEnemyAt(float angle, float distance = 10.0f) {
        // Sine goes to x and cosine to z because the view runs along +Z: 0 degrees gives (0, 0,
        // 10), 90 gives (10, 0, 0), and -8 gives about (-1.39, 0, 9.90), which is on the left.
        const float radians = angle * 3.14159265f / 180.0f;
        return makeFighter<Character>(
            "Enemy " + std::to_string(angle), ENEMY_LAYER,
            {distance * std::sin(radians), 0.0f, distance * std::cos(radians)});
    }

    // Adds the characters in the order given, and that order matters: of two enemies equally far
    // from the view, the focus table expects the one listed first to win.
    Lobby& makeLobby(const std::vector<Character*>& characters) {
        auto& lobby = scene().createObject("Lobby").addComponent<Lobby>();
        for (Character* character : characters) {
            lobby.AddCharacter(*character);
        }
        return lobby;
    }

    // A case passes a starting fill that differs from what the view would write, so that a bar not
    // yet drawn can be told from one that has been.
    engine::Image& makeFill(const std::string& name, float fill = 1.0f) {
        auto& image = scene().createObject(name).addComponent<engine::Image>();
        image.setType(engine::Image::Type::Filled);
        image.setFillAmount(fill);
        return image;
    }

    template <class View>
    View& makeBar(const std::string& name, engine::Image& fill, bool active = true) {
        engine::SceneObject& object = scene().createObject(name);
        // Set before the view is added, so that a bar meant to start hidden is hidden from the
        // beginning and can be shown only by whoever follows a health with it.
        object.setActive(active);
        auto& view = object.addComponent<View>();
        if constexpr (std::is_base_of_v<HealthView, View>) {
            view.healthFill = &fill;
        } else {
            // Taken for any view not derived from HealthView, so such a type needs a manaFill
            // member. The branch not chosen is discarded when the template is instantiated, which
            // lets one helper serve types that lack the other's field.
            view.manaFill = &fill;
        }
        return view;
    }

    // The enemy bar on the player, its sight and the hidden bar in the HUD.
    struct Focusing {
        EnemyHealthBar* bar;
        EnemyHealthBarView* view;
        engine::Image* fill;
    };
    // The bar is handed neither the view nor the lobby and has to find both by itself. A case
    // therefore makes the lobby and calls this before it runs the next frames.
    Focusing makeFocusing(Player& player) {
        player.object().addComponent<TargetChecker>();
        auto& bar = player.object().addComponent<EnemyHealthBar>();
        engine::Image& fill = makeFill("Enemy fill");
        auto& view = makeBar<EnemyHealthBarView>("Enemy bar", fill, false);
        return {&bar, &view, &fill};
    }

    // A positive yaw turns the player to the right, so what stood ahead moves to the left. An
    // enemy at 8 degrees is 8 - yaw degrees off the view: with a yaw of -4 it is 12 off.
    void turn(Player& player, float yaw) {
        player.transform().setRotation(engine::Quaternion::euler({0.0f, yaw, 0.0f}));
    }

    // A pooled effect: a bare template under its own group.
    engine::AssetRef<const ManagerPooling::PoolObject> makePooled(const std::string& group) {
        engine::SceneObject& prototype = prototypes().createObject(group);
        auto pooled = std::make_shared<ManagerPooling::PoolObject>();
        pooled->poolingObject = {"Templates/" + group,
                                 std::make_shared<engine::ObjectTemplate>(group, prototype)};
        // The pool is looked up under this name, not under the template's path.
        // makeAuraSpell("Fire") ends in the group "FireAura", which is what inUse() and FindPool()
        // must be asked for.
        pooled->idGroup = group;
        pooled->numPreparedObjects = 1;
        return {"Configs/Pools/" + group, pooled};
    }

    // Without an aura the view's idleParticle stays unset, which makes a spell that can be
    // selected but has nothing to show. The spell buttons' case uses such spells, since it needs
    // no pools.
    engine::AssetRef<const SpellConfig> makeAuraSpell(const std::string& id, bool withAura = true) {
        auto view = std::make_shared<SpellView>();
        if (withAura) {
            view->idleParticle = makePooled(id + "Aura");
        }
        auto config = std::make_shared<SpellConfig>();
        config->id = id;
        config->data = {"Spells/" + id + "Data", std::make_shared<SpellData>()};
        config->view = {"Spells/" + id + "View", view};
        return {"Spells/" + id, config};
    }

    // Instances taken out and not yet given back. A pool that does not exist also counts as 0, so
    // a result of 0 alone does not prove that the effect was ever pooled; check the object itself
    // beside it.
    static std::size_t inUse(const std::string& group) {
        const auto* pool = PoolManager::FindPool(group);
        return pool ? pool->Count() - pool->FreeCount() : 0;
    }

    // Each case of a table starts from an empty scene.
    void clearScene() {
        // The count is read again on each pass because destroying a root changes it. Roots go last
        // first, so what a case made late, such as its bars and lobby, goes before the fighters
        // made early. Pointers kept from the earlier case are dead afterwards.
        while (scene().rootCount() > 0) {
            runtime->destroyImmediate(scene().root(scene().rootCount() - 1));
        }
    }

    // Waits in game time, so with a time scale of 0 it would never return; cases that pause the
    // game step it with frames() instead. It stops at the first frame that reaches the target,
    // which may lie up to a frame past it. The small margin keeps a rounding error in the summed
    // time from costing one more frame.
    void runFor(double seconds) {
        const double until = engine::Time::time() + seconds;
        while (engine::Time::time() < until - 1e-6) {
            frames(1);
        }
    }
};

// Health and mana bars

TEST_F(ViewsTest, ThePlayersBarsFollowDamageAtOnceAndManaFromItsFirstChange) {
    Player& player = makePlayer();
    // Both fighters' stats are full, so a drawn bar reads 1.0 and an untouched one keeps 0.2. That
    // difference is what separates the two expectations after the first frame.
    engine::Image& healthFill = makeFill("Health fill", 0.2f);
    engine::Image& manaFill = makeFill("Mana fill", 0.2f);
    makeBar<HealthPlayerView>("Health bar", healthFill);
    makeBar<ManaPlayerView>("Mana bar", manaFill);
    frames(1);
    EXPECT_FLOAT_EQ(healthFill.fillAmount(), 1.0f);  // drawn when it starts following
    EXPECT_FLOAT_EQ(manaFill.fillAmount(), 0.2f);    // not before the mana first changes

    player.Health()->TryApplyDamage(25.0f);
    EXPECT_FLOAT_EQ(healthFill.fillAmount(), 0.75f);  // in the same frame
    player.Mana()->UseMana(40.0f);
    EXPECT_FLOAT_EQ(manaFill.fillAmount(), 0.6f);

    // Health is back at 100 after this, so a redraw would read 1.0; the old 0.75 shows that none
    // took place.
    player.Health()->TryApplyHeal(25.0f);
    EXPECT_FLOAT_EQ(healthFill.fillAmount(), 0.75f);  // heals do not redraw it
}

// The view is driven by hand here, with no EnemyHealthBar in the scene. Before most checks the
// fill is put at, or already has, a value that a leftover listener would overwrite, so a wrong
// subscription shows up as a changed number.
TEST_F(ViewsTest, AHealthViewFollowsOneHealthAtATimeAndLeavesNoListenerBehind) {
    Player& player = makePlayer();
    Character& enemy = makeEnemyAt(0.0f);
    engine::Image& fill = makeFill("Fill");
    auto& view = makeBar<EnemyHealthBarView>("Bar", fill);
    frames(1);

    // Shown twice, then hidden once: no second subscription may be left over.
    view.SubscribeAndViewHealth(*enemy.Health());
    view.SubscribeAndViewHealth(*enemy.Health());
    view.UnsubscribeAndDisableView(*enemy.Health());
    EXPECT_FALSE(view.object().activeSelf());
    // The blow below leaves 50 of 100, so a listener still attached would write 0.5 over this 1.0.
    fill.setFillAmount(1.0f);
    enemy.Health()->TryApplyDamage(50.0f);
    EXPECT_FLOAT_EQ(fill.fillAmount(), 1.0f);

    // Following another health drops the first.
    view.SubscribeAndViewHealth(*enemy.Health());
    EXPECT_TRUE(view.object().activeSelf());
    EXPECT_FLOAT_EQ(fill.fillAmount(), 0.5f);
    view.SubscribeAndViewHealth(*player.Health());
    EXPECT_FLOAT_EQ(fill.fillAmount(), 1.0f);
    // Takes the enemy from 50 to 40. Were the first subscription still alive, the bar would drop
    // to 0.4 although it now belongs to the player.
    enemy.Health()->TryApplyDamage(10.0f);
    EXPECT_FLOAT_EQ(fill.fillAmount(), 1.0f);
    player.Health()->TryApplyDamage(10.0f);
    EXPECT_FLOAT_EQ(fill.fillAmount(), 0.9f);

    // A destroyed view answers no more (under the sanitizers a listener left behind is a crash).
    runtime->destroyImmediate(view.object());
    player.Health()->TryApplyDamage(10.0f);
}

// The enemy bar's focus

struct FocusCase {
    const char* what;
    float angle;  // degrees right of the view
    bool shown;
};

TEST_F(ViewsTest, TheEnemyBarShowsAnEnemyInsideTheConeEitherSide) {
    // 8 and 12 degrees lie on either side of the cone's limit, and each is tried on both sides
    // because an angle measured round the full circle reads -8 as 352, which a plain comparison
    // would take for far off.
    const FocusCase cases[] = {
        {"8 degrees to the right", 8.0f, true},
        {"8 degrees to the left", -8.0f, true},
        {"straight ahead", 0.0f, true},
        {"12 degrees to the right", 12.0f, false},
        {"12 degrees to the left", -12.0f, false},
        {"behind", 180.0f, false},
    };
    for (const FocusCase& c : cases) {
        SCOPED_TRACE(c.what);
        clearScene();
        Player& player = makePlayer();
        Character& enemy = makeEnemyAt(c.angle);
        makeLobby({&player, &enemy});
        Focusing focusing = makeFocusing(player);
        frames(2);
        EXPECT_EQ(focusing.bar->IsFocused(), c.shown);
        EXPECT_EQ(focusing.view->object().activeSelf(), c.shown);
        // A bar that is not shown must hold no health at all. Being hidden is not enough: a health
        // still held would mean a view still listening to an enemy out of focus.
        EXPECT_EQ(focusing.view->health(), c.shown ? enemy.Health() : nullptr);
    }
}

TEST_F(ViewsTest, TurningAwayUntilTheEnemyIs12DegreesOffHidesTheBar) {
    Player& player = makePlayer();
    Character& enemy = makeEnemyAt(8.0f);
    makeLobby({&player, &enemy});
    Focusing focusing = makeFocusing(player);
    frames(2);
    ASSERT_TRUE(focusing.view->object().activeSelf());
    // Leaves 60 of 100, so the 0.6 below proves that the shown bar is subscribed and not merely
    // drawn once when it appeared.
    enemy.Health()->TryApplyDamage(40.0f);
    EXPECT_FLOAT_EQ(focusing.fill->fillAmount(), 0.6f);

    turn(player, -2.0f);  // 10 degrees off: still inside
    frames(1);
    EXPECT_TRUE(focusing.view->object().activeSelf());
    turn(player, -4.0f);  // 12 degrees off
    frames(1);
    EXPECT_FALSE(focusing.view->object().activeSelf());
    EXPECT_FALSE(focusing.bar->IsFocused());
    // The next blow takes the enemy from 60 to 50; a subscription left over from before the turn
    // would write 0.5 here.
    focusing.fill->setFillAmount(1.0f);
    enemy.Health()->TryApplyDamage(10.0f);
    EXPECT_FLOAT_EQ(focusing.fill->fillAmount(), 1.0f);  // no longer following it
}

TEST_F(ViewsTest, TheEnemyNearestTheViewInsideTheConeIsFocusedWhereverTheOthersStand) {
    struct Case {
        const char* what;
        std::vector<float> angles;  // in registry order
        // Counts enemies only. The player comes first in the lobby's list, so enemy 1 is the
        // lobby's third entry.
        int focused;                // index, or -1
    };
    const Case cases[] = {
        // Ranked by the raw relative angle, the one on the left (40) comes before the one ahead
        // on the right (357), and nothing would be shown.
        {"one far to the left before one just right of ahead", {-40.0f, 3.0f}, 1},
        {"the nearer of two inside", {7.0f, -2.0f}, 1},
        {"equal either side: the first listed", {5.0f, -5.0f}, 0},
        {"none inside", {-40.0f, 30.0f, 180.0f}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearScene();
        Player& player = makePlayer();
        // The player is registered as well, as a character like the others, so the search must
        // pass over it and never offer it as its own target.
        std::vector<Character*> listed{&player};
        std::vector<Character*> enemies;
        for (float angle : c.angles) {
            enemies.push_back(&makeEnemyAt(angle));
            listed.push_back(enemies.back());
        }
        makeLobby(listed);
        Focusing focusing = makeFocusing(player);
        frames(2);
        Character* expected = c.focused < 0 ? nullptr : enemies[c.focused];
        // FocusedCharacter() is read only while the bar says it is focused; without a focus the
        // case compares null and relies on nothing the accessor may return.
        EXPECT_EQ(focusing.bar->IsFocused() ? focusing.bar->FocusedCharacter() : nullptr, expected);
        EXPECT_EQ(focusing.view->health(), expected ? expected->Health() : nullptr);
    }
}

// The damage vignette

struct Vignettes {
    DamageVignette* damage;
    DamageVignette* other;
    engine::Image* image;
    engine::Image* otherImage;
};

TEST_F(ViewsTest, TheDamageFlashHoldsFadesRestartsAndEndsExactlyAtTheDisabledAlpha) {
    Player& player = makePlayer();
    auto makeVignette = [&](const std::string& name) -> std::pair<DamageVignette*, engine::Image*> {
        engine::SceneObject& object = scene().createObject(name);
        auto& image = object.addComponent<engine::Image>();
        // The authored alpha equals the disabled alpha set below, so the picture starts in the
        // state in which the flash must also leave it.
        image.setColor({1.0f, 1.0f, 1.0f, 0.1f});
        auto& vignette = object.addComponent<DamageVignette>();
        vignette.duration = 0.5f;
        vignette.enabledAlpha = 0.8f;
        vignette.disabledAlpha = 0.1f;
        vignette.vignetteImage = &image;
        return {&vignette, &image};
    };
    auto [vignette, image] = makeVignette("Vignette");
    std::vector<Vignette*> announced;
    // Subscribed before the first frame so that no flash can be missed. The list must grow by one
    // for each hit, the second hit included, although the vignette is still fading when it comes.
    vignette->OnViewVignette.subscribe([&](Vignette* v) { announced.push_back(v); });
    frames(1);

    player.Health()->TryApplyDamage(5.0f);
    EXPECT_FLOAT_EQ(image->color().a, 0.8f);
    EXPECT_EQ(announced, std::vector<Vignette*>{vignette});
    // 0.45 s lies inside the 0.5 s hold. The further 0.2 s brings it to about 0.65 s, some 0.15 s
    // into the fade, where the alpha must be strictly between 0.8 and 0.1.
    runFor(0.45);
    EXPECT_FLOAT_EQ(image->color().a, 0.8f);  // held
    runFor(0.2);
    const float fading = image->color().a;
    EXPECT_LT(fading, 0.8f);
    EXPECT_GT(fading, 0.1f);

    player.Health()->TryApplyDamage(5.0f);  // a second hit restarts at full
    EXPECT_FLOAT_EQ(image->color().a, 0.8f);
    EXPECT_EQ(announced.size(), 2u);

    // The fade converges on the disabled alpha; it must end there, set exactly, within seconds.
    int framesLeft = 60 * 10;
    // The budget of 600 frames, ten seconds at sixty a second, turns a fade that never arrives
    // into a failed expectation below instead of a test that hangs.
    while (vignette->Flashing() && framesLeft-- > 0) {
        frames(1);
    }
    EXPECT_FALSE(vignette->Flashing());
    EXPECT_EQ(image->color().a, 0.1f);
}

TEST_F(ViewsTest, AStartingFlashStopsTheOtherVignettesOfItsController) {
    Player& player = makePlayer();
    std::vector<std::pair<DamageVignette*, engine::Image*>> made;
    for (const char* name : {"First", "Second"}) {
        engine::SceneObject& object = scene().createObject(name);
        auto& image = object.addComponent<engine::Image>();
        auto& vignette = object.addComponent<DamageVignette>();
        // Far longer than the case runs, so neither flash can end by itself: one that has stopped
        // was stopped by the other's start.
        vignette.duration = 5.0f;
        vignette.vignetteImage = &image;
        made.emplace_back(&vignette, &image);
    }
    auto& controller = scene().createObject("Controller").addComponent<VignetteController>();
    controller.vignettes = {made[0].first, made[1].first};
    frames(1);

    player.Health()->TryApplyDamage(5.0f);  // both listen: the second's start stops the first
    EXPECT_FALSE(made[0].first->Flashing());
    // Stopping also puts the picture back to the disabled alpha, left at its default here.
    // Clearing the flag alone would leave the image frozen at full strength on the screen.
    EXPECT_EQ(made[0].second->color().a, 0.0f);
    EXPECT_TRUE(made[1].first->Flashing());
    // Started directly this time, and the first in the list stops the second. Together with the
    // blow above this shows that the rule works both ways and does not depend on the order of the
    // list.
    made[0].first->ViewVignette();
    EXPECT_TRUE(made[0].first->Flashing());
    EXPECT_FALSE(made[1].first->Flashing());

    // A vignette whose object is hidden does not flash.
    made[1].first->object().setActive(false);
    made[1].first->ViewVignette();
    EXPECT_FALSE(made[1].first->Flashing());
}

// The HUD's own flash as its content draws it: the sprite stretched over the whole screen, at the
// flash's peak alpha.
TEST_F(ViewsTest, TheHudsDamageFlashReddensTheEdgesAndLeavesTheMiddleOfTheScreenClear) {
    auto hud = resources->loadTemplate("Templates/Windows/Hud");
    ASSERT_TRUE(hud);
    // The prototype never runs; searching it changes nothing.
    auto& prototype = const_cast<engine::SceneObject&>(hud->prototype());
    auto* vignette = prototype.getComponentInChildren<DamageVignette>(true);
    ASSERT_NE(vignette, nullptr);
    const engine::Image* image = vignette->vignetteImage.get();
    ASSERT_NE(image, nullptr);
    ASSERT_TRUE(image->sprite());
    const engine::RectTransform* rect = image->rectTransform();
    ASSERT_NE(rect, nullptr);
    // Anchors from corner to corner with no extra size make the image exactly as large as its
    // parent. Only then is a fraction of the screen the same fraction of the picture, which the
    // sampling below relies on.
    EXPECT_EQ(rect->anchorMin(), engine::Vector2(0.0f, 0.0f));
    EXPECT_EQ(rect->anchorMax(), engine::Vector2(1.0f, 1.0f));
    EXPECT_EQ(rect->sizeDelta(), engine::Vector2(0.0f, 0.0f));
    const engine::ImagePixels pixels = engine::readImage(
        std::string(ARENA_CONTENT_DIR) + "/resources/" + image->sprite()->texturePath + ".png");
    ASSERT_GT(pixels.width, 0);

    // How much of the view shows through at (x, y) of the screen, 0..1 from the bottom left.
    const auto covered = [&](float x, float y) {
        // At x = 1.0 the product is the width itself, one past the last column, hence the clamp;
        // the row is clamped likewise. The row also uses 1 - y, because y is counted from the
        // bottom of the screen and the picture's rows from the top.
        const int px =
            std::min(static_cast<int>(x * static_cast<float>(pixels.width)), pixels.width - 1);
        const int py = std::min(static_cast<int>((1.0f - y) * static_cast<float>(pixels.height)),
                                pixels.height - 1);
        // Four bytes a pixel, and + 3 picks the alpha. The result is how strongly the flash covers
        // that point: an alpha byte of 255 gives enabledAlpha itself, and 0 means that the view is
        // untouched.
        const std::size_t i = (static_cast<std::size_t>(py) * pixels.width + px) * 4 + 3;
        return vignette->enabledAlpha * static_cast<float>(pixels.rgba[i]) / 255.0f;
    };
    // The middle 40 % of the screen: a box of sqrt(0.4) of its width and height.
    const float half = std::sqrt(0.4f) / 2.0f;
    // Samples a grid of 65 by 65 points, borders included, from about 0.184 to 0.816 of the screen
    // each way, since sqrt(0.4) / 2 is about 0.316. The strongest value is kept, so one dark spot
    // on the grid is enough to fail; an average would hide it.
    float middle = 0.0f;
    for (int j = 0; j <= 64; ++j) {
        for (int i = 0; i <= 64; ++i) {
            middle = std::max(middle, covered(0.5f - half + 2.0f * half * i / 64.0f,
                                              0.5f - half + 2.0f * half * j / 64.0f));
        }
    }
    EXPECT_LE(middle, 0.15f);
    // The flash still shows, along every edge.
    for (auto [x, y] : {std::pair{0.0f, 0.5f}, {1.0f, 0.5f}, {0.5f, 0.0f}, {0.5f, 1.0f}}) {
        EXPECT_GE(covered(x, y), 0.6f) << x << ", " << y;
    }
}

// The hit marker and the damage direction mark

TEST_F(ViewsTest, TheHitMarkerShowsOnlyWhenThePlayersSpellHurtsAnEnemyAndFadesAway) {
    Player& player = makePlayer();
    Character& enemy = makeFighter<Character>("Enemy", ENEMY_LAYER, {0.0f, 0.0f, 10.0f});
    Character& friendly = makeFighter<Character>("Friend", PLAYER_LAYER, {2.0f, 0.0f, 0.0f});
    makeLobby({&player, &enemy, &friendly});
    engine::SceneObject& object = scene().createObject("Hit marker");
    auto& image = object.addComponent<engine::Image>();
    auto& marker = object.addComponent<HitMarker>();
    marker.duration = 0.5f;
    marker.fadeTime = 0.2f;
    marker.alpha = 0.9f;
    marker.markImage = &image;
    frames(1);
    EXPECT_FALSE(marker.Showing());
    EXPECT_EQ(image.color().a, 0.0f);  // hidden from the start, whatever its authored colour

    struct Case {
        const char* what;
        Character* hurt;
        Character* attacker;
        bool shows;
    };
    // The marker needs both halves to be right: the attacker must be the player and the one hurt
    // must be on the other side. The rows break one half at a time, and the last has no attacker
    // object at all.
    const Case cases[] = {
        {"the player's spell on an enemy", &enemy, &player, true},
        {"the player's spell on a friend", &friendly, &player, false},
        {"the player's spell on the player", &player, &player, false},
        {"a friend's spell on an enemy", &enemy, &friendly, false},
        {"the enemy's spell on the player", &player, &enemy, false},
        {"no one's blast on an enemy", &enemy, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the row before left, so that a mark still showing from an earlier hit cannot
        // pass for one made by this blow.
        marker.Hide();
        engine::SceneObject* attacker = c.attacker ? &c.attacker->object() : nullptr;
        // One point a blow keeps every fighter far from death through the whole table, which
        // matters because a dead one refuses damage and would then show no mark for the wrong
        // reason.
        c.hurt->healthController->TakeDamageFrom(1.0f, {{}, attacker});
        EXPECT_EQ(marker.Showing(), c.shows);
        EXPECT_FLOAT_EQ(image.color().a, c.shows ? 0.9f : 0.0f);
    }

    marker.Hide();
    const DamageSource mine{{}, &player.object()};
    enemy.healthController->TakeDamageFrom(1.0f, mine);
    // The fade takes the last 0.2 s of 0.5, so it begins at 0.3 s. At 0.25 s the mark is still at
    // full alpha; with the next 0.15 s it is at about 0.4 s, halfway through the fade.
    runFor(0.25);
    EXPECT_FLOAT_EQ(image.color().a, 0.9f);  // before the fade
    runFor(0.15);
    EXPECT_GT(image.color().a, 0.0f);
    EXPECT_LT(image.color().a, 0.9f);
    enemy.healthController->TakeDamageFrom(1.0f, mine);  // a second hit starts again
    EXPECT_FLOAT_EQ(image.color().a, 0.9f);
    // Counted from the second hit, 0.55 s is past the full 0.5 s. Had that hit not restarted the
    // time, the mark would have been gone long before.
    runFor(0.55);
    EXPECT_FALSE(marker.Showing());
    EXPECT_EQ(image.color().a, 0.0f);

    // A blow the dead enemy refuses lands nowhere.
    enemy.healthController->TakeDamage(1.0e6f);
    enemy.healthController->TakeDamageFrom(1.0f, mine);
    EXPECT_FALSE(marker.Showing());
}

// The mark on a 1920 x 1080 HUD, 70 units inside its edges: within +-890 across, +-470 up and down.
TEST_F(ViewsTest, TheDamageDirectionMarkStandsAtTheScreensEdgePointingToWhereTheBlowCameFrom) {
    Player& player = makePlayer();  // at the origin, facing +Z
    engine::SceneObject& attacker = scene().createObject("Attacker");
    engine::SceneObject& hud = scene().createObject("Hud");
    // The mark takes its limits from this parent rectangle: half of 1920 less the inset of 70 is
    // 890 across, and half of 1080 less 70 is 470 up and down.
    auto& hudRect = hud.addComponent<engine::RectTransform>();
    hudRect.setSizeDelta({1920.0f, 1080.0f});
    engine::SceneObject& object = scene().createObject("Direction", &hud);
    auto& rect = object.addComponent<engine::RectTransform>();
    rect.setSizeDelta({90.0f, 90.0f});
    auto& image = object.addComponent<engine::Image>();
    auto& mark = object.addComponent<DamageDirectionMark>();
    mark.duration = 1.0f;
    mark.fadeTime = 0.5f;
    mark.alpha = 0.8f;
    mark.inset = 70.0f;
    mark.markImage = &image;
    frames(1);
    EXPECT_FALSE(mark.Showing());

    struct Case {
        const char* what;
        float yaw;  // the player's facing
        engine::Vector3 from;
        float angle;
        engine::Vector2 at;
    };
    // The direction is stretched until it meets the first limit. (-10, 10) reaches 470 upwards at
    // a factor of 47, well before 890 sideways, and ends at (-470, 470). (10, 2) reaches 890
    // sideways at a factor of 89, and its height is then 178.
    const float diagonal = 470.0f;              // up to the top edge first
    const float steep = 890.0f * 2.0f / 10.0f;  // (10, 2): the right edge first
    // The first row puts the source 3 units up and still expects an angle of 0: only the level
    // direction counts. The last row keeps the source in place and turns the player, so the angle
    // has to be relative to the view.
    const Case cases[] = {
        {"ahead", 0.0f, {0.0f, 3.0f, 10.0f}, 0.0f, {0.0f, 470.0f}},
        {"to the right", 0.0f, {10.0f, 0.0f, 0.0f}, 90.0f, {890.0f, 0.0f}},
        {"behind", 0.0f, {0.0f, 0.0f, -10.0f}, 180.0f, {0.0f, -470.0f}},
        {"ahead on the left", 0.0f, {-10.0f, 0.0f, 10.0f}, -45.0f, {-diagonal, diagonal}},
        {"right and a little ahead", 0.0f, {10.0f, 0.0f, 2.0f}, 78.69f, {890.0f, steep}},
        {"ahead of a player turned right", 90.0f, {0.0f, 0.0f, 10.0f}, -90.0f, {-890.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        turn(player, c.yaw);
        attacker.transform().setPosition(c.from);
        player.healthController->TakeDamageFrom(1.0f, {c.from, &attacker});
        EXPECT_TRUE(mark.Showing());
        EXPECT_FLOAT_EQ(image.color().a, 0.8f);
        // Compared without the sign because straight behind may be given as 180 or as -180. The
        // sign is not lost: the position and the turned up vector checked below differ between
        // left and right.
        EXPECT_NEAR(std::fabs(mark.Angle()), std::fabs(c.angle), 0.01f);
        EXPECT_TRUE(engine::approxEqual(rect.anchoredPosition(), c.at, 0.5f))
            << rect.anchoredPosition().x << ", " << rect.anchoredPosition().y;
        // The image's up points toward the source, on the screen.
        const float radians = c.angle * 3.14159265f / 180.0f;
        EXPECT_TRUE(engine::approxEqual(object.transform().rotation() * engine::Vector3::up(),
                                        {std::sin(radians), std::cos(radians), 0.0f}, 1e-3f));
    }
}

TEST_F(ViewsTest, TheDamageDirectionMarkFollowsThePlayersTurningThenFadesAndSkipsBlowsOfItsOwn) {
    Player& player = makePlayer();
    engine::SceneObject& attacker = scene().createObject("Attacker");
    engine::SceneObject& hud = scene().createObject("Hud");
    hud.addComponent<engine::RectTransform>().setSizeDelta({1920.0f, 1080.0f});
    engine::SceneObject& object = scene().createObject("Direction", &hud);
    auto& rect = object.addComponent<engine::RectTransform>();
    auto& image = object.addComponent<engine::Image>();
    // The inset is left at its default here, and the expected 470 and 890 hold only while that
    // default is 70. A change of the default must be carried over to these numbers.
    auto& mark = object.addComponent<DamageDirectionMark>();
    mark.duration = 1.0f;
    mark.fadeTime = 0.5f;
    mark.alpha = 0.8f;
    mark.markImage = &image;
    frames(1);

    // The attacker object itself stands at the origin, on the player; only the position in the
    // blow lies ahead. The mark at the top edge therefore shows that it goes by the blow's
    // position and not by where the attacker is.
    player.healthController->TakeDamageFrom(1.0f, {{0.0f, 0.0f, 10.0f}, &attacker});
    EXPECT_TRUE(engine::approxEqual(rect.anchoredPosition(), {0.0f, 470.0f}, 0.5f));
    turn(player, 90.0f);  // the source now lies on the left
    // One frame is enough for the mark to work out its place again from the remembered source and
    // the new facing; no second blow is needed.
    frames(1);
    EXPECT_TRUE(engine::approxEqual(rect.anchoredPosition(), {-890.0f, 0.0f}, 0.5f));
    // With the frame above this is just over 0.4 s, before the fade that begins at 1.0 - 0.5 = 0.5
    // s. The next 0.3 s ends at about 0.7 s, inside the fade, and the last 0.35 s passes the full
    // second.
    runFor(0.4);
    EXPECT_FLOAT_EQ(image.color().a, 0.8f);
    runFor(0.3);
    EXPECT_GT(image.color().a, 0.0f);
    EXPECT_LT(image.color().a, 0.8f);
    runFor(0.35);
    EXPECT_FALSE(mark.Showing());
    EXPECT_EQ(image.color().a, 0.0f);

    // Nothing to point at: the player's own spell, a blow from where the player stands, and
    // damage of no known source.
    player.healthController->TakeDamageFrom(1.0f, {{5.0f, 0.0f, 5.0f}, &player.object()});
    // Four units straight above the player: with height left out there is no direction remaining,
    // so no angle could be drawn from it.
    player.healthController->TakeDamageFrom(1.0f, {{0.0f, 4.0f, 0.0f}, &attacker});
    player.healthController->TakeDamage(1.0f);
    EXPECT_FALSE(mark.Showing());
}

// The mana cost on the HUD's spell buttons

TEST_F(ViewsTest, TheSpellButtonsShowTheirSpellsManaCost) {
    const auto costing = [](const std::string& id, float cost) {
        SpellData data;
        data.manaCost = cost;
        auto config = std::make_shared<SpellConfig>();
        config->id = id;
        config->data = {"Spells/" + id + "Data", std::make_shared<SpellData>(data)};
        config->view = {"Spells/" + id + "View", std::make_shared<SpellView>()};
        return engine::AssetRef<const SpellConfig>("Spells/" + id, config);
    };
    Player& player = makePlayer();
    // Switched off again while the selector is added, so that it starts with its list of spells
    // already filled. The same is done for the spell buttons' case.
    player.object().setActive(false);
    player.object().addComponent<SpellSelector>().spells = {costing("Fire", 20.0f),
                                                            costing("Ice", 12.5f)};
    player.object().setActive(true);
    std::vector<engine::Text*> texts;
    for (const char* id : {"Fire", "Ice", "Arcane"}) {
        engine::SceneObject& object = scene().createObject(id);
        auto& text = object.addComponent<engine::Text>();
        // A placeholder no cost could produce, so a text that was never written can be told from
        // one that was.
        text.setText("-");
        auto& cost = object.addComponent<SpellCostText>();
        cost.id = id;
        cost.costText = &text;
        texts.push_back(&text);
    }
    frames(1);
    EXPECT_EQ(texts[0]->text(), "20");
    EXPECT_EQ(texts[1]->text(), "12.5");
    EXPECT_EQ(texts[2]->text(), "-");  // no such spell: as authored

    for (auto [cost, shown] :
         {std::pair{0.0f, "0"}, {33.3f, "33.3"}, {19.98f, "20"}, {5.04f, "5"}, {100.0f, "100"}}) {
        // Costs are rounded to one decimal and a decimal of zero is dropped: 19.98 becomes 20.0
        // and is shown as "20", 5.04 becomes "5", while 33.3 keeps its digit.
        EXPECT_EQ(SpellCostText::FormatCost(cost), shown) << cost;
    }
}

// Auras and cast flashes

TEST_F(ViewsTest, TheSelectedSpellsAuraStandsAtTheHandAndTheOldOneGoesBackToItsPool) {
    const auto fire = makeAuraSpell("Fire");
    const auto ice = makeAuraSpell("Ice");
    const auto plain = makeAuraSpell("Plain", false);
    engine::SceneObject& caster = scene().createObject("Caster");
    caster.setActive(false);
    auto& selector = caster.addComponent<SpellSelector>();
    // The order decides what is shown first, because the selector picks the first spell when it
    // starts. "Plain" comes last, to be chosen while another spell's aura is still up.
    selector.spells = {fire, ice, plain};
    engine::SceneObject& hand = scene().createObject("Hand", &caster);
    hand.transform().setLocalPosition({0.3f, 1.4f, 0.6f});
    auto& aura = hand.addComponent<AuraView>();
    auto& selected = caster.addComponent<SpellSelectedView>();
    selected.spellSelector = &selector;
    selected.auraView = &aura;
    caster.setActive(true);
    frames(1);  // the selector's start selects the first spell

    // This pointer is used again after the aura has been put away. That works because going back
    // to the pool only switches the instance off; it is not destroyed.
    engine::SceneObject* fireAura = aura.AuraObject();
    ASSERT_NE(fireAura, nullptr);
    EXPECT_TRUE(fireAura->activeSelf());
    EXPECT_EQ(fireAura->parent(), &hand);
    EXPECT_TRUE(engine::approxEqual(fireAura->transform().position(), hand.transform().position()));
    EXPECT_EQ(aura.SpellView(), fire->View());

    selector.SelectSpell("Ice");
    EXPECT_FALSE(fireAura->activeSelf());
    EXPECT_EQ(inUse("FireAura"), 0u);
    ASSERT_NE(aura.AuraObject(), nullptr);
    EXPECT_EQ(aura.AuraObject()->parent(), &hand);
    EXPECT_EQ(inUse("IceAura"), 1u);

    // The same spell again: a fresh instance, and still one out of the pool.
    selector.SelectSpell("Ice");
    // Counts 1 only if the shown instance is given back when its spell is chosen again. Taking
    // another without returning it would make 2 and drain the pool with each press.
    EXPECT_EQ(inUse("IceAura"), 1u);
    EXPECT_TRUE(aura.AuraObject()->activeSelf());
    EXPECT_EQ(aura.SpellView(), ice->View());

    // A spell without an aura leaves the shown one as it is.
    engine::SceneObject* iceAura = aura.AuraObject();
    selector.SelectSpell("Plain");
    EXPECT_EQ(aura.AuraObject(), iceAura);
    EXPECT_TRUE(iceAura->activeSelf());

    // The hand moves: the aura goes with it.
    caster.transform().setPosition({5.0f, 0.0f, 0.0f});
    EXPECT_TRUE(engine::approxEqual(iceAura->transform().position(), hand.transform().position()));
}

TEST_F(ViewsTest, TheCastFlashGoesBackToItsPoolTwoGameSecondsLaterNotWhileTimeStands) {
    SpellView spell;
    spell.spellCastEffect = makePooled("Flash");
    engine::SceneObject& hand = scene().createObject("Hand");
    auto& view = hand.addComponent<SpellAttackView>();
    frames(1);
    view.ViewAttack(spell);
    const auto* pool = PoolManager::FindPool("Flash");
    ASSERT_NE(pool, nullptr);
    // The pool is prepared with a single instance, so entry 0 is the one that ViewAttack has just
    // taken out.
    engine::SceneObject* flash = pool->Entries()[0].ItemObject.get();
    ASSERT_NE(flash, nullptr);
    EXPECT_TRUE(flash->activeSelf());

    runFor(1.5);
    // Time stands still, so the wait is counted in frames; runFor() would loop for ever. Two real
    // seconds on top of the 1.5 played would be well past the limit if the flash went by real
    // time.
    engine::Time::setTimeScale(0.0f);
    frames(120);  // two real seconds with the game paused
    EXPECT_TRUE(flash->activeSelf());
    engine::Time::setTimeScale(1.0f);
    // Brings the game time to about 1.95 s, just short of two; the 0.1 s after it crosses the
    // limit. The time scale must be back at 1 before this, or the wait would not end.
    runFor(0.45);
    EXPECT_TRUE(flash->activeSelf());
    runFor(0.1);
    EXPECT_FALSE(flash->activeSelf());
    EXPECT_EQ(inUse("Flash"), 0u);
}

TEST_F(ViewsTest, TheHudsSpellButtonsPickOnThePlayersSelectorAndMarkItsCurrentSpell) {
    Player& player = makePlayer();
    player.object().setActive(false);
    auto& selector = player.object().addComponent<SpellSelector>();
    selector.spells = {makeAuraSpell("Fire", false), makeAuraSpell("Ice", false)};
    player.object().setActive(true);
    struct Button {
        engine::Button* button;
        engine::SceneObject* mark;
    };
    std::vector<Button> buttons;
    for (const char* id : {"Fire", "Ice"}) {
        engine::SceneObject& object = scene().createObject(id);
        object.setActive(false);
        auto& button = object.addComponent<engine::Button>();
        object.addComponent<SelectSpellButton>().id = id;  // no selector: the player's
        engine::SceneObject& mark = scene().createObject("Selected", &object);
        auto& marker = object.addComponent<SelectedSpellMark>();
        marker.id = id;
        marker.mark = &mark;
        object.setActive(true);
        buttons.push_back({&button, &mark});
    }
    frames(1);
    // Reads both marks together, so each check also shows that the mark of the spell left behind
    // has gone out. No frame runs between a choice and its check: the marks answer in the same
    // call.
    auto marked = [&] {
        return std::vector<bool>{buttons[0].mark->activeSelf(), buttons[1].mark->activeSelf()};
    };
    EXPECT_EQ(marked(), (std::vector<bool>{true, false}));  // the first spell, chosen at start
    buttons[1].button->press();
    EXPECT_EQ(selector.CurrentSpell()->Id(), "Ice");
    EXPECT_EQ(marked(), (std::vector<bool>{false, true}));
    // "Ice" is the last in the list, so the next one wraps round to "Fire".
    selector.SelectNextSpell();
    EXPECT_EQ(marked(), (std::vector<bool>{true, false}));
}

// Score texts

TEST_F(ViewsTest, TheScoreTextsShowTheWinsAndTheRoundsToWinOrTheRoundPlayed) {
    Player& player = makePlayer();
    Character& enemy = makeEnemyAt(0.0f);
    // Builds a team of one. Its object stays inactive until the member and the team with its wins
    // are set, so the controller starts complete. The two teams get different wins, 1 and 2, so
    // that scores put on the wrong side would show.
    auto makeTeam = [&](const std::string& id, Character& member, int wins) {
        engine::SceneObject& object = scene().createObject(id);
        object.setActive(false);
        auto& controller = object.addComponent<TeamController>();
        controller.characters.emplace_back(&member);
        auto team = std::make_shared<Team>(id);
        team->SetCountWins(wins);
        controller.SetTeam(team);
        object.setActive(true);
        return &controller;
    };
    TeamController* yellow = makeTeam("yellow", player, 1);
    TeamController* green = makeTeam("green", enemy, 2);
    auto& battle = scene().createObject("Battle").addComponent<BattleController>();
    battle.teams = {yellow, green};

    auto config = std::make_shared<BattleConfig>();
    // Of three rounds two are needed to win, which is the "2" expected in the HUD. The counter
    // below stands at 3, so the two views, given different sources for their round text, cannot
    // pass by showing each other's number.
    config->maxRounds = 3;
    auto counter = std::make_shared<RoundCounter>();
    counter->SetCurrentRound(3);
    struct Texts {
        engine::Text* player;
        engine::Text* enemy;
        engine::Text* round;
    };
    auto makeTexts = [&](BattleView& view) {
        Texts texts;
        // The two arrays run in parallel: entry i names the pointer kept for the test and the
        // view's field for the same text. Their order must stay the same, or the checks would read
        // another text than the one they name.
        engine::Text** slots[] = {&texts.player, &texts.enemy, &texts.round};
        engine::Ref<engine::Text>* fields[] = {&view.playerScore, &view.enemyScore,
                                               &view.roundCount};
        for (int i = 0; i < 3; ++i) {
            *slots[i] = &scene().createObject("Text", &view.object()).addComponent<engine::Text>();
            (*slots[i])->setText("-");
            *fields[i] = *slots[i];
        }
        return texts;
    };
    auto& current = scene().createObject("Hud score").addComponent<CurrentButtleView>();
    current.battleConfig = {"Configs/Battle", config};
    auto& end = scene().createObject("End score").addComponent<EndButtleView>();
    end.roundCounter = {"Battle/RoundCounter", counter};
    const Texts hud = makeTexts(current);
    const Texts window = makeTexts(end);
    frames(1);

    for (const Texts& texts : {hud, window}) {
        EXPECT_EQ(texts.player->text(), "1");
        EXPECT_EQ(texts.enemy->text(), "2");
    }
    EXPECT_EQ(hud.round->text(), "2");
    EXPECT_EQ(window.round->text(), "3");
}

// The round's clock

TEST(RoundClockView, TheClockReadsMinutesAndSecondsRoundedUp) {
    struct Case {
        float seconds;
        const char* text;
    };
    // Seconds are rounded up before they are split: 89.01 becomes 90 and reads "1:30", and 59.5
    // becomes 60 and reads "1:00", not "0:60". So "0:00" appears only once no time is left.
    // Negative values and NaN read as zero, and very large ones stop at "99:59".
    const Case cases[] = {{90.0f, "1:30"},   {89.01f, "1:30"}, {89.0f, "1:29"}, {59.5f, "1:00"},
                          {9.2f, "0:10"},    {0.01f, "0:01"},  {0.0f, "0:00"},  {-3.0f, "0:00"},
                          {600.0f, "10:00"}, {1e9f, "99:59"},  {NAN, "0:00"}};
    for (const Case& c : cases) {
        // Room for the longest text, "99:59" and its terminator, which take six characters.
        char text[8];
        RoundClockView::FormatClock(c.seconds, text);
        EXPECT_STREQ(text, c.text) << c.seconds;
    }
}

// The HUD's clock over a round built in code: the countdown's numbers, then its closing word for
// a real second, the time left (red for the last ten seconds), and what the clock decided.
TEST_F(ViewsTest, TheRoundClockShowsTheCountdownTheTimeLeftAndWhatTheClockDid) {
    // The two passes are the same up to the bell. They differ only in whether one side loses
    // health during sudden death, which decides between a result on time and a draw.
    struct Case {
        bool partedInSuddenDeath;
        const char* shownAtTheEnd;
    };
    for (const Case c : {Case{true, "TimeUp"}, Case{false, "Draw"}}) {
        SCOPED_TRACE(c.shownAtTheEnd);
        Player& player = makePlayer();
        Character& enemy = makeEnemyAt(0.0f);
        std::vector<engine::Ref<TeamController>> teams;
        // The cast gives both entries of the list the same type; a Player* beside a Character*
        // would leave the loop's list with no single type to deduce.
        for (Character* member : {static_cast<Character*>(&player), &enemy}) {
            engine::SceneObject& object = scene().createObject("Team");
            object.setActive(false);
            auto& controller = object.addComponent<TeamController>();
            controller.characters.emplace_back(member);
            controller.SetTeam(std::make_shared<Team>(member == &player ? "yellow" : "green"));
            object.setActive(true);
            teams.emplace_back(&controller);
        }
        auto config = std::make_shared<BattleConfig>();
        // Just above the last ten seconds, so the clock is seen in its normal colour and turns to
        // the low one after two seconds of play.
        config->roundTime = 12.0f;
        engine::SceneObject& battleObject = scene().createObject("Battle");
        battleObject.setActive(false);
        auto& battle = battleObject.addComponent<BattleController>();
        battle.battleConfig = {"Configs/Battle", config};
        battle.teams = teams;

        engine::SceneObject& hud = scene().createObject("Clock");
        hud.setActive(false);
        auto& view = hud.addComponent<RoundClockView>();
        auto& clock = scene().createObject("Time", &hud).addComponent<engine::Text>();
        clock.setColor({1.0f, 1.0f, 1.0f, 1.0f});
        view.clockText = &clock;
        engine::SceneObject& countdown = scene().createObject("Countdown", &hud);
        view.countdown = &countdown;
        view.countdownText =
            &scene().createObject("Number", &countdown).addComponent<engine::Text>();
        std::map<std::string, engine::SceneObject*> labels;
        for (const char* name : {"Fight", "SuddenDeath", "TimeUp", "Draw"}) {
            // The labels are created visible. That none is shown after the first frame is
            // therefore the view's doing.
            labels[name] = &scene().createObject(name, &hud);
        }
        view.fightLabel = labels["Fight"];
        view.suddenDeathLabel = labels["SuddenDeath"];
        view.timeUpLabel = labels["TimeUp"];
        view.drawLabel = labels["Draw"];
        const auto shown = [&] {
            std::vector<std::string> names;
            for (const auto& [name, label] : labels) {
                if (label->activeSelf()) {
                    names.push_back(name);
                }
            }
            return names;
        };
        battleObject.setActive(true);
        hud.setActive(true);
        frames(1);
        EXPECT_TRUE(countdown.activeSelf());
        EXPECT_EQ(view.countdownText->text(), "3");
        EXPECT_EQ(clock.text(), "0:12");
        EXPECT_TRUE(shown().empty());
        // Counting from the start at sixty frames a second: frame 62 is just past the first second
        // of the countdown, and the 119 after it reach frame 181, just past its three seconds,
        // when the fight begins.
        frames(61);
        EXPECT_EQ(view.countdownText->text(), "2");
        frames(119);
        EXPECT_FALSE(countdown.activeSelf());
        EXPECT_EQ(shown(), (std::vector<std::string>{"Fight"}));
        // Frame 240 is the last of the closing word's second and frame 241 the first without it.
        // By then one of the round's twelve seconds is gone, hence "0:11"; sixty frames later two
        // are gone and the clock turns red.
        frames(59);
        EXPECT_EQ(shown(), (std::vector<std::string>{"Fight"}));
        frames(1);
        EXPECT_TRUE(shown().empty());
        EXPECT_EQ(clock.text(), "0:11");
        EXPECT_EQ(clock.color().g, 1.0f);
        frames(60);
        EXPECT_EQ(clock.text(), "0:10");
        EXPECT_EQ(clock.color().g, view.lowTimeColor.g);

        frames(60 * 10 + 1);  // level at the bell
        EXPECT_EQ(clock.text(), "0:00");
        EXPECT_EQ(shown(), (std::vector<std::string>{"SuddenDeath"}));
        if (c.partedInSuddenDeath) {
            // Any loss on one side is enough: the fighters stood level at 100, so 90 against 100
            // parts them when the extra time runs out. Without it they stay level and the round is
            // drawn.
            enemy.healthController->TakeDamage(10.0f);
        }
        // The constant is in seconds, so it is turned into frames; the one added carries the round
        // past the limit and not just up to it.
        frames(static_cast<int>(BattleController::SUDDEN_DEATH_TIME * 60.0f) + 1);
        EXPECT_EQ(shown(), (std::vector<std::string>{c.shownAtTheEnd}));

        // This case empties the scene by hand, the view first and the fighters it depends on last.
        // Anything left would give the next pass a second battle and a second player for the new
        // view to find.
        runtime->destroyImmediate(hud);
        runtime->destroyImmediate(battleObject);
        for (const auto& team : teams) {
            runtime->destroyImmediate(team->object());
        }
        runtime->destroyImmediate(player.object());
        runtime->destroyImmediate(enemy.object());
    }
}

// Emotes

TEST_F(ViewsTest, AnEmoteButtonPressedTwiceWithinTheCooldownPlaysOneEmotePerCharacter) {
    const auto controller =
        resources->loadConfig<engine::AnimatorController>("Animators/Character");
    ASSERT_TRUE(controller);
    std::vector<CharacterEmote*> emotes;
    for (const char* name : {"First", "Second"}) {
        engine::SceneObject& object = scene().createObject(name);
        auto& animator = object.addComponent<engine::Animator>();
        animator.setController(controller);
        auto& emote = object.addComponent<CharacterEmote>();
        emote.characterAnimator = &animator;
        emote.emoteClips = 3;
        emote.animationCooldown = 1.0f;
        emotes.push_back(&emote);
    }
    engine::SceneObject& buttonObject = scene().createObject("Emote");
    buttonObject.setActive(false);
    auto& button = buttonObject.addComponent<engine::Button>();
    // The button is given no list of characters, so it must find both emotes itself; that is why
    // one press is expected to set a number on each of them.
    buttonObject.addComponent<EmoteButton>();
    buttonObject.setActive(true);
    frames(1);

    // Reads the number that the animator was given, straight from its parameter. It has to be read
    // before the next frame runs, since by the end of that frame it is 0 again.
    auto randoms = [&] {
        std::vector<int> values;
        for (CharacterEmote* emote : emotes) {
            values.push_back(emote->characterAnimator->getInt(CharacterEmote::RANDOM));
        }
        return values;
    };
    button.press();
    for (int value : randoms()) {
        EXPECT_GE(value, 1);
        EXPECT_LE(value, 3);
    }
    frames(1);  // back to 0 at the end of the frame
    EXPECT_EQ(randoms(), (std::vector<int>{0, 0}));
    runFor(0.5);
    // About half a second into a cooldown of one, so the press must be refused: the numbers stay
    // at the 0 they returned to. After a further 0.6 s the cooldown is over and a press counts
    // again.
    button.press();  // within the cooldown
    EXPECT_EQ(randoms(), (std::vector<int>{0, 0}));
    runFor(0.6);
    button.press();
    for (int value : randoms()) {
        EXPECT_GE(value, 1);
    }
}

TEST_F(ViewsTest, EveryEmoteNumberComesUpAndNoneOutsideTheClips) {
    const auto controller =
        resources->loadConfig<engine::AnimatorController>("Animators/Character");
    engine::SceneObject& object = scene().createObject("Emoter");
    auto& animator = object.addComponent<engine::Animator>();
    animator.setController(controller);
    auto& emote = object.addComponent<CharacterEmote>();
    emote.characterAnimator = &animator;
    // No cooldown, so each of the 120 calls below plays and yields a number.
    emote.animationCooldown = 0.0f;
    frames(1);
    // A fixed seed makes the draws the same on each run, so the check that every number comes up
    // cannot fail by chance.
    engine::Random::seed(3);
    std::vector<int> seen(5, 0);
    for (int i = 0; i < 120; ++i) {
        emote.Emote();
        const int value = animator.getInt(CharacterEmote::RANDOM);
        // These two must stay ahead of the count below: they leave the test on a number outside 1
        // to 3, before it could index past the five slots.
        ASSERT_GE(value, 1);
        ASSERT_LE(value, 3);
        ++seen[value];
        // Lets the number fall back to 0 before the next draw, so each value read belongs to its
        // own call and is not left over from the last.
        frames(2);
    }
    EXPECT_GT(seen[1], 0);
    EXPECT_GT(seen[2], 0);
    EXPECT_GT(seen[3], 0);

    emote.emoteClips = 0;  // no emotes: nothing plays, nothing breaks
    emote.Emote();
    EXPECT_EQ(animator.getInt(CharacterEmote::RANDOM), 0);
    EXPECT_FALSE(emote.IsCooldown());
}

// Clean-up

TEST_F(ViewsTest, CleanupDestroysItsObjectAfterItsGameTime) {
    engine::SceneObject& effect = scene().createObject("Effect");
    effect.setActive(false);  // authored first, as a template's copy is
    effect.addComponent<Cleanup>().TimeBeforeCleanup = 1.0f;
    effect.setActive(true);
    // A handle that can still be asked once its object is gone. The plain reference above must not
    // be touched after the clean-up.
    const engine::Ref<engine::SceneObject> watched = &effect;
    runFor(0.5);
    // Sixty frames are a real second. If it counted, the effect would be at 1.5 s and gone; with
    // the pause left out the next wait only brings it to about 0.95 s, and the 0.1 s after that
    // passes the limit.
    engine::Time::setTimeScale(0.0f);
    frames(60);
    engine::Time::setTimeScale(1.0f);
    runFor(0.45);
    EXPECT_TRUE(watched.alive());
    runFor(0.1);
    EXPECT_FALSE(watched.alive());
}

// Views without their partners

TEST_F(ViewsTest, ViewsMissingTheirPartnersDoNothing) {
    // No player, lobby, battle controller, target checker, aura view or pool anywhere.
    engine::Image& fill = makeFill("Fill", 0.3f);
    makeBar<HealthPlayerView>("Health bar", fill);
    makeBar<ManaPlayerView>("Mana bar", fill);
    engine::SceneObject& vignetteObject = scene().createObject("Vignette");
    auto& vignette = vignetteObject.addComponent<DamageVignette>();
    // The same image serves both bars and the vignette, so the single check that its fill is still
    // 0.3 covers both bars.
    vignette.vignetteImage = &fill;
    auto& lonely = scene().createObject("Lonely", nullptr);
    lonely.setLayer(PLAYER_LAYER);
    auto& bar = lonely.addComponent<EnemyHealthBar>();
    auto& score = scene().createObject("Score").addComponent<CurrentButtleView>();
    engine::Text& text = scene().createObject("Text").addComponent<engine::Text>();
    text.setText("-");
    score.roundCount = &text;
    auto& selected = scene().createObject("Selected").addComponent<SpellSelectedView>();
    SpellView empty;
    frames(3);
    // An empty view and none at all are both accepted. Neither a missing aura view nor a missing
    // spell may be reached through.
    selected.ViewSelected(&empty);
    selected.ViewSelected(nullptr);
    // Called on a component that has not yet seen a frame, with a spell that has no cast effect,
    // so there is nothing to take from a pool. The frame after it would bring out anything that
    // had been put off.
    lonely.addComponent<SpellAttackView>().ViewAttack(empty);
    frames(1);

    EXPECT_FLOAT_EQ(fill.fillAmount(), 0.3f);
    EXPECT_FALSE(bar.IsFocused());
    EXPECT_EQ(text.text(), "-");
    EXPECT_FALSE(vignette.Flashing());
}

}  // namespace
