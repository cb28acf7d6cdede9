"""Card faces c<suit><rank>.png and the nine card backs."""

import math

import numpy as np
from PIL import Image, ImageDraw

from draw import Canvas, band_mask, gold_paint, noise_layer, shade, star_points

SUITS = {1: ('\u2663', 'black'), 2: ('\u2665', 'red'), 3: ('\u2660', 'black'), 4: ('\u2666', 'red')}
RANKS = {11: 'J', 12: 'Q', 13: 'K', 14: 'A'}
INK = {'red': (206, 18, 36), 'black': (22, 22, 30)}

# Pip rows run from 0 (top) to 4 (bottom); columns L, C, R.
PIPS = {
    2: [('C', 0), ('C', 4)],
    3: [('C', 0), ('C', 2), ('C', 4)],
    4: [('L', 0), ('R', 0), ('L', 4), ('R', 4)],
    5: [('L', 0), ('R', 0), ('C', 2), ('L', 4), ('R', 4)],
    6: [('L', 0), ('R', 0), ('L', 2), ('R', 2), ('L', 4), ('R', 4)],
    7: [('L', 0), ('R', 0), ('C', 1), ('L', 2), ('R', 2), ('L', 4), ('R', 4)],
    8: [('L', 0), ('R', 0), ('C', 1), ('L', 2), ('R', 2), ('C', 3), ('L', 4), ('R', 4)],
    9: [('L', 0), ('R', 0), ('L', 4 / 3), ('R', 4 / 3), ('C', 2), ('L', 8 / 3), ('R', 8 / 3), ('L', 4), ('R', 4)],
    10: [('L', 0), ('R', 0), ('C', 2 / 3), ('L', 4 / 3), ('R', 4 / 3), ('L', 8 / 3), ('R', 8 / 3), ('C', 10 / 3),
         ('L', 4), ('R', 4)],
}
COLS = {'L': 48, 'C': 65, 'R': 82}
W, H = 130, 190


def rank_text(rank):
    return RANKS.get(rank, str(rank))


def suit_glyph(c, cx, cy, size, suit, colour, flip=False):
    """Draw the suit sign with its visual centre at (cx, cy), size = glyph height."""
    ch = SUITS[suit][0]
    m = c.text_mask((0, 0), ch, 'dejavu', size * 1.32, anchor='lt')
    bbox = m.getbbox()
    glyph = m.crop(bbox)
    if flip:
        glyph = glyph.rotate(180)
    full = c.new_mask()
    gx = int(c.S(cx) - glyph.width / 2)
    gy = int(c.S(cy) - glyph.height / 2)
    full.paste(glyph, (gx, gy))
    c.fill(full, colour)


def card_blank(c):
    body = c.rrect_mask((1, 1, W - 1, H - 1), 10)
    c.shadow(body, blur=1.2, offset=(0, 1), opacity=0.35)
    c.fill(body, (120, 120, 130))
    face = c.rrect_mask((2.2, 2.2, W - 2.2, H - 2.2), 9)
    c.fill(face, c.vgrad(0, H, [(0, (255, 255, 255)), (1, (242, 240, 234))]))
    return face


def corner_index(c, rank, suit, ink):
    """Rank and suit in the top-left corner and, turned round, in the bottom-right one."""
    txt = rank_text(rank)
    kind = 'condb'
    layer = Canvas(W, H, c.s)
    sx = 18.5
    if len(txt) == 1:
        layer.text((sx, 22), txt, kind, 34, ink, anchor='mm')
    else:
        # "10" set tight so that it keeps clear of the pips
        layer.text((sx - 7.5, 22), '1', kind, 31, ink, anchor='mm')
        layer.text((sx + 6, 22), '0', kind, 31, ink, anchor='mm')
    suit_glyph(layer, sx, 49, 21, suit, ink)
    c.im.alpha_composite(layer.im)
    c.im.alpha_composite(layer.im.rotate(180))


def pips(c, rank, suit, ink):
    top, bottom = 36, 154
    size = 25
    for col, row in PIPS[rank]:
        y = top + (bottom - top) * row / 4
        suit_glyph(c, COLS[col], y, size, suit, ink, flip=row > 2.01)


def ace(c, suit, ink):
    suit_glyph(c, W / 2, H / 2, 74, suit, ink)
    # a thin gold ring frames the big sign of an ace
    ring = c.ellipse_mask((W / 2 - 50, H / 2 - 50, W / 2 + 50, H / 2 + 50))
    ring = band_mask(ring, c.ellipse_mask((W / 2 - 48.3, H / 2 - 48.3, W / 2 + 48.3, H / 2 + 48.3)))
    c.fill(ring, gold_paint(c, H / 2 - 50, H / 2 + 50))


