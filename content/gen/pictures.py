"""Recipes of every picture of the pack except the cards and the promotion pictures.

Each recipe takes the picture's size (from the manifest) and returns an RGBA image.
"""

import math

import numpy as np
from PIL import Image, ImageDraw, ImageFilter

import art
from draw import Canvas, band_mask, gloss, gold_frame, gold_paint, noise_layer, shade, star_points
from widgets import (close_button, glossy_button, gold_word, heading, led_display, panel, round_button, sym_chat,
                     sym_gear, sym_glyph, sym_star)

RECIPES = {}


def recipe(*names):
    def deco(fn):
        for n in names:
            RECIPES[n] = fn
        return fn
    return deco


def button_set(names, word, palette, **kw):
    """Register normal, pressed (and disabled) pictures of one worded button."""
    states = ['normal', 'pressed', 'disabled']
    for name, state in zip(names, states):
        RECIPES[name] = (lambda st: lambda w, h: glossy_button(w, h, word, palette, st, **kw))(state)


# ---- portrait table --------------------------------------------------------------

@recipe('gamebg.png')
def gamebg(w, h):
    c = art.felt(w, h, seed=11)
    art.suit_watermark(c, step=130, alpha=0.045, colour=(0, 0, 0), px=54)
    # a faint gold pinstripe oval, like the print on a casino table
    m = c.new_mask()
    d = ImageDraw.Draw(m)
    d.ellipse((-w * 0.25, h * 0.1, w * 1.25, h * 0.95), outline=255, width=3)
    d.ellipse((-w * 0.22, h * 0.115, w * 1.22, h * 0.935), outline=255, width=1)
    c.fill(m, (250, 214, 120), 0.16)
    art.vignette(c, 0.6)
    return c.result()


@recipe('banner.png')
def banner(w, h):
    c = Canvas(w, h, ss=2)
    face = c.new_mask()
    ImageDraw.Draw(face).rectangle(c.B((0, 0, w, h - 22)), fill=255)
    c.fill(face, c.vgrad(0, h - 22, [(0, (120, 8, 20)), (0.6, (70, 4, 14)), (1, (30, 0, 6))]))
    rays = Canvas(w, h, ss=2)
    art.rays(rays, w / 2, h * 0.2, 40, (255, 200, 120), 0.12, length=900)
    c.fill(face, rays.im)
    # gold rail with a scalloped lower edge
    rail = c.new_mask()
    ImageDraw.Draw(rail).rectangle(c.B((0, h - 22, w, h - 10)), fill=255)
    for i in range(0, w + 40, 40):
        c.ellipse_mask((i - 20, h - 22, i + 20, h - 2), rail)
    c.fill(rail, gold_paint(c, h - 22, h - 2))
    # marquee bulbs along the top and the rail
    for y, step in ((9, 32), (h - 16, 40)):
        for i in range(16 if y < 20 else 0, w, step):
            bx = i + (step / 2 if y > 20 else 0)
            bulb = c.circle_mask(bx, y, 4.2)
            c.glow(bulb, 5, (255, 220, 120), 0.9)
            c.fill(bulb, (255, 250, 220))
    return c.result()


@recipe('zendreltext.png')
def zendreltext(w, h):
    return gold_word(w, h, 'Zendrel', 'script', glow=(6, (255, 120, 40), 0.5))


def monitor(w, h, r=26, bezel=16):
    c = Canvas(w, h, ss=2)
    box = (2, 2, w - 2, h - 4)
    outer = c.rrect_mask(box, r)
    c.shadow(outer, blur=5, offset=(0, 4), opacity=0.7)
    inner = gold_frame(c, box, r, 6)
    ib = (8, 8, w - 8, h - 10)
    c.fill(inner, c.vgrad(ib[1], ib[3], [(0, (40, 40, 48)), (1, (10, 10, 14))]))
    gb = (ib[0] + bezel - 6, ib[1] + bezel - 6, ib[2] - bezel + 6, ib[3] - bezel + 6)
    glass = c.rrect_mask(gb, r - 10)
    c.fill(glass, c.rgrad(w / 2, h * 0.45, max(w, h) * 0.65, [(0, (22, 50, 120)), (0.7, (10, 24, 70)),
                                                               (1, (4, 8, 30))], sy=0.6))
    grid = c.new_mask()
    d = ImageDraw.Draw(grid)
    for x in range(0, w, 20):
        d.line([(c.S(x), 0), (c.S(x), c.H)], fill=255, width=1)
    for y in range(0, h, 20):
        d.line([(0, c.S(y)), (c.W, c.S(y))], fill=255, width=1)
    grid = Image.fromarray((np.asarray(grid, np.float32) * np.asarray(glass, np.float32) / 255).astype(np.uint8))
    c.fill(grid, (120, 170, 255), 0.08)
    edge = band_mask(glass, c.rrect_mask((gb[0] + 6, gb[1] + 6, gb[2] - 6, gb[3] - 6), r - 14))
    c.fill(edge.filter(ImageFilter.GaussianBlur(c.S(4))), (0, 0, 0), 0.6)
    return c.result()


def shine(w, h, r=26):
    c = Canvas(w, h, ss=2)
    gb = (12, 12, w - 12, h - 14)
    glass = c.rrect_mask(gb, r - 10)
    band = c.poly_mask([(gb[0], gb[1]), (gb[0] + w * 0.32, gb[1]), (gb[0] + w * 0.12, gb[3]), (gb[0], gb[3])])
    band = Image.fromarray((np.asarray(band, np.float32) * np.asarray(glass, np.float32) / 255).astype(np.uint8))
    c.fill(band.filter(ImageFilter.GaussianBlur(c.S(10))), (255, 255, 255), 0.10)
    top = c.rrect_mask((gb[0] + 4, gb[1] + 2, gb[2] - 4, gb[1] + (gb[3] - gb[1]) * 0.18), r - 12)
    c.fill(top, c.vgrad(gb[1], gb[1] + (gb[3] - gb[1]) * 0.18, [(0, (255, 255, 255, 70)), (1, (255, 255, 255, 0))]))
    return c.result()


@recipe('screen.png')
def screen(w, h):
    return monitor(w, h)


@recipe('screenshine.png')
def screenshine(w, h):
    return shine(w, h)


RECIPES['lock.png'] = lambda w, h: glossy_button(w, h, 'HELD', 'gold', 'normal')
RECIPES['lockdisable.png'] = lambda w, h: glossy_button(w, h, 'HELD', 'gold', 'disabled')
RECIPES['unlock.png'] = lambda w, h: glossy_button(w, h, 'HOLD', 'navy', 'normal')
RECIPES['unlockdisable.png'] = lambda w, h: glossy_button(w, h, 'HOLD', 'navy', 'disabled')


