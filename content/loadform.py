"""Writes beside every PNG of the content pack its loading form, NAME.pix: the picture's pixels as
the game draws them (ARGB8888, little-endian words), deflated in bands of rows that inflate on
several threads at once, under a header that names the PNG it was made from (its size and
CRC-32), so a changed PNG is decoded again and its stale form ignored. The PNGs stay the source;
the game falls back on them for a picture without a form.

Header, eight little-endian 32-bit words: "ZPIX", version 2, width, height, flags (1: every
pixel opaque), the PNG's size, the PNG's CRC-32, the rows of a band; then one word a band, the
size of its zlib stream; then the streams, top band first.
"""
import argparse
import multiprocessing
import os
import struct
import sys
import zlib

from PIL import Image

VERSION = 2
HEADER = struct.Struct("<4s7I")
OPAQUE = 1
# About 256 KiB of pixels a band: a full-screen picture inflates in some 16 parts.
BAND_BYTES = 1 << 18


def form_path(png):
    return png[: -len(".png")] + ".pix"


def up_to_date(png, data):
    try:
        with open(form_path(png), "rb") as f:
            head = f.read(HEADER.size)
    except OSError:
        return False
    if len(head) != HEADER.size:
        return False
    magic, version, _w, _h, _flags, size, crc, _band_rows = HEADER.unpack(head)
    return (magic == b"ZPIX" and version == VERSION and size == len(data)
            and crc == zlib.crc32(data))


def write_form(png):
    with open(png, "rb") as f:
        data = f.read()
    if up_to_date(png, data):
        return False
    with Image.open(png) as im:
        rgba = im.convert("RGBA")
    width, height = rgba.size
    opaque = rgba.getchannel("A").getextrema()[0] == 255
    pixels = rgba.tobytes("raw", "BGRA")
    band_rows = max(1, BAND_BYTES // (width * 4))
    row_bytes = width * 4
    bands = [zlib.compress(pixels[top * row_bytes:min(height, top + band_rows) * row_bytes], 6)
             for top in range(0, height, band_rows)]
    head = HEADER.pack(b"ZPIX", VERSION, width, height, OPAQUE if opaque else 0, len(data),
                       zlib.crc32(data), band_rows)
    table = struct.pack(f"<{len(bands)}I", *(len(b) for b in bands))
    out = form_path(png)
    with open(out + ".tmp", "wb") as f:
        f.write(head)
        f.write(table)
        f.writelines(bands)
    os.replace(out + ".tmp", out)
    return True


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--res", required=True, help="the content pack's folder")
    ap.add_argument("--jobs", type=int, default=4)
    args = ap.parse_args()
    pngs = sorted(os.path.join(root, name)
                  for root, _dirs, names in os.walk(args.res)
                  for name in names if name.endswith(".png"))
    with multiprocessing.Pool(max(1, args.jobs)) as pool:
        made = sum(pool.map(write_form, pngs, chunksize=4))
    print(f"loadform: {made} of {len(pngs)} pictures given a loading form")
    return 0


if __name__ == "__main__":
    sys.exit(main())
