#include <fmt/format.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "battle/battle_config.hpp"
#include "engine/animation/animation_system.hpp"
#include "engine/app/command_line.hpp"
#include "engine/app/desktop_runner.hpp"
#include "engine/app/headless_runner.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/content/resources.hpp"
#include "engine/content/scene_manager.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/time.hpp"
#include "engine/input/input_system.hpp"
#include "engine/input/scripted_input.hpp"
#include "engine/navigation/navigation_system.hpp"
#include "engine/physics/physics_system.hpp"
#include "engine/platform/data_folders.hpp"
#include "engine/platform/device.hpp"
#include "engine/platform/file_io.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/immediate_panels.hpp"
#include "engine/render/render_quality.hpp"
#include "engine/render/render_system.hpp"
#include "engine/settings/settings.hpp"
#include "engine/ui/ui_event_system.hpp"
#include "engine/ui/ui_input_bridge.hpp"
#include "game/battle_simulator.hpp"
#include "game/game_setup.hpp"
#include "windows/window.hpp"
#include "windows/window_agregator.hpp"

namespace {
// Neither pointer owns its runner. main sets one just before running and clears it before the
// runner is destroyed, so a non-null pointer refers to a live object.
engine::HeadlessRunner* activeHeadless = nullptr;
engine::DesktopRunner* activeDesktop = nullptr;

// Also keeps the later casts to int in range, since a side is compared with this before it is
// narrowed.
constexpr std::uint64_t MAX_WINDOW_SIDE = 16384;
// 4 shifted left by 20 bits is 4 * 1,048,576 = 4,194,304 bytes, the limit handed to readFile for
// an input script.
constexpr std::size_t MAX_INPUT_SCRIPT_BYTES = 4u << 20;

// Handles both SIGINT and SIGTERM. With both pointers null, which is the case outside a run, the
// signal is swallowed and nothing happens.
void onInterrupt(int) {
    if (activeHeadless) {
        activeHeadless->stop();
    }
    if (activeDesktop) {
        activeDesktop->stop();
    }
}

// The window's own options, taken out before the shared command line reads the rest.
struct WindowArguments {
    // Empty means that no screenshot was asked for; main tests for that rather than keeping a
    // separate flag.
    std::filesystem::path screenshot;
    // Never holds 0, because parseCount refuses it, so having a value is enough to mean benchmark
    // mode.
    std::optional<std::uint64_t> benchFrames;
    bool fullscreen = false;
    bool panels = false;
    int width = 1280;
    int height = 720;
    // Left unset when the option is absent, and passed on unset, so that the runner can tell no
    // choice from a chosen level.
    std::optional<engine::QualityLevel> quality;
};

// A whole number above zero.
engine::Result<std::uint64_t> parseCount(std::string_view text) {
    // A parse error is returned as it came; only a well-formed 0 gets a message of its own.
    engine::Result<std::uint64_t> number = engine::CommandLine::parseWholeNumber(text);
    if (number && *number == 0) {
        return engine::Error{"0 is not a count"};
    }
    return number;
}

// Splits the arguments into the window's options and the rest. The caller's list is replaced only
// at the end, so on an error it is unchanged. When an option is repeated, the last value wins.
engine::Result<WindowArguments> takeWindowArguments(std::vector<std::string>& arguments) {
    WindowArguments window;
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        // A reference into the list, which stays valid because the list is not changed until the
        // loop is over.
        const std::string& a = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        if (a == "--screenshot" || a == "--bench-frames" || a == "--size" || a == "--quality") {
            if (!hasValue) {
                return engine::Error{a + " needs a value"};
            }
            // Moves past the value so that the loop does not read it as an option. Whatever
            // follows is taken as the value: in "--size --fullscreen" the second word becomes the
            // size and is refused for having no x.
            const std::string& value = arguments[++i];
            if (a == "--screenshot") {
                window.screenshot = value;
            } else if (a == "--quality") {
                // Stored before it is checked; an unknown level leaves the optional empty, and
                // that is what the next test catches.
                window.quality = engine::RenderQuality::parse(value);
                if (!window.quality) {
                    return engine::Error{"--quality takes low, medium or high, not \"" + value +
                                         "\""};
                }
            } else if (a == "--bench-frames") {
                const engine::Result<std::uint64_t> n = parseCount(value);
                if (!n) {
                    return engine::Error{"--bench-frames needs a positive count: " + n.error()};
                }
                window.benchFrames = *n;
            } else {
                const std::string_view text = value;
                const auto x = text.find('x');
                // Without an x both sides become errors, so the single check below covers a
                // missing separator as well as a bad number. For "1280x720" the x is at index 4,
                // which gives "1280" from substr(0, 4) and "720" from substr(5).
                const engine::Result<std::uint64_t> w =
                    x == std::string_view::npos ? engine::Error{} : parseCount(text.substr(0, x));
                const engine::Result<std::uint64_t> h =
                    x == std::string_view::npos ? engine::Error{} : parseCount(text.substr(x + 1));
                // Must come before the casts: the numbers are 64 bits wide here, and a huge one
                // would not survive the narrowing to int. Zero has already been refused by
                // parseCount.
                if (!w || !h || *w > MAX_WINDOW_SIDE || *h > MAX_WINDOW_SIDE) {
                    return engine::Error{
                        fmt::format("--size needs WIDTHxHEIGHT, each from 1 to {}, not \"{}\"",
                                    MAX_WINDOW_SIDE, value)};
                }
                window.width = static_cast<int>(*w);
                window.height = static_cast<int>(*h);
            }
        } else if (a == "--fullscreen") {
            window.fullscreen = true;
        } else if (a == "--panels") {
            window.panels = true;
        } else {
            // Anything unknown is kept in its order for the later readers, so a misspelt option is
            // not reported here.
            rest.push_back(a);
        }
    }
    arguments = std::move(rest);
    return window;
}

