#!/usr/bin/env python3
"""Draws the placeholder icons of the script editor window under
":/ExpressionEditor/icons/", with the drawing of make_icons.py. The PNGs are
committed beside it."""
import os

from make_icons import write_all

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "ExpressionEditor", "icons")

# name -> (size, fill colour, mark)
ICONS = {
    "Undo.png": (32, (52, 101, 164), "dots"),
    "Redo.png": (32, (32, 74, 135), "dots"),
    "build-icon.png": (32, (193, 125, 17), "plug"),
    "varList.png": (32, (85, 87, 83), "bar"),
    "start-icon.png": (32, (78, 154, 6), "plus"),
    "rightIcon.png": (32, (115, 210, 22), "bar"),
    "debug-step-over.png": (32, (6, 152, 154), "ring"),
    "debug.png": (32, (117, 80, 123), "plug"),
    "error.png": (16, (204, 0, 0), "cross"),
    "warning-icon.png": (16, (237, 212, 0), "bar"),
    "good.png": (16, (78, 154, 6), "ring"),
}

if __name__ == "__main__":
    write_all(HERE, ICONS)
