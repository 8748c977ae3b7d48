#!/usr/bin/env python3
"""Writes the menus' content below content/: the start scene (SceneCustomCode), the main menu
(Menu, its start window Templates/Windows/MainMenu), the loading screen (Loading), a scene that shows the pause window alone
(PauseShowcase, for its screenshot), the pause window (Templates/Windows/Pause with its window
asset), the question before leaving a battle (Templates/Windows/LeaveBattle) and the menu modes'
configurations. Its output is committed; run
`python3 tools/menus/generate_menus.py` after changing it. Deterministic: the same script writes
the same bytes."""

import json
import pathlib

UI = 5  # the interface's layer
BACKGROUND = [0.06, 0.07, 0.11, 1]
PANEL = [0.13, 0.15, 0.22, 0.94]
GOLD = [0.95, 0.75, 0.2, 1]
TEXT = [0.94, 0.95, 0.98, 1]
DIM = [0.6, 0.63, 0.7, 1]
MODE_FACE = [0.3, 0.36, 0.5, 1]
SECONDARY = [0.26, 0.3, 0.42, 1]
HIGHLIGHT = [1, 0.86, 0.45, 1]  # the settings window's frame round its selection


def ref(target):
    return {"ref": target}


def rect(anchor=(0.5, 0.5), size=(100, 100), position=(0, 0), pivot=None, stretch=False):
    fields = {"anchorMin": [0, 0] if stretch else list(anchor),
              "anchorMax": [1, 1] if stretch else list(anchor),
              "sizeDelta": [0, 0] if stretch else list(size),
              "anchoredPosition": list(position)}
    if pivot:
        fields["pivot"] = list(pivot)
    return {"type": "RectTransform", "fields": fields}


def text_components(text, size, colour=TEXT, align="MiddleCenter", localise=True, cid=None):
    label = {"type": "Text", "fields": {"text": text, "fontSize": size, "color": colour,
                                        "alignment": align, "raycastTarget": False}}
    if cid:
        label["id"] = cid
    return [label] + ([{"type": "LocalizeUIText"}] if localise else [])


def node(name, components, children=None, oid=None, active=True):
    made = {"name": name, "layer": UI, "components": components}
    if oid:
        made["id"] = oid
    if not active:
        made["active"] = False
    if children:
        made["children"] = children
    return made


def label(name, text, font, colour=TEXT, **placement):
    return node(name, [rect(**placement)] + text_components(text, font, colour))


def image(colour, cid=None, raycast=True, sprite=None, sliced=False):
    """An image tinted `colour`: the sprites are white on transparent."""
    made = {"type": "Image", "fields": {"color": colour, "raycastTarget": raycast}}
    if sprite:
        made["fields"]["sprite"] = "Sprites/" + sprite
    if sliced:
        made["fields"]["type"] = "Sliced"
    if cid:
        made["id"] = cid
    return made


def button(name, caption, controls, colour=SECONDARY, size=(420, 110), font=44, oid=None,
           caption_colour=TEXT, **placement):
    """A button with a centred caption; controls are the components that act on its click."""
    return node(name, [rect(size=size, **placement), image(colour, sprite="Button", sliced=True),
                       {"type": "Button"}, {"type": "ClickButton"}] + controls,
                [label("Label", caption, font, caption_colour, stretch=True)], oid=oid)


def camera():
    return {"name": "Main Camera", "position": [0, 0, -10], "components": [
        {"type": "Camera", "fields": {"main": True, "backgroundColor": BACKGROUND}}]}


def canvas(children):
    return {"name": "Canvas", "layer": UI, "components": [
        {"type": "RectTransform"}, {"type": "Canvas", "fields": {"sortingOrder": 0}},
        {"type": "CanvasScaler", "fields": {"scaleMode": "ScaleWithScreenSize",
                                            "referenceResolution": [1920, 1080],
                                            "matchWidthOrHeight": 0.5}}],
            "children": children}


# Process-wide pieces: each scene that can start the game holds them, later copies go.
def process_wide():
    return [
        {"name": "SceneLoader", "components": [{"type": "AsyncSceneLoader"}]},
        {"template": "Templates/Audio/MusicPlayer", "name": "MusicPlayer"},
        {"template": "Templates/Audio/SoundPlayer", "name": "SoundPlayer"},
    ]


def start_scene():
    return {"objects": process_wide() + [
        {"name": "StartUp", "components": [{"type": "LoadMenuOnStart"}]}]}


