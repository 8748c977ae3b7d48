"""The arena "Game": a 40 x 40 stone floor walled in, two sides (A to the south, B to the north)
with five spawn points each, cover on the "Default" layer that blocks sight and paths, waypoints
around the floor and hiding points behind the cover as trigger volumes on "Ignore Raycast" (so
they block neither sight nor aim), the portal with its entry places and exits, and the battle's
pieces.

Contract of the point network (checked by tests/ai): every point lies on open floor, off the
cover, its volume holding the point where an agent arrives."""

STONE = "Materials/Arena/Stone"
IGNORE_RAYCAST = 2
HALF = 20.0
SPAWN_Z = 15.0
SPAWN_XS = [-8.0, -4.0, 0.0, 4.0, 8.0]
# (name, centre, size): 2 m high, above the bots' eyes at 1 m.
COVER = [
    ("Cover SW", [-10.0, 1.0, -7.0], [5.0, 2.0, 1.0]),
    ("Cover SE", [10.0, 1.0, -7.0], [5.0, 2.0, 1.0]),
    ("Cover NW", [-10.0, 1.0, 7.0], [5.0, 2.0, 1.0]),
    ("Cover NE", [10.0, 1.0, 7.0], [5.0, 2.0, 1.0]),
    ("Pillar W", [-15.0, 1.5, 0.0], [2.0, 3.0, 2.0]),
    ("Pillar E", [15.0, 1.5, 0.0], [2.0, 3.0, 2.0]),
]
WAYPOINTS = [[-14.0, -14.0], [14.0, -14.0], [14.0, 14.0], [-14.0, 14.0],
             [0.0, -10.0], [0.0, 10.0], [-5.0, 0.0], [5.0, 0.0]]
# Behind each cover as seen from the other side, and beside the pillars.
HIDE_POINTS = [[-10.0, -9.0], [10.0, -9.0], [-10.0, 9.0], [10.0, 9.0],
               [-17.5, 0.0], [17.5, 0.0]]
VOLUME = [2.0, 2.0, 2.0]
# Entry places all face south: a carry turns motion by the exit's rotation alone, which matches
# the view through the portal only for an entry turned half round. (x, z) on open floor.
PORTAL_ENTRIES = [[-17.0, 17.0], [17.0, 17.0], [-17.0, -3.0], [17.0, -3.0]]
# Exits at the height of the opening's centre, facing into the arena: (x, z, yaw).
PORTAL_EXITS = [[17.0, -17.0, 315.0], [-17.0, -17.0, 45.0], [-17.0, 5.0, 90.0], [17.0, 5.0, 270.0]]
PORTAL_CENTRE = 1.2  # the opening is 2 wide and 2.4 high
PORTAL_VIEW = "Portal/View"
# The view through the portal is drawn at half the screen's size (Portal/View) and every other
# frame: the software renderer then spends under a quarter of a frame on it.
PORTAL_EVERY_NTH_FRAME = 2

POOLS = [f"Configs/Pools/{spell}{kind}"
         for spell in ["FireBolt", "FrostLob", "ArcaneOrb", "LightningSpark"]
         for kind in ["Projectile", "Explosion", "Aura", "CastFlash"]]


def ref(target):
    return {"ref": target}


def block(name, position, scale):
    return {"name": name, "position": position, "scale": scale, "components": [
        {"type": "MeshFilter", "fields": {"primitive": "Cube"}},
        {"type": "MeshRenderer", "fields": {"material": STONE}},
        {"type": "BoxCollider"}]}


def volume(name, xz, kind):
    return {"name": name, "layer": IGNORE_RAYCAST, "position": [xz[0], 0.0, xz[1]],
            "components": [
                {"type": "BoxCollider", "fields": {"isTrigger": True, "center": [0.0, 1.0, 0.0],
                                                   "size": VOLUME}},
                {"type": kind}]}