// The simulator's options, taken out like the window's; present when --simulate is given.
engine::Result<std::optional<SimulationOptions>> takeSimulateArguments(
    std::vector<std::string>& arguments) {
    // Starts from the defaults of the options type, and each option given overwrites one field.
    // The seed and the folders are not read here; main fills them in from the shared command line.
    SimulationOptions simulation;
    bool simulate = false;
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        if (a == "--simulate") {
            simulate = true;
        } else if (a == "--json") {
            simulation.json = true;
        } else if (a == "--autopilot") {
            // Looks at the next argument without moving on, so a missing value and an unknown name
            // end in the same error. The index advances only once the name is accepted.
            const std::optional<Autopilot> autopilot =
                i + 1 < arguments.size() ? parseAutopilot(arguments[i + 1]) : std::nullopt;
            if (!autopilot) {
                return engine::Error{"--autopilot takes steady or novice"};
            }
            simulation.autopilot = *autopilot;
            ++i;
        } else if (a == "--battles" || a == "--team-size" || a == "--skill" || a == "--jobs") {
            if (i + 1 >= arguments.size()) {
                return engine::Error{a + " needs a value"};
            }
            const std::string& value = arguments[++i];
            const engine::Result<std::uint64_t> n = engine::CommandLine::parseWholeNumber(value);
            // Skill is counted from 0, so 0 is a valid level; for the other three options it would
            // mean no battles, players or jobs.
            const std::uint64_t low = a == "--skill" ? 0 : 1;
            // The last branch stands for --skill, since the enclosing test admits just four names.
            // A fifth option added there needs its own branch here and in the assignment below, or
            // it would be treated as the skill.
            const std::uint64_t high = a == "--battles"     ? 100000
                                       : a == "--jobs"      ? 256
                                       : a == "--team-size" ? BattleConfig::MAX_TEAM_SIZE
                                                            : BattleConfig::SKILL_LEVELS - 1;
            if (!n || *n < low || *n > high) {
                return engine::Error{fmt::format(
                    "{} needs a whole number from {} to {}, not \"{}\"", a, low, high, value)};
            }
            // The range check has already bounded the number. The conditional below yields the
            // chosen field itself, not a copy, so one assignment serves all four options.
            const int number = static_cast<int>(*n);
            (a == "--battles"     ? simulation.battles
             : a == "--jobs"      ? simulation.jobs
             : a == "--team-size" ? simulation.teamSize
                                  : simulation.skill) = number;
        } else {
            rest.push_back(a);
        }
    }
    // Without --simulate, a shorter rest means that some simulator option was taken out. For
    // example, "--json" alone leaves 0 of 1 arguments and is refused, while a list with none of
    // these options keeps its size and gives an empty optional.
    if (!simulate) {
        if (rest.size() != arguments.size()) {
            return engine::Error{
                "--battles, --team-size, --skill, --autopilot, --jobs and --json need "
                "--simulate"};
        }
        return std::optional<SimulationOptions>{};
    }
    arguments = std::move(rest);
    return std::optional<SimulationOptions>{simulation};
}