def crown(c, cx, cy, w, h, kind):
    if kind == 'K':
        pts = [(cx - w / 2, cy + h / 2), (cx - w / 2, cy - h / 2), (cx - w / 4, cy), (cx, cy - h / 2 - 3),
               (cx + w / 4, cy), (cx + w / 2, cy - h / 2), (cx + w / 2, cy + h / 2)]
    elif kind == 'Q':
        pts = [(cx - w / 2, cy + h / 2), (cx - w / 2.6, cy - h / 4), (cx - w / 6, cy + h / 8), (cx, cy - h / 2),
               (cx + w / 6, cy + h / 8), (cx + w / 2.6, cy - h / 4), (cx + w / 2, cy + h / 2)]
    else:
        pts = [(cx - w / 2, cy + h / 2), (cx - w / 2.2, cy - h / 6), (cx + w / 3, cy - h / 2),
               (cx + w / 2, cy - h / 6), (cx + w / 2, cy + h / 2)]
    m = c.poly_mask(pts)
    c.shadow(m, blur=0.8, offset=(0, 1), opacity=0.4)
    c.fill(m, gold_paint(c, cy - h / 2, cy + h / 2))
    for p in pts[1:-1:2] if kind != 'J' else pts[2:3]:
        c.fill(c.circle_mask(p[0], p[1], 2.6), (230, 30, 40) if kind != 'Q' else (40, 120, 230))


def face_card(c, rank, suit, ink, colour):
    letter = RANKS[rank]
    box = (29, 24, W - 29, H - 24)
    m = c.rrect_mask(box, 6)
    tint = [(0, shade(colour, 1.82)), (1, shade(colour, 1.55))]
    c.fill(m, c.vgrad(box[1], box[3], tint))
    frame = band_mask(m, c.rrect_mask((box[0] + 2.5, box[1] + 2.5, box[2] - 2.5, box[3] - 2.5), 4))
    c.fill(frame, gold_paint(c, box[1], box[3]))
    cx = W / 2
    crown(c, cx, 47, 34, 20, letter)
    c.text((cx, 95), letter, 'serifb', 66, paint=c.vgrad(70, 120, [(0, shade(ink, 1.25)), (1, shade(ink, 0.7))]),
           stroke=1.6, stroke_fill=(120, 80, 10), anchor='mm')
    suit_glyph(c, cx, 141, 26, suit, ink)


def card_face(suit, rank):
    c = Canvas(W, H, 4)
    card_blank(c)
    ink = INK[SUITS[suit][1]]
    if rank in (11, 12, 13):
        face_card(c, rank, suit, ink, (170, 40, 50) if SUITS[suit][1] == 'red' else (40, 60, 150))
    elif rank == 14:
        ace(c, suit, ink)
    else:
        pips(c, rank, suit, ink)
    corner_index(c, rank, suit, ink)
    return c.result()


# ---- backs --------------------------------------------------------------------------

BACKS = [
    # colour, pattern
    ((176, 20, 34), 'lattice'),
    ((22, 70, 170), 'lattice'),
    ((14, 120, 64), 'circles'),
    ((102, 30, 150), 'stars'),
    ((26, 26, 32), 'rays'),
    ((0, 128, 136), 'stripes'),
    ((214, 90, 10), 'checks'),
    ((16, 30, 90), 'suits'),
    ((120, 16, 48), 'frames'),
]


