"""Writes the program's icon at the hicolor theme's sizes.

usage: make-icons.py --generator GEN_DIR --font KIND=FILE... OUT_DIR SIZE...
       make-icons.py --picture PICTURE OUT_DIR SIZE...
(writes OUT_DIR/SIZExSIZE/apps/zendrel.png)

With the content pack's generator, each size is drawn by the pack's own logo recipe at that
size; without it (a pack taken from another build), the pack's picture is scaled.
"""
import argparse
import os
import sys

from PIL import Image


def drawer(generator, fonts):
    sys.path.insert(0, generator)
    import draw  # noqa: E402  (the generator's modules)
    import pictures  # noqa: E402

    draw.FONT_FILES.update(fonts)
    recipe = pictures.RECIPES["logoicon.png"]
    return lambda size: recipe(size, size)


def scaler(picture):
    source = Image.open(picture).convert("RGBA")
    return lambda size: source.resize((size, size), Image.LANCZOS)


def main(argv):
    ap = argparse.ArgumentParser(usage=__doc__.strip())
    ap.add_argument("--generator")
    ap.add_argument("--font", action="append", default=[], metavar="KIND=FILE")
    ap.add_argument("--picture")
    ap.add_argument("out_dir")
    ap.add_argument("sizes", nargs="+", type=int)
    args = ap.parse_args(argv[1:])
    if bool(args.generator) == bool(args.picture):
        sys.exit("make-icons.py: give either --generator or --picture")
    if args.generator:
        icon_at = drawer(args.generator, dict(f.split("=", 1) for f in args.font))
    else:
        icon_at = scaler(args.picture)
    for size in args.sizes:
        icon = icon_at(size)
        if icon.size != (size, size):
            sys.exit("make-icons.py: the icon came out %dx%d, not %dx%d" % (icon.size + (size, size)))
        folder = os.path.join(args.out_dir, f"{size}x{size}", "apps")
        os.makedirs(folder, exist_ok=True)
        # Written beside and renamed, so an interrupted build leaves no broken icon.
        target = os.path.join(folder, "zendrel.png")
        icon.save(target + ".tmp", format="PNG", optimize=True)
        os.replace(target + ".tmp", target)


if __name__ == "__main__":
    main(sys.argv)
