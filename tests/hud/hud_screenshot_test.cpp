// The HUD in a fight, in the game's window under Xvfb with Mesa's software renderer. The arena is
// the real one, from a copy of the content staged so that the fight is the same every run: both
// sides' spawn points in one line 8 m apart, the bot standing still with mana for one cast, the
// player not pushed aside by the blasts, and a damage flash that holds once it has started, so the
// picture shows the player hurt and the bot still in front; the mark of where the blow came from
// holds too. Each team draws the look that wears
// another colour than its own (the red Ember for yellow, the blue Frost for green), and the
// player's hands stand still where the fire bolt's cast releases it, tinted magenta so that they
// can be told from everything else on the picture.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "window_shot.hpp"

namespace {

namespace fs = std::filesystem;
using arena::testing::Rgb;
using nlohmann::json;

json readJson(const fs::path& path) {
    std::ifstream in(path);
    return json::parse(in);
}
void writeJson(const fs::path& path, const json& value) {
    std::ofstream(path) << value.dump(2);
}

// Every object of a scene or template file, children included.
void forEachObject(json& object, const std::function<void(json&)>& visit) {
    visit(object);
    if (object.contains("children")) {
        for (json& child : object["children"]) {
            forEachObject(child, visit);
        }
    }
}
void forEachComponent(json& object, const std::string& type,
                      const std::function<void(json&)>& visit) {
    forEachObject(object, [&](json& o) {
        if (!o.contains("components")) {
            return;
        }
        for (json& component : o["components"]) {
            if (component["type"] == type) {
                visit(component["fields"]);
            }
        }
    });
}

// The hands' idle becomes the fire bolt's cast held at its release point (80 % of the clip): a
// clip of that one pose.
void stageReleasePose(const fs::path& resources) {
    const fs::path hands = resources / "Animators/Hands.json";
    json controller = readJson(hands);
    std::string castClip;
    for (json& state : controller["layers"][0]["states"]) {
        if (state["name"] == "CastFire") {
            castClip = state["clip"];
        }
    }
    ASSERT_FALSE(castClip.empty());
    const json cast = readJson(resources / (castClip + ".json"));
    const double release = 0.8 * cast["length"].get<double>();
    json held = {
        {"type", "AnimationClip"}, {"length", 1.0}, {"loop", true}, {"curves", json::array()}};
    for (const json& curve : cast["curves"]) {
        const json& times = curve["times"];
        std::size_t key = 0;
        for (std::size_t k = 0; k < times.size(); ++k) {
            if (std::abs(times[k].get<double>() - release) <
                std::abs(times[key].get<double>() - release)) {
                key = k;
            }
        }
        json still = {{"bone", curve["bone"]}, {"times", {0.0, 1.0}}};
        for (const char* channel : {"rotations", "positions"}) {
            if (curve.contains(channel)) {
                still[channel] = {curve[channel][key], curve[channel][key]};
            }
        }
        held["curves"].push_back(still);
    }
    writeJson(resources / "Animations/StagedRelease.json", held);
    for (json& state : controller["layers"][0]["states"]) {
        if (state["name"] == "Idle") {
            state["clip"] = "Animations/StagedRelease";
        }
    }
    writeJson(hands, controller);
}

void stageFight(const fs::path& content) {
    const fs::path resources = content / "resources";
    const fs::path hud = resources / "Templates/Windows/Hud.json";
    json window = readJson(hud);
    for (const char* held : {"DamageVignette", "DamageDirectionMark"}) {
        forEachComponent(window["object"], held,
                         [](json& fields) { fields["duration"] = 100000.0; });
    }
    writeJson(hud, window);

    const fs::path game = content / "scenes/Game.json";
    json scene = readJson(game);
    for (json& object : scene["objects"]) {
        const std::string id = object.value("id", "");
        if (id != "areaA" && id != "areaB") {
            continue;
        }
        for (json& point : object["children"]) {
            point["position"] = {0.0, 0.0, 0.0};
        }
        if (id == "areaB") {
            object["position"] = {0.0, 0.0, -7.0};
        }
    }
    writeJson(game, scene);

    // The bot's one cast must land: no skill's spread sends it wide.
    for (const auto& entry : fs::directory_iterator(resources / "Configs/BotSkills")) {
        json skill = readJson(entry.path());
        skill["aimSpread"] = 0.0;
        writeJson(entry.path(), skill);
    }
    writeJson(resources / "Configs/StagedBotMana.json",
              {{"type", "ManaConfig"}, {"maxValue", 20}, {"resetTime", 100000}});
    for (const auto& entry : fs::directory_iterator(resources / "Templates/Characters/Bots")) {
        json bot = readJson(entry.path());
        forEachComponent(bot["object"], "ManaController",
                         [](json& fields) { fields["config"] = "Configs/StagedBotMana"; });
        // Without its agent and movers the bot stands where it spawned, and still fires.
        for (json& component : bot["object"]["components"]) {
            const std::string type = component["type"];
            if (type == "NavMeshAgent" || type == "PatrolMover" || type == "HideMover" ||
                type == "StrafeMover") {
                component["enabled"] = false;
            }
        }
        writeJson(entry.path(), bot);
    }

    for (const auto& [team, look] :
         {std::pair{"yellow", "YellowWarlock"}, {"green", "GreenWarlock"}}) {
        const fs::path config = resources / "Configs/Teams" / (std::string(team) + ".json");
        json drawn = readJson(config);
        drawn["characterConfigs"] = {std::string("Configs/Characters/") + look};
        writeJson(config, drawn);
    }
    stageReleasePose(resources);

    const fs::path player = resources / "Templates/Characters/Player.json";
    json body = readJson(player);
    forEachComponent(body["object"], "Rigidbody",
                     [](json& fields) { fields["isKinematic"] = true; });
    forEachObject(body["object"], [](json& object) {
        if (object.value("id", "") != "hands") {
            return;
        }
        for (json& component : object["components"]) {
            component["fields"]["color"] = {1.0, 0.0, 1.0, 1.0};
        }
    });
    // The window's pointer may turn the view a few degrees as it opens.
    forEachComponent(body["object"], "EnemyHealthBar",
                     [](json& fields) { fields["viewAngle"] = 25.0; });
    writeJson(player, body);
}

class HudScreenshot : public arena::testing::WindowShotSuite<HudScreenshot> {
  public:
    static constexpr const char* NAME = "hud";
    static constexpr int FRAMES = 180 + 240;  // the round's countdown, then the fight