def mode(oid, kind, caption, config, unlock, position, icon, extra=None):
    fields = {"view": ref(oid + "view"), "config": config, "unlock": unlock}
    fields.update(extra or {})
    # The card's face shows whether the mode is chosen; under the pointer or the pad's selection
    # the card wears a gold frame, as the settings window frames its selection.
    frame = {"normalColor": [1, 1, 1, 0], "highlightedColor": [1, 1, 1, 1],
             "pressedColor": [0.8, 0.8, 0.8, 1], "selectedColor": [1, 1, 1, 1],
             "disabledColor": [1, 1, 1, 0]}
    return node(oid, [
        rect(size=(560, 300), position=position),
        image(MODE_FACE, cid=oid + "face", sprite="Outline", sliced=True),
        {"type": "Button", "fields": dict(targetGraphic=ref(oid + "frame"), **frame)},
        {"type": "ClickButton"},
        {"type": "MenuButtonView", "id": oid + "view",
         "fields": {"icon": ref(oid + "icon"), "button": ref(oid + "face")}},
        {"type": kind, "id": oid + "mode", "fields": fields},
    ], [
        node("Icon", [rect(size=(120, 120), position=(0, 50)),
                      image([1, 1, 1, 1], cid=oid + "icon", raycast=False, sprite=icon)]),
        node("Label", [rect(size=(520, 90), position=(0, -80))] +
             text_components(caption, 48, DIM, cid=oid + "label") +
             [{"type": "ButtonTextView", "fields": {
                 "menuButton": ref(oid + "mode"), "text": ref(oid + "label"),
                 "selectedColor": GOLD, "unselectedColor": DIM}}]),
        node("Frame", [rect(size=(576, 316)),
                       image(HIGHLIGHT, cid=oid + "frame", raycast=False, sprite="Outline",
                             sliced=True)]),
    ], oid=oid)


def stepper_button(name, caption, oid, position):
    return node(name, [rect(anchor=(0, 0.5), size=(72, 72), position=position),
                       image(SECONDARY, sprite="Button", sliced=True), {"type": "Button"},
                       {"type": "ClickButton"}],
                [label("Label", caption, 40, stretch=True)], oid=oid)


def difficulty_row():
    """The bots' skill for the next battle, stepped with two buttons; stored at once."""
    return node("Difficulty", [rect(anchor=(0, 1), size=(420, 150), position=(40, -40),
                                    pivot=(0, 1)),
                               image(PANEL, raycast=False, sprite="Panel", sliced=True),
                               {"type": "DifficultySelector", "fields": {
                                   "previousButton": ref("difficultyprev"),
                                   "nextButton": ref("difficultynext"),
                                   "nameLabel": ref("difficultyname"),
                                   "battleConfig": "Configs/BattleConfig"}}], [
        label("Label", "[menu_difficulty]", 36, DIM, size=(380, 60), position=(0, 35)),
        stepper_button("Previous", "<", "difficultyprev", (60, -30)),
        node("Name", [rect(anchor=(0, 0.5), size=(220, 70), position=(210, -30))] +
             text_components("", 44, GOLD, localise=False, cid="difficultyname")),
        stepper_button("Next", ">", "difficultynext", (360, -30)),
    ])