@recipe('bottompanel.png')
def bottompanel(w, h):
    c = Canvas(w, h, ss=1)
    c.fill(c.full(), c.vgrad(0, h, [(0, (20, 24, 50)), (0.15, (12, 14, 34)), (1, (4, 4, 14))]))
    art.suit_watermark(c, step=90, alpha=0.04, colour=(255, 220, 160), px=34)
    c.im.alpha_composite(noise_layer(w, h, 21, 0.05, blur=0.8))
    top = c.new_mask()
    ImageDraw.Draw(top).rectangle((0, 0, w, 8), fill=255)
    c.fill(top, gold_paint(c, 0, 8))
    ImageDraw.Draw(top).rectangle((0, 0, w, 12), fill=255)
    glow = c.new_mask()
    ImageDraw.Draw(glow).rectangle((0, 8, w, 24), fill=255)
    c.fill(glow.filter(ImageFilter.GaussianBlur(6)), (255, 200, 90), 0.25)
    return c.result()


RECIPES['gamedisplay.png'] = lambda w, h: led_display(w, h)
RECIPES['paiddisplay.png'] = lambda w, h: led_display(w, h)
RECIPES['betdisplay.png'] = lambda w, h: led_display(w, h)
RECIPES['creditdisplay.png'] = lambda w, h: led_display(w, h)

RECIPES['star.png'] = lambda w, h: round_button(w, sym_star, 'purple')
RECIPES['setting4.png'] = lambda w, h: round_button(w, sym_gear, 'navy')
RECIPES['help4.png'] = lambda w, h: round_button(w, sym_glyph('?', 'sansb', 1.15, 0.02), 'teal')
RECIPES['chat4.png'] = lambda w, h: round_button(w, sym_chat, 'orange')

button_set(['cashout.png', 'cashoutpress.png', 'cashoutdisabled.png'], 'CASH OUT', 'green')
button_set(['bet.png', 'betpressed.png', 'betdisabled.png'], 'BET', 'blue')
button_set(['betmax.png', 'betmaxpressed.png', 'betmaxdisabled.png'], 'BET MAX', 'red')
button_set(['deal.png', 'dealpressed.png', 'dealdisabled.png'], 'DEAL', 'gold')
button_set(['doublebet.png', 'doublebetpressed.png', 'doublebetdisabled.png'], 'DOUBLE BET', 'purple')

# ---- landscape table ---------------------------------------------------------------


@recipe('landscape/bg.png')
def landscape_bg(w, h):
    c = art.felt(w, h, seed=12, cy=0.5)
    art.suit_watermark(c, step=130, alpha=0.045, colour=(0, 0, 0), px=54)
    art.vignette(c, 0.6)
    return c.result()


@recipe('landscape/machine.png')
def machine(w, h):
    c = Canvas(w, h, ss=2)
    box = (4, 4, w - 4, h - 6)
    body = c.rrect_mask(box, 40)
    c.shadow(body, blur=8, offset=(0, 6), opacity=0.7)
    inner = gold_frame(c, box, 40, 10)
    c.fill(inner, c.hgrad(0, w, [(0, (60, 4, 14)), (0.5, (150, 14, 34)), (1, (60, 4, 14))]))
    # marquee on top
    mq = (30, 24, w - 30, 150)
    m = c.rrect_mask(mq, 22)
    c.fill(m, c.vgrad(mq[1], mq[3], [(0, (30, 10, 40)), (1, (10, 2, 16))]))
    c.fill(band_mask(m, c.rrect_mask((mq[0] + 4, mq[1] + 4, mq[2] - 4, mq[3] - 4), 18)), gold_paint(c, mq[1], mq[3]))
    c.text((w / 2, (mq[1] + mq[3]) / 2), 'Zendrel', 'script', 84, paint=gold_paint(c, mq[1] + 20, mq[3] - 20),
           stroke=2, stroke_fill=(90, 14, 14), glow=(6, (255, 120, 40), 0.5))
    for i in range(14):
        x = mq[0] + 16 + i * (mq[2] - mq[0] - 32) / 13
        for y in (mq[1] - 9, mq[3] + 9):
            b = c.circle_mask(x, y, 4)
            c.glow(b, 4, (255, 220, 120), 0.9)
            c.fill(b, (255, 250, 220))
    # recess behind the monitor and the button deck
    rec = (34, 180, w - 34, 450)
    c.fill(c.rrect_mask(rec, 24), (10, 0, 4), 0.8)
    deck = (24, 560, w - 24, h - 40)
    dm = c.rrect_mask(deck, 20)
    c.fill(dm, c.vgrad(deck[1], deck[3], [(0, (40, 40, 50)), (1, (10, 10, 14))]))
    c.fill(band_mask(dm, c.rrect_mask((deck[0] + 3, deck[1] + 3, deck[2] - 3, deck[3] - 3), 18)),
           gold_paint(c, deck[1], deck[3]))
    gloss(c, box, 40, 0.12)
    return c.result()


RECIPES['landscape/moniterbase.png'] = lambda w, h: monitor(w, h, r=20, bezel=12)
RECIPES['landscape/monitershine.png'] = lambda w, h: shine(w, h, r=20)
RECIPES['landscape/bhold3.png'] = lambda w, h: glossy_button(w, h, 'HOLD', 'gold', 'normal')
RECIPES['landscape/bhold2.png'] = lambda w, h: glossy_button(w, h, 'HOLD', 'gold', 'pressed')
RECIPES['landscape/bcash1.png'] = lambda w, h: glossy_button(w, h, 'CASH OUT', 'green', 'normal')
RECIPES['landscape/bcash2.png'] = lambda w, h: glossy_button(w, h, 'CASH OUT', 'green', 'pressed')
RECIPES['landscape/bbet3.png'] = lambda w, h: glossy_button(w, h, 'BET', 'blue', 'normal')
RECIPES['landscape/bbet2.png'] = lambda w, h: glossy_button(w, h, 'BET', 'blue', 'pressed')
RECIPES['landscape/bbetmax3.png'] = lambda w, h: glossy_button(w, h, 'BET MAX', 'red', 'normal')
RECIPES['landscape/bbetmax2.png'] = lambda w, h: glossy_button(w, h, 'BET MAX', 'red', 'pressed')
RECIPES['landscape/bdeal3.png'] = lambda w, h: glossy_button(w, h, 'DEAL', 'gold', 'normal')
RECIPES['landscape/bdeal2.png'] = lambda w, h: glossy_button(w, h, 'DEAL', 'gold', 'pressed')
button_set(['landscape/doublebet.png', 'landscape/doublebetpressed.png', 'landscape/doublebetdisabled.png'],
           'DOUBLE BET', 'purple')
