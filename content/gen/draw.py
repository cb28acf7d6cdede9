"""Drawing helpers shared by every picture recipe.

Pictures are drawn on a supersampled canvas in logical units (design units) and
scaled down at the end, which gives smooth edges without per-shape antialiasing.
"""

import math

import numpy as np
from PIL import Image, ImageDraw, ImageFilter, ImageFont

LANCZOS = Image.Resampling.LANCZOS

# Font files, filled in by generate.py from the command line.
FONT_FILES = {}
_font_cache = {}


def font(kind, px):
    px = max(4, int(round(px)))
    key = (kind, px)
    if key not in _font_cache:
        _font_cache[key] = ImageFont.truetype(FONT_FILES[kind], px)
    return _font_cache[key]


# ---- colours -----------------------------------------------------------------

GOLD_STOPS = [(0.0, (255, 244, 186)), (0.35, (236, 190, 80)), (0.55, (176, 116, 26)),
              (0.8, (240, 200, 96)), (1.0, (150, 96, 20))]
FELT = (18, 112, 58)
NAVY = (14, 24, 66)


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(len(a)))


def shade(c, f):
    """f < 1 darkens, f > 1 lightens towards white."""
    if f <= 1:
        return tuple(int(v * f) for v in c[:3]) + tuple(c[3:])
    t = min(1.0, f - 1)
    return tuple(int(v + (255 - v) * t) for v in c[:3]) + tuple(c[3:])


def rgba(c, a=255):
    return tuple(c[:3]) + ((c[3],) if len(c) > 3 else (a,))


def grey(c):
    y = int(0.3 * c[0] + 0.59 * c[1] + 0.11 * c[2])
    return (y, y, y) + tuple(c[3:])


# ---- paint (full-canvas RGBA images) -------------------------------------------

def _stops_arrays(stops):
    pos = np.array([s[0] for s in stops], dtype=np.float32)
    cols = np.array([rgba(s[1]) for s in stops], dtype=np.float32)
    return pos, cols


def gradient_array(t, stops):
    """Colours for an array of positions t in 0..1."""
    pos, cols = _stops_arrays(stops)
    out = np.empty(t.shape + (4,), dtype=np.float32)
    for ch in range(4):
        out[..., ch] = np.interp(t, pos, cols[:, ch])
    return out


def to_image(arr):
    return Image.fromarray(np.clip(arr, 0, 255).astype(np.uint8), 'RGBA')


