"""Illustrations used by several pictures: backgrounds, trophy, gift, prizes, chips."""

import math

import numpy as np
from PIL import Image, ImageDraw, ImageFilter

from draw import Canvas, band_mask, gold_paint, mix, noise_layer, shade, star_points


# ---- backgrounds (drawn at 1:1, they are large and soft) ---------------------------------

def felt(w, h, seed=3, centre=(40, 150, 78), edge=(4, 52, 26), cy=0.42):
    c = Canvas(w, h, ss=1)
    c.fill(c.full(), c.rgrad(w / 2, h * cy, max(w, h) * 0.72,
                                               [(0, centre), (0.55, mix(centre, edge, 0.45)), (1, edge)],
                                               sx=1.0, sy=1.15))
    c.im.alpha_composite(noise_layer(w, h, seed, 0.10, blur=0.7))
    c.im.alpha_composite(noise_layer(w, h, seed + 1, 0.05, blur=2.5))
    return c


def suit_watermark(c, step=120, alpha=0.06, colour=(0, 0, 0), px=46, seed=0):
    m = c.new_mask()
    d = ImageDraw.Draw(m)
    from draw import font
    f = font('dejavu', c.S(px))
    signs = ['\u2660', '\u2665', '\u2663', '\u2666']
    rows = int(c.h / step) + 2
    cols = int(c.w / step) + 2
    for j in range(rows):
        for i in range(cols):
            x = i * step + (step / 2 if j % 2 else 0)
            y = j * step
            d.text((c.S(x), c.S(y)), signs[(i + j + seed) % 4], font=f, fill=255, anchor='mm')
    c.fill(m, colour, alpha)


def vignette(c, strength=0.55):
    c.fill(c.full(),
           c.rgrad(c.w / 2, c.h / 2, max(c.w, c.h) * 0.75,
                   [(0, (0, 0, 0, 0)), (0.6, (0, 0, 0, 0)), (1, (0, 0, 0, int(255 * strength)))], sy=1.2))


def rays(c, cx, cy, n, colour, alpha, length=2000, width_frac=0.5):
    m = c.new_mask()
    d = ImageDraw.Draw(m)
    for k in range(n):
        a = 2 * math.pi * k / n
        a2 = a + 2 * math.pi / n * width_frac
        d.polygon(c.P([(cx, cy), (cx + length * math.cos(a), cy + length * math.sin(a)),
                       (cx + length * math.cos(a2), cy + length * math.sin(a2))]), fill=255)
    fade = c.rgrad(cx, cy, length * 0.5, [(0, colour + (int(255 * alpha),)), (1, colour + (0,))])
    c.fill(m, fade)


def sparkles(c, n, seed, box=None, colour=(255, 236, 170), size=(2, 6), alpha=0.9):
    rng = np.random.default_rng(seed)
    x0, y0, x1, y1 = box or (0, 0, c.w, c.h)
    for _ in range(n):
        x, y = rng.uniform(x0, x1), rng.uniform(y0, y1)
        r = rng.uniform(*size)
        m = c.poly_mask(star_points(x, y, r, r * 0.28, n=4, rot=0))
        c.glow(m, r * 0.8, colour, alpha * 0.8)
        c.fill(m, colour, alpha)


def dark_casino(w, h, seed=5, top=(70, 16, 40), bottom=(8, 10, 34)):
    """Deep burgundy-to-navy backdrop with light from above: menus carry white words on it."""
    c = Canvas(w, h, ss=1)
    c.fill(c.full(), c.vgrad(0, h, [(0, top), (1, bottom)]))
    rays(c, w / 2, -h * 0.1, 28, (255, 210, 140), 0.10)
    suit_watermark(c, step=110, alpha=0.05, colour=(255, 220, 160))
    c.fill(c.full(),
           c.rgrad(w / 2, h * 0.35, max(w, h) * 0.8,
                   [(0, (0, 0, 0, 0)), (0.55, (0, 0, 0, 0)), (1, (0, 0, 0, 150))], sy=1.1))
    c.im.alpha_composite(noise_layer(w, h, seed, 0.05, blur=0.8))
    sparkles(c, 26, seed, colour=(255, 230, 170), size=(2, 5), alpha=0.55)
    return c


