#!/usr/bin/env python3
"""Writes the arena's generated content below content/: the bot templates (bots.py) and the arena
scene content/scenes/Game.json (arena.py), with two still views of its portal for the window
test and the portal's frame-time figures (PortalView, PortalExitView). Its output is
committed; run `python3 tools/arena/generate_arena.py` after changing it. Deterministic: the same
script writes the same bytes."""

import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))

import arena  # noqa: E402
import bots  # noqa: E402
import json  # noqa: E402


def main():
    root = pathlib.Path(__file__).resolve().parents[2] / "content"
    written = bots.write(root / "resources")
    game = root / "scenes" / "Game.json"
    game.write_text(json.dumps(arena.scene(), indent=2, ensure_ascii=False) + "\n")
    written.append(game)
    for name, from_exit in [("PortalView", False), ("PortalExitView", True)]:
        still = root / "scenes" / f"{name}.json"
        still.write_text(json.dumps(arena.still_view(from_exit), indent=2, ensure_ascii=False) + "\n")
        written.append(still)
    print(f"wrote {len(written)} files below {root}")


if __name__ == "__main__":
    main()