class Canvas:
    def __init__(self, w, h, ss=3, bg=(0, 0, 0, 0)):
        self.w, self.h, self.s = w, h, ss
        self.W, self.H = int(w * ss), int(h * ss)
        self.im = Image.new('RGBA', (self.W, self.H), bg)

    # coordinates
    def S(self, v):
        return v * self.s

    def B(self, box):
        return [v * self.s for v in box]

    def P(self, pts):
        return [(x * self.s, y * self.s) for x, y in pts]

    # masks
    def new_mask(self):
        return Image.new('L', (self.W, self.H), 0)

    def full(self):
        return Image.new('L', (self.W, self.H), 255)

    def rrect_mask(self, box, r, mask=None):
        m = mask or self.new_mask()
        ImageDraw.Draw(m).rounded_rectangle(self.B(box), radius=self.S(r), fill=255)
        return m

    def ellipse_mask(self, box, mask=None):
        m = mask or self.new_mask()
        ImageDraw.Draw(m).ellipse(self.B(box), fill=255)
        return m

    def poly_mask(self, pts, mask=None):
        m = mask or self.new_mask()
        ImageDraw.Draw(m).polygon(self.P(pts), fill=255)
        return m

    def circle_mask(self, cx, cy, r, mask=None):
        return self.ellipse_mask((cx - r, cy - r, cx + r, cy + r), mask)

    # paints
    def vgrad(self, y0, y1, stops):
        t = (np.arange(self.H, dtype=np.float32) / self.s - y0) / max(1e-6, (y1 - y0))
        col = gradient_array(np.clip(t, 0, 1), stops)
        return to_image(np.broadcast_to(col[:, None, :], (self.H, self.W, 4)).copy())

    def hgrad(self, x0, x1, stops):
        t = (np.arange(self.W, dtype=np.float32) / self.s - x0) / max(1e-6, (x1 - x0))
        col = gradient_array(np.clip(t, 0, 1), stops)
        return to_image(np.broadcast_to(col[None, :, :], (self.H, self.W, 4)).copy())

    def rgrad(self, cx, cy, r, stops, sx=1.0, sy=1.0):
        ys = (np.arange(self.H, dtype=np.float32) / self.s - cy) / sy
        xs = (np.arange(self.W, dtype=np.float32) / self.s - cx) / sx
        d = np.sqrt(xs[None, :] ** 2 + ys[:, None] ** 2) / r
        return to_image(gradient_array(np.clip(d, 0, 1), stops))

    def solid(self, c):
        return Image.new('RGBA', (self.W, self.H), rgba(c))

    # compositing
    def fill(self, mask, paint, opacity=1.0):
        box = mask.getbbox()
        if box is None:
            return
        mask = mask.crop(box)
        size = (box[2] - box[0], box[3] - box[1])
        if isinstance(paint, Image.Image):
            layer = paint.crop(box)
        else:
            layer = Image.new('RGBA', size, rgba(paint))
        a = np.asarray(layer.getchannel('A'), dtype=np.float32) * (np.asarray(mask, dtype=np.float32) / 255.0)
        if opacity != 1.0:
            a *= opacity
        layer.putalpha(Image.fromarray(a.astype(np.uint8), 'L'))
        self.im.alpha_composite(layer, (box[0], box[1]))

    def shadow(self, mask, blur=4, offset=(0, 3), color=(0, 0, 0), opacity=0.55):
        m = mask.filter(ImageFilter.GaussianBlur(self.S(blur))) if blur else mask
        if offset != (0, 0):
            shifted = Image.new('L', m.size, 0)
            shifted.paste(m, (int(self.S(offset[0])), int(self.S(offset[1]))))
            m = shifted
        self.fill(m, color, opacity)

    def glow(self, mask, blur, color, opacity=0.8):
        self.fill(mask.filter(ImageFilter.GaussianBlur(self.S(blur))), color, opacity)

    def paste(self, img, x, y, center=False):
        """Paste a finished picture given in logical units (scaled up to the canvas)."""
        big = img.resize((max(1, int(img.width * self.s)), max(1, int(img.height * self.s))), LANCZOS) \
            if self.s != 1 else img
        if center:
            x -= img.width / 2
            y -= img.height / 2
        self.im.alpha_composite(big.convert('RGBA'), (int(self.S(x)), int(self.S(y))))

    def paste_big(self, big, x, y):
        """Paste a picture already at canvas resolution; x, y logical top-left."""
        self.im.alpha_composite(big, (int(round(self.S(x))), int(round(self.S(y)))))

    # text
    def text_mask(self, xy, s, kind, px, anchor='mm', spacing=0, align='center', stroke=0):
        m = self.new_mask()
        d = ImageDraw.Draw(m)
        f = font(kind, self.S(px))
        if '\n' in s:
            d.multiline_text(self.P([xy])[0], s, font=f, fill=255, anchor=anchor,
                             spacing=self.S(spacing), align=align, stroke_width=int(self.S(stroke)))
        else:
            d.text(self.P([xy])[0], s, font=f, fill=255, anchor=anchor, stroke_width=int(self.S(stroke)))
        return m

    def text(self, xy, s, kind, px, fill=(255, 255, 255), anchor='mm', stroke=0, stroke_fill=(0, 0, 0),
             shadow=None, spacing=0, align='center', paint=None, glow=None):
        """Draw text. paint (an image) overrides fill; shadow=(dx, dy, blur, opacity)."""
        body = self.text_mask(xy, s, kind, px, anchor, spacing, align)
        outer = self.text_mask(xy, s, kind, px, anchor, spacing, align, stroke) if stroke else body
        if glow:
            self.glow(outer, glow[0], glow[1], glow[2])
        if shadow:
            self.shadow(outer, blur=shadow[2], offset=(shadow[0], shadow[1]), opacity=shadow[3])
        if stroke:
            self.fill(outer, stroke_fill)
        self.fill(body, paint if paint is not None else fill)

    def fit_px(self, s, kind, px, max_w, max_h=None):
        """Largest size up to px at which s fits in max_w (and max_h) logical units."""
        while px > 6:
            f = font(kind, self.S(px))
            if '\n' in s:
                box = ImageDraw.Draw(self.new_mask()).multiline_textbbox((0, 0), s, font=f)
            else:
                box = f.getbbox(s)
            w = (box[2] - box[0]) / self.s
            h = (box[3] - box[1]) / self.s
            if w <= max_w and (max_h is None or h <= max_h):
                return px
            px -= 1
        return px

    def result(self):
        if self.s == 1:
            return self.im
        return self.im.resize((self.w, self.h), LANCZOS)