RECIPES['landscape/display.png'] = lambda w, h: led_display(w, h)
RECIPES['landscape/setting5.png'] = lambda w, h: round_button(w, sym_gear, 'navy')
RECIPES['landscape/star5.png'] = lambda w, h: round_button(w, sym_star, 'purple')
RECIPES['landscape/feedback5.png'] = lambda w, h: round_button(w, sym_chat, 'orange')


def sym_share(c, cx, cy, r, col):
    m = c.new_mask()
    d = ImageDraw.Draw(m)
    pts = [(cx + r * 0.36, cy - r * 0.4), (cx - r * 0.36, cy), (cx + r * 0.36, cy + r * 0.4)]
    d.line(c.P([pts[0], pts[1], pts[2]]), fill=255, width=int(c.S(r * 0.1)))
    for p in pts:
        c.circle_mask(p[0], p[1], r * 0.19, m)
    c.shadow(m, blur=2, offset=(0, 2), opacity=0.5)
    c.fill(m, col)


RECIPES['landscape/fbimage.png'] = lambda w, h: round_button(w, sym_share, 'blue')

# ---- loading screen and main menu -------------------------------------------------------


@recipe('menuback.jpg')
def menuback(w, h):
    c = art.dark_casino(w, h, seed=31)
    return c.result()


def logo(w, h, sub='VIDEO POKER'):
    c = Canvas(w, h)
    title_h = h * 0.68
    px = c.fit_px('Zendrel', 'script', title_h * 1.05, w * 0.96, title_h)
    cy = title_h * 0.52
    c.text((w / 2, cy), 'Zendrel', 'script', px, paint=gold_paint(c, cy - px * 0.42, cy + px * 0.42), stroke=3.5,
           stroke_fill=(90, 12, 16), shadow=(0, 4, 4, 0.7), glow=(8, (255, 110, 30), 0.55))
    # ribbon with the subtitle
    rb = (w * 0.16, h * 0.72, w * 0.84, h * 0.96)
    m = c.rrect_mask(rb, 6)
    c.shadow(m, blur=3, offset=(0, 3), opacity=0.6)
    c.fill(m, c.vgrad(rb[1], rb[3], [(0, (220, 40, 48)), (1, (120, 6, 18))]))
    c.fill(band_mask(m, c.rrect_mask((rb[0] + 2.5, rb[1] + 2.5, rb[2] - 2.5, rb[3] - 2.5), 4)),
           gold_paint(c, rb[1], rb[3]))
    spx = c.fit_px(sub, 'display', (rb[3] - rb[1]) * 0.8, (rb[2] - rb[0]) * 0.86)
    c.text((w / 2, (rb[1] + rb[3]) / 2 + 1), sub, 'display', spx, (255, 246, 220), stroke=1.5,
           stroke_fill=(80, 0, 0))
    for sx in (-1, 1):
        for k, ch in enumerate(('\u2660', '\u2665')):
            x = w / 2 + sx * (rb[2] - rb[0]) * (0.5 + 0.08 + k * 0.09)
            c.text((x, (rb[1] + rb[3]) / 2), ch, 'dejavu', (rb[3] - rb[1]) * 0.7,
                   (255, 230, 160) if k == 0 else (255, 90, 90), stroke=1, stroke_fill=(40, 0, 0))
    return c.result()


RECIPES['zendrel.png'] = lambda w, h: logo(w, h)


