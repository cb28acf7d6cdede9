"""Bitmap fonts in the AngelCode text format, rendered from a TTF/OTF file."""

import os

import numpy as np
from PIL import Image, ImageDraw, ImageFont

# Every printable ASCII character: the game's texts use no others.
CHARS = list(range(32, 127))


def _glyph(font, ch, pad, outline):
    l, t, r, b = font.getbbox(ch, anchor='ls')
    if r <= l or b <= t:
        return None, (l, t)
    w, h = r - l + 2 * pad, b - t + 2 * pad
    origin = (pad - l, pad - t)
    fill = Image.new('L', (w, h), 0)
    ImageDraw.Draw(fill).text(origin, ch, font=font, fill=255, anchor='ls')
    stroke = Image.new('L', (w, h), 0)
    if outline:
        ImageDraw.Draw(stroke).text(origin, ch, font=font, fill=255, anchor='ls', stroke_width=outline)
    return (fill, stroke), (l, t)


def _paint(fill, stroke, top_in_line, style, cap_top, base):
    h, w = fill.size[1], fill.size[0]
    f = np.asarray(fill, np.float32) / 255.0
    s = np.asarray(stroke, np.float32) / 255.0
    out = np.zeros((h, w, 4), np.float32)
    if style == 'gold':
        # one gradient for the whole line, so that every glyph shares the same bands
        y = top_in_line + np.arange(h, dtype=np.float32)
        t = np.clip((y - cap_top) / max(1.0, base - cap_top), 0, 1)
        stops_t = np.array([0.0, 0.45, 0.55, 1.0])
        cols = np.array([[255, 250, 200], [255, 214, 70], [236, 160, 20], [255, 200, 60]], np.float32)
        col = np.stack([np.interp(t, stops_t, cols[:, k]) for k in range(3)], axis=-1)
        fill_rgb = np.broadcast_to(col[:, None, :], (h, w, 3))
        edge_rgb = np.array([70, 30, 0], np.float32)
        edge_a = 1.0
    else:
        fill_rgb = np.full((h, w, 3), 255, np.float32)
        edge_rgb = np.array([0, 0, 0], np.float32)
        edge_a = 0.55
    sa = s * edge_a
    a = f + sa * (1 - f)
    rgb = (fill_rgb * f[..., None] + edge_rgb * (sa * (1 - f))[..., None]) / np.maximum(a, 1e-6)[..., None]
    out[..., :3] = rgb
    out[..., 3] = a * 255
    return Image.fromarray(np.clip(out, 0, 255).astype(np.uint8), 'RGBA')


def _pack(sizes, width):
    """Shelf packing; returns positions and the used height."""
    order = sorted(range(len(sizes)), key=lambda i: -sizes[i][1])
    pos = [None] * len(sizes)
    x = y = shelf = 0
    for i in order:
        w, h = sizes[i]
        if x + w > width:
            x, y, shelf = 0, y + shelf + 1, 0
        pos[i] = (x, y)
        x += w + 1
        shelf = max(shelf, h)
    return pos, y + shelf


def build(ttf, px, out_dir, name, face, style='white', outline=2):
    font = ImageFont.truetype(ttf, px)
    ascent, descent = font.getmetrics()
    pad = outline + 1
    # No glyph starts above the line box; below the base the font's own descent spaces the
    # lines, unless the glyphs need less.
    tops = [font.getbbox(chr(c), anchor='ls')[1] for c in CHARS if chr(c) != ' ']
    bottoms = [font.getbbox(chr(c), anchor='ls')[3] for c in CHARS if chr(c) != ' ']
    base = max(ascent, pad - min(tops))
    line_height = base + min(descent, max(bottoms) + pad)
    cap_top = base + font.getbbox('H', anchor='ls')[1]
    entries = []
    for code in CHARS:
        ch = chr(code)
        masks, (l, t) = _glyph(font, ch, pad, outline)
        adv = int(round(font.getlength(ch)))
        if masks is None:
            entries.append((code, None, 0, 0, adv))
            continue
        top_in_line = base + t - pad
        img = _paint(masks[0], masks[1], top_in_line, style, cap_top, base)
        entries.append((code, img, l - pad, top_in_line, adv))
    sizes = [(e[1].width, e[1].height) if e[1] else (0, 0) for e in entries]
    width = 512
    pos, used = _pack(sizes, width)
    height = 64
    while height < used:
        height *= 2
    page = Image.new('RGBA', (width, height), (0, 0, 0, 0))
    for e, p in zip(entries, pos):
        if e[1] is not None:
            page.alpha_composite(e[1], p)
    page_name = name + '.png'
    page.save(os.path.join(out_dir, page_name), optimize=True)

    lines = ['info face="%s" size=%d bold=1 italic=0 charset="" unicode=1 stretchH=100 smooth=1 aa=1 '
             'padding=0,0,0,0 spacing=1,1 outline=%d' % (face, px, outline),
             'common lineHeight=%d base=%d scaleW=%d scaleH=%d pages=1 packed=0' % (line_height, base, width, height),
             'page id=0 file="%s"' % page_name,
             'chars count=%d' % len(entries)]
    for (code, img, xo, yo, adv), (x, y) in zip(entries, pos):
        w, h = (img.width, img.height) if img else (0, 0)
        if img is None:
            x = y = 0
        lines.append('char id=%d x=%d y=%d width=%d height=%d xoffset=%d yoffset=%d xadvance=%d page=0 chnl=15'
                     % (code, x, y, w, h, xo, yo, adv))
    kern = []
    letters = [chr(c) for c in CHARS if chr(c).isalnum() or chr(c) in '.,-']
    single = {ch: font.getlength(ch) for ch in letters}
    for a in letters:
        for b in letters:
            k = int(round(font.getlength(a + b) - single[a] - single[b]))
            if k:
                kern.append((ord(a), ord(b), k))
    if kern:
        lines.append('kernings count=%d' % len(kern))
        for a, b, k in kern:
            lines.append('kerning first=%d second=%d amount=%d' % (a, b, k))
    with open(os.path.join(out_dir, name + '.fnt'), 'w') as f:
        f.write('\n'.join(lines) + '\n')