# ---- shapes ------------------------------------------------------------------

def star_points(cx, cy, r_out, r_in, n=5, rot=-90):
    pts = []
    for i in range(n * 2):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + i * 180.0 / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def noise_layer(w, h, seed, amount, blur=0.0):
    """Monochrome noise as an RGBA overlay (grey with alpha), w/h in pixels."""
    rng = np.random.default_rng(seed)
    n = rng.random((h, w), dtype=np.float32)
    img = Image.fromarray((n * 255).astype(np.uint8), 'L')
    if blur:
        img = img.filter(ImageFilter.GaussianBlur(blur))
    a = np.asarray(img, dtype=np.float32) / 255.0
    out = np.zeros((h, w, 4), dtype=np.float32)
    light = a > 0.5
    out[..., :3] = np.where(light[..., None], 255, 0)
    out[..., 3] = np.abs(a - 0.5) * 2 * 255 * amount
    return to_image(out)


def gold_paint(c, y0, y1):
    return c.vgrad(y0, y1, GOLD_STOPS)


def gold_frame(c, box, r, width, inner_line=True):
    """A gold rounded frame: outer gold band with a thin dark line inside it."""
    x0, y0, x1, y1 = box
    m = c.rrect_mask(box, r)
    inner = c.rrect_mask((x0 + width, y0 + width, x1 - width, y1 - width), max(1, r - width))
    band = Image.fromarray(np.clip(np.asarray(m, np.int16) - np.asarray(inner, np.int16), 0, 255).astype(np.uint8))
    c.fill(band, gold_paint(c, y0, y1))
    if inner_line:
        w2 = max(1.0, width * 0.25)
        line_outer = inner
        line_inner = c.rrect_mask((x0 + width + w2, y0 + width + w2, x1 - width - w2, y1 - width - w2),
                                  max(1, r - width - w2))
        ln = Image.fromarray(np.clip(np.asarray(line_outer, np.int16) - np.asarray(line_inner, np.int16), 0,
                                     255).astype(np.uint8))
        c.fill(ln, (60, 30, 0), 0.7)
    return inner


def band_mask(outer, inner):
    return Image.fromarray(np.clip(np.asarray(outer, np.int16) - np.asarray(inner, np.int16), 0, 255).astype(np.uint8))


def gloss(c, box, r, strength=0.45):
    """Glossy highlight over the upper half of a rounded box."""
    x0, y0, x1, y1 = box
    h = y1 - y0
    m = c.rrect_mask((x0 + 3, y0 + 2, x1 - 3, y0 + h * 0.52), max(1, r - 2))
    c.fill(m, c.vgrad(y0, y0 + h * 0.55, [(0, (255, 255, 255, int(255 * strength))),
                                          (1, (255, 255, 255, int(255 * strength * 0.12)))]))
