#!/usr/bin/env python3
"""Draws the placeholder icons of the "/Pellmar" bundle the package programs
share, with the drawing of make_icons.py. The PNGs are committed beside it."""
import os

from make_icons import write_all

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "Pellmar")

# name -> (size, fill colour, mark)
ICONS = {
    "Package-icon.png": (32, (193, 125, 17), "plug"),
    "Refresh-icon.png": (16, (52, 101, 164), "ring"),
    "download-icon.png": (16, (78, 154, 6), "bar"),
    "upload-icon.png": (16, (245, 121, 0), "bar"),
}

if __name__ == "__main__":
    write_all(HERE, ICONS)
