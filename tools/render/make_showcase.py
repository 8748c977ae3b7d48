#!/usr/bin/env python3
"""Writes the showcase scene, its materials and its ground texture into content/."""
import json
import math
import pathlib
import struct
import zlib

ROOT = pathlib.Path(__file__).resolve().parents[2] / "content"
RES = ROOT / "resources" / "Showcase"


def write_json(path, value):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(json.dumps(value, indent=2, ensure_ascii=False) + "\n", encoding="utf-8")


def write_png(path, width, height, pixel):
    rows = b"".join(b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(width))
                    for y in range(height))
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
    path.write_bytes(png)


def write_wav(path, seconds, rate, sample):
    """16-bit mono PCM."""
    frames = int(seconds * rate)
    data = b"".join(struct.pack("<h", max(-32767, min(32767, int(sample(i / rate) * 32767))))
                    for i in range(frames))
    header = b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVEfmt " + struct.pack(
        "<IHHIIHH", 16, 1, 1, rate, rate * 2, 2, 16) + b"data" + struct.pack("<I", len(data))
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(header + data)


def material(name, **fields):
    write_json(RES / "Materials" / f"{name}.json", {"type": "Material", **fields})
    return f"Showcase/Materials/{name}"


def shape(name, primitive, mat, position, rotation=(0, 0, 0), scale=(1, 1, 1), shadows=True, layer=0):
    return {
        "name": name, "layer": layer, "position": list(position), "rotation": list(rotation),
        "scale": list(scale),
        "components": [
            {"type": "MeshFilter", "fields": {"primitive": primitive}},
            {"type": "MeshRenderer", "fields": {"material": mat, "castShadows": shadows}},
        ],
    }


def rect(name, anchor_min, anchor_max, pos, size, components, children=(), pivot=(0.5, 0.5)):
    return {
        "name": name, "layer": 5,
        "components": [{"type": "RectTransform", "fields": {
            "anchorMin": list(anchor_min), "anchorMax": list(anchor_max), "pivot": list(pivot),
            "anchoredPosition": list(pos), "sizeDelta": list(size)}}] + components,
        "children": list(children),
    }


def text(name, anchor_min, anchor_max, pos, size, value, font_size, color, align="MiddleLeft",
         pivot=(0, 1)):
    return rect(name, anchor_min, anchor_max, pos, size, [{"type": "Text", "fields": {
        "text": value, "fontSize": font_size, "color": color, "alignment": align,
        "raycastTarget": False}}], pivot=pivot)