// The windows of --open-window, in order, taken out like the window's options.
engine::Result<std::vector<std::string>> takeOpenedWindows(std::vector<std::string>& arguments) {
    // Order and repeats are kept, because the windows are later opened one over the other in this
    // order.
    std::vector<std::string> opened;
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] != "--open-window") {
            rest.push_back(arguments[i]);
            continue;
        }
        // An empty id is refused too, as it would make the asset path just the folder
        // "WindowAssets/".
        if (i + 1 >= arguments.size() || arguments[i + 1].empty()) {
            return engine::Error{
                "--open-window needs the id of a window (Settings, Controls, ...)"};
        }
        opened.push_back(arguments[++i]);
    }
    arguments = std::move(rest);
    return opened;
}

// Opens each window over the start scene's current window, as a button of that window would.
engine::Result<void> openWindows(engine::Runtime& runtime, engine::Resources& resources,
                                 const std::vector<std::string>& ids) {
    using ReviVar::UserInterfaceManager::WindowAgregator;
    using ReviVar::UserInterfaceManager::WindowAsset;
    // Stops at the first id that fails; windows opened before it stay open, and main then ends the
    // program.
    for (const std::string& id : ids) {
        const std::string path = std::string("WindowAssets/") + id;
        // Checked apart from loading, so that a mistyped id and an asset that exists but cannot be
        // read give different messages.
        if (!resources.locate(path)) {
            return engine::Error{"--open-window: there is no window \"" + id + "\" (no " + path +
                                 ")"};
        }
        const std::shared_ptr<const WindowAsset> asset = resources.loadConfig<WindowAsset>(path);
        WindowAgregator* manager = nullptr;
        // Searched again for each id. If several managers are found, the last one is used.
        for (auto* found : runtime.findObjectsOfType<WindowAgregator>()) {
            manager = found;
        }
        if (!asset || !manager) {
            // When both are missing, the unreadable asset is the one reported.
            return engine::Error{asset ? "--open-window: the start scene has no window manager"
                                       : "--open-window: the window asset " + path +
                                             " cannot be read"};
        }
        // The window on top gives up its focus before another is set over it. There may be no
        // current window, and then there is nothing to release.
        if (auto* current = manager->CurrentWindow()) {
            current->SetFocus(false);
        }
        // Called on the class, not on the manager found above; that one serves to prove a manager
        // exists and to reach the current window.
        WindowAgregator::SetWindow(*asset);
    }
    return {};
}

// Printed after the engine's own usage text. The defaults here are written out by hand: 1280x720
// repeats the fields of WindowArguments and the 5 frames repeat a value in main, so change them
// together.
std::string windowUsage() {
    return "Window options (without --headless):\n"
           "  --screenshot FILE   render --frames N frames (default 5), write the last as PNG\n"
           "  --bench-frames N    render N frames, print frame time figures, exit\n"
           "  --size WxH          window size in pixels (default 1280x720)\n"
           "  --quality LEVEL     low, medium or high: anti-aliasing and render scale (default:\n"
           "                      the saved graphics_quality setting, else high on a GPU and\n"
           "                      low on a software renderer)\n"
           "  --fullscreen        start fullscreen (F11 toggles)\n"
           "  --panels            start with the debug panels shown (F3 toggles)\n"
           "Either way:\n"
           "  --open-window ID    open the window ID (Settings, Controls, ...) over the start\n"
           "                      scene's window as its button would; repeat to stack more\n"
           "Simulator: --simulate [--seed S] --battles N [--team-size K] [--skill 0..2]\n"
           "  [--autopilot steady|novice] [--jobs J] [--json]\n"
           "  plays N whole battles headless against bots as fast as it can, a line per battle;\n"
           "  the player's autopilot is steady unless novice (slower turns, aim off target);\n"
           "  --jobs spreads the battles over J processes, the output the same in battle order\n";
}

