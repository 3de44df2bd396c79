#!/usr/bin/env python3
"""Draws the small placeholder icons of the configuration tree, the
notifications list: a coloured rounded square with a
one-letter-like mark.
Run again after changing a colour; the PNGs are committed beside it."""
import os
import struct
import zlib

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "SCADA", "Resources")

# name -> (size, fill colour, mark)
ICONS = {
    "device-icon.png": (16, (52, 101, 164), "bar"),
    "protocol-icon.png": (16, (115, 210, 22), "dots"),
    "interface-icon.png": (16, (245, 121, 0), "plug"),
    "relay-icon.png": (16, (117, 80, 123), "bar"),
    "softPLC.png": (16, (6, 152, 154), "dots"),
    "DidAvivov.png": (16, (193, 125, 17), "plug"),
    "global.png": (16, (85, 87, 83), "ring"),
    "Information-64.png": (64, (52, 101, 164), "bar"),
    "Question-64.png": (64, (115, 210, 22), "dots"),
    "Warning-64.png": (64, (237, 212, 0), "bar"),
    "Important-64.png": (64, (204, 0, 0), "bar"),
}


def pixel(x, y, size, fill, mark):
    r = size * 0.18
    inside = True
    # Rounded corners.
    for cx, cy in ((r, r), (size - 1 - r, r), (r, size - 1 - r), (size - 1 - r, size - 1 - r)):
        if (x < r or x > size - 1 - r) and (y < r or y > size - 1 - r):
            if (x - cx) ** 2 + (y - cy) ** 2 > r * r:
                inside = False
    if not inside:
        return (0, 0, 0, 0)
    u, v = x / size, y / size
    white = False
    if mark == "bar":
        white = 0.42 <= u <= 0.58 and (0.2 <= v <= 0.6 or 0.7 <= v <= 0.82)
    elif mark == "dots":
        white = any((u - cx) ** 2 + (v - 0.5) ** 2 < 0.012 for cx in (0.28, 0.5, 0.72))
    elif mark == "plug":
        white = (0.3 <= u <= 0.7 and 0.45 <= v <= 0.75) or ((0.35 <= u <= 0.43 or 0.57 <= u <= 0.65) and 0.25 <= v < 0.45)
    elif mark == "plus":
        white = (0.42 <= u <= 0.58 and 0.2 <= v <= 0.8) or (0.42 <= v <= 0.58 and 0.2 <= u <= 0.8)
    elif mark == "cross":
        white = 0.2 <= u <= 0.8 and 0.2 <= v <= 0.8 and (abs(u - v) < 0.09 or abs(u + v - 1) < 0.09)
    elif mark == "ring":
        d = (u - 0.5) ** 2 + (v - 0.5) ** 2
        white = 0.06 <= d <= 0.11
    return (255, 255, 255, 255) if white else fill + (255,)


def png(size, fill, mark):
    raw = b"".join(
        b"\x00" + b"".join(bytes(pixel(x, y, size, fill, mark)) for x in range(size)) for y in range(size)
    )

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def write_all(folder, icons):
    """Writes every icon of icons (name -> (size, fill colour, mark)) into folder."""
    os.makedirs(folder, exist_ok=True)
    for name, (size, fill, mark) in icons.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(png(size, fill, mark))


if __name__ == "__main__":
    write_all(HERE, ICONS)