    static void SetUpTestSuite() {
        dir_ = arena::testing::shotFolder(NAME);
        const fs::path content = dir_ / "content";
        fs::copy(ARENA_CONTENT_DIR, content, fs::copy_options::recursive);
        stageFight(content);
        shot_ = arena::testing::WindowShot::take(
            dir_, NAME, "--scene Game --seed 5 --content '" + content.string() + "'", FRAMES);
    }
};

bool whitish(Rgb c) {
    return std::min({c.r, c.g, c.b}) > 140;
}

// 1280x720 on the HUD's 1920x1080 layout: two thirds of its units.
TEST_F(HudScreenshot, TheHurtPlayerSeesItsBarsTheFlashTheFocusedEnemyAndTheCrosshair) {
    ASSERT_TRUE(shot_.ran());
    ASSERT_EQ(shot_.image.width, 1280);
    ASSERT_EQ(shot_.image.height, 720);

    // The health bar's fill, red from its left end, no longer reaching its right end: one blast
    // takes at most 30 of 100.
    const auto fill = [](Rgb c) { return c.r > 160 && c.g < 80 && c.b < 80; };
    EXPECT_GE(count(140, 34, 250, 52, fill), 110 * 18 * 9 / 10) << "the health bar's fill";
    EXPECT_EQ(count(362, 34, 368, 52, fill), 0) << "the end of a full health bar";

    // The mana bar below it, full and blue.
    EXPECT_GE(count(140, 72, 340, 84, [](Rgb c) { return c.b > 120 && c.b > c.g; }),
              200 * 12 * 9 / 10)
        << "the mana bar";

    // The focused enemy's bar at the top centre, orange over the sky.
    EXPECT_GE(count(520, 22, 760, 30, [](Rgb c) { return c.r > 180 && c.b < 80; }),
              240 * 8 * 9 / 10)
        << "the enemy's bar";

    // The flash reddens the edges of the view and leaves its middle clear: the sky is red at the
    // sides and blue above the centre.
    const auto red = [](Rgb c) { return c.r > c.b + 60; };
    EXPECT_GE(count(1250, 150, 1280, 250, red), 30 * 100 * 9 / 10) << "the flash on the right";
    EXPECT_GE(count(0, 150, 30, 250, red), 30 * 100 * 9 / 10) << "the flash on the left";
    EXPECT_GE(count(600, 150, 680, 220, [](Rgb c) { return c.b > c.r + 40; }), 80 * 70 * 9 / 10)
        << "the clear middle";

    // The crosshair at the centre: its white dot and ring, against the view beside it.
    EXPECT_TRUE(whitish(at(640, 360))) << "the crosshair's dot";
    EXPECT_GE(count(626, 346, 654, 374, whitish), 30) << "the crosshair";
    EXPECT_LT(count(686, 346, 714, 374, whitish), 10) << "the view beside the crosshair";
}

// The middle 40 % of the view is a box of 810 x 455 pixels round the centre; near its corners
// the sky stays blue and the floor its own grey through the flash.
TEST_F(HudScreenshot, TheFlashLeavesTheMiddleFortyPercentOfTheViewClear) {
    ASSERT_TRUE(shot_.ran());
    const auto sky = [](Rgb c) { return c.b > c.r + 30; };
    const auto floor = [](Rgb c) { return c.r < c.b + 40; };
    for (int x0 : {250, 950}) {
        EXPECT_GE(count(x0, 195, x0 + 80, 255, sky), 80 * 60 * 9 / 10) << "the sky at " << x0;
        EXPECT_GE(count(x0, 500, x0 + 80, 575, floor), 80 * 75 * 9 / 10) << "the floor at " << x0;
    }
}

// The hands at the fire bolt's release: the arm thrust forward stays in the lower part of the view
// and clear of the crosshair's box (37 pixels square round the centre), and the fighters wear
// their teams' colours over looks of other colours.
TEST_F(HudScreenshot, TheCastingHandStaysBelowTheCrosshairAndEachSideWearsItsColour) {
    ASSERT_TRUE(shot_.ran());
    const auto hand = [](Rgb c) { return c.g < 25 && c.b > 50; };  // magenta-tinted
    EXPECT_GE(count(0, 380, 1280, 720, hand), 5000) << "the hands";
    EXPECT_EQ(count(0, 200, 1280, 380, hand), 0) << "the hands at or above the crosshair";

    const auto yellow = [](Rgb c) { return c.r > 150 && c.g > 120 && c.b < 70 && c.r - c.g < 80; };
    const auto green = [](Rgb c) { return c.g > c.r + 60 && c.g > c.b + 60; };
    const auto red = [](Rgb c) { return c.r > 120 && c.g < 60 && c.b < 60; };
    const auto blue = [](Rgb c) { return c.b > c.r + 60 && c.b > c.g + 30; };
    // The bot in front, and the player's wrists below the view's middle.
    const int bot[] = {610, 340, 670, 470};
    const bool yellowBot = count(bot[0], bot[1], bot[2], bot[3], yellow) >
                           count(bot[0], bot[1], bot[2], bot[3], green);
    const auto theirs = yellowBot ? +yellow : +green;
    const auto ours = yellowBot ? +green : +yellow;
    EXPECT_GE(count(bot[0], bot[1], bot[2], bot[3], theirs), 100) << "the bot's band";
    EXPECT_GE(count(bot[0], bot[1], bot[2], bot[3], yellowBot ? +red : +blue), 100)
        << "the bot's own look";
    EXPECT_LT(count(bot[0], bot[1], bot[2], bot[3], ours), 10) << "the player's colour on the bot";
    EXPECT_GE(count(380, 440, 1280, 720, ours), 1000) << "the player's wrist band";
}

// The blow came from the bot ahead: the direction mark stands at the top edge's middle, below the
// enemy's bar. Each spell button carries its cost in a dark pill at its foot.
TEST_F(HudScreenshot, TheBlowsDirectionAndTheSpellsCostsShow) {
    ASSERT_TRUE(shot_.ran());
    const auto cream = [](Rgb c) { return c.r > 200 && c.g > 185 && c.b > 160; };
    EXPECT_GE(count(590, 40, 690, 100, cream), 300) << "the direction mark";
    // Below the round's clock, whose digits stand beside the enemy's bar.
    EXPECT_LT(count(200, 52, 560, 100, cream) + count(720, 52, 1080, 100, cream), 10)
        << "the direction mark beside the middle";
    // The buttons' middles lie 116 and 39 pixels either side of the centre, their feet at 700.
    const auto digits = [](Rgb c) { return std::min({c.r, c.g, c.b}) > 170; };
    for (int x : {524, 601, 679, 756}) {
        EXPECT_GE(count(x - 20, 690, x + 20, 710, digits), 12) << "the cost under " << x;
    }
}

}  // namespace