# ---- trophy, star, gift, prizes ---------------------------------------------------

def trophy(c, cx, cy, s):
    """A gold cup, s = height."""
    w = s * 0.62
    cup_top = cy - s * 0.5
    # handles
    m = c.new_mask()
    d = ImageDraw.Draw(m)
    lw = int(c.S(s * 0.07))
    d.ellipse(c.B((cx - w * 0.78, cup_top + s * 0.06, cx - w * 0.2, cup_top + s * 0.42)), outline=255, width=lw)
    d.ellipse(c.B((cx + w * 0.2, cup_top + s * 0.06, cx + w * 0.78, cup_top + s * 0.42)), outline=255, width=lw)
    # bowl
    c.poly_mask([(cx - w / 2, cup_top), (cx + w / 2, cup_top), (cx + w * 0.42, cup_top + s * 0.3),
                 (cx + w * 0.12, cup_top + s * 0.55), (cx - w * 0.12, cup_top + s * 0.55),
                 (cx - w * 0.42, cup_top + s * 0.3)], m)
    c.ellipse_mask((cx - w / 2, cup_top + s * 0.08, cx + w / 2, cup_top + s * 0.6), m)
    # stem and base
    c.poly_mask([(cx - s * 0.06, cup_top + s * 0.55), (cx + s * 0.06, cup_top + s * 0.55),
                 (cx + s * 0.1, cup_top + s * 0.78), (cx - s * 0.1, cup_top + s * 0.78)], m)
    ImageDraw.Draw(m).rounded_rectangle(c.B((cx - s * 0.26, cup_top + s * 0.78, cx + s * 0.26, cup_top + s * 0.9)),
                                        radius=c.S(s * 0.03), fill=255)
    ImageDraw.Draw(m).rounded_rectangle(c.B((cx - s * 0.32, cup_top + s * 0.89, cx + s * 0.32, cup_top + s)),
                                        radius=c.S(s * 0.03), fill=255)
    c.shadow(m, blur=s * 0.03, offset=(0, s * 0.02), opacity=0.55)
    c.fill(m, c.hgrad(cx - w / 2, cx + w / 2, [(0, (150, 96, 18)), (0.3, (255, 236, 150)), (0.55, (236, 180, 56)),
                                              (1, (140, 86, 10))]))
    st = c.poly_mask(star_points(cx, cup_top + s * 0.3, s * 0.13, s * 0.055))
    c.fill(st, (255, 250, 220))


def gold_star(c, cx, cy, r, rim=True):
    pts = star_points(cx, cy + r * 0.06, r, r * 0.45)
    m = c.poly_mask(pts)
    c.shadow(m, blur=r * 0.08, offset=(0, r * 0.06), opacity=0.5)
    if rim:
        c.fill(m, (120, 70, 0))
        inner = c.poly_mask(star_points(cx, cy + r * 0.06, r * 0.84, r * 0.38))
    else:
        inner = m
    c.fill(inner, c.vgrad(cy - r, cy + r, [(0, (255, 250, 190)), (0.5, (255, 200, 40)), (1, (200, 120, 0))]))
    # bevel: lighter upper-left facets
    facets = c.new_mask()
    for i in range(5):
        a0 = math.radians(-90 + i * 72)
        p0 = (cx + r * 0.84 * math.cos(a0), cy + r * 0.06 + r * 0.84 * math.sin(a0))
        a1 = math.radians(-90 + i * 72 + 36)
        p1 = (cx + r * 0.38 * math.cos(a1), cy + r * 0.06 + r * 0.38 * math.sin(a1))
        c.poly_mask([(cx, cy + r * 0.06), p0, p1], facets)
    c.fill(facets, (255, 255, 255), 0.28)


