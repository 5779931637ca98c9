#!/usr/bin/env python3
"""Usage: onscreen.py SCREEN.png IMAGE.ppm

Prints "at X Y", the top left corner of the first place (X below 20, Y
below 60) where the screen shows the image pixel for pixel, or "none".
Run with Debian's python3, which has PIL."""
import sys

from PIL import Image


def main(screen_path, image_path):
    screen = Image.open(screen_path).convert("RGB")
    image = Image.open(image_path).convert("RGB")
    width, height = image.size
    wanted = image.tobytes()
    for y in range(60):
        for x in range(20):
            if screen.crop((x, y, x + width, y + height)).tobytes() == wanted:
                print("at", x, y)
                return
    print("none")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