def spawn_area(area_id, name, z, yaw):
    points = [{"id": f"{area_id}{i + 1}", "name": f"{name} {i + 1}", "position": [x, 0.0, 0.0]}
              for i, x in enumerate(SPAWN_XS)]
    return {"id": area_id, "name": name, "position": [0.0, 0.0, z], "rotation": [0.0, yaw, 0.0],
            "components": [{"type": "SpawnArea", "fields": {
                "spawnPositions": [ref(p["id"]) for p in points]}}],
            "children": points}


def places(name, points):
    return {"name": name, "children": [
        {"name": f"{name} {i + 1}", "position": [x, 0.0, z]} for i, (x, z) in enumerate(points)]}


def portal_places():
    entries = {"name": "Portal Entries", "children": [
        {"id": f"entry{i + 1}", "name": f"Portal Entry {i + 1}", "position": [x, 0.0, z],
         "rotation": [0.0, 180.0, 0.0],
         "components": [{"type": "PortalSpawnPosition", "id": f"entry{i + 1}c",
                         "fields": {"portalCenter": ref(f"entry{i + 1}centre")}}],
         "children": [{"id": f"entry{i + 1}centre", "name": "Centre",
                       "position": [0.0, PORTAL_CENTRE, 0.0]}]}
        for i, (x, z) in enumerate(PORTAL_ENTRIES)]}
    exits = {"name": "Portal Exits", "children": [
        {"id": f"exit{i + 1}", "name": f"Portal Exit {i + 1}", "position": [x, PORTAL_CENTRE, z],
         "rotation": [0.0, yaw, 0.0]}
        for i, (x, z, yaw) in enumerate(PORTAL_EXITS)]}
    return entries, exits


def bar(name, position, scale):
    return {"name": name, "layer": IGNORE_RAYCAST, "position": position, "scale": scale,
            "components": [{"type": "MeshFilter", "fields": {"primitive": "Cube"}},
                           {"type": "MeshRenderer", "fields": {
                               "material": "Materials/Portal/Frame", "castShadows": False}}]}


def portal(active=False, source=None, destination=None):
    """The portal: a glowing frame around a surface that shows the view from the exit, its
    trigger and its camera. Hidden until the controller opens it, unless made open here (with its
    entry centre and exit given) for a view of it."""
    w, h, t = 2.0, 2.4, 0.16
    fields = {"PortalCameras": [ref("portalcamera")],
              "renderEveryNthFrame": PORTAL_EVERY_NTH_FRAME}
    if source:
        fields["Source"] = ref(source)
        fields["Destination"] = ref(destination)
    return {"id": "portal", "name": "Portal", "layer": IGNORE_RAYCAST, "active": active,
            "components": [
                {"type": "Portal", "id": "portalview", "fields": fields},
                {"type": "BoxCollider", "fields": {"isTrigger": True,
                                                   "center": [0.0, PORTAL_CENTRE, 0.0],
                                                   "size": [w, h, 0.4]}},
                {"type": "PortalTrigger", "id": "portaltrigger"}],
            "children": [
                {"name": "Surface", "layer": IGNORE_RAYCAST, "position": [0.0, PORTAL_CENTRE, 0.0],
                 "scale": [w, h, 1.0], "components": [
                     {"type": "MeshFilter", "fields": {"primitive": "Quad"}},
                     {"type": "MeshRenderer", "fields": {
                         "material": "Materials/Portal/Surface", "castShadows": False}}]},
                {"name": "Glow", "layer": IGNORE_RAYCAST,
                 "position": [0.0, PORTAL_CENTRE, -0.05], "scale": [w + 0.7, h + 0.7, 1.0],
                 "components": [
                     {"type": "MeshFilter", "fields": {"primitive": "Quad"}},
                     {"type": "MeshRenderer", "fields": {
                         "material": "Materials/Portal/Glow", "castShadows": False}}]},
                bar("Frame Left", [-(w + t) / 2, PORTAL_CENTRE, 0.0], [t, h + 2 * t, t]),
                bar("Frame Right", [(w + t) / 2, PORTAL_CENTRE, 0.0], [t, h + 2 * t, t]),
                bar("Frame Top", [0.0, h + t / 2, 0.0], [w, t, t]),
                bar("Frame Bottom", [0.0, t / 2, 0.0], [w, t, t]),
                {"name": "Light", "position": [0.0, PORTAL_CENTRE, 0.6], "components": [
                    {"type": "Light", "fields": {"type": "Point", "color": [0.6, 0.45, 1, 1],
                                                 "intensity": 1.5, "range": 5.0}}]},
                {"id": "portalcamera", "name": "Portal Camera", "components": [
                    {"type": "Camera", "fields": {"targetTexture": PORTAL_VIEW,
                                                  "backgroundColor": [0.42, 0.55, 0.72, 1]}}]}]}


