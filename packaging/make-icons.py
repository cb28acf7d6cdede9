"""Writes the program's icon at the hicolor theme's sizes from one picture of the content pack.

usage: make-icons.py PICTURE OUT_DIR SIZE...   (writes OUT_DIR/SIZExSIZE/apps/zendrel.png)
"""
import os
import sys

from PIL import Image


def main(argv):
    if len(argv) < 4:
        sys.exit(__doc__.strip())
    picture, out_dir, sizes = argv[1], argv[2], [int(s) for s in argv[3:]]
    source = Image.open(picture).convert("RGBA")
    for size in sizes:
        folder = os.path.join(out_dir, f"{size}x{size}", "apps")
        os.makedirs(folder, exist_ok=True)
        icon = source.resize((size, size), Image.LANCZOS)
        # Written beside and renamed, so an interrupted build leaves no broken icon.
        target = os.path.join(folder, "zendrel.png")
        icon.save(target + ".tmp", format="PNG", optimize=True)
        os.replace(target + ".tmp", target)


if __name__ == "__main__":
    main(sys.argv)