// Only cameras that draw into a texture are switched, so the ones drawing to the screen go on
// working. The benchmark uses this to measure the same scene without those passes.
void setSeenOffscreenCameras(engine::Runtime& runtime, bool enabled) {
    for (auto* camera : runtime.findObjectsOfType<engine::Camera>(true)) {
        if (camera->targetTexture()) {
            camera->setEnabled(enabled);
        }
    }
}
}  // namespace

// Exit codes: 0 for success or help, 1 when the simulator or the window fails, 2 for refused
// arguments, an unusable data folder or a scene or window that cannot be opened, and 3 when a
// simulation leaves battles undecided.
int main(int argc, char** argv) {
    // argc may be 0, in which case argv[0] is not a name; the fallback is used and the list below
    // starts at argv itself.
    const std::string program =
        argc > 0 ? std::filesystem::path(argv[0]).filename().string() : std::string("arena");
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const engine::Result<WindowArguments> taken = takeWindowArguments(arguments);
    if (!taken) {
        std::cerr << program << ": " << taken.error() << "\n"
                  << engine::CommandLine::usage(program) << windowUsage();
        return 2;
    }
    // Refers into the result above, which therefore has to live as long as main uses the options.
    const WindowArguments& window = *taken;
    const engine::Result<std::vector<std::string>> stacked = takeOpenedWindows(arguments);
    if (!stacked) {
        std::cerr << program << ": " << stacked.error() << "\n"
                  << engine::CommandLine::usage(program) << windowUsage();
        return 2;
    }
    const engine::Result<std::optional<SimulationOptions>> simulating =
        takeSimulateArguments(arguments);
    if (!simulating) {
        std::cerr << program << ": " << simulating.error() << "\n"
                  << engine::CommandLine::usage(program) << windowUsage();
        return 2;
    }
    // Sees only what the three readers left behind, so their options never reach this parser.
    const engine::Result<engine::CommandLine> line = engine::CommandLine::parse(arguments);
    if (!line) {
        std::cerr << program << ": " << line.error() << "\n"
                  << engine::CommandLine::usage(program) << windowUsage();
        return 2;
    }
    // Comes after all the parsing, so a bad option next to the help option still ends with an
    // error and code 2.
    if (line->help) {
        std::cout << engine::CommandLine::usage(program) << windowUsage();
        return 0;
    }
    if (line->headless && (!window.screenshot.empty() || window.benchFrames)) {
        std::cerr << program << ": --screenshot and --bench-frames need the window\n";
        return 2;
    }

    // Read before the data folder is made or a runtime exists, so a bad script ends the program
    // with neither.
    std::optional<engine::InputScript> inputScript;
    if (!line->inputScript.empty()) {
        const engine::Result<std::string> text =
            engine::readFile(line->inputScript, MAX_INPUT_SCRIPT_BYTES);
        // A read failure is carried over into the same result type as a parse failure, so one
        // check and one message cover both.
        engine::Result<engine::InputScript> read =
            text ? engine::InputScript::fromJson(*text)
                 : engine::Result<engine::InputScript>(text.failure());
        if (!read) {
            std::cerr << program << ": the input script " << line->inputScript << ": "
                      << read.error() << "\n";
            return 2;
        }
        inputScript = std::move(*read);
    }

    std::error_code made;
    // With an error code passed in, this reports failure instead of throwing. A folder that
    // already exists is not an error.
    std::filesystem::create_directories(line->dataDir, made);
    if (made) {
        std::cerr << program << ": cannot create the data folder " << line->dataDir << ": "
                  << made.message() << "\n";
        return 2;
    }

    if (*simulating && !stacked->empty()) {
        std::cerr << program << ": --open-window needs a scene to open it in, not --simulate\n";
        return 2;
    }
    if (*simulating) {
        SimulationOptions simulation = **simulating;
        // Asks whether a seed was given rather than looking at its value, so any seed can be
        // chosen explicitly, 0 included.
        simulation.seed = line->seedGiven ? line->seed : simulation.seed;
        simulation.contentDir = line->contentDir.empty()
                                    ? std::filesystem::path(ARENA_DEFAULT_CONTENT_DIR)
                                    : line->contentDir;
        simulation.dataDir = line->dataDir;
        // Battle output goes to the standard output as it is made. The speed printed afterwards is
        // game time over wall time: 600 game seconds in 0.5 s reads as 1200x, and a wall time of 0
        // gives 0 instead of a division by zero.
        const engine::Result<SimulationSummary> summary = simulateBattles(simulation, std::cout);
        if (!summary) {
            std::cerr << program << ": " << summary.error() << "\n";
            return 1;
        }
        // On the error stream: the standard output stays the same for the same seed.
        std::cerr << fmt::format(
            "simulated {} battles ({} undecided), {:.0f} game seconds in {:.2f} s: {:.0f}x real "
            "time\n",
            summary->battles.size(), summary->undecided, summary->gameSeconds, summary->wallSeconds,
            summary->wallSeconds > 0 ? summary->gameSeconds / summary->wallSeconds : 0.0);
        return summary->undecided == 0 ? 0 : 3;
    }

    // Declared before everything that takes a reference to it. Locals are destroyed in reverse
    // order, so the runtime outlives the systems, resources and scenes below.
    engine::Runtime runtime;
    // After the runtime: creating it puts process-wide state back to its defaults.
    engine::DataFolders::setUserData(line->dataDir);
    // Needs the user data folder set on the line before, since that is the folder it opens.
    engine::Settings::open(engine::DataFolders::userData());
    if (line->seedGiven) {
        engine::Random::seed(line->seed);
    }
    engine::Device::setLanguageOverride(line->language);
    setUpGame();
    engine::PhysicsSystem physics(runtime);
    engine::NavigationSystem navigation(runtime);
    engine::AnimationSystem::install(runtime);
    engine::ImmediatePanels::setShown(window.panels);
    const std::filesystem::path contentDir = line->contentDir.empty()
                                                 ? std::filesystem::path(ARENA_DEFAULT_CONTENT_DIR)
                                                 : line->contentDir;
    engine::Resources resources(runtime, contentDir);
    engine::SceneManager scenes(runtime, resources);

    // Either the desktop runner is filled or the other three are, never both.
    std::unique_ptr<engine::DesktopRunner> desktop;
    std::unique_ptr<engine::RenderSystem> nullRender;
    std::unique_ptr<engine::AudioSystem> nullAudio;
    std::unique_ptr<engine::InputSystem> headlessInput;
    if (!line->headless) {
        engine::DesktopOptions options;
        options.width = window.width;
        options.height = window.height;
        options.fullscreen = window.fullscreen;
        options.resourcesFolder = resources.resourcesFolder();
        options.screenshot = window.screenshot;
        options.quality = window.quality;
        options.fixedStep = line->fixedStep;
        options.frames = line->frames;
        // An explicit frame count is kept; the 5 applies only when a screenshot is asked for
        // without one.
        if (!window.screenshot.empty() && !options.frames) {
            options.frames = 5;
        }
        // Comes last so that it overrides the general count: with --frames 100 --bench-frames 600,
        // each benchmark run is given 600.
        if (window.benchFrames) {
            options.bench = true;
            options.frames = window.benchFrames;
        }
        desktop = std::make_unique<engine::DesktopRunner>(runtime, options);
        if (const engine::Result<void> opened = desktop->open(); !opened) {
            std::cerr << program << ": " << opened.error() << "\n";
            return 1;
        }
        // Scripted devices beside the real ones, for window runs that play a scene through.
        if (inputScript) {
            // Added to the input system that is current once the runner has opened; only the
            // headless branch makes one itself.
            engine::InputSystem::current().addBackend<engine::ScriptedInput>(
                std::move(*inputScript));
        }
    } else {
        // Headless devices are scripted; the game's input reads them as it reads real ones.
        headlessInput = std::make_unique<engine::InputSystem>(runtime);
        // The scripted backend is added even without a script, then with an empty one, so the
        // headless input system has a device backend either way.
        headlessInput->addBackend<engine::ScriptedInput>(inputScript ? std::move(*inputScript)
                                                                     : engine::InputScript{});
        nullRender = std::make_unique<engine::RenderSystem>(
            runtime, std::make_unique<engine::NullRenderBackend>());
        nullAudio = std::make_unique<engine::AudioSystem>(
            runtime, std::make_unique<engine::NullAudioBackend>());
    }

    // After the input system, so that pointers reach the interface in the frame they change.
    engine::UiEventSystem uiEvents(runtime);
    engine::UiInputBridge uiInput(runtime);

    // The game starts where the build list does, in the window and headless alike.
    std::string startScene = line->scene.empty() ? scenes.sceneNameAt(0) : line->scene;
    // The empty name is tested first, so nothing is loaded when no scene was named and the build
    // list gives none.
    if (startScene.empty() || !scenes.loadSceneNow(startScene)) {
        std::cerr << program << ": cannot start in the scene \"" << startScene << "\" of "
                  << contentDir << "\n";
        return 2;
    }
    // Has to follow the scene load, because the window manager it looks for comes with the start
    // scene.
    if (const engine::Result<void> shown = openWindows(runtime, resources, *stacked); !shown) {
        std::cerr << program << ": " << shown.error() << "\n";
        return 2;
    }

    // Until this point the signals keep the action they had at start, so an interrupt during
    // loading is not swallowed by the handler.
    std::signal(SIGINT, onInterrupt);
    std::signal(SIGTERM, onInterrupt);
    if (desktop) {
        activeDesktop = desktop.get();
        if (window.benchFrames) {
            // Runs the same scene twice, first with the texture cameras and then without. The
            // first figures are copied out before the second run, and the timings at the end of
            // the report come from that first run.
            desktop->run();
            const engine::FrameFigures with = desktop->figures();
            setSeenOffscreenCameras(runtime, false);
            desktop->run();
            const engine::FrameFigures without = desktop->figures();
            // The cost is the difference of the two medians, and the percentage is relative to the
            // run without the cameras. With medians of 8.00 and 6.40 ms the cost is 1.60 ms, or
            // 25.00 %. A zero median gives 0 % rather than a division by zero.
            std::cout << std::fixed << std::setprecision(2) << "frames measured: " << with.frames
                      << "\nframe time median: " << with.frameMedian << " ms (p90 " << with.frameP90
                      << " ms)\n"
                      << "frame time median without render-texture cameras: " << without.frameMedian
                      << " ms\n"
                      << "render-texture pass cost: " << with.frameMedian - without.frameMedian
                      << " ms per frame ("
                      << (without.frameMedian > 0
                              ? 100.0 * (with.frameMedian - without.frameMedian) /
                                    without.frameMedian
                              : 0.0)
                      << "% of the rest)\n"
                      << "GPU timer: render-texture passes " << with.offscreenPassMedian
                      << " ms, screen passes and UI " << with.screenPassMedian << " ms\n"
                      << "main thread per frame (medians): own work " << with.ownMedian << " ms ("
                      << with.ownCpuMedian << " ms of CPU), GL calls " << with.glCallsMedian
                      << " ms (" << with.glCallsCpuMedian
                      << " ms of CPU), buffer swap and GPU finish " << with.swapMedian << " ms\n";
        } else {
            const auto ran = desktop->run();
            engine::Log::log(fmt::format("window run ended after {} frames, {:.3f} s of real time",
                                         ran, engine::Time::realtimeSinceStartup()));
        }
        // Cleared before the runner is destroyed; the other way round, a signal arriving in
        // between would call stop on a dead object.
        activeDesktop = nullptr;
        desktop.reset();
        return 0;
    }
    engine::HeadlessRunner runner(runtime);
    // The runner lives on the stack, so the pointer is valid only until main returns and is
    // cleared as soon as the run ends.
    activeHeadless = &runner;
    const auto ran = runner.run(line->frames);
    activeHeadless = nullptr;
    engine::Log::log("headless run ended after " + std::to_string(ran) + " frames");
    return 0;
}