def menu_scene():
    battle = mode("battle", "MenuButtonStart", "[menu_mode_battle]", "Configs/Menu/BattleMode",
                  True, (-320, 90), "IconSwords", {"revardHolder": "Battle/RewardHolder",
                                     "roundCounter": "Battle/RoundCounter",
                                     "teamHolder": "Battle/TeamHolder"})
    flag = mode("flag", "MenuButtonOrvexEvent", "[menu_mode_flag]", "Configs/Menu/FlagMode",
                False, (320, 90), "IconLock")
    # A locked mode's start button names it coming soon (its configuration's text) under a
    # shade with a lock: the words once, and a button that plainly does not start.
    locked = node("Locked", [rect(stretch=True), image([0.06, 0.07, 0.11, 0.6], raycast=False,
                                                       sprite="Button", sliced=True)],
                  [node("Lock", [rect(anchor=(0, 0.5), size=(60, 60), position=(48, 0)),
                                 image(TEXT, raycast=False, sprite="IconLock")])],
                  oid="soon", active=False)
    start = node("StartButton", [rect(size=(560, 120), position=(0, -170)),
                                 image(GOLD, sprite="Button", sliced=True),
                                 {"type": "Button", "id": "startbutton"}, {"type": "ClickButton"}],
                 [node("Label", [rect(stretch=True)] +
                       text_components("", 56, [0.1, 0.08, 0.05, 1], localise=False,
                                       cid="starttext")),
                  locked],
                 oid="start", active=False)
    modes = node("Modes", [rect(stretch=True), {"type": "ButtonsView", "fields": {
        "menuButtons": [ref("battlemode"), ref("flagmode")], "buttonText": ref("starttext"),
        "soonObject": ref("soon"), "buttonStart": ref("startbutton")}}],
                 [battle, flag, start])
    coins = node("Coins", [rect(anchor=(1, 1), size=(420, 150), position=(-40, -40),
                                pivot=(1, 1)),
                           image(PANEL, raycast=False, sprite="Panel", sliced=True)], [
        label("Label", "[menu_coins]", 36, DIM, size=(380, 60), position=(0, 35)),
        node("Coin", [rect(size=(64, 64), position=(-130, -30)),
                      image([1, 1, 1, 1], raycast=False, sprite="Coin")]),
        node("Balance", [rect(size=(300, 70), position=(30, -30))] +
             text_components("0", 60, GOLD, localise=False) + [{"type": "CoinsView"}]),
    ])
    bottom = node("Bottom", [rect(anchor=(0.5, 0), size=(1800, 140), position=(0, 100))], [
        button("Settings", "[menu_settings]",
               [{"type": "ButtonOpen", "fields": {"targetWindow": "WindowAssets/Settings"}}],
               size=(360, 100), font=40, anchor=(0, 0.5), position=(180, 0)),
        button("Controls", "[settings_controls]",
               [{"type": "ButtonOpen", "fields": {"targetWindow": "WindowAssets/Controls"}}],
               size=(360, 100), font=40, anchor=(0, 0.5), position=(570, 0)),
        button("Quit", "[menu_quit]", [{"type": "QuitButton"}], size=(300, 100), font=40,
               anchor=(1, 0.5), position=(-160, 0)),
    ])
    # The menu is the scene's start window, so the settings and controls windows open over it
    # and close back to it.
    main_menu = {"object": node("MainMenu", [rect(stretch=True), {"type": "CanvasGroup"},
                                             {"type": "Window"}], [
        node("Background", [rect(stretch=True), image(BACKGROUND, raycast=False)]),
        label("Title", "[menu_title]", 120, GOLD, anchor=(0.5, 1), size=(1200, 180),
              position=(0, -150)),
        coins, difficulty_row(), modes, bottom,
    ])}
    windows = {"name": "Windows", "components": [{"type": "WindowAgregator", "fields": {
        "StateLoad": "ResourceLoad", "StateWindow": "RectTransform",
        "Canvas": "Templates/UI/Canvas", "StartWindow": "WindowAssets/MainMenu"}}]}
    generator = {"name": "Teams", "components": [{"type": "TeamGenerator", "fields": {
        "battleConfig": "Configs/BattleConfig", "teamHolder": "Battle/TeamHolder",
        "teamConfigs": ["Configs/Teams/yellow", "Configs/Teams/green"]}}]}
    navigation = {"name": "Navigation", "components": [{"type": "MenuNavigation"}]}
    return {"objects": process_wide() + [camera(), generator, navigation, windows]}, main_menu


def loading_scene():
    bar = node("Progress", [rect(size=(1100, 36), position=(0, -60)),
                            image([0.2, 0.22, 0.3, 1], raycast=False, sprite="BarBack",
                                  sliced=True),
                            {"type": "Slider", "id": "slider",
                             "fields": {"minValue": 0, "maxValue": 1, "value": 0,
                                        "interactable": False}},
                            {"type": "SliderFill",
                             "fields": {"slider": ref("slider"), "fill": ref("fill")}}],
               [node("Fill", [rect(stretch=True),
                              {"type": "Image", "id": "fill", "fields": {
                                  "color": GOLD, "sprite": "Sprites/BarFill", "type": "Filled",
                                  "fillMethod": "Horizontal",
                                  "fillAmount": 0, "raycastTarget": False}}])])
    progress = node("Label", [rect(size=(1400, 120), position=(0, 60))] +
                    text_components("[parkour_011]", 72, TEXT, localise=False, cid="label") +
                    [{"type": "LoadingView", "fields": {"progressSlider": ref("slider"),
                                                        "progressText": ref("label")}}])
    tip = label("Tip", "[loading_tip]", 40, DIM, anchor=(0.5, 0), size=(1600, 120),
                position=(0, 160))
    return {"objects": [camera(), canvas([
        node("Background", [rect(stretch=True), image(BACKGROUND, raycast=False)]),
        progress, bar, tip])]}


def pause_window():
    resume = button("Resume", "[pause_resume]", [{"type": "ButtonClose"},
                                                 {"type": "PauseKeyButton"}],
                    colour=GOLD, caption_colour=[0.1, 0.08, 0.05, 1], position=(0, 60))
    settings = button("Settings", "[menu_settings]",
                      [{"type": "ButtonOpen", "fields": {"targetWindow": "WindowAssets/Settings"}}],
                      position=(0, -90))
    # Leaving forfeits the round: the menu control asks first, over the pause window.
    menu = button("Menu", "[pause_menu]",
                  [{"type": "ButtonOpen", "fields": {"targetWindow": "WindowAssets/LeaveBattle"}}],
                  position=(0, -220))
    panel = node("Panel", [rect(size=(760, 720)), image(PANEL, sprite="Panel", sliced=True)], [
        label("Title", "[pause_title]", 80, GOLD, anchor=(0.5, 1), size=(700, 140),
              position=(0, -100)),
        resume, settings, menu])
    # Shown, it stops the game (time, input, free cursor) and fades in and out in real time.
    return {"object": node("Pause", [
        rect(stretch=True), {"type": "CanvasGroup", "id": "group"}, {"type": "Window"},
        {"type": "PauseWindow"}, {"type": "WindowPauseEvent", "fields": {"pauseOnEnable": True}},
        {"type": "AnimationTransition", "fields": {"canvas": ref("group"), "timeAnimation": 0.2}}],
        [
        node("Shade", [rect(stretch=True), image([0, 0, 0, 0.6])]), panel])}