def gift_box(c, cx, cy, s, colour=(210, 24, 40), ribbon='gold', open_lid=False):
    """A wrapped present, s = box width."""
    bw, bh = s, s * 0.62
    x0, y0 = cx - bw / 2, cy - bh / 2 + s * 0.12
    rib = gold_paint(c, y0 - s * 0.3, y0 + bh) if ribbon == 'gold' else ribbon
    body = c.rrect_mask((x0, y0, x0 + bw, y0 + bh), s * 0.04)
    c.shadow(body, blur=s * 0.04, offset=(0, s * 0.03), opacity=0.55)
    c.fill(body, c.hgrad(x0, x0 + bw, [(0, shade(colour, 0.7)), (0.4, shade(colour, 1.12)), (1, shade(colour, 0.6))]))
    c.fill(c.rrect_mask((cx - s * 0.08, y0, cx + s * 0.08, y0 + bh), 1), rib)
    if open_lid:
        # glow and light from the open box
        g = c.poly_mask([(x0 + bw * 0.1, y0), (x0 + bw * 0.9, y0), (cx + s * 0.75, y0 - s * 0.9),
                         (cx - s * 0.75, y0 - s * 0.9)])
        c.fill(g.filter(ImageFilter.GaussianBlur(c.S(s * 0.05))),
               c.vgrad(y0 - s * 0.9, y0, [(0, (255, 240, 160, 0)), (1, (255, 240, 160, 230))]))
        lid_pts = [(x0 - s * 0.1, y0 - s * 0.32), (x0 + bw * 0.55, y0 - s * 0.6), (x0 + bw * 0.62, y0 - s * 0.46),
                   (x0 - s * 0.03, y0 - s * 0.17)]
        lid = c.poly_mask(lid_pts)
        c.shadow(lid, blur=s * 0.03, offset=(0, s * 0.03), opacity=0.5)
        c.fill(lid, c.vgrad(y0 - s * 0.6, y0 - s * 0.17, [(0, shade(colour, 1.25)), (1, shade(colour, 0.8))]))
        sparkles(c, 9, 17, box=(cx - s * 0.55, y0 - s * 0.85, cx + s * 0.55, y0 - s * 0.05), size=(s * 0.02, s * 0.06))
        return
    lid_box = (x0 - s * 0.06, y0 - s * 0.16, x0 + bw + s * 0.06, y0 + s * 0.04)
    lid = c.rrect_mask(lid_box, s * 0.03)
    c.shadow(lid, blur=s * 0.02, offset=(0, s * 0.02), opacity=0.5)
    c.fill(lid, c.vgrad(lid_box[1], lid_box[3], [(0, shade(colour, 1.3)), (1, shade(colour, 0.85))]))
    c.fill(c.rrect_mask((cx - s * 0.08, lid_box[1], cx + s * 0.08, lid_box[3]), 1), rib)
    # bow
    bow = c.new_mask()
    c.ellipse_mask((cx - s * 0.36, lid_box[1] - s * 0.22, cx - s * 0.02, lid_box[1] + s * 0.02), bow)
    c.ellipse_mask((cx + s * 0.02, lid_box[1] - s * 0.22, cx + s * 0.36, lid_box[1] + s * 0.02), bow)
    hole = c.new_mask()
    c.ellipse_mask((cx - s * 0.27, lid_box[1] - s * 0.15, cx - s * 0.08, lid_box[1] - s * 0.04), hole)
    c.ellipse_mask((cx + s * 0.08, lid_box[1] - s * 0.15, cx + s * 0.27, lid_box[1] - s * 0.04), hole)
    bow = band_mask(bow, hole)
    c.shadow(bow, blur=s * 0.015, offset=(0, s * 0.015), opacity=0.5)
    c.fill(bow, rib)
    c.fill(c.circle_mask(cx, lid_box[1] - s * 0.06, s * 0.07), gold_paint(c, lid_box[1] - s * 0.13, lid_box[1]))


def coin(c, cx, cy, r, tilt=0.35):
    """A gold coin seen slightly from above; tilt squashes it."""
    ry = r * (1 - tilt)
    edge = c.ellipse_mask((cx - r, cy - ry + r * 0.12, cx + r, cy + ry + r * 0.12))
    c.fill(edge, (150, 92, 8))
    face = c.ellipse_mask((cx - r, cy - ry, cx + r, cy + ry))
    c.fill(face, c.hgrad(cx - r, cx + r, [(0, (220, 150, 20)), (0.35, (255, 236, 140)), (1, (196, 124, 10))]))
    inner = c.ellipse_mask((cx - r * 0.78, cy - ry * 0.78, cx + r * 0.78, cy + ry * 0.78))
    c.fill(band_mask(face, inner), (255, 246, 190), 0.35)
    c.text((cx, cy), '$', 'sansb', r * 1.05, (176, 110, 4))


