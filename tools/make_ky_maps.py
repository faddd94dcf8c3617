#!/usr/bin/env python3
"""Draws the civilisation chooser's five map pictures (data/sprites/文明地图_<civilisation>.bmp).

Each is a small stylised homeland: land raised from a few seeded hills over the sea, coloured by height,
with a mark for the capital. Run it again after changing a shape; the pictures are checked in.
"""
import math
import random
import struct
import sys
from pathlib import Path

W, H = 330, 120

# (seed, hills as (x, y, radius, height) in picture fractions, capital) per civilisation.
SHAPES = {
    "China": (11, [(0.55, 0.5, 0.42, 1.0), (0.3, 0.35, 0.3, 0.8), (0.75, 0.7, 0.25, 0.6)], (0.62, 0.52)),
    "Japan": (23, [(0.45, 0.65, 0.13, 0.9), (0.55, 0.5, 0.12, 1.0), (0.65, 0.33, 0.11, 0.9), (0.36, 0.78, 0.08, 0.7)],
              (0.56, 0.52)),
    "NorthEourpe": (37, [(0.4, 0.35, 0.2, 1.0), (0.52, 0.55, 0.16, 0.8), (0.72, 0.3, 0.18, 0.9)], (0.5, 0.6)),
    "Rome": (41, [(0.35, 0.25, 0.3, 0.9), (0.5, 0.55, 0.1, 0.9), (0.58, 0.8, 0.08, 0.8), (0.7, 0.3, 0.2, 0.6)],
             (0.5, 0.52)),
    "Greek": (53, [(0.45, 0.3, 0.22, 0.9), (0.5, 0.62, 0.1, 0.8), (0.62, 0.72, 0.05, 0.6), (0.72, 0.55, 0.05, 0.6),
                   (0.3, 0.7, 0.06, 0.6)], (0.5, 0.45)),
}


def height(x, y, hills, noise):
    h = 0.0
    for hx, hy, r, a in hills:
        # Pictures are wide: distances are taken in picture heights so the hills stay round.
        d = math.hypot((x - hx) * W / H, y - hy) / (r * W / H)
        h += a * max(0.0, 1 - d * d)
    return h + noise


def colour(h):
    if h < 0.18:
        return (0x2E, 0x5E, 0x8A)  # sea
    if h < 0.24:
        return (0x4A, 0x86, 0xB0)  # shallows
    if h < 0.28:
        return (0xD8, 0xC8, 0x8E)  # shore
    if h < 0.55:
        return (0x5E, 0x9E, 0x4E)  # plains
    if h < 0.8:
        return (0x3E, 0x76, 0x3A)  # forest
    if h < 1.0:
        return (0x8A, 0x7E, 0x6C)  # hills
    return (0xE8, 0xE8, 0xEE)      # peaks


def draw(name, seed, hills, capital):
    rng = random.Random(seed)
    # A coarse grid of noise, smoothly interpolated, roughens the coasts.
    gw, gh = 34, 13
    grid = [[rng.uniform(-0.12, 0.12) for _ in range(gw)] for _ in range(gh)]

    def noise(x, y):
        fx, fy = x * (gw - 1), y * (gh - 1)
        ix, iy = min(int(fx), gw - 2), min(int(fy), gh - 2)
        tx, ty = fx - ix, fy - iy
        a = grid[iy][ix] * (1 - tx) + grid[iy][ix + 1] * tx
        b = grid[iy + 1][ix] * (1 - tx) + grid[iy + 1][ix + 1] * tx
        return a * (1 - ty) + b * ty

    hs = [[height((i + 0.5) / W, (j + 0.5) / H, hills, noise((i + 0.5) / W, (j + 0.5) / H)) for i in range(W)]
          for j in range(H)]
    # Overlapping hills add up: the highest point of each picture is scaled to just reach the peaks.
    top = max(max(r) for r in hs)
    px = [[colour(h * 1.02 / top) for h in r] for r in hs]
    cx, cy = int(capital[0] * W), int(capital[1] * H)
    for j in range(cy - 4, cy + 5):
        for i in range(cx - 4, cx + 5):
            d = math.hypot(i - cx, j - cy)
            if d <= 4.5:
                px[j][i] = (0xF0, 0xE0, 0x60) if d <= 2.5 else (0xB0, 0x30, 0x28)
    return px


def write_bmp(path, px):
    row = (W * 3 + 3) & ~3
    data = bytearray()
    for j in range(H - 1, -1, -1):  # bottom-up
        line = bytearray()
        for r, g, b in px[j]:
            line += bytes((b, g, r))
        line += b"\0" * (row - W * 3)
        data += line
    header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, W, H, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    path.write_bytes(header + info + data)


def main():
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "data" / "sprites"
    out.mkdir(parents=True, exist_ok=True)
    for name, (seed, hills, capital) in SHAPES.items():
        write_bmp(out / f"文明地图_{name}.bmp", draw(name, seed, hills, capital))


if __name__ == "__main__":
    main()