def leave_battle_window():
    """The question before the pause window's way back to the menu: staying (first selected,
    and what Escape, the pad's East and the close give) returns to the pause window, leaving
    does what the menu control did without asking."""
    stay = button("Stay", "[pause_leave_cancel]", [{"type": "ButtonClose"}], colour=GOLD,
                  caption_colour=[0.1, 0.08, 0.05, 1], size=(380, 110), position=(-215, -120),
                  oid="stay")
    leave = button("Leave", "[pause_leave_confirm]", [{"type": "ReturnToMenuButton"}],
                   size=(380, 110), position=(215, -120))
    # Opaque, so that the pause window's controls do not show through the question.
    panel = node("Panel", [rect(size=(1000, 520)), image(PANEL[:3] + [1], sprite="Panel",
                                                        sliced=True)], [
        label("Question", "[pause_leave_question]", 52, TEXT, size=(860, 220), position=(0, 70)),
        stay, leave])
    highlight = node("Highlight", [
        rect(anchor=(0, 0), size=(10, 10), pivot=(0, 0)),
        image([1, 0.86, 0.45, 1], cid=None, raycast=False, sprite="Outline", sliced=True)],
        oid="highlight")
    return {"object": node("LeaveBattle", [
        rect(stretch=True), {"type": "CanvasGroup", "id": "group"}, {"type": "Window"},
        {"type": "WindowNavigation", "fields": {"firstSelected": ref("stay"),
                                                "highlight": ref("highlight")}},
        {"type": "AnimationTransition", "fields": {"canvas": ref("group"), "timeAnimation": 0.2}}],
        [node("Shade", [rect(stretch=True), image([0, 0, 0, 0.6])]), panel, highlight])}


def pause_showcase_scene():
    """The pause window alone over an empty scene, for its screenshot."""
    return {"objects": [camera(), {"name": "Windows", "components": [
        {"type": "WindowAgregator", "fields": {
            "StateLoad": "ResourceLoad", "StateWindow": "RectTransform",
            "Canvas": "Templates/UI/Canvas", "StartWindow": "WindowAssets/Pause"}}]}]}


def mode_config(text, icon):
    # The face is a frame while the mode is not chosen, filled once it is.
    return {"type": "MenuButtonConfig", "selectedText": text,
            "selectedIcon": "Sprites/" + icon, "unselectedIcon": "Sprites/" + icon,
            "selectedButton": "Sprites/Button", "unselectedButton": "Sprites/Outline"}


def main():
    root = pathlib.Path(__file__).resolve().parents[2] / "content"
    menu, main_menu = menu_scene()
    files = {
        root / "scenes" / "SceneCustomCode.json": start_scene(),
        root / "scenes" / "Menu.json": menu,
        root / "resources" / "Templates" / "Windows" / "MainMenu.json": main_menu,
        root / "resources" / "WindowAssets" / "MainMenu.json":
            {"type": "WindowAsset", "id": "MainMenu", "window": "Templates/Windows/MainMenu"},
        root / "scenes" / "Loading.json": loading_scene(),
        root / "scenes" / "PauseShowcase.json": pause_showcase_scene(),
        root / "resources" / "Templates" / "Windows" / "Pause.json": pause_window(),
        root / "resources" / "WindowAssets" / "Pause.json":
            {"type": "WindowAsset", "id": "Pause", "window": "Templates/Windows/Pause"},
        root / "resources" / "Templates" / "Windows" / "LeaveBattle.json": leave_battle_window(),
        root / "resources" / "WindowAssets" / "LeaveBattle.json":
            {"type": "WindowAsset", "id": "LeaveBattle", "window": "Templates/Windows/LeaveBattle"},
        root / "resources" / "Configs" / "Menu" / "BattleMode.json": mode_config("[menu_play]",
                                                                             "IconSwords"),
        root / "resources" / "Configs" / "Menu" / "FlagMode.json": mode_config("[menu_soon]", "IconLock"),
    }
    for path, content in files.items():
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(json.dumps(content, indent=2, ensure_ascii=False) + "\n")
    print(f"wrote {len(files)} files below {root}")


if __name__ == "__main__":
    main()
