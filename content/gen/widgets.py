"""Buttons, panels, displays and headings in the casino look."""

import numpy as np
from PIL import Image, ImageDraw, ImageFilter

from draw import Canvas, band_mask, gloss, gold_frame, gold_paint, grey, noise_layer, shade, star_points

# top, middle, bottom colours of a button body
PALETTES = {
    'green': ((120, 226, 110), (36, 160, 52), (8, 88, 24)),
    'red': ((255, 120, 100), (214, 32, 32), (118, 6, 12)),
    'blue': ((120, 186, 255), (34, 104, 214), (10, 36, 120)),
    'gold': ((255, 240, 150), (240, 180, 40), (170, 96, 6)),
    'purple': ((214, 150, 255), (136, 56, 206), (62, 14, 116)),
    'orange': ((255, 200, 110), (246, 128, 24), (160, 60, 0)),
    'teal': ((110, 232, 222), (20, 160, 160), (0, 84, 96)),
    'navy': ((96, 120, 200), (34, 52, 130), (12, 18, 64)),
    'silver': ((250, 250, 252), (206, 212, 222), (146, 154, 170)),
    'cream': ((255, 250, 228), (246, 230, 186), (214, 188, 130)),
    'grey': ((170, 170, 170), (120, 120, 120), (74, 74, 74)),
}

# Words on these bodies are dark; every other palette carries white words.
DARK_TEXT = {'gold', 'silver', 'cream'}


def state_palette(name, state):
    pal = PALETTES[name]
    if state == 'disabled':
        if name in DARK_TEXT:
            return tuple(shade(grey(c), 0.92) for c in pal)
        return PALETTES['grey']
    if state == 'pressed':
        return tuple(shade(c, 0.78) for c in pal)
    return pal


def text_colours(name, state):
    """(fill, stroke) of a button's word."""
    if state == 'disabled':
        if name in DARK_TEXT:
            return (110, 110, 110), None
        return (205, 205, 205), (60, 60, 60)
    if name in DARK_TEXT:
        return (70, 34, 6), None
    return (255, 255, 255), shade(PALETTES[name][2], 0.55)


def button_body(c, box, r, name, state, rim=True, gloss_strength=None):
    """Rounded glossy body with a gold (or silver when disabled) rim and a shadow."""
    x0, y0, x1, y1 = box
    pal = state_palette(name, state)
    outer = c.rrect_mask(box, r)
    c.shadow(outer, blur=3, offset=(0, 3), opacity=0.6)
    rim_w = max(2.5, (y1 - y0) * 0.06) if rim else 0
    if rim:
        if state == 'disabled':
            c.fill(outer, c.vgrad(y0, y1, [(0, (220, 220, 220)), (0.5, (140, 140, 140)), (1, (90, 90, 90))]))
        else:
            paint = gold_paint(c, y0, y1)
            c.fill(outer, paint)
            if state == 'pressed':
                c.fill(outer, (0, 0, 0), 0.25)
    inner_box = (x0 + rim_w, y0 + rim_w, x1 - rim_w, y1 - rim_w)
    ir = max(1, r - rim_w)
    inner = c.rrect_mask(inner_box, ir)
    c.fill(inner, c.vgrad(inner_box[1], inner_box[3], [(0, pal[0]), (0.5, pal[1]), (1, pal[2])]))
    # soft light from below, like a lit acrylic button
    iy0, iy1 = inner_box[1], inner_box[3]
    glow = c.ellipse_mask((inner_box[0] + (x1 - x0) * 0.15, iy1 - (iy1 - iy0) * 0.35,
                           inner_box[2] - (x1 - x0) * 0.15, iy1 + (iy1 - iy0) * 0.25))
    glow = Image.fromarray((np.asarray(glow, np.float32) * (np.asarray(inner, np.float32) / 255)).astype(np.uint8))
    c.glow(glow, (iy1 - iy0) * 0.12, shade(pal[0], 1.2), 0.35)
    if gloss_strength is None:
        gloss_strength = {'normal': 0.5, 'pressed': 0.25, 'disabled': 0.2}[state]
    if gloss_strength:
        gloss(c, inner_box, ir, gloss_strength)
    return inner_box