def portal_controller():
    return {"name": "Portal Control", "components": [{"type": "PortalController", "fields": {
        "portal": ref("portalview"), "portalTrigger": ref("portaltrigger"),
        "portalStartPositions": [ref(f"entry{i + 1}c") for i in range(len(PORTAL_ENTRIES))],
        "portalEndPositions": [ref(f"exit{i + 1}") for i in range(len(PORTAL_EXITS))]}}]}


# A still view of the open portal at the first entry, 4 m in front of it, and the same view
# taken from behind the first exit, where the portal's camera stands for it.
VIEW_EYE = [-17.0, 1.6, 13.0]
EXIT_EYE = [19.828427, 1.6, -19.828427]
EXIT_EYE_YAW = 315.0


def still_view(from_exit):
    """The arena's floor, walls, cover and sun without the battle; from_exit False: a camera
    looking at the portal opened at entry 1 to exit 1; True: no portal, the camera placed as the
    portal's camera is for that view."""
    entries, exits = portal_places()
    objects = [arena_blocks(), sun(), entries, exits]
    eye, yaw = (EXIT_EYE, EXIT_EYE_YAW) if from_exit else (VIEW_EYE, 0.0)
    objects.append({"name": "Eyes", "position": eye, "rotation": [0.0, yaw, 0.0], "components": [
        {"type": "Camera", "fields": {"main": True, "fieldOfView": 70, "nearClipPlane": 0.05,
                                      "farClipPlane": 200,
                                      "backgroundColor": [0.42, 0.55, 0.72, 1]}}]})
    if not from_exit:
        view = portal(active=True, source="entry1centre", destination="exit1")
        x, z = PORTAL_ENTRIES[0]
        view["position"] = [x, 0.0, z]
        view["rotation"] = [0.0, 180.0, 0.0]
        objects.append(view)
    return {"objects": objects}


def arena_blocks():
    return {"name": "Arena", "children": [
        block("Floor", [0.0, -0.5, 0.0], [2 * HALF, 1.0, 2 * HALF]),
        block("Wall North", [0.0, 2.0, HALF + 0.5], [2 * HALF + 2, 4.0, 1.0]),
        block("Wall South", [0.0, 2.0, -HALF - 0.5], [2 * HALF + 2, 4.0, 1.0]),
        block("Wall East", [HALF + 0.5, 2.0, 0.0], [1.0, 4.0, 2 * HALF]),
        block("Wall West", [-HALF - 0.5, 2.0, 0.0], [1.0, 4.0, 2 * HALF]),
    ] + [block(name, centre, size) for name, centre, size in COVER]}


def sun():
    return {"name": "Sun", "rotation": [50, -30, 0], "components": [
        {"type": "Light", "fields": {"type": "Directional", "color": [1, 0.95, 0.85, 1],
                                     "intensity": 1.0, "shadows": True}},
        {"type": "RenderSettings", "fields": {"ambientSky": [0.42, 0.47, 0.58, 1],
                                              "ambientGround": [0.22, 0.2, 0.18, 1]}}]}