def main():
    # An 8x8 checker of two stone tones with a darker seam, tiled by the plane's uvs.
    def ground(x, y):
        seam = x % 32 == 0 or y % 32 == 0
        light = ((x // 32) + (y // 32)) % 2 == 0
        base = (150, 146, 132) if light else (118, 122, 112)
        return (90, 88, 80) if seam else base
    (RES / "Textures").mkdir(parents=True, exist_ok=True)
    write_png(RES / "Textures" / "Ground.png", 64, 64, ground)
    # The hero walks on the spot: one looping state, no root motion.
    write_json(RES / "HeroAnimator.json", {"type": "AnimatorController", "layers": [
        {"name": "Base", "defaultState": "Walk", "states": [{"name": "Walk", "clip": "Animations/Walk"}]}]})
    # The orb's hum: two close tones beating, a whole number of cycles so the loop is seamless.
    write_wav(RES / "Sounds" / "OrbHum.wav", 1.0, 11025,
              lambda t: 0.25 * math.sin(2 * math.pi * 110 * t) + 0.15 * math.sin(2 * math.pi * 112 * t))
    write_json(RES / "PortalView.json", {"type": "RenderTexture", "width": 512, "height": 384})

    ground_mat = material("Ground", texture="Showcase/Textures/Ground", shininess=0.05)
    red = material("Red", color=[0.85, 0.18, 0.14, 1], shininess=0.6)
    blue = material("Blue", color=[0.16, 0.36, 0.85, 1], shininess=0.6)
    gold = material("Gold", color=[0.95, 0.72, 0.22, 1], shininess=1.0)
    stone = material("Stone", color=[0.62, 0.6, 0.58, 1], shininess=0.1)
    frame = material("Frame", color=[0.18, 0.16, 0.2, 1], shininess=0.4)
    screen = material("Portal", renderTexture="Showcase/PortalView", lit=False)
    glow = material("Glow", color=[1.0, 0.45, 0.1, 0.8], emission=[0.5, 0.15, 0.0, 1],
                    blend="Additive", lit=False)
    aura = material("Aura", color=[0.25, 0.6, 1.0, 0.6], emission=[0.05, 0.2, 0.5, 1],
                    blend="Additive", lit=False)
    core = material("Core", color=[1, 0.85, 0.5, 1], emission=[1.0, 0.6, 0.2, 1], lit=False)

    sky = [0.42, 0.55, 0.72, 1]
    objects = [
        {"name": "Settings", "components": [{"type": "RenderSettings", "fields": {
            "ambientSky": [0.42, 0.47, 0.58, 1], "ambientGround": [0.22, 0.2, 0.18, 1],
            "fog": True, "fogColor": sky, "fogDensity": 0.035,
            "skyZenith": [0.2, 0.4, 0.78, 1], "skyHorizon": [0.5, 0.62, 0.78, 1],
            "skyGround": [0.36, 0.38, 0.42, 1], "exposure": 1.0}}]},
        {"name": "Sun", "rotation": [50, -35, 0], "components": [{"type": "Light", "fields": {
            "type": "Directional", "color": [1, 0.95, 0.85, 1], "intensity": 1.0, "shadows": True}}]},
        {"name": "Main Camera", "position": [0, 2.1, -6.5], "rotation": [12, 0, 0], "components": [
            {"type": "Camera", "fields": {"main": True, "fieldOfView": 60, "nearClipPlane": 0.1,
                                          "farClipPlane": 200, "clearFlags": "Skybox",
                                          "backgroundColor": sky}},
            {"type": "AudioListener"}]},
        {"name": "Portal Camera", "position": [0, 6, 4], "rotation": [70, 180, 0], "components": [
            {"type": "Camera", "fields": {"fieldOfView": 50, "nearClipPlane": 0.1,
                                          "farClipPlane": 100, "targetTexture": "Showcase/PortalView",
                                          "backgroundColor": [0.1, 0.08, 0.16, 1]}}]},
        shape("Ground", "Plane", ground_mat, (0, 0, 4), scale=(4, 1, 4), shadows=False),
        shape("Pillar Left", "Cylinder", stone, (-3.2, 1, 2)),
        shape("Pillar Right", "Cylinder", stone, (3.2, 1, 6), scale=(1, 1.5, 1)),
        shape("Red Crate", "Cube", red, (-2.0, 0.5, 0.2), rotation=(0, 25, 0)),
        shape("Blue Crate", "Cube", blue, (-2.6, 0.4, -1.2), rotation=(0, -15, 0), scale=(0.8, 0.8, 0.8)),
        shape("Gold Ball", "Sphere", gold, (1.6, 0.45, -0.8), scale=(0.9, 0.9, 0.9)),
        shape("Back Wall", "Cube", stone, (0, 1.5, 9), scale=(12, 3, 0.5)),
        shape("Portal Frame", "Cube", frame, (2.9, 1.6, 2.2), rotation=(0, -25, 0), scale=(2.5, 1.95, 0.12)),
        # Just in front of the frame's face, along the frame's own -Z.
        shape("Portal Surface", "Quad", screen,
              (2.9 + 0.07 * math.sin(math.radians(25)), 1.6, 2.2 - 0.07 * math.cos(math.radians(25))),
              rotation=(0, -25, 0), scale=(2.3, 1.75, 1),
              shadows=False),
        {"name": "Orb", "position": [-1.1, 1.6, -0.6], "components": [
            {"type": "Light", "fields": {"type": "Point", "color": [1, 0.55, 0.2, 1], "intensity": 2.0,
                                         "range": 5}},
            {"type": "AudioSource", "fields": {"clip": "Showcase/Sounds/OrbHum", "loop": True,
                                               "volume": 0.4, "spatialBlend": 1.0, "maxDistance": 20}}],
         "children": [
             shape("Orb Core", "Sphere", core, (0, 0, 0), scale=(0.22, 0.22, 0.22), shadows=False),
             shape("Orb Glow", "Sphere", glow, (0, 0, 0), scale=(0.7, 0.7, 0.7), shadows=False),
             # Embers rising off the orb.
             {"name": "Orb Embers", "components": [{"type": "ParticleSystem", "fields": {
                 "maxParticles": 80, "rate": 40, "lifetime": 1.4, "startSpeed": 0.6,
                 "speedJitter": 0.5, "coneAngle": 40, "shapeRadius": 0.15, "gravity": -0.6,
                 "startColor": [1, 0.7, 0.3, 1], "endColor": [1, 0.25, 0.05, 0],
                 "startSize": 0.14, "endSize": 0.04}}]},
         ]},
        # A fountain of cold sparks on the open floor, bright against it.
        {"name": "Spark Fountain", "position": [3.0, 0.05, -2.0], "components": [
            {"type": "ParticleSystem", "fields": {
                "maxParticles": 300, "burst": 60, "rate": 150, "lifetime": 1.1, "startSpeed": 3.2,
                "speedJitter": 0.3, "coneAngle": 18, "gravity": 6,
                "startColor": [0.6, 0.85, 1, 1], "endColor": [0.35, 0.3, 1, 0],
                "startSize": 0.18, "endSize": 0.06}}]},
        shape("Aura", "Cylinder", aura, (0, 0.9, 0), scale=(1.3, 0.9, 1.3), shadows=False),
        {"name": "Hero", "position": [0, 0, 0], "rotation": [0, 160, 0], "components": [
            {"type": "Animator", "fields": {"controller": "Showcase/HeroAnimator",
                                            "avatar": "Characters/Rig", "applyRootMotion": False}}],
         "children": [{"name": "Skin", "template": "Characters/Ember/Skin"}]},
    ]
    white = [1, 1, 1, 1]
    canvas = {
        "name": "Canvas", "layer": 5,
        "components": [{"type": "RectTransform"}, {"type": "Canvas", "fields": {"sortingOrder": 0}}],
        "children": [
            rect("Panel", (0, 1), (0, 1), (20, -20), (560, 230),
                 [{"type": "Image", "fields": {"color": [0.05, 0.06, 0.1, 0.62]}},
                  {"type": "CanvasGroup", "fields": {"alpha": 1}}],
                 pivot=(0, 1), children=[
                     text("Title", (0, 1), (0, 1), (20, -12), (520, 48), "Arena — Showcase", 34,
                          [1, 0.86, 0.45, 1]),
                     text("Russian", (0, 1), (0, 1), (20, -64), (520, 40), "Привет, арена!", 28, white),
                     text("Chinese", (0, 1), (0, 1), (20, -106), (520, 40), "你好，競技場！", 28, white),
                     text("Korean", (0, 1), (0, 1), (20, -148), (520, 40), "안녕하세요, 아레나!", 28, white),
                     text("Japanese", (0, 1), (0, 1), (20, -190), (520, 36), "こんにちは、アリーナ", 24,
                          [0.8, 0.9, 1, 1]),
                 ]),
            rect("Health Back", (0.5, 0), (0.5, 0), (0, 40), (420, 26),
                 [{"type": "Image", "fields": {"color": [0.1, 0.02, 0.02, 0.8]}}], pivot=(0.5, 0)),
            rect("Health Fill", (0.5, 0), (0.5, 0), (0, 43), (412, 20),
                 [{"type": "Image", "fields": {"color": [0.2, 0.85, 0.3, 1], "type": "Filled",
                                               "fillMethod": "Horizontal", "fillAmount": 0.7}}],
                 pivot=(0.5, 0)),
            rect("Faded", (1, 1), (1, 1), (-20, -20), (260, 60),
                 [{"type": "CanvasGroup", "fields": {"alpha": 0.5}}], pivot=(1, 1), children=[
                     rect("Faded Back", (0, 0), (1, 1), (0, 0), (0, 0),
                          [{"type": "Image", "fields": {"color": [0.9, 0.2, 0.6, 1]}}]),
                     text("Faded Text", (0, 0), (1, 1), (0, 0), (0, 0), "50%", 28, white, "MiddleCenter",
                          pivot=(0.5, 0.5)),
                 ]),
        ],
    }
    objects.append(canvas)
    write_json(ROOT / "scenes" / "Showcase.json", {"objects": objects})


if __name__ == "__main__":
    main()