def glossy_button(w, h, word, name, state='normal', px=None, font_kind='display', r=None, sub=None):
    c = Canvas(w, h)
    pad = 3
    box = (pad, pad, w - pad, h - pad - 2)
    if r is None:
        r = min((box[3] - box[1]) * 0.32, 30)
    ib = button_body(c, box, r, name, state)
    fill, stroke = text_colours(name, state)
    dy = 2 if state == 'pressed' else 0
    iw, ih = ib[2] - ib[0], ib[3] - ib[1]
    cx = (ib[0] + ib[2]) / 2
    if sub:
        px1 = c.fit_px(word, font_kind, px or ih * 0.62, iw * 0.86)
        px2 = c.fit_px(sub, 'sansb', ih * 0.22, iw * 0.86)
        cy = (ib[1] + ib[3]) / 2 - ih * 0.1 + dy
        c.text((cx, cy), word, font_kind, px1, fill, stroke=(2 if stroke else 0), stroke_fill=stroke or (0, 0, 0),
               shadow=(0, 2, 1.5, 0.5))
        c.text((cx, cy + ih * 0.33), sub, 'sansb', px2, fill, stroke=(1 if stroke else 0),
               stroke_fill=stroke or (0, 0, 0))
    else:
        lines = word.count('\n') + 1
        target = (px or ih * 0.66) / (1 if lines == 1 else 1.6)
        p = c.fit_px(word, font_kind, target, iw * 0.86, ih * 0.9)
        c.text((cx, (ib[1] + ib[3]) / 2 + dy + (1 if font_kind == 'display' else 0)), word, font_kind, p, fill,
               stroke=(2 if stroke else 0), stroke_fill=stroke or (0, 0, 0), shadow=(0, 2, 1.5, 0.5),
               spacing=-p * 0.12)
    return c.result()


def plain_button(w, h, name, state='normal', r=None):
    """A button picture without a word (the game puts a caption on it)."""
    c = Canvas(w, h)
    pad = 3
    box = (pad, pad, w - pad, h - pad - 2)
    button_body(c, box, r if r is not None else min((box[3] - box[1]) * 0.3, 22), name, state)
    return c.result()


def round_button(size, symbol, name, state='normal', symbol_scale=1.0):
    """A round glossy icon button; symbol(c, cx, cy, r, colour) draws the white sign."""
    c = Canvas(size, size)
    pad = 3
    box = (pad, pad, size - pad, size - pad - 2)
    rr = (box[2] - box[0]) / 2
    ib = button_body(c, box, rr, name, state)
    cx, cy = (ib[0] + ib[2]) / 2, (ib[1] + ib[3]) / 2
    col = (255, 255, 255) if state != 'disabled' else (210, 210, 210)
    symbol(c, cx, cy + (2 if state == 'pressed' else 0), (ib[2] - ib[0]) / 2 * symbol_scale, col)
    return c.result()


# ---- symbols for icon buttons ------------------------------------------------------

def sym_glyph(ch, kind='dejavu', scale=1.1, dy=0.0):
    def draw(c, cx, cy, r, col):
        c.text((cx, cy + r * dy), ch, kind, r * scale, col, stroke=1.5, stroke_fill=(0, 0, 0, 120),
               shadow=(0, 2, 2, 0.45))
    return draw


def sym_star(c, cx, cy, r, col):
    m = c.poly_mask(star_points(cx, cy + r * 0.04, r * 0.66, r * 0.28))
    c.shadow(m, blur=2, offset=(0, 2), opacity=0.5)
    c.fill(m, col)


def sym_chat(c, cx, cy, r, col):
    m = c.rrect_mask((cx - r * 0.62, cy - r * 0.5, cx + r * 0.62, cy + r * 0.28), r * 0.22)
    c.poly_mask([(cx - r * 0.3, cy + r * 0.2), (cx - r * 0.42, cy + r * 0.62), (cx + r * 0.05, cy + r * 0.2)], m)
    c.shadow(m, blur=2, offset=(0, 2), opacity=0.5)
    c.fill(m, col)
    for i in (-1, 0, 1):
        c.fill(c.circle_mask(cx + i * r * 0.3, cy - r * 0.11, r * 0.09), (40, 40, 40), 0.8)