def coin_stack(c, cx, base_y, r, n):
    for i in range(n):
        coin(c, cx, base_y - i * r * 0.22, r, tilt=0.6)


def gold_bar(c, x, y, w, h):
    pts = [(x + w * 0.14, y), (x + w * 0.86, y), (x + w, y + h), (x, y + h)]
    m = c.poly_mask(pts)
    c.shadow(m, blur=h * 0.08, offset=(0, h * 0.06), opacity=0.5)
    c.fill(m, c.vgrad(y, y + h, [(0, (255, 240, 150)), (0.45, (240, 180, 40)), (1, (160, 96, 6))]))
    top = c.poly_mask([(x + w * 0.2, y + h * 0.08), (x + w * 0.8, y + h * 0.08), (x + w * 0.86, y + h * 0.42),
                       (x + w * 0.14, y + h * 0.42)])
    c.fill(top, (255, 252, 214), 0.4)


def gem(c, cx, cy, r, colour):
    top = cy - r * 0.55
    girdle = cy - r * 0.15
    pts = [(cx - r * 0.55, top), (cx + r * 0.55, top), (cx + r, girdle), (cx, cy + r), (cx - r, girdle)]
    m = c.poly_mask(pts)
    c.shadow(m, blur=r * 0.08, offset=(0, r * 0.06), opacity=0.5)
    c.fill(m, c.vgrad(top, cy + r, [(0, shade(colour, 1.5)), (0.4, colour), (1, shade(colour, 0.45))]))
    facets = [
        ([(cx - r * 0.55, top), (cx - r * 0.2, top), (cx - r * 0.42, girdle), (cx - r, girdle)], 1.6, 0.5),
        ([(cx - r * 0.2, top), (cx + r * 0.2, top), (cx, girdle)], 1.9, 0.55),
        ([(cx + r * 0.2, top), (cx + r * 0.55, top), (cx + r, girdle), (cx + r * 0.42, girdle)], 1.2, 0.4),
        ([(cx - r, girdle), (cx - r * 0.42, girdle), (cx, cy + r)], 1.3, 0.35),
        ([(cx + r * 0.42, girdle), (cx + r, girdle), (cx, cy + r)], 0.6, 0.5),
    ]
    for pts2, f, a in facets:
        c.fill(c.poly_mask(pts2), shade(colour, f), a)
    c.fill(c.poly_mask(star_points(cx - r * 0.3, top + r * 0.18, r * 0.22, r * 0.05, n=4, rot=0)),
           (255, 255, 255), 0.9)


def banknote(c, cx, cy, w, h, angle=0):
    layer = Canvas(int(w * 1.5) + 4, int(h * 1.5) + 4, c.s)
    lx, ly = layer.w / 2, layer.h / 2
    box = (lx - w / 2, ly - h / 2, lx + w / 2, ly + h / 2)
    m = layer.rrect_mask(box, h * 0.06)
    layer.shadow(m, blur=h * 0.04, offset=(0, h * 0.04), opacity=0.45)
    layer.fill(m, layer.vgrad(box[1], box[3], [(0, (160, 214, 150)), (1, (64, 140, 70))]))
    inner = layer.rrect_mask((box[0] + h * 0.08, box[1] + h * 0.08, box[2] - h * 0.08, box[3] - h * 0.08), h * 0.04)
    layer.fill(band_mask(m, inner), (30, 90, 40), 0.6)
    layer.fill(layer.ellipse_mask((lx - h * 0.32, ly - h * 0.32, lx + h * 0.32, ly + h * 0.32)), (220, 240, 210), 0.9)
    layer.text((lx, ly), '$', 'sansb', h * 0.5, (30, 100, 40))
    for sx in (-1, 1):
        layer.text((lx + sx * w * 0.36, ly), '100', 'sansb', h * 0.2, (30, 90, 40))
    img = layer.im.rotate(angle, resample=Image.Resampling.BICUBIC)
    c.paste_big(img, cx - layer.w / 2, cy - layer.h / 2)