def _pattern_mask(c, kind, box):
    m = c.new_mask()
    d = ImageDraw.Draw(m)
    x0, y0, x1, y1 = box
    lw = max(1, int(c.S(1.3)))
    if kind == 'lattice':
        step = 12
        for k in range(-20, 30):
            x = x0 + k * step
            d.line(c.P([(x, y0), (x + (y1 - y0), y1)]), fill=255, width=lw)
            d.line(c.P([(x, y1), (x + (y1 - y0), y0)]), fill=255, width=lw)
    elif kind == 'circles':
        step = 14
        for j in range(0, 16):
            for i in range(0, 12):
                cx = x0 + i * step + (step / 2 if j % 2 else 0)
                cy = y0 + j * step
                d.ellipse(c.B((cx - 4.5, cy - 4.5, cx + 4.5, cy + 4.5)), outline=255, width=lw)
    elif kind == 'stars':
        step = 18
        for j in range(0, 12):
            for i in range(0, 9):
                cx = x0 + i * step + (step / 2 if j % 2 else 0)
                cy = y0 + j * step
                d.polygon(c.P(star_points(cx, cy, 5.5, 2.3)), fill=255)
    elif kind == 'rays':
        cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
        for k in range(36):
            a = 2 * math.pi * k / 36
            a2 = a + 2 * math.pi / 72
            d.polygon(c.P([(cx, cy), (cx + 300 * math.cos(a), cy + 300 * math.sin(a)),
                           (cx + 300 * math.cos(a2), cy + 300 * math.sin(a2))]), fill=255)
    elif kind == 'stripes':
        for k in range(-30, 30):
            x = x0 + k * 9
            d.line(c.P([(x, y0), (x + (y1 - y0), y1)]), fill=255, width=int(c.S(3)))
    elif kind == 'checks':
        step = 10
        for j in range(0, 20):
            for i in range(0, 14):
                if (i + j) % 2 == 0:
                    d.rectangle(c.B((x0 + i * step, y0 + j * step, x0 + (i + 1) * step, y0 + (j + 1) * step)), fill=255)
    elif kind == 'suits':
        step = 20
        signs = ['\u2660', '\u2665', '\u2666', '\u2663']
        from draw import font
        f = font('dejavu', c.S(12))
        for j in range(0, 11):
            for i in range(0, 8):
                cx = x0 + i * step + (step / 2 if j % 2 else 0)
                cy = y0 + j * step
                d.text(c.P([(cx, cy)])[0], signs[(i + j) % 4], font=f, fill=255, anchor='mm')
    elif kind == 'frames':
        cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
        for k in range(1, 16):
            rx, ry = k * 6, k * 6 * 1.5
            d.rounded_rectangle(c.B((cx - rx, cy - ry, cx + rx, cy + ry)), radius=c.S(k * 2), outline=255, width=lw)
    return m


def card_back(n):
    colour, kind = BACKS[n - 1]
    c = Canvas(W, H, 3)
    card_blank(c)
    box = (8, 8, W - 8, H - 8)
    inner = c.rrect_mask(box, 6)
    c.fill(inner, c.rgrad(W / 2, H / 2, 110, [(0, shade(colour, 1.25)), (1, shade(colour, 0.7))]))
    pat = _pattern_mask(c, kind, box)
    pat = Image.fromarray((np.asarray(pat, np.float32) * np.asarray(inner, np.float32) / 255).astype(np.uint8))
    pat_colour = (255, 210, 110) if kind in ('rays', 'suits') else shade(colour, 1.5)
    c.fill(pat, pat_colour, 0.45 if kind != 'rays' else 0.28)
    # gold inner border and a centre medallion
    ring = band_mask(inner, c.rrect_mask((box[0] + 2.5, box[1] + 2.5, box[2] - 2.5, box[3] - 2.5), 4))
    c.fill(ring, gold_paint(c, box[1], box[3]))
    med = c.ellipse_mask((W / 2 - 30, H / 2 - 38, W / 2 + 30, H / 2 + 38))
    c.shadow(med, blur=2, offset=(0, 1.5), opacity=0.5)
    c.fill(med, gold_paint(c, H / 2 - 38, H / 2 + 38))
    med_in = c.ellipse_mask((W / 2 - 26, H / 2 - 34, W / 2 + 26, H / 2 + 34))
    c.fill(med_in, c.rgrad(W / 2, H / 2 - 10, 40, [(0, shade(colour, 1.15)), (1, shade(colour, 0.55))]))
    c.text((W / 2, H / 2 + 1), 'Z', 'script', 50, paint=gold_paint(c, H / 2 - 22, H / 2 + 22), stroke=1.2,
           stroke_fill=(60, 20, 0))
    tex = noise_layer(c.W, c.H, 40 + n, 0.05)
    c.im.alpha_composite(Image.composite(tex, Image.new('RGBA', tex.size, (0, 0, 0, 0)), inner))
    return c.result()


# ---- the joker ----------------------------------------------------------------------

def jester_hat(c, cx, cy, w, h):
    """Three drooping points on a band, each with a bell, in the face cards' gold and red."""
    band = (cx - w / 2, cy + h * 0.28, cx + w / 2, cy + h / 2)
    tips = [(cx - w / 2 - 4, cy - h * 0.05), (cx, cy - h / 2), (cx + w / 2 + 4, cy - h * 0.05)]
    colours = [(206, 18, 36), (40, 60, 150), (206, 18, 36)]
    for (tx, ty), col, k in zip(tips, colours, (-1, 0, 1)):
        base_l = cx + k * w / 3 - w / 5
        base_r = cx + k * w / 3 + w / 5
        m = c.poly_mask([(base_l, band[1]), (tx, ty), (base_r, band[1])])
        c.shadow(m, blur=0.8, offset=(0, 1), opacity=0.4)
        c.fill(m, c.vgrad(ty, band[1], [(0, shade(col, 1.3)), (1, shade(col, 0.8))]))
        c.fill(c.circle_mask(tx, ty, 4.2), gold_paint(c, ty - 4, ty + 4))
    m = c.rrect_mask(band, 2)
    c.fill(m, gold_paint(c, band[1], band[3]))