def sym_gear(c, cx, cy, r, col):
    import math
    pts = []
    teeth = 8
    for i in range(teeth * 4):
        a = 2 * math.pi * i / (teeth * 4)
        rr = r * (0.68 if (i % 4) in (0, 1) else 0.5)
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    m = c.poly_mask(pts)
    hole = c.circle_mask(cx, cy, r * 0.2)
    m = band_mask(m, hole)
    c.shadow(m, blur=2, offset=(0, 2), opacity=0.5)
    c.fill(m, col)


# ---- panels ------------------------------------------------------------------------

def panel(w, h, style='felt', r=36, frame=14, seed=1, inset=4):
    """Dialog background: a rounded face inside a gold frame.

    'felt' is a mid green on which both black and white words read well;
    'cream' is light, for pictures that carry only dark words; 'navy' is dark."""
    c = Canvas(w, h, ss=2)
    box = (inset, inset, w - inset, h - inset)
    outer = c.rrect_mask(box, r)
    c.shadow(outer, blur=4, offset=(0, 3), opacity=0.7)
    inner = gold_frame(c, box, r, frame)
    ib = (inset + frame, inset + frame, w - inset - frame, h - inset - frame)
    if style == 'felt':
        face = c.rgrad(w / 2, h * 0.42, max(w, h) * 0.75, [(0, (52, 164, 92)), (0.6, (36, 138, 74)), (1, (22, 104, 56))])
    elif style == 'cream':
        face = c.vgrad(ib[1], ib[3], [(0, (255, 250, 232)), (1, (236, 220, 180))])
    elif style == 'teal':
        face = c.rgrad(w / 2, h * 0.4, max(w, h) * 0.75, [(0, (40, 150, 170)), (1, (16, 100, 120))])
    else:
        face = c.rgrad(w / 2, h * 0.35, max(w, h) * 0.8, [(0, (40, 56, 130)), (1, (10, 16, 52))])
    c.fill(inner, face)
    tex = noise_layer(c.W, c.H, seed, 0.06 if style != 'cream' else 0.035, blur=0.6)
    texm = np.asarray(inner, np.float32) / 255.0
    tex_a = np.asarray(tex.getchannel('A'), np.float32) * texm
    tex.putalpha(Image.fromarray(tex_a.astype(np.uint8)))
    c.im.alpha_composite(tex)
    # a soft inner shadow along the frame
    edge = band_mask(inner, c.rrect_mask((ib[0] + 10, ib[1] + 10, ib[2] - 10, ib[3] - 10), max(1, r - frame - 10)))
    c.fill(edge.filter(ImageFilter.GaussianBlur(c.S(6))), (0, 0, 0), 0.35 if style != 'cream' else 0.15)
    return c.result()