def scene():
    arena = arena_blocks()

    waypoints = [dict(volume(f"Waypoint {i + 1}", xz, "Waypoint"), id=f"waypoint{i + 1}")
                 for i, xz in enumerate(WAYPOINTS)]
    hide_points = [dict(volume(f"Hide Point {i + 1}", xz, "HidePoint"), id=f"hide{i + 1}")
                   for i, xz in enumerate(HIDE_POINTS)]
    for point in waypoints + hide_points:
        point["components"][1]["id"] = point["id"] + "c"

    battle = {"id": "battle", "name": "Battle", "components": [
        {"type": "Lobby", "id": "lobby", "fields": {"characters": [ref("player")]}},
        {"type": "TeamGenerator", "id": "teamgenerator", "fields": {
            "battleConfig": "Configs/BattleConfig", "teamHolder": "Battle/TeamHolder",
            "teamConfigs": ["Configs/Teams/yellow", "Configs/Teams/green"]}},
        {"type": "Spawner", "fields": {
            "teams": [ref("team1"), ref("team2")], "spawns": [ref("areaA"), ref("areaB")],
            "teamHolder": "Battle/TeamHolder", "roundCounter": "Battle/RoundCounter",
            "teamGenerator": ref("teamgenerator")}},
        {"type": "BattleController", "id": "battlecontroller", "fields": {
            "battleConfig": "Configs/BattleConfig", "teams": [ref("team1"), ref("team2")],
            "endRoundWindow": "WindowAssets/EndRound", "winWindow": "WindowAssets/Win",
            "loseWindow": "WindowAssets/Lose"}},
        {"type": "RewardDetector", "fields": {
            "player": ref("player"), "enemysController": ref("team2controller"),
            "revardHolder": "Battle/RewardHolder", "battleController": ref("battlecontroller"),
            "revardConfig": "Configs/RewardConfig"}}]}

    objects = [
        {"name": "Pools", "components": [{"type": "PoolInitializator",
                                           "fields": {"poolObjects": POOLS}}]},
        arena,
        sun(),
        battle,
        {"id": "team1", "name": "Team 1", "components": [{"type": "TeamController", "fields": {
            "characters": [ref("player")], "lobby": ref("lobby")}}]},
        {"id": "team2", "name": "Team 2", "components": [
            {"type": "TeamController", "id": "team2controller",
             "fields": {"characters": [], "lobby": ref("lobby")}}]},
        spawn_area("areaA", "Spawn A", -SPAWN_Z, 0.0),
        spawn_area("areaB", "Spawn B", SPAWN_Z, 180.0),
        {"name": "Waypoints", "components": [{"type": "WaypointsController", "fields": {
            "waypoints": [ref(p["id"] + "c") for p in waypoints]}}], "children": waypoints},
        {"name": "Hide Points", "components": [{"type": "HidePointController", "fields": {
            "hidePoints": [ref(p["id"] + "c") for p in hide_points]}}], "children": hide_points},
        *portal_places(),
        portal(),
        portal_controller(),
        {"template": "Templates/Characters/Player", "id": "player", "name": "Player",
         "position": [0, 0, 0]},
        {"name": "Windows", "components": [{"type": "WindowAgregator", "fields": {
            "StateLoad": "ResourceLoad", "StateWindow": "RectTransform",
            "Canvas": "Templates/UI/Canvas", "StartWindow": "WindowAssets/Hud"}}]},
        {"name": "Input", "components": [{"type": "InputController", "fields": {
            "gameplayInputController": ref("player"), "battleController": ref("battlecontroller")}}]},
        {"name": "TouchControls", "components": [{"type": "TouchControlsView"}], "children": [
            {"template": "Templates/UI/TouchControls", "name": "TouchControlsCanvas"}]},
        # Keys and pad drive the pause, result and settings windows; under the HUD they fight.
        {"name": "Navigation", "components": [{"type": "MenuNavigation", "fields": {
            "gameWindows": ["Hud"]}}]},
        # Losing the window's focus during a fight opens the pause window.
        {"name": "Focus", "components": [{"type": "FocusApplicationEvent", "fields": {
            "windowOnFocus": "WindowAssets/Pause", "changeActivityOnFocus": True}}]},
    ]
    return {"objects": objects}