@recipe('loadingbg.png')
def loadingbg(w, h):
    c = art.dark_casino(w, h, seed=41, top=(20, 70, 40), bottom=(4, 16, 20))
    art.rays(c, w / 2, h * 0.42, 36, (255, 220, 150), 0.16, length=1400)
    # fanned cards and chips under the title
    for k, (rank, suit, red) in enumerate((('10', '\u2660', False), ('J', '\u2665', True), ('Q', '\u2663', False),
                                            ('K', '\u2666', True), ('A', '\u2660', False))):
        angle = 24 - k * 12
        art.mini_card(c, w / 2 + (k - 2) * 62, h * 0.56 + abs(k - 2) * 12, 130, angle, rank, suit, red)
    for k, col in enumerate(((200, 20, 30), (20, 60, 170), (20, 130, 60), (30, 30, 36))):
        for j in range(4 - k % 2):
            art.chip(c, w * 0.18 + k * 40 + (k // 2) * 360, h * 0.74 - j * 11, 40, col, tilt=0.55)
    c.paste(logo(560, 262), w / 2, h * 0.26, center=True)
    return c.result()


def loading_frame(w, h, lit):
    c = Canvas(w, h)
    px = c.fit_px('LOADING', 'display', h * 0.4, w * 0.9)
    c.text((w / 2, h * 0.22), 'LOADING', 'display', px, paint=gold_paint(c, h * 0.1, h * 0.45), stroke=1.5,
           stroke_fill=(60, 20, 0), shadow=(0, 2, 2, 0.6))
    cols = [(200, 20, 30), (20, 70, 190), (20, 140, 60), (240, 170, 20)]
    for k in range(4):
        cx = w / 2 + (k - 1.5) * h * 0.62
        r = h * 0.23 if k == lit else h * 0.18
        cy = h * 0.72 - (h * 0.04 if k == lit else 0)
        if k == lit:
            c.glow(c.circle_mask(cx, cy, r * 1.1), r * 0.5, (255, 230, 150), 0.9)
        art.chip(c, cx, cy, r, cols[k] if k == lit else shade(cols[k], 0.45))
    return c.result()


for _k in range(4):
    RECIPES['loading%d.png' % (_k + 1)] = (lambda k: lambda w, h: loading_frame(w, h, k))(_k)


@recipe('logoicon.png')
def logoicon(w, h):
    """The pack's 140-unit logo; the program's icons are drawn by it at each of their sizes."""
    s = w / 140
    # Small icons are drawn on a finer grid, so their few pixels are averaged from more.
    c = Canvas(w, h, ss=max(3, math.ceil(420 / w)))
    box = (4 * s, 4 * s, w - 4 * s, h - 6 * s)
    m = c.rrect_mask(box, w * 0.22)
    c.shadow(m, blur=3 * s, offset=(0, 3 * s), opacity=0.6)
    inner = gold_frame(c, box, w * 0.22, max(1.0, 5 * s), inner_line=False)
    c.fill(inner, c.rgrad(w / 2, h * 0.4, w * 0.7, [(0, (40, 160, 80)), (1, (6, 70, 34))]))
    art.mini_card(c, w * 0.4, h * 0.47, w * 0.38, 14, 'A', '\u2660', False)
    art.mini_card(c, w * 0.6, h * 0.45, w * 0.38, -10, 'K', '\u2665', True)
    art.chip(c, w * 0.72, h * 0.74, w * 0.15, (200, 20, 30), tilt=0.5)
    gloss(c, (box[0] + 5 * s, box[1] + 5 * s, box[2] - 5 * s, box[3] - 5 * s), w * 0.2, 0.3)
    return c.result()


button_set(['play3.png', 'playpress3.png'], 'PLAY', 'green')
button_set(['leaderboard3.png', 'leaderboardpress3.png'], 'LEADERBOARD', 'blue')
button_set(['setting.png', 'settingpressed.png'], 'SETTINGS', 'purple')
button_set(['support3.png', 'supportpress3.png'], 'SUPPORT', 'teal')
button_set(['help3.png', 'helppress3.png'], 'HELP', 'orange')
button_set(['moregame3.png', 'moregamepress3.png'], 'MORE GAMES', 'red')


def sym_trophy(c, cx, cy, r, col):
    art.trophy(c, cx, cy + r * 0.02, r * 1.25)


@recipe('achivmentnew.png')
def achivmentnew(w, h):
    return round_button(w, sym_trophy, 'navy')


def sym_like(c, cx, cy, r, col):
    c.text((cx, cy - r * 0.14), '\u2665', 'dejavu', r * 1.0, (255, 70, 90), stroke=1.5, stroke_fill=(255, 255, 255),
           shadow=(0, 2, 2, 0.5))
    c.text((cx, cy + r * 0.5), 'LIKE', 'display', r * 0.5, col, stroke=1, stroke_fill=(0, 0, 60))


RECIPES['fblike.png'] = lambda w, h: round_button(w, sym_like, 'blue')

# ---- options screen and choice lists ----------------------------------------------------

RECIPES['txtgametype.png'] = lambda w, h: heading(w, h, 'GAME TYPE')
RECIPES['txtcardtype.png'] = lambda w, h: heading(w, h, 'CARD BACK')
RECIPES['theme.png'] = lambda w, h: heading(w, h, 'THEME')
RECIPES['txtsidegame.png'] = lambda w, h: heading(w, h, 'SIDE GAME')


@recipe('strip.png')
def strip(w, h):
    c = Canvas(w, h, ss=1)
    c.fill(c.full(), c.vgrad(0, h, [(0, (0, 0, 0, 120)), (0.5, (10, 14, 40, 170)), (1, (0, 0, 0, 120))]))
    for y in (2, h - 5):
        m = c.new_mask()
        ImageDraw.Draw(m).rectangle((0, y, w, y + 3), fill=255)
        c.fill(m, gold_paint(c, y, y + 3))
    return c.result()


@recipe('itembg.png')
def itembg(w, h):
    return panel(w, h, 'cream', r=18, frame=6, seed=5, inset=3)


def game_type_word(w, h, word, sub):
    c = Canvas(w, h)
    px = c.fit_px(word, 'display', h * 0.6, w * 0.92)
    c.text((w / 2, h * 0.36), word, 'display', px, paint=c.vgrad(h * 0.1, h * 0.6, [(0, (230, 40, 50)),
                                                                                  (1, (130, 0, 16))]),
           stroke=1.5, stroke_fill=(255, 236, 170), shadow=(0, 2, 1.5, 0.35))
    spx = c.fit_px(sub, 'sansb', h * 0.2, w * 0.92)
    c.text((w / 2, h * 0.8), sub, 'sansb', spx, (40, 30, 20))
    return c.result()


RECIPES['txtclassic.png'] = lambda w, h: game_type_word(w, h, 'CLASSIC', 'ANY PAIR PAYS')
RECIPES['txtjacks.png'] = lambda w, h: game_type_word(w, h, 'JACKS OR BETTER', 'PAIR OF JACKS PAYS')
RECIPES['txtbonus.png'] = lambda w, h: game_type_word(w, h, 'BONUS POKER', 'FOUR ACES PAY 80')
RECIPES['txtdoublebonus.png'] = lambda w, h: game_type_word(w, h, 'DOUBLE DOUBLE BONUS', 'ACES WITH A KICKER PAY 400')
RECIPES['txtdeuces.png'] = lambda w, h: game_type_word(w, h, 'DEUCES WILD', 'EVERY TWO IS WILD')
RECIPES['txtjoker.png'] = lambda w, h: game_type_word(w, h, 'JOKER POKER', 'THE JOKER IS WILD')


def tick(c, cx, cy, r, col, width=0.2):
    m = c.new_mask()
    d = ImageDraw.Draw(m)
    pts = [(cx - r * 0.5, cy + r * 0.02), (cx - r * 0.12, cy + r * 0.4), (cx + r * 0.55, cy - r * 0.42)]
    d.line(c.P(pts), fill=255, width=int(c.S(r * width)), joint='curve')
    for p in (pts[0], pts[2]):
        c.circle_mask(p[0], p[1], r * width / 2, m)
    c.shadow(m, blur=r * 0.06, offset=(0, r * 0.05), opacity=0.5)
    c.fill(m, col)


@recipe('ticketcheck.png')
def ticketcheck(w, h):
    return round_button(w, lambda c, cx, cy, r, col: tick(c, cx, cy, r, col, 0.24), 'green')


def sym_video(c, cx, cy, r, col):
    m = c.poly_mask([(cx - r * 0.28, cy - r * 0.5), (cx + r * 0.45, cy - r * 0.12), (cx - r * 0.28, cy + r * 0.26)])
    c.shadow(m, blur=2, offset=(0, 2), opacity=0.5)
    c.fill(m, col)
    c.text((cx, cy + r * 0.58), '+20', 'display', r * 0.5, (255, 240, 160), stroke=1, stroke_fill=(80, 0, 0))


RECIPES['sidegamevideoad.png'] = lambda w, h: round_button(w, sym_video, 'red')


def checkbox(w, h, ticked):
    c = Canvas(w, h)
    box = (4, 4, w - 4, h - 6)
    m = c.rrect_mask(box, w * 0.2)
    c.shadow(m, blur=2, offset=(0, 2), opacity=0.6)
    inner = gold_frame(c, box, w * 0.2, 4, inner_line=False)
    c.fill(inner, c.vgrad(box[1], box[3], [(0, (10, 14, 30)), (1, (40, 50, 90))]))
    if ticked:
        tick(c, w / 2, h / 2 - 1, w * 0.42, (90, 240, 90), 0.26)
    return c.result()


RECIPES['gui/chekbox.png'] = lambda w, h: checkbox(w, h, False)
RECIPES['gui/chekboxnonfocus.png'] = lambda w, h: checkbox(w, h, True)

button_set(['playnew.png', 'playnewselected.png'], 'PLAY', 'green')
button_set(['buysidegame.png', 'buysidegamefocus.png', 'buysidegamedisabled.png'], 'BUY SIDE GAMES',
           'orange')


@recipe('referralbonus.png')
def referralbonus(w, h):
    c = Canvas(w, h)
    c.glow(c.circle_mask(w / 2, h * 0.5, w * 0.4), w * 0.08, (255, 220, 120), 0.6)
    art.gift_box(c, w / 2, h * 0.46, w * 0.62, colour=(30, 110, 210))
    rb = (w * 0.08, h * 0.72, w * 0.92, h * 0.94)
    m = c.rrect_mask(rb, 8)
    c.shadow(m, blur=3, offset=(0, 3), opacity=0.6)
    c.fill(m, c.vgrad(rb[1], rb[3], [(0, (230, 40, 48)), (1, (120, 6, 18))]))
    c.fill(band_mask(m, c.rrect_mask((rb[0] + 3, rb[1] + 3, rb[2] - 3, rb[3] - 3), 6)), gold_paint(c, rb[1], rb[3]))
    c.text((w / 2, (rb[1] + rb[3]) / 2 + 1), 'BONUS', 'display', (rb[3] - rb[1]) * 0.8, (255, 246, 220), stroke=2,
           stroke_fill=(80, 0, 0))
    return c.result()


@recipe('chatnoti.png')
def chatnoti(w, h):
    c = Canvas(w, h)
    m = c.circle_mask(w / 2, h / 2, w / 2 - 1.5)
    c.shadow(m, blur=1, offset=(0, 1), opacity=0.6)
    c.fill(m, (255, 255, 255))
    c.fill(c.circle_mask(w / 2, h / 2, w / 2 - 3.5), c.vgrad(0, h, [(0, (255, 90, 80)), (1, (180, 0, 10))]))
    return c.result()


# ---- dialogs ----------------------------------------------------------------------------

RECIPES['dlgbg.png'] = lambda w, h: panel(w, h, 'felt', r=40, frame=14, seed=7)
RECIPES['dlgbg1.png'] = lambda w, h: panel(w, h, 'felt', r=32, frame=12, seed=8)
RECIPES['closebutton.png'] = lambda w, h: close_button(w, 'red')


@recipe('rules.png')
def rules(w, h):
    base = panel(w, h, 'navy', r=36, frame=12, seed=9)
    c = Canvas(w, h, ss=2)
    c.paste(base, 0, 0)
    gold = (255, 214, 110)
    white = (246, 246, 250)
    c.text((w / 2 - 20, 58), 'HOW TO PLAY', 'display', 54, paint=gold_paint(c, 34, 82), stroke=2,
           stroke_fill=(60, 10, 0), shadow=(0, 2, 2, 0.6))
    c.text((w / 2, 108), 'Set your BET, press DEAL, tap the cards to HOLD,\nthen press DEAL again to draw.',
           'sansb', 19, white, spacing=4)
    # paytable
    top = 150
    row_h = 32
    x_hand, x_classic, x_jacks = 60, 468, 600
    tb = (40, top, w - 40, top + row_h * 11 + 8)
    m = c.rrect_mask(tb, 14)
    c.fill(m, (0, 0, 0), 0.35)
    c.fill(band_mask(m, c.rrect_mask((tb[0] + 2, tb[1] + 2, tb[2] - 2, tb[3] - 2), 12)), gold_paint(c, tb[1], tb[3]))
    c.text((x_hand, top + 22), 'HAND  (pays x BET)', 'sansb', 19, gold, anchor='lm')
    c.text((x_classic, top + 22), 'CLASSIC', 'sansb', 19, gold)
    c.text((x_jacks, top + 22), 'JACKS OR\nBETTER', 'sansb', 14, gold, spacing=0)
    rows = [('Royal Flush', '250', '250'), ('Straight Flush', '50', '50'), ('4 of A Kind', '20', '20'),
            ('Full House', '15', '15'), ('Flush', '8', '8'), ('Straight', '7', '7'), ('3 of A Kind', '6', '6'),
            ('Two Pair', '5', '5'), ('Pair of Jacks or better', '2', '2'), ('Pair of Twos to Tens', '2', '-')]
    for i, (name, a, b) in enumerate(rows):
        y = top + row_h * (i + 1) + 22
        if i % 2 == 0:
            c.fill(c.rrect_mask((tb[0] + 6, y - row_h / 2, tb[2] - 6, y + row_h / 2), 6), (255, 255, 255), 0.06)
        c.text((x_hand, y), name, 'sansb', 21, white, anchor='lm')
        c.text((x_classic, y), a, 'sansb', 22, gold)
        c.text((x_jacks, y), b, 'sansb', 22, gold)
    y = tb[3] + 34
    c.text((w / 2 - 20, y), 'SIDE GAMES', 'display', 38, paint=gold_paint(c, y - 18, y + 18), stroke=1.5,
           stroke_fill=(60, 10, 0))
    body = ('SUPER SIX: costs 1/4 of the bet. After the draw it pays\n'
            'total bet x the number of Sixes in the hand.\n'
            'DOUBLE: after the first deal, double your bet for one\n'
            'side game, then draw. The bet is halved again afterwards.')
    c.text((62, y + 28), body, 'sans', 18.5, white, anchor='la', align='left', spacing=5)
    return c.result()


@recipe('gui/Trackslider.png')
def trackslider(w, h):
    c = Canvas(w, h)
    box = (2, 4, w - 2, h - 4)
    m = c.rrect_mask(box, (box[3] - box[1]) / 2)
    c.fill(m, gold_paint(c, box[1], box[3]))
    inner = c.rrect_mask((box[0] + 2, box[1] + 2, box[2] - 2, box[3] - 2), (box[3] - box[1]) / 2 - 2)
    c.fill(inner, c.vgrad(box[1], box[3], [(0, (4, 6, 16)), (1, (40, 44, 70))]))
    return c.result()


@recipe('gui/Progressslider.png')
def progressslider(w, h):
    c = Canvas(w, h)
    box = (4, 6, w - 4, h - 6)
    m = c.rrect_mask(box, (box[3] - box[1]) / 2)
    c.fill(m, c.vgrad(box[1], box[3], [(0, (150, 255, 120)), (0.5, (40, 190, 60)), (1, (10, 110, 30))]))
    gloss(c, box, (box[3] - box[1]) / 2, 0.5)
    return c.result()


@recipe('gui/Thumbslider.png')
def thumbslider(w, h):
    c = Canvas(w, h)
    m = c.circle_mask(w / 2, h / 2 - 1, w / 2 - 3)
    c.shadow(m, blur=2, offset=(0, 2), opacity=0.6)
    c.fill(m, gold_paint(c, 0, h))
    inner = c.circle_mask(w / 2, h / 2 - 1, w / 2 - 8)
    c.fill(inner, c.vgrad(0, h, [(0, (255, 255, 255)), (1, (190, 196, 210))]))
    gloss(c, (8, 6, w - 8, h - 8), w / 2 - 8, 0.4)
    return c.result()


RECIPES['yes.png'] = lambda w, h: glossy_button(w, h, 'YES', 'green')
RECIPES['no.png'] = lambda w, h: glossy_button(w, h, 'NO', 'red')

# ---- achievements ------------------------------------------------------------------------

RECIPES['achievementtext.png'] = lambda w, h: heading(w, h, 'ACHIEVEMENTS')


@recipe('achievestrip1.png')
def achievestrip1(w, h):
    # Mid-tone face: the row shows a white title and a black count on it.
    c = Canvas(w, h, ss=2)
    box = (2, 4, w - 2, h - 6)
    m = c.rrect_mask(box, 22)
    c.shadow(m, blur=3, offset=(0, 3), opacity=0.6)
    inner = gold_frame(c, box, 22, 4, inner_line=False)
    c.fill(inner, c.vgrad(box[1], box[3], [(0, (52, 150, 96)), (1, (30, 128, 76))]))
    gloss(c, box, 22, 0.14)
    return c.result()


@recipe('achievestrip2.png')
def achievestrip2(w, h):
    c = Canvas(w, h)
    cx, cy, r = w / 2 + 8, h / 2 - 1, min(w, h) / 2 - 12
    m = c.circle_mask(cx, cy, r)
    c.shadow(m, blur=3, offset=(0, 3), opacity=0.6)
    c.fill(m, gold_paint(c, cy - r, cy + r))
    c.fill(c.circle_mask(cx, cy, r - 6), c.rgrad(cx, cy - r * 0.3, r * 1.2, [(0, (50, 70, 160)), (1, (10, 16, 60))]))
    art.trophy(c, cx, cy + 2, r * 1.25)
    return c.result()


@recipe('achievestrip3.png')
def achievestrip3(w, h):
    c = Canvas(w, h)
    box = (2, 3, w - 2, h - 3)
    m = c.rrect_mask(box, (box[3] - box[1]) / 2)
    c.fill(m, gold_paint(c, box[1], box[3]))
    c.fill(c.rrect_mask((box[0] + 3, box[1] + 3, box[2] - 3, box[3] - 3), (box[3] - box[1]) / 2 - 3),
           c.vgrad(box[1], box[3], [(0, (4, 6, 16)), (1, (36, 40, 66))]))
    return c.result()


@recipe('achievestrip4.png')
def achievestrip4(w, h):
    c = Canvas(w, h)
    box = (5, 6, w - 5, h - 6)
    m = c.rrect_mask(box, (box[3] - box[1]) / 2)
    c.fill(m, c.vgrad(box[1], box[3], [(0, (255, 246, 150)), (0.5, (250, 180, 30)), (1, (190, 100, 0))]))
    gloss(c, box, (box[3] - box[1]) / 2, 0.5)
    return c.result()


# ---- bonus chooser and gift box -----------------------------------------------------------


@recipe('bonus/bonusbg.png')
def bonusbg(w, h):
    c = Canvas(w, h, ss=1)
    c.fill(c.full(), (0, 0, 10), 0.62)
    art.rays(c, w / 2, h / 2, 30, (255, 210, 120), 0.22, length=1400)
    art.sparkles(c, 40, 51, colour=(255, 236, 170), size=(2, 6), alpha=0.7)
    return c.result()


RECIPES['bonus/pop-bg.png'] = lambda w, h: panel(w, h, 'cream', r=40, frame=14, seed=10)
RECIPES['bonus/close-nor.png'] = lambda w, h: close_button(w, 'red', 'normal')
RECIPES['bonus/close-focus.png'] = lambda w, h: close_button(w, 'red', 'pressed')


def small_wheel(c, cx, cy, r):
    cols = [(200, 20, 30), (20, 60, 170), (120, 30, 150), (30, 150, 60)]
    c.fill(c.circle_mask(cx, cy, r), gold_paint(c, cy - r, cy + r))
    for k in range(8):
        seg = c.new_mask()
        ImageDraw.Draw(seg).pieslice(c.B((cx - r * 0.86, cy - r * 0.86, cx + r * 0.86, cy + r * 0.86)),
                                     k * 45 - 90, k * 45 - 45, fill=255)
        c.fill(seg, cols[k % 4])
    c.fill(c.circle_mask(cx, cy, r * 0.22), gold_paint(c, cy - r * 0.22, cy + r * 0.22))
    for k in range(12):
        a = 2 * math.pi * k / 12
        b = c.circle_mask(cx + r * 0.93 * math.cos(a), cy + r * 0.93 * math.sin(a), r * 0.04)
        c.fill(b, (255, 252, 230))
    c.fill(c.poly_mask([(cx - r * 0.12, cy - r * 1.02), (cx + r * 0.12, cy - r * 1.02), (cx, cy - r * 0.72)]),
           (230, 20, 30))


@recipe('bonus/wheelicon.png')
def wheelicon(w, h):
    c = Canvas(w, h)
    m = c.circle_mask(w / 2, h / 2, w / 2 - 3)
    c.shadow(m, blur=2, offset=(0, 2), opacity=0.6)
    small_wheel(c, w / 2, h / 2 + 2, w / 2 - 5)
    return c.result()


@recipe('bonus/bigbet.png')
def bigbet(w, h):
    c = Canvas(w, h)
    c.fill(c.rrect_mask((3, 3, w - 3, h - 5), 18), c.rgrad(w / 2, h * 0.4, w * 0.7, [(0, (40, 160, 80)),
                                                                                       (1, (6, 70, 34))]))
    c.fill(band_mask(c.rrect_mask((3, 3, w - 3, h - 5), 18), c.rrect_mask((6, 6, w - 6, h - 8), 15)),
           gold_paint(c, 3, h - 5))
    art.mini_card(c, w * 0.3, h * 0.42, w * 0.3, 12, 'K', '\u2660', False)
    art.mini_card(c, w * 0.7, h * 0.42, w * 0.3, -12, '3', '\u2665', True)
    art.mini_card(c, w * 0.5, h * 0.52, w * 0.3, 0, '8', '\u2666', True)
    c.text((w / 2, h * 0.86), 'BIG BET', 'display', h * 0.22, paint=gold_paint(c, h * 0.76, h * 0.96), stroke=1.2,
           stroke_fill=(60, 10, 0))
    return c.result()


@recipe('gift.png', 'giftland.png')
def gift(w, h):
    c = Canvas(w, h)
    art.gift_box(c, w / 2, h * 0.52, w * 0.72)
    return c.result()


@recipe('giftopen.png', 'giftopenland.png')
def giftopen(w, h):
    c = Canvas(w, h)
    c.glow(c.circle_mask(w / 2, h * 0.45, w * 0.3), w * 0.1, (255, 230, 140), 0.7)
    art.gift_box(c, w / 2, h * 0.58, w * 0.72, open_lid=True)
    return c.result()


@recipe('hand.png', 'handland.png')
def hand(w, h):
    # The gift box hangs the hand's top edge a set height above the box's top edge: the
    # picture is that tall and the fingertip touches its bottom edge, so it reaches the box.
    c = Canvas(w, h)
    s = h * 0.95
    art.pointing_hand(c, w / 2, h - s * 0.453 - 2, s)
    return c.result()


@recipe('coin11.png')
def coin11(w, h):
    c = Canvas(w, h)
    c.glow(c.circle_mask(w / 2, h / 2, w * 0.3), w * 0.08, (255, 220, 120), 0.5)
    art.coin_stack(c, w * 0.34, h * 0.72, w * 0.17, 5)
    art.coin_stack(c, w * 0.66, h * 0.76, w * 0.17, 3)
    art.coin(c, w * 0.5, h * 0.4, w * 0.26, tilt=0.0)
    return c.result()


@recipe('gold.png')
def gold(w, h):
    c = Canvas(w, h)
    c.glow(c.circle_mask(w / 2, h / 2, w * 0.3), w * 0.08, (255, 220, 120), 0.5)
    bw, bh = w * 0.36, h * 0.17
    base_y = h * 0.7
    for i in range(3):
        art.gold_bar(c, w * 0.07 + i * bw * 0.93, base_y, bw, bh)
    for i in range(2):
        art.gold_bar(c, w * 0.07 + bw * 0.47 + i * bw * 0.93, base_y - bh * 0.95, bw, bh)
    art.gold_bar(c, w * 0.07 + bw * 0.93, base_y - bh * 1.9, bw, bh)
    art.sparkles(c, 5, 61, box=(w * 0.1, h * 0.15, w * 0.9, h * 0.6), size=(w * 0.02, w * 0.05))
    return c.result()


@recipe('gems.png')
def gems(w, h):
    c = Canvas(w, h)
    c.glow(c.circle_mask(w / 2, h / 2, w * 0.3), w * 0.08, (200, 230, 255), 0.5)
    art.gem(c, w * 0.3, h * 0.62, w * 0.2, (20, 170, 80))
    art.gem(c, w * 0.7, h * 0.62, w * 0.2, (220, 20, 60))
    art.gem(c, w * 0.5, h * 0.42, w * 0.27, (40, 110, 240))
    art.sparkles(c, 5, 71, box=(w * 0.1, h * 0.1, w * 0.9, h * 0.5), colour=(255, 255, 255), size=(w * 0.02, w * 0.05))
    return c.result()


@recipe('doller.png')
def doller(w, h):
    c = Canvas(w, h)
    c.glow(c.circle_mask(w / 2, h / 2, w * 0.3), w * 0.08, (200, 255, 200), 0.45)
    for k, ang in enumerate((18, 6, -8)):
        art.banknote(c, w / 2 + (k - 1) * w * 0.06, h * 0.5 + (k - 1) * h * 0.04, w * 0.76, h * 0.36, ang)
    return c.result()


# ---- wheel of fortune -------------------------------------------------------------------------

# Segment outcomes in wheel order; "*" is the star.
WHEEL = ['FREE\nSPIN', '300', '700', '100', '900', '20', '1200', '400', '*', '600', '200', '800', '50', '1000', '250',
         '500']
FREE_GREEN = (22, 150, 60)
STAR_GOLD = (250, 196, 30)
CYCLE = [(200, 20, 34), (24, 64, 176), (124, 32, 156)]


def wheel_colour(t):
    """Colour of segment t: green free spin, gold star, else red/blue/purple from segments 1 and 9 on."""
    if t == 0:
        return FREE_GREEN
    if t == 8:
        return STAR_GOLD
    return CYCLE[(t - 1) % 3] if t < 8 else CYCLE[(t - 9) % 3]


@recipe('bonus/wheel/wheelfortune.png')
def wheelfortune(w, h):
    c = Canvas(w, h, ss=3)
    cx, cy = w / 2, h / 2
    R = w / 2 - 2
    c.fill(c.circle_mask(cx, cy, R), gold_paint(c, cy - R, cy + R))
    Rs = R - 12
    # Segment t is centred on the bearing -t x 22.5 degrees (clockwise from 12 o'clock).
    ys = (np.arange(c.H, dtype=np.float32) + 0.5) / c.s - cy
    xs = (np.arange(c.W, dtype=np.float32) + 0.5) / c.s - cx
    bearing = np.degrees(np.arctan2(xs[None, :], -ys[:, None]))
    seg_index = np.round(-bearing / 22.5).astype(np.int32) % 16
    radius = np.sqrt(xs[None, :] ** 2 + ys[:, None] ** 2) / Rs
    colours = np.array([wheel_colour(t) for t in range(16)], np.float32)
    light = np.interp(radius, [0, 0.55, 1], [0.6, 1.0, 1.25])
    base = colours[seg_index]
    k = light[..., None]
    # darker towards the hub, lighter towards the rim (as shade() does)
    rgb = np.where(k <= 1, base * k, base + (255 - base) * (k - 1))
    face = np.concatenate([rgb, np.full(rgb.shape[:2] + (1,), 255, np.float32)], axis=-1)
    c.fill(c.circle_mask(cx, cy, Rs), Image.fromarray(np.clip(face, 0, 255).astype(np.uint8), 'RGBA'))
    # dividers and studs
    lines = c.new_mask()
    d = ImageDraw.Draw(lines)
    for t in range(16):
        a = math.radians(-t * 22.5 - 90 + 11.25)
        d.line(c.P([(cx, cy), (cx + Rs * math.cos(a), cy + Rs * math.sin(a))]), fill=255, width=int(c.S(3)))
    c.fill(lines, gold_paint(c, cy - R, cy + R))
    for t in range(16):
        a = math.radians(-t * 22.5 - 90 + 11.25)
        stud = c.circle_mask(cx + (R - 6) * math.cos(a), cy + (R - 6) * math.sin(a), 4.5)
        c.fill(stud, (255, 252, 230))
    # labels, reading from the hub outwards
    for t, label in enumerate(WHEEL):
        b = -t * 22.5
        rad = math.radians(b)
        if label == '*':
            px_, py_ = cx + Rs * 0.7 * math.sin(rad), cy - Rs * 0.7 * math.cos(rad)
            m = c.poly_mask(star_points(px_, py_, 30, 13, rot=b - 90))
            c.shadow(m, blur=1.5, offset=(0, 1.5), opacity=0.5)
            c.fill(m, (150, 20, 20))
            c.fill(c.poly_mask(star_points(px_, py_, 24, 10.5, rot=b - 90)), (255, 255, 255))
            continue
        # Upright when the segment is under the pointer: words run across the segment,
        # digits are stacked from the rim inwards.
        col_w, col_h = 90, Rs * 0.6
        layer = Canvas(col_w, int(col_h), c.s)
        style = dict(stroke=2, stroke_fill=(40, 10, 10), shadow=(0, 1.5, 1, 0.5))
        if '\n' in label:
            top, bottom = label.split('\n')
            layer.text((col_w / 2, 22), top, 'display', 34, (255, 255, 255), **style)
            layer.text((col_w / 2, 56), bottom, 'display', 30, (255, 255, 255), **style)
        else:
            step = min(31.0, (col_h - 8) / len(label))
            for k, ch in enumerate(label):
                layer.text((col_w / 2, 4 + step * (k + 0.5)), ch, 'display', step * 1.22, (255, 255, 255), **style)
        rot = layer.im.rotate(-b, resample=Image.Resampling.BICUBIC, expand=True)
        rc = Rs * 0.94 - col_h / 2  # the column's middle, its top just inside the rim
        px_, py_ = cx + rc * math.sin(rad), cy - rc * math.cos(rad)
        c.im.alpha_composite(rot, (int(c.S(px_) - rot.width / 2), int(c.S(py_) - rot.height / 2)))
    # hub
    hub = c.circle_mask(cx, cy, 56)
    c.shadow(hub, blur=3, offset=(0, 3), opacity=0.6)
    c.fill(hub, gold_paint(c, cy - 56, cy + 56))
    c.fill(c.circle_mask(cx, cy, 47), c.rgrad(cx, cy - 14, 60, [(0, (200, 30, 40)), (1, (90, 0, 10))]))
    c.text((cx, cy + 2), 'Z', 'script', 64, paint=gold_paint(c, cy - 28, cy + 28), stroke=1.5, stroke_fill=(60, 0, 0))
    return c.result()


@recipe('bonus/wheel/wheel-back.png')
def wheelback(w, h):
    c = Canvas(w, h, ss=2)
    cx, cy, R = w / 2, h / 2, w / 2 - 6
    m = c.circle_mask(cx, cy, R)
    c.shadow(m, blur=6, offset=(0, 5), opacity=0.7)
    c.fill(m, gold_paint(c, cy - R, cy + R))
    c.fill(c.circle_mask(cx, cy, R - 8), c.rgrad(cx, cy, R, [(0, (20, 0, 6)), (0.85, (110, 8, 24)),
                                                             (1, (170, 24, 40))]))
    c.fill(band_mask(c.circle_mask(cx, cy, R - 24), c.circle_mask(cx, cy, R - 28)), gold_paint(c, cy - R, cy + R))
    for k in range(24):
        a = 2 * math.pi * (k + 0.5) / 24
        bx, by = cx + (R - 16) * math.cos(a), cy + (R - 16) * math.sin(a)
        bulb = c.circle_mask(bx, by, 5.5)
        c.glow(bulb, 5, (255, 220, 120), 0.9)
        c.fill(bulb, (255, 252, 225))
    return c.result()


@recipe('bonus/wheel/point.png')
def point(w, h):
    c = Canvas(w, h)
    cx = w / 2
    pts = [(cx, h - 3), (4, h * 0.36), (cx, h * 0.08), (w - 4, h * 0.36)]
    m = c.poly_mask(pts)
    c.ellipse_mask((5, 4, w - 5, h * 0.62), m)
    c.shadow(m, blur=2.5, offset=(0, 3), opacity=0.6)
    c.fill(m, gold_paint(c, 0, h))
    inner = c.poly_mask([(cx, h - 12), (12, h * 0.38), (cx, h * 0.14), (w - 12, h * 0.38)])
    c.ellipse_mask((11, 10, w - 11, h * 0.56), inner)
    c.fill(inner, c.vgrad(0, h, [(0, (255, 90, 80)), (1, (150, 0, 12))]))
    c.fill(c.circle_mask(cx, h * 0.32, 8), (255, 250, 220))
    gloss(c, (12, 10, w - 12, h * 0.56), (w - 24) / 2, 0.35)
    return c.result()


RECIPES['bonus/wheel/bgwof.png'] = lambda w, h: panel(w, h, 'cream', r=44, frame=16, seed=12)


@recipe('bonus/wheel/bgwofstrip.png')
def bgwofstrip(w, h):
    c = Canvas(w, h, ss=2)
    body = (0, 10, w, h - 10)
    m = c.new_mask()
    ImageDraw.Draw(m).rectangle(c.B(body), fill=255)
    c.shadow(m, blur=3, offset=(0, 3), opacity=0.6)
    c.fill(m, c.vgrad(body[1], body[3], [(0, (255, 246, 190)), (0.5, (246, 200, 80)), (1, (210, 150, 30))]))
    for y in (body[1], body[3] - 5):
        e = c.new_mask()
        ImageDraw.Draw(e).rectangle(c.B((0, y, w, y + 5)), fill=255)
        c.fill(e, (150, 20, 26))
    for sx in (-1, 1):
        for k in range(3):
            art.gold_star(c, w / 2 + sx * (w / 2 - 40 - k * 46), h / 2, 16, rim=True)
    return c.result()


RECIPES['bonus/wheel/closewof.png'] = lambda w, h: close_button(w, 'red')
button_set(['bonus/wheel/new-spin-nor.png', 'bonus/wheel/new-spin-focus.png', 'bonus/wheel/new-spin-disable.png'],
           'SPIN', 'red')
button_set(['bonus/wheel/spinagain-nor.png', 'bonus/wheel/spinagain-focus.png',
            'bonus/wheel/spinagain-disable.png'], 'SPIN AGAIN', 'green')
RECIPES['bonus/wheel/nospins.png'] = lambda w, h: led_display(w, h, label='SPINS')
RECIPES['bonus/wheel/boxwof.png'] = lambda w, h: led_display(w, h, label='WIN')


@recipe('bonus/wheel/starwof1.png', 'bonus/wheel/starwof.png')
def starwof(w, h):
    c = Canvas(w, h)
    art.gold_star(c, w / 2, h / 2, w / 2 - 2)
    return c.result()
