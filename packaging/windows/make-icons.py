#!/usr/bin/python3
"""Draws the three notification-area icons of kestavo.exe (Running, Stopped, Fault).

Run by Debian's python (python3-pil) when the icons should change; the .ico files are
kept in the repository so that the build needs no image library:
    /usr/bin/python3 packaging/windows/make-icons.py packaging/windows
Each icon is four ink-key bars on a round badge: green for Running, grey for Stopped,
red with a white bar across for Fault, so that the state reads without colour too.
"""
import sys

from PIL import Image, ImageDraw

STATES = {
    "running": ((46, 139, 87), False),
    "stopped": ((128, 128, 128), False),
    "fault": ((200, 40, 40), True),
}
SIZES = [16, 24, 32, 48]


def draw(colour, crossed, size=256):
    image = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    pen = ImageDraw.Draw(image)
    pen.ellipse([4, 4, size - 4, size - 4], fill=colour + (255,))
    # Four ink-key openings of different heights.
    heights = [0.55, 0.35, 0.7, 0.45]
    bar = size // 9
    left = size // 2 - 2 * bar - bar // 2 - bar // 4
    bottom = int(size * 0.78)
    for index, height in enumerate(heights):
        x = left + index * (bar + bar // 3)
        pen.rectangle([x, bottom - int(size * 0.55 * height), x + bar, bottom], fill=(255, 255, 255, 255))
    if crossed:
        pen.line([size * 0.2, size * 0.8, size * 0.8, size * 0.2], fill=(255, 255, 255, 255), width=size // 10)
    return image


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "."
    for name, (colour, crossed) in STATES.items():
        draw(colour, crossed).save(f"{folder}/{name}.ico", sizes=[(s, s) for s in SIZES])


if __name__ == "__main__":
    main()