def card_joker():
    c = Canvas(W, H, 4)
    card_blank(c)
    ink = INK['red']
    box = (29, 24, W - 29, H - 24)
    m = c.rrect_mask(box, 6)
    c.fill(m, c.vgrad(box[1], box[3], [(0, (255, 246, 214)), (1, (246, 226, 170))]))
    frame = band_mask(m, c.rrect_mask((box[0] + 2.5, box[1] + 2.5, box[2] - 2.5, box[3] - 2.5), 4))
    c.fill(frame, gold_paint(c, box[1], box[3]))
    cx = W / 2
    jester_hat(c, cx, 62, 50, 44)
    star = c.poly_mask(star_points(cx, 108, 17, 7))
    c.shadow(star, blur=0.8, offset=(0, 1), opacity=0.4)
    c.fill(star, gold_paint(c, 91, 125))
    px = c.fit_px('JOKER', 'condb', 30, box[2] - box[0] - 8)
    c.text((cx, 146), 'JOKER', 'condb', px, paint=c.vgrad(132, 160, [(0, shade(ink, 1.25)), (1, shade(ink, 0.7))]),
           stroke=1.0, stroke_fill=(120, 80, 10), anchor='mm')
    # the corners spell JOKER down the edge over a star, so no corner reads as a jack; turned
    # round in the bottom right as on every face
    layer = Canvas(W, H, c.s)
    for i, letter in enumerate('JOKER'):
        layer.text((15, 16 + i * 15), letter, 'condb', 17, ink, anchor='mm')
    cs = layer.poly_mask(star_points(15, 96, 8, 3.4))
    layer.fill(cs, ink)
    c.im.alpha_composite(layer.im)
    c.im.alpha_composite(layer.im.rotate(180))
    return c.result()


# ---- the small faces of the other hands' rows ----------------------------------------
# Drawn for the rows of several hands (100, 75 and 64 units high there): a full face scaled to
# that size leaves an index a few units high. Here the rank fills the top-left corner, tall
# enough to stand 27 units high at 64, with the suit under it and large in the middle.

SW, SH = 68, 100
# The rank's cap height and where it stands; the display face is tall and narrow, so "10" fits.
SMALL_RANK_CAP = 46
SMALL_RANK_LEFT, SMALL_RANK_TOP = 5, 5
SMALL_FONT_CAP = 0.70  # the display face's cap height, of its size


def small_blank(c):
    body = c.rrect_mask((0.5, 0.5, SW - 0.5, SH - 0.5), 5)
    c.fill(body, (120, 120, 130))
    face = c.rrect_mask((1.4, 1.4, SW - 1.4, SH - 1.4), 4.4)
    c.fill(face, c.vgrad(0, SH, [(0, (255, 255, 255)), (1, (242, 240, 234))]))


def small_face(suit, rank):
    c = Canvas(SW, SH, 4)
    small_blank(c)
    ink = INK[SUITS[suit][1]]
    px = SMALL_RANK_CAP / SMALL_FONT_CAP
    c.text((SMALL_RANK_LEFT, SMALL_RANK_TOP + SMALL_RANK_CAP), rank_text(rank), 'display', px, ink, anchor='ls')
    suit_glyph(c, 15, 64, 17, suit, ink)
    suit_glyph(c, 45, 76, 34, suit, ink)
    return c.result()


def small_joker():
    c = Canvas(SW, SH, 4)
    small_blank(c)
    ink = INK['red']
    # the word across the top, as wide as the card allows, so it never reads as a jack
    px = c.fit_px('JOKER', 'display', 40, SW - 8)
    c.text((SW / 2, 5), 'JOKER', 'display', px, ink, anchor='mt')
    jester_hat(c, SW / 2, 50, 34, 26)
    star = c.poly_mask(star_points(SW / 2, 78, 16, 6.6))
    c.shadow(star, blur=0.6, offset=(0, 0.8), opacity=0.4)
    c.fill(star, gold_paint(c, 62, 94))
    return c.result()