def led_display(w, h, r=None, label=None, tone='red'):
    """A dark glass counter window with a gold bezel."""
    c = Canvas(w, h)
    box = (2, 2, w - 2, h - 3)
    r = r if r is not None else min(h * 0.28, 16)
    outer = c.rrect_mask(box, r)
    c.shadow(outer, blur=2.5, offset=(0, 2), opacity=0.6)
    inner = gold_frame(c, box, r, max(3, h * 0.08), inner_line=False)
    bw = max(3, h * 0.08)
    ib = (box[0] + bw, box[1] + bw, box[2] - bw, box[3] - bw)
    glass = {'red': [(0, (40, 6, 10)), (1, (8, 0, 2))], 'blue': [(0, (10, 20, 60)), (1, (2, 4, 18))]}[tone]
    c.fill(inner, c.vgrad(ib[1], ib[3], glass))
    # faint scan lines give it the look of a lit counter
    lines = c.new_mask()
    d = ImageDraw.Draw(lines)
    step = max(2, int(c.S(3)))
    for y in range(int(c.S(ib[1])), int(c.S(ib[3])), step):
        d.line([(0, y), (c.W, y)], fill=255, width=max(1, step // 3))
    lines = Image.fromarray((np.asarray(lines, np.float32) * np.asarray(inner, np.float32) / 255).astype(np.uint8))
    c.fill(lines, (255, 255, 255), 0.035)
    gl = c.rrect_mask((ib[0] + 2, ib[1] + 1, ib[2] - 2, ib[1] + (ib[3] - ib[1]) * 0.45), max(1, r - bw))
    c.fill(gl, c.vgrad(ib[1], ib[1] + (ib[3] - ib[1]) * 0.45, [(0, (255, 255, 255, 60)), (1, (255, 255, 255, 6))]))
    if label:
        c.text((w / 2, ib[1] + (ib[3] - ib[1]) * 0.2), label, 'sansb', (ib[3] - ib[1]) * 0.18, (255, 214, 120))
    return c.result()


def heading(w, h, word, ribbon=(178, 18, 34)):
    """A heading plate: gold word on a red ribbon with folded ends."""
    c = Canvas(w, h)
    mid = h / 2
    fold = h * 0.32
    # folded ends behind
    for sgn in (-1, 1):
        x_in = w / 2 + sgn * (w / 2 - fold * 2.2)
        x_out = w / 2 + sgn * (w / 2 - 2)
        pts = [(x_in, h * 0.22), (x_out, h * 0.22), (x_out - sgn * fold, mid + h * 0.12), (x_out, h * 0.92),
               (x_in, h * 0.92)]
        m = c.poly_mask(pts)
        c.fill(m, shade(ribbon, 0.6))
    body = (fold * 1.6, 3, w - fold * 1.6, h - 8)
    m = c.rrect_mask(body, 8)
    c.shadow(m, blur=2.5, offset=(0, 3), opacity=0.55)
    c.fill(m, c.vgrad(body[1], body[3], [(0, shade(ribbon, 1.25)), (0.5, ribbon), (1, shade(ribbon, 0.6))]))
    edge = band_mask(m, c.rrect_mask((body[0] + 3, body[1] + 3, body[2] - 3, body[3] - 3), 6))
    c.fill(edge, gold_paint(c, body[1], body[3]))
    bw = body[2] - body[0] - 24
    px = c.fit_px(word, 'display', (body[3] - body[1]) * 0.95, bw)
    cy = (body[1] + body[3]) / 2 + 1
    c.text((w / 2, cy), word, 'display', px, paint=gold_paint(c, cy - px * 0.4, cy + px * 0.4), stroke=2,
           stroke_fill=(70, 10, 10), shadow=(0, 2, 1.5, 0.6))
    return c.result()


def gold_word(w, h, word, kind='script', px=None, stroke=3, stroke_fill=(90, 14, 14), glow=None):
    """A big gold word, e.g. the product's name."""
    c = Canvas(w, h)
    px = c.fit_px(word, kind, px or h * 0.9, w * 0.94, h * 0.98)
    cy = h / 2
    c.text((w / 2, cy), word, kind, px, paint=gold_paint(c, cy - px * 0.45, cy + px * 0.45), stroke=stroke,
           stroke_fill=stroke_fill, shadow=(0, 3, 3, 0.6), glow=glow)
    return c.result()


def close_button(size, name='red', state='normal'):
    def cross(c, cx, cy, r, col):
        m = c.new_mask()
        d = ImageDraw.Draw(m)
        k = r * 0.42
        wdt = int(c.S(r * 0.22))
        for a, b in (((cx - k, cy - k), (cx + k, cy + k)), ((cx - k, cy + k), (cx + k, cy - k))):
            d.line(c.P([a, b]), fill=255, width=wdt)
        for p in ((cx - k, cy - k), (cx + k, cy + k), (cx - k, cy + k), (cx + k, cy - k)):
            c.circle_mask(p[0], p[1], r * 0.11, m)
        c.shadow(m, blur=1.5, offset=(0, 2), opacity=0.5)
        c.fill(m, col)
    return round_button(size, cross, name, state)