def chip(c, cx, cy, r, colour, tilt=0.0):
    ry = r * (1 - tilt)
    if tilt:
        c.fill(c.ellipse_mask((cx - r, cy - ry + r * 0.14, cx + r, cy + ry + r * 0.14)), shade(colour, 0.5))
    m = c.ellipse_mask((cx - r, cy - ry, cx + r, cy + ry))
    c.shadow(m, blur=r * 0.08, offset=(0, r * 0.06), opacity=0.5)
    c.fill(m, c.vgrad(cy - ry, cy + ry, [(0, shade(colour, 1.25)), (1, shade(colour, 0.75))]))
    # edge spots
    spots = c.new_mask()
    for k in range(8):
        a = 2 * math.pi * k / 8
        a2 = a + 2 * math.pi / 20
        c.poly_mask([(cx + r * 0.72 * math.cos(a), cy + ry * 0.72 * math.sin(a)),
                     (cx + r * math.cos(a), cy + ry * math.sin(a)),
                     (cx + r * math.cos(a2), cy + ry * math.sin(a2)),
                     (cx + r * 0.72 * math.cos(a2), cy + ry * 0.72 * math.sin(a2))], spots)
    c.fill(band_mask(spots, c.new_mask()), (255, 255, 255), 0.92)
    inner = c.ellipse_mask((cx - r * 0.6, cy - ry * 0.6, cx + r * 0.6, cy + ry * 0.6))
    c.fill(inner, shade(colour, 1.1))
    ring = band_mask(inner, c.ellipse_mask((cx - r * 0.52, cy - ry * 0.52, cx + r * 0.52, cy + ry * 0.52)))
    c.fill(ring, (255, 255, 255), 0.8)


def mini_card(c, cx, cy, w, angle, rank, suit_ch, red):
    h = w * 1.45
    layer = Canvas(int(w * 1.9), int(h * 1.5), c.s)
    lx, ly = layer.w / 2, layer.h / 2
    box = (lx - w / 2, ly - h / 2, lx + w / 2, ly + h / 2)
    m = layer.rrect_mask(box, w * 0.1)
    layer.shadow(m, blur=w * 0.05, offset=(w * 0.02, w * 0.04), opacity=0.55)
    layer.fill(m, (120, 120, 130))
    layer.fill(layer.rrect_mask((box[0] + 1, box[1] + 1, box[2] - 1, box[3] - 1), w * 0.09), (255, 255, 255))
    ink = (206, 18, 36) if red else (22, 22, 30)
    layer.text((box[0] + w * 0.2, box[1] + w * 0.2), rank, 'condb', w * 0.3, ink)
    layer.text((lx, ly + w * 0.05), suit_ch, 'dejavu', w * 0.75, ink)
    img = layer.im.rotate(angle, resample=Image.Resampling.BICUBIC)
    c.paste_big(img, cx - layer.w / 2, cy - layer.h / 2)


def pointing_hand(c, cx, cy, s, colour=(255, 255, 255)):
    """A hand pointing down, s = height."""
    layer = Canvas(int(s * 1.2), int(s * 1.2), c.s)
    lx, ly = layer.w / 2, layer.h / 2
    mk = layer.text_mask((lx, ly), '\u261b', 'dejavu', s * 1.05)
    mk = mk.rotate(-90, center=(layer.S(lx), layer.S(ly)))
    outline = mk.filter(ImageFilter.MaxFilter(int(layer.S(s * 0.05)) | 1))
    layer.shadow(outline, blur=s * 0.04, offset=(0, s * 0.04), opacity=0.6)
    layer.fill(outline, (60, 30, 0))
    layer.fill(mk, layer.vgrad(ly - s / 2, ly + s / 2, [(0, (255, 250, 230)), (1, (250, 210, 120))]))
    c.paste_big(layer.im, cx - layer.w / 2, cy - layer.h / 2)
