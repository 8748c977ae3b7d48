/*
 * Drives a scene's window manager the way a game would, by pressing window buttons and calling its
 * static methods, then checks the history of ids, the pool of instances, visibility and focus.
 * Window templates are built as live objects in a separate prototype scene, captured, wrapped in
 * assets and handed to a manager whose activation opens the start window. A button must live
 * through a frame before it knows its window, so a window opened from code needs one before its
 * buttons are clicked. A second fixture repeats the path with assets read from JSON files written
 * to a temporary folder.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../engine/engine_fixture.hpp"
#include "engine/content/object_template.hpp"
#include "engine/content/resources.hpp"
#include "engine/content/type_registry.hpp"
#include "engine/core/log.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "game/game_setup.hpp"
#include "windows/animation_window.hpp"
#include "windows/panels.hpp"
#include "windows/window.hpp"
#include "windows/window_agregator.hpp"
#include "windows/window_buttons.hpp"

namespace {

using namespace ReviVar::UserInterfaceManager;
using engine::LogSeverity;
using History = std::vector<std::string>;

// A close animation the test finishes by hand.
class HeldCloseAnimation : public engine::Component,
                           public Extenstions::Animations::IAnimationWindow {
  public:
    HeldCloseAnimation() = default;
    void OnOpenWindowAnim() override {}
    void OnCloseWindowAnim(std::function<void()> handlerClose) override {
        // Nothing is called back here, so the close stays unfinished until the test invokes the
        // stored handler.
        pending = std::move(handlerClose);
    }
    // Empty until a close has been requested; calling it before that would throw
    // std::bad_function_call.
    std::function<void()> pending;
};

// Window templates built in code, a scene's window manager, and clicks on window buttons.
class WindowManagerTest : public engine::testing::EngineTest {
  protected:
    using Build = std::function<void(engine::SceneObject& root)>;

    WindowManagerTest() {
        setUpGame();
        // The test's own component type is registered before a test can build a template that
        // holds it.
        engine::TypeRegistry::global().addComponent<HeldCloseAnimation>("HeldCloseAnimation");
    }

    // Builds a prototype, lets `build` add to it, and only then captures it as a template, so
    // whatever the window needs must be added inside `build`. The id given here is the one that
    // later appears in the history and in pool lookups.
    engine::AssetRef<const WindowAsset> makeAsset(const std::string& id, const Build& build = {}) {
        engine::SceneObject& root = prototypes_.createObject(id + " template");
        root.addComponent<Window>();
        // The default argument is an empty std::function, which must not be called.
        if (build) {
            build(root);
        }
        auto asset = std::make_shared<WindowAsset>();
        asset->id = id;
        asset->window = engine::TemplateRef(
            "Templates/" + id, std::make_shared<engine::ObjectTemplate>("Templates/" + id, root));
        return engine::AssetRef<const WindowAsset>("WindowAssets/" + id, asset);
    }

    // Returns the new component so that the caller can set its fields before the template is
    // taken. The reference belongs to the prototype; tests reach an opened window's own buttons
    // through findChild() on that window.
    template <class B>
    B& addButton(engine::SceneObject& root, const std::string& name) {
        engine::SceneObject& object = prototypes_.createObject(name, &root);
        object.addComponent<engine::Button>();
        return object.addComponent<B>();
    }

    // A window that opens `target` (hiding itself when needClose) and can close itself.
    engine::AssetRef<const WindowAsset> makeNavigatingAsset(
        const std::string& id, const engine::AssetRef<const WindowAsset>& target, bool needClose) {
        // Capturing by reference is enough because makeAsset() runs the builder before it returns
        // and does not keep it. An empty `target` suits windows whose Open button is not pressed.
        return makeAsset(id, [&](engine::SceneObject& root) {
            auto& open = addButton<ButtonOpen>(root, "Open");
            open.targetWindow = target;
            open.needClose = needClose;
            addButton<ButtonClose>(root, "Close");
        });
    }

    // Sets up a manager, opens its start window by activating the object, and runs one frame.
    // `assets` are the windows that can later be opened by id; without the inspector there is no
    // loader to find them.
    WindowAgregator& makeManager(const engine::AssetRef<const WindowAsset>& start,
                                 std::vector<engine::AssetRef<const WindowAsset>> assets,
                                 bool withInspector = true) {
        engine::SceneObject& object = main.createObject("Windows");
        // Activation opens the start window, so the object stays inactive until the loader and the
        // fields are in place.
        object.setActive(false);
        if (withInspector) {
            object.addComponent<LoadWindowInspector>().WindowsForScene = std::move(assets);
        }
        auto& manager = object.addComponent<WindowAgregator>();
        // In this mode windows become direct children of the manager's object, which the tests on
        // parents and child order depend on.
        manager.StateWindow = WindowAgregator::TypeWindow::Canvas;
        manager.StartWindow = start;
        object.setActive(true);
        // Gives the start window's buttons the frame they need, so click() can follow straight
        // away.
        frames(1);
        return manager;
    }

    // For windows that have been opened already; hidden ones are found as well, since hiding
    // leaves them in the pool.
    Window& window(const WindowAgregator& manager, const std::string& id) {
        Window* found = manager.SearchWindowInPool(id);
        EXPECT_NE(found, nullptr) << id;
        return *found;
    }

    // Clicks a button of a window, once its buttons have found their window.
    void click(Window& target, const std::string& button) {
        // Accepts a path as well as a name: "Header/Back" reaches a button inside a panel.
        engine::SceneObject* object = target.object().findChild(button);
        // A fatal assertion leaves just this helper, so the calling test carries on after a
        // missing button.
        ASSERT_NE(object, nullptr) << button;
        object->getComponent<engine::Button>()->press();
        // If the press opened a window, this frame readies its buttons, so clicks can be chained
        // without extra frames.
        frames(1);
    }

    static bool shown(const Window& target) { return target.object().activeInHierarchy(); }

    // Keeps prototypes out of `main`, so a manager's children are just the windows it opened. The
    // initialiser runs before the constructor body and reads `runtime`, so the base fixture has to
    // create that in its constructor, not in SetUp().
    engine::Scene& prototypes_ = runtime->createScene("Prototypes", -1, false);
};

TEST_F(WindowManagerTest, TheSceneStartsWithItsStartWindow) {
    const auto start = makeAsset("Menu");
    // The inspector's list is empty, which shows that the start window is taken directly from
    // StartWindow and needs no entry there.
    WindowAgregator& manager = makeManager(start, {});
    EXPECT_EQ(manager.idWindowsInHistory, History{"Menu"});
    ASSERT_EQ(manager.windowsPool.size(), 1u);
    Window& menu = *manager.windowsPool.front();
    EXPECT_EQ(menu.IdWindow, "Menu");
    // The prototype was named "Menu template", so the instance has been renamed to the window's
    // id.
    EXPECT_EQ(menu.object().name(), "Menu");
    EXPECT_EQ(menu.object().parent(), &manager.object());
    EXPECT_TRUE(shown(menu));
    EXPECT_TRUE(menu.Focus());
}

// Unlike makeManager(), this leaves StateWindow at its default. The manager then instantiates its
// Canvas template below itself and puts windows inside that canvas instead of directly under its
// own object.
TEST_F(WindowManagerTest, InRectTransformModeWindowsLiveInTheManagersOwnCanvas) {
    engine::SceneObject& canvasRoot = prototypes_.createObject("Canvas");
    canvasRoot.addComponent<engine::Canvas>();
    engine::SceneObject& object = main.createObject("Windows");
    object.setActive(false);
    auto& manager = object.addComponent<WindowAgregator>();
    // With this setting no LoadWindowInspector is added; the last check confirms which loader the
    // manager picked.
    manager.StateLoad = WindowAgregator::TypeLoad::ResourceLoad;
    manager.Canvas = engine::TemplateRef(
        "Templates/Canvas",
        std::make_shared<engine::ObjectTemplate>("Templates/Canvas", canvasRoot));
    manager.StartWindow = makeAsset("Hud");
    // No frame follows, so the canvas and the start window must exist as soon as activation
    // returns.
    object.setActive(true);
    ASSERT_NE(manager.CanvasInstance(), nullptr);
    EXPECT_EQ(&manager.CanvasInstance()->object().parent()->transform(), &object.transform());
    EXPECT_EQ(window(manager, "Hud").object().parent(), &manager.CanvasInstance()->object());
    EXPECT_NE(dynamic_cast<LoadWindowResource*>(manager.loadManager()), nullptr);
}

// Runs the same round trip with the lower window left visible and with it hidden. Either way
// closing the upper window must drop its id from the history and give the lower one both
// visibility and focus.
TEST_F(WindowManagerTest, OpeningOverAWindowAndClosingBringsItBack) {
    for (const bool needClose : {false, true}) {
        SCOPED_TRACE(needClose);
        const auto options = makeNavigatingAsset("Options", {}, false);
        const auto menu = makeNavigatingAsset("Menu", options, needClose);
        WindowAgregator& manager = makeManager(menu, {options});
        Window& menuWindow = window(manager, "Menu");

        click(menuWindow, "Open");
        EXPECT_EQ(manager.idWindowsInHistory, (History{"Menu", "Options"}));
        Window& optionsWindow = window(manager, "Options");
        // With needClose false the menu stays visible under the options; with true it is hidden.
        EXPECT_EQ(shown(menuWindow), !needClose);
        // The Open button takes focus from its own window in both passes, even when that window
        // remains visible.
        EXPECT_FALSE(menuWindow.Focus());
        EXPECT_TRUE(optionsWindow.Focus());

        click(optionsWindow, "Close");
        EXPECT_EQ(manager.idWindowsInHistory, History{"Menu"});
        EXPECT_FALSE(shown(optionsWindow));
        EXPECT_TRUE(shown(menuWindow));
        EXPECT_TRUE(menuWindow.Focus());
        runtime->destroyImmediate(manager.object());
    }
}

// The first press of Act counts because the menu has focus. Open then hands focus to Options, so
// the later presses of Act and Open are ignored: the counter stays at 1 and Options is listed
// once.
TEST_F(WindowManagerTest, ButtonsOfAWindowWithoutFocusDoNothing) {
    const auto options = makeNavigatingAsset("Options", {}, false);
    int actions = 0;
    const auto menu = makeAsset("Menu", [&](engine::SceneObject& root) {
        auto& open = addButton<ButtonOpen>(root, "Open");
        open.targetWindow = options;
        addButton<ButtonActions>(root, "Act");
        addButton<DisableAllPrevWindowsBtn>(root, "Hide below");
    });
    WindowAgregator& manager = makeManager(menu, {options});
    Window& menuWindow = window(manager, "Menu");
    // The listener goes on the opened window's component, found through the instance, and not on
    // the prototype that makeAsset() used.
    menuWindow.object().findChild("Act")->getComponent<ButtonActions>()->Events.addListener(
        [&] { ++actions; });
    click(menuWindow, "Act");
    EXPECT_EQ(actions, 1);
    click(menuWindow, "Open");
    click(menuWindow, "Act");
    click(menuWindow, "Open");
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(manager.idWindowsInHistory, (History{"Menu", "Options"}));
    // The one button that acts regardless of focus.
    click(menuWindow, "Hide below");
    EXPECT_FALSE(shown(menuWindow));
}

// The history goes from First, Second to First, then First, Third, and ends as First, Third,
// Second. The pool keeps the closed Second, so opening it again must return the same pointer and
// move its object behind Third in child order.
TEST_F(WindowManagerTest, ReopeningReusesTheInstanceAndBringsItToTheFront) {
    const auto second = makeNavigatingAsset("Second", {}, false);
    const auto third = makeNavigatingAsset("Third", {}, false);
    WindowAgregator& manager = makeManager(makeAsset("First"), {second, third});
    WindowAgregator::SetWindow(*second);
    Window* firstCopy = manager.SearchWindowInPool("Second");
    // Second was opened from code, so its Close button needs this frame before it can be pressed.
    frames(1);
    click(*firstCopy, "Close");
    WindowAgregator::SetWindow(*third);
    EXPECT_EQ(manager.object().child(manager.object().childCount() - 1).name(), "Third");
    WindowAgregator::SetWindow(*second);
    EXPECT_EQ(manager.SearchWindowInPool("Second"), firstCopy);
    // First, Second and Third; a fresh copy of Second would have made four.
    EXPECT_EQ(manager.object().childCount(), 3u);
    EXPECT_EQ(&manager.object().child(2), &firstCopy->object());
    EXPECT_EQ(manager.idWindowsInHistory, (History{"First", "Third", "Second"}));
}

// Hiding affects visibility alone: the three ids stay in the history. Closing Result therefore
// still knows that Second comes next and shows it again, while First, further down, remains
// hidden.
TEST_F(WindowManagerTest, HidingTheWindowsBelowKeepsTheHistory) {
    const auto second = makeAsset("Second");
    const auto result = makeNavigatingAsset("Result", {}, false);
    WindowAgregator& manager = makeManager(makeAsset("First"), {second, result});
    WindowAgregator::SetWindow(*second);
    WindowAgregator::SetWindow(*result);
    WindowAgregator::DisableAllPrevWindows();
    EXPECT_EQ(manager.idWindowsInHistory, (History{"First", "Second", "Result"}));
    EXPECT_FALSE(shown(window(manager, "First")));
    EXPECT_FALSE(shown(window(manager, "Second")));
    EXPECT_TRUE(shown(window(manager, "Result")));
    frames(1);
    click(window(manager, "Result"), "Close");
    EXPECT_TRUE(shown(window(manager, "Second")));
    EXPECT_TRUE(window(manager, "Second").Focus());
    EXPECT_FALSE(shown(window(manager, "First")));
}

TEST_F(WindowManagerTest, OpeningWithParamCanHideTheCurrentWindow) {
    for (const bool close : {false, true}) {
        SCOPED_TRACE(close);
        const auto pause = makeAsset("Pause");
        WindowAgregator& manager = makeManager(makeAsset("Hud"), {pause});
        Window& hud = window(manager, "Hud");
        // The second argument decides whether the window that was current gets hidden, as
        // needClose does for a button.
        WindowAgregator::SetWindowWithParam(*pause, close);
        EXPECT_EQ(manager.idWindowsInHistory, (History{"Hud", "Pause"}));
        EXPECT_EQ(shown(hud), !close);
        EXPECT_TRUE(hud.Focus());  // opening from code leaves the focus below alone
        EXPECT_TRUE(shown(window(manager, "Pause")));
        // SetWindowWithParam() is static and names no manager, so the old one is removed at once,
        // before the next pass creates its own.
        runtime->destroyImmediate(manager.object());
    }
}

// The Shop asset is complete and has a template, yet it is missing from the inspector's list.
// Opening goes by id through the loader, with no fallback to the asset that was passed in.
TEST_F(WindowManagerTest, AnUnknownIdIsReportedAndChangesNothing) {
    WindowAgregator& manager = makeManager(makeAsset("Hud"), {makeAsset("Pause")});
    const auto unknown = makeAsset("Shop");
    // Started after the setup, so it sees just what SetWindow() logs.
    engine::ScopedLogCapture capture;
    WindowAgregator::SetWindow(*unknown);
    EXPECT_THAT(capture.sink().entries(),
                ::testing::Contains(
                    engine::LogEntry{LogSeverity::Error, "Не найден ассет окна с  id = Shop"}));
    EXPECT_EQ(manager.idWindowsInHistory, History{"Hud"});
    EXPECT_EQ(manager.windowsPool.size(), 1u);
    EXPECT_TRUE(window(manager, "Hud").Focus());
}

// A missing start window leaves the history empty and gives two errors. A missing loader gives
// one, but the start window still opens, since it does not come from the loader.
TEST_F(WindowManagerTest, CreationFailuresAreReported) {
    struct Case {
        const char* name;
        bool startWindow;
        bool inspector;
        std::vector<const char*> errors;
    };
    const Case cases[] = {
        {"no start window",
         false,
         true,
         {"Not found start asset window.", "the start window asset is not set"}},
        {"no loader",
         true,
         false,
         {"Add component LoadWindowInspector or sets your assets windows for this scene!"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The errors are logged while makeManager() activates the object, so the capture has to
        // exist before that call.
        engine::ScopedLogCapture capture;
        // Both branches of the conditional need one type, hence the spelled-out empty AssetRef; a
        // bare {} would not compile there.
        WindowAgregator& manager =
            makeManager(c.startWindow ? makeAsset("Hud") : engine::AssetRef<const WindowAsset>(),
                        {}, c.inspector);
        const auto entries = capture.sink().entries();
        // Must be fatal, because the loop uses the same index for both lists. It also rules out
        // additional log entries of other severities.
        ASSERT_EQ(entries.size(), c.errors.size());
        for (std::size_t i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(entries[i].severity, LogSeverity::Error);
            EXPECT_EQ(entries[i].message, c.errors[i]);
        }
        EXPECT_EQ(manager.idWindowsInHistory.size(), c.startWindow ? 1u : 0u);
        runtime->destroyImmediate(manager.object());
    }
}

// The asset has an id but its `window` reference is left empty. The manager treats this like an
// unset start window: two errors, nothing in the history and nothing in the pool.
TEST_F(WindowManagerTest, AWindowWithoutAWindowTemplateIsAFailedStart) {
    auto asset = std::make_shared<WindowAsset>();
    asset->id = "Broken";
    engine::ScopedLogCapture capture;
    WindowAgregator& manager = makeManager({"WindowAssets/Broken", asset}, {});
    EXPECT_THAT(
        capture.sink().entries(),
        ::testing::Contains(engine::LogEntry{LogSeverity::Error, "Not found start asset window."}));
    EXPECT_EQ(capture.sink().count(LogSeverity::Error), 2u);
    EXPECT_TRUE(manager.idWindowsInHistory.empty());
    EXPECT_TRUE(manager.windowsPool.empty());
}

// One capture spans three separate mistakes, so the error count climbs from 1 to 3 and is checked
// at the end.
TEST_F(WindowManagerTest, ButtonMistakesAreReported) {
    const auto menu = makeAsset(
        "Menu", [&](engine::SceneObject& root) { addButton<ButtonOpen>(root, "Open nothing"); });
    WindowAgregator& manager = makeManager(menu, {});
    engine::ScopedLogCapture capture;
    click(window(manager, "Menu"), "Open nothing");
    EXPECT_THAT(capture.sink().entries(),
                ::testing::Contains(engine::LogEntry{
                    LogSeverity::Error, "Не определен объект окна которое нужно вызывать."}));
    // A press that failed to open anything leaves the focus where it was.
    EXPECT_TRUE(window(manager, "Menu").Focus());

    engine::SceneObject& stray = main.createObject("Stray button");
    stray.addComponent<engine::Button>();
    stray.addComponent<ButtonClose>();
    // The button looks for its window during this frame and, having no window above it, logs the
    // error.
    frames(1);
    EXPECT_THAT(capture.sink().entries(),
                ::testing::Contains(engine::LogEntry{LogSeverity::Error,
                                                     "Не найден экземпляр окна данной кнопки."}));
    stray.getComponent<engine::Button>()->press();  // no window: nothing to close

    auto& escape = main.createObject("Escape").addComponent<EscapeButton>();
    escape.OnValidate();
    EXPECT_THAT(capture.sink().entries(),
                ::testing::Contains(engine::LogEntry{
                    LogSeverity::Error, "Не назначен экземпляр окна для Escape компонента"}));
    // One error for each mistake, so pressing the stray button added none.
    EXPECT_EQ(capture.sink().count(LogSeverity::Error), 3u);
    escape.window = &window(manager, "Menu");
    escape.OnValidate();
    // With a window assigned, validation passes and the count stays at 3.
    EXPECT_EQ(capture.sink().count(LogSeverity::Error), 3u);
}

TEST_F(WindowManagerTest, TheFirstWindowIsNeverClosed) {
    WindowAgregator& manager = makeManager(makeNavigatingAsset("Menu", {}, false), {});
    Window& menu = window(manager, "Menu");
    click(menu, "Close");
    EXPECT_EQ(manager.idWindowsInHistory, History{"Menu"});
    EXPECT_TRUE(shown(menu));
    EXPECT_FALSE(menu.Focus());  // the button took it; nothing gives it back
    // Asking the manager directly gives the same result as the button: the last window in the
    // history stays open.
    manager.CloseCurrentWindow();
    EXPECT_TRUE(shown(menu));
}

// OnClose() hands the rest of the close to the window's animation. Until that animation calls its
// handler, Popup stays in the history; the call then removes the id and hides the window.
TEST_F(WindowManagerTest, AClosingAnimationDelaysTheClose) {
    const auto popup = makeAsset(
        "Popup", [](engine::SceneObject& root) { root.addComponent<HeldCloseAnimation>(); });
    WindowAgregator& manager = makeManager(makeAsset("Hud"), {popup});
    WindowAgregator::SetWindow(*popup);
    Window& opened = window(manager, "Popup");
    opened.OnClose();
    EXPECT_EQ(manager.idWindowsInHistory, (History{"Hud", "Popup"}));
    auto* animation = opened.object().getComponent<HeldCloseAnimation>();
    // Fatal, since the next line calls the handler and an empty one would throw.
    ASSERT_TRUE(animation->pending);
    animation->pending();
    EXPECT_EQ(manager.idWindowsInHistory, History{"Hud"});
    EXPECT_FALSE(shown(opened));
}

// SetWindow() is static, so it reaches a manager only while that manager is enabled. Enabling it
// again is enough to make it respond, with no new setup.
TEST_F(WindowManagerTest, ADisabledManagerHearsNothing) {
    const auto pause = makeAsset("Pause");
    WindowAgregator& manager = makeManager(makeAsset("Hud"), {pause});
    manager.setEnabled(false);
    WindowAgregator::SetWindow(*pause);
    EXPECT_EQ(manager.idWindowsInHistory, History{"Hud"});
    manager.setEnabled(true);
    WindowAgregator::SetWindow(*pause);
    EXPECT_EQ(manager.idWindowsInHistory, (History{"Hud", "Pause"}));
}

TEST_F(WindowManagerTest, SharedPanelsFollowTheWindowThatChangedFocusLast) {
    engine::SceneObject& header = prototypes_.createObject("Header");
    engine::SceneObject& back = prototypes_.createObject("Back", &header);
    back.addComponent<engine::Button>();
    back.addComponent<ButtonClose>();
    // Both windows list this same template, and that is what makes them share one panel instance.
    const engine::TemplateRef headerTemplate(
        "Templates/Header", std::make_shared<engine::ObjectTemplate>("Templates/Header", header));
    auto withHeader = [&](engine::SceneObject& root) {
        root.addComponent<PanelsWindow>().prefabs = {headerTemplate};
    };
    const auto shop = makeAsset("Shop", withHeader);
    // Created ahead of the manager, so it is already present when the start window opens.
    main.createObject("Panels").addComponent<PanelsAgregator>();
    WindowAgregator& manager = makeManager(makeAsset("Menu", withHeader), {shop});
    frames(1);
    Window& menu = window(manager, "Menu");
    ASSERT_NE(menu.object().findChild("Header"), nullptr);

    WindowAgregator::SetWindow(*shop);
    frames(1);
    Window& shopWindow = window(manager, "Shop");
    engine::SceneObject* panel = shopWindow.object().findChild("Header");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(menu.object().findChild("Header"), nullptr);  // one panel, moved
    // The panel joins the shop as its last child.
    EXPECT_EQ(&shopWindow.object().child(shopWindow.object().childCount() - 1), panel);
    // Its buttons now act for the shop.
    click(shopWindow, "Header/Back");
    EXPECT_EQ(manager.idWindowsInHistory, History{"Menu"});
    // Closing the shop gives focus back to the menu, and the panel moves back with it.
    EXPECT_NE(menu.object().findChild("Header"), nullptr);
}

// Window assets read from content files, by either loader.
class WindowContentTest : public WindowManagerTest {
  protected:
    WindowContentTest() {
        // Clears what an interrupted earlier run may have left under the same name.
        std::filesystem::remove_all(root_);
        write("resources/Templates/Windows/Hud.json",
              R"({"object": {"name": "Hud", "components": [{"type": "RectTransform"},
                                                          {"type": "Window"}]}})");
        write("resources/Templates/Windows/Pause.json",
              R"({"object": {"name": "Pause", "components": [{"type": "RectTransform"},
                                                            {"type": "Window"}],
                  "children": [{"name": "Resume", "components": [{"type": "Button"},
                                                                 {"type": "ButtonClose"}]}]}})");
        for (const char* id : {"Hud", "Pause"}) {
            // For "Hud" the pieces join to {"type": "WindowAsset", "id": "Hud", "window":
            // "Templates/Windows/Hud"}. References leave out both the resources folder and the
            // .json ending.
            write(std::string("resources/WindowAssets/") + id + ".json",
                  std::string(R"({"type": "WindowAsset", "id": ")") + id +
                      R"(", "window": "Templates/Windows/)" + id + "\"}");
        }
        // Comes last, when the content files are already on disk.
        resources_.emplace(*runtime, root_);
    }
    ~WindowContentTest() override { std::filesystem::remove_all(root_); }
    void TearDown() override {
        // The loader was built on *runtime, so it is released before the base class tears down.
        resources_.reset();
        WindowManagerTest::TearDown();
    }

    // Opening a stream does not create folders, so they are made first. The temporary stream
    // closes at the end of its statement, which means the text is on disk when write() returns.
    void write(const std::string& path, const std::string& text) {
        const auto file = root_ / path;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    engine::AssetRef<const WindowAsset> asset(const std::string& id) {
        const std::string path = "WindowAssets/" + id;
        return {path, resources_->loadConfig<WindowAsset>(path)};
    }

    // Named after the running test, so tests running in parallel do not delete each other's files.
    // It is initialised before the constructor body, which already needs it.
    const std::filesystem::path root_ =
        std::filesystem::path(::testing::TempDir()) /
        ("arena-windows-" +
         std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::optional<engine::Resources> resources_;
};

// Both passes must behave alike: with the inspector, Pause is found in the list on the object;
// with resources, its id alone has to lead to the content file.
TEST_F(WindowContentTest, BothLoadersOpenWindowsFromContent) {
    for (const bool fromResources : {false, true}) {
        SCOPED_TRACE(fromResources ? "resources" : "inspector");
        engine::SceneObject& object = main.createObject("Windows");
        object.setActive(false);
        auto& manager = object.addComponent<WindowAgregator>();
        manager.StateLoad = fromResources ? WindowAgregator::TypeLoad::ResourceLoad
                                          : WindowAgregator::TypeLoad::InspectorLoad;
        if (!fromResources) {
            object.addComponent<LoadWindowInspector>().WindowsForScene = {asset("Pause")};
        }
        manager.StartWindow = asset("Hud");
        // Covers activation too, so the single entry expected at the end also shows that opening
        // and closing real windows logged nothing.
        engine::ScopedLogCapture capture;
        object.setActive(true);
        WindowAgregator::SetWindow(*asset("Pause"));
        EXPECT_EQ(manager.idWindowsInHistory, (History{"Hud", "Pause"}));
        frames(1);
        click(window(manager, "Pause"), "Resume");
        EXPECT_EQ(manager.idWindowsInHistory, History{"Hud"});
        // An id with no asset gets the manager's one line, whichever loader looked.
        auto missing = std::make_shared<WindowAsset>();
        // An id is all the lookup needs; the asset has no template.
        missing->id = "Shop";
        WindowAgregator::SetWindow(*missing);
        const auto entries = capture.sink().entries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].message, "Не найден ассет окна с  id = Shop");
        runtime->destroyImmediate(object);
    }
}

}  // namespace
