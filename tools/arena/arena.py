"""The arena "Game": a 40 x 40 stone floor walled in, two sides (A to the south, B to the north)
with five spawn points each, cover on the "Default" layer that blocks sight and paths, waypoints
around the floor and hiding points behind the cover as trigger volumes on "Ignore Raycast" (so
they block neither sight nor aim), places kept for the portal, and the battle's pieces.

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
PORTAL_ENTRIES = [[-17.0, -17.0], [17.0, 17.0]]
PORTAL_EXITS = [[17.0, -17.0], [-17.0, 17.0]]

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


def scene():
    arena = {"name": "Arena", "children": [
        block("Floor", [0.0, -0.5, 0.0], [2 * HALF, 1.0, 2 * HALF]),
        block("Wall North", [0.0, 2.0, HALF + 0.5], [2 * HALF + 2, 4.0, 1.0]),
        block("Wall South", [0.0, 2.0, -HALF - 0.5], [2 * HALF + 2, 4.0, 1.0]),
        block("Wall East", [HALF + 0.5, 2.0, 0.0], [1.0, 4.0, 2 * HALF]),
        block("Wall West", [-HALF - 0.5, 2.0, 0.0], [1.0, 4.0, 2 * HALF]),
    ] + [block(name, centre, size) for name, centre, size in COVER]}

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
        {"name": "Sun", "rotation": [50, -30, 0], "components": [
            {"type": "Light", "fields": {"type": "Directional", "color": [1, 0.95, 0.85, 1],
                                         "intensity": 1.0, "shadows": True}},
            {"type": "RenderSettings", "fields": {"ambientSky": [0.42, 0.47, 0.58, 1],
                                                  "ambientGround": [0.22, 0.2, 0.18, 1]}}]},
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
        places("Portal Entries", PORTAL_ENTRIES),
        places("Portal Exits", PORTAL_EXITS),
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
