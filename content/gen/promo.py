"""Cross-promotion adverts and the icons of the more-games list."""

import math

from PIL import ImageDraw

import art
from draw import Canvas, gloss, gold_paint, shade, star_points
from widgets import close_button, panel

RECIPES = {}

# The built-in list of the maker's games, in list order: title, store id, icon.
GAMES = [
    ('Zendrel', 'com.qv.zendrelapp', '\u2660', (20, 120, 60)),
    ('Blackjack 21', 'com.qv.blackjack21', '21', (30, 30, 36)),
    ('Lucky Slots', 'com.qv.luckyslots', '777', (200, 20, 34)),
    ('Roulette Royale', 'com.qv.rouletteroyale', '\u25ce', (120, 10, 30)),
    ('Keno Stars', 'com.qv.kenostars', '\u2605', (40, 60, 170)),
    ('Baccarat Gold', 'com.qv.baccaratgold', 'B', (170, 120, 10)),
    ('Bingo Party', 'com.qv.bingoparty', '75', (230, 90, 20)),
    ('Craps Master', 'com.qv.crapsmaster', '\u2684', (10, 110, 120)),
    ('Texas Holdem', 'com.qv.texasholdem', 'AK', (140, 30, 160)),
    ('Solitaire Classic', 'com.qv.solitaire', '\u2663', (20, 90, 40)),
    ('Spades Night', 'com.qv.spadesnight', '\u2660', (16, 24, 70)),
    ('Hearts Club', 'com.qv.heartsclub', '\u2665', (200, 30, 80)),
    ('Mahjong Tiles', 'com.qv.mahjongtiles', '\u2756', (0, 120, 90)),
    ('Sudoku Daily', 'com.qv.sudokudaily', '9', (60, 90, 200)),
    ('Chess Duel', 'com.qv.chessduel', '\u265e', (90, 60, 30)),
    ('Checkers', 'com.qv.checkers', '\u25cf', (180, 20, 20)),
    ('Dominoes', 'com.qv.dominoes', '\u2685', (40, 40, 50)),
    ('Backgammon', 'com.qv.backgammon', '\u25b2', (150, 80, 20)),
    ('Scratch Cards', 'com.qv.scratchcards', '$', (20, 140, 110)),
    ('Pachinko', 'com.qv.pachinko', '\u25c9', (200, 60, 140)),
]

ADS = [
    ('BLACKJACK 21', 'Beat the dealer!', (30, 30, 36), 'cards'),
    ('LUCKY SLOTS', 'Spin to win big!', (170, 10, 30), 'slots'),
    ('ROULETTE ROYALE', 'Place your bets!', (14, 90, 50), 'roulette'),
    ('KENO STARS', 'Pick your numbers!', (30, 40, 140), 'balls'),
]


def game_icon(w, h, idx):
    title, _, sign, colour = GAMES[idx]
    c = Canvas(w, h)
    box = (3, 3, w - 3, h - 5)
    m = c.rrect_mask(box, w * 0.22)
    c.shadow(m, blur=2, offset=(0, 2), opacity=0.6)
    c.fill(m, gold_paint(c, box[1], box[3]))
    inner = c.rrect_mask((box[0] + 3, box[1] + 3, box[2] - 3, box[3] - 3), w * 0.2)
    c.fill(inner, c.rgrad(w / 2, h * 0.35, w * 0.8, [(0, shade(colour, 1.35)), (1, shade(colour, 0.6))]))
    kind = 'dejavu' if len(sign) == 1 and not sign.isalnum() and sign != '$' else 'display'
    px = c.fit_px(sign, kind, h * (0.6 if kind == 'dejavu' else 0.58), w * 0.72, h * 0.6)
    c.text((w / 2, h * 0.44), sign, kind, px, paint=gold_paint(c, h * 0.16, h * 0.72), stroke=1.5,
           stroke_fill=(40, 10, 0), shadow=(0, 2, 2, 0.5))
    short = title.split()[0].upper()
    spx = c.fit_px(short, 'display', h * 0.19, w * 0.78)
    c.text((w / 2, h * 0.82), short, 'display', spx, (255, 255, 255), stroke=1, stroke_fill=(0, 0, 0))
    gloss(c, (box[0] + 3, box[1] + 3, box[2] - 3, box[3] - 3), w * 0.2, 0.25)
    return c.result()


for _i in range(len(GAMES)):
    RECIPES['games/game%d.png' % (_i + 1)] = (lambda i: lambda w, h: game_icon(w, h, i))(_i)


def gamebase(w, h):
    return panel(w, h, 'navy', r=30, frame=8, seed=91, inset=3)


RECIPES['games/gamebase.png'] = gamebase


def _slots(c, cx, cy, s):
    for k in range(3):
        x = cx + (k - 1) * s * 0.34
        box = (x - s * 0.15, cy - s * 0.22, x + s * 0.15, cy + s * 0.22)
        c.fill(c.rrect_mask(box, 6), c.vgrad(box[1], box[3], [(0, (200, 200, 200)), (0.5, (255, 255, 255)),
                                                               (1, (200, 200, 200))]))
        c.text((x, cy), '7', 'display', s * 0.4, (220, 20, 30), stroke=1.5, stroke_fill=(80, 0, 0))


def _roulette(c, cx, cy, s):
    r = s * 0.42
    c.fill(c.circle_mask(cx, cy, r), gold_paint(c, cy - r, cy + r))
    for k in range(18):
        seg = c.new_mask()
        ImageDraw.Draw(seg).pieslice(c.B((cx - r * 0.88, cy - r * 0.88, cx + r * 0.88, cy + r * 0.88)), k * 20,
                                     k * 20 + 20, fill=255)
        c.fill(seg, (200, 20, 30) if k % 2 else (20, 20, 24))
    c.fill(c.circle_mask(cx, cy, r * 0.5), c.rgrad(cx, cy, r * 0.5, [(0, (120, 70, 20)), (1, (60, 30, 4))]))
    c.fill(c.circle_mask(cx, cy, r * 0.14), gold_paint(c, cy - r * 0.14, cy + r * 0.14))
    c.fill(c.circle_mask(cx + r * 0.68, cy - r * 0.2, r * 0.07), (255, 255, 255))


def _balls(c, cx, cy, s):
    cols = [(220, 30, 40), (30, 90, 220), (250, 190, 20), (30, 160, 70), (150, 40, 180)]
    for k, n in enumerate(('7', '23', '42', '15', '68')):
        a = 2 * math.pi * k / 5 - math.pi / 2
        x, y = cx + s * 0.26 * math.cos(a), cy + s * 0.22 * math.sin(a)
        r = s * 0.13
        m = c.circle_mask(x, y, r)
        c.shadow(m, blur=2, offset=(0, 2), opacity=0.5)
        c.fill(m, c.rgrad(x - r * 0.3, y - r * 0.3, r * 1.4, [(0, shade(cols[k], 1.6)), (1, shade(cols[k], 0.7))]))
        c.fill(c.circle_mask(x, y, r * 0.55), (255, 255, 255))
        c.text((x, y), n, 'sansb', r * 0.7, (20, 20, 20))


def _cards(c, cx, cy, s):
    art.mini_card(c, cx - s * 0.16, cy, s * 0.34, 10, 'A', '\u2660', False)
    art.mini_card(c, cx + s * 0.16, cy - s * 0.02, s * 0.34, -8, 'K', '\u2665', True)


def advert(slot):
    """Advert of slot 1..4 as seen on screen (landscape); the picture is this turned anticlockwise."""
    title, sub, colour, art_kind = ADS[slot - 1]
    w, h = 370, 280
    c = Canvas(w, h)
    box = (3, 3, w - 3, h - 5)
    m = c.rrect_mask(box, 22)
    c.shadow(m, blur=3, offset=(0, 3), opacity=0.6)
    c.fill(m, gold_paint(c, box[1], box[3]))
    inner = c.rrect_mask((box[0] + 5, box[1] + 5, box[2] - 5, box[3] - 5), 18)
    c.fill(inner, c.rgrad(w / 2, h * 0.45, w * 0.7, [(0, shade(colour, 1.5)), (1, shade(colour, 0.55))]))
    art.rays(c, w / 2, h * 0.45, 24, (255, 230, 160), 0.15, length=500)
    {'cards': _cards, 'slots': _slots, 'roulette': _roulette, 'balls': _balls}[art_kind](c, w / 2, h * 0.43, 230)
    px = c.fit_px(title, 'display', 52, w * 0.86)
    c.text((w / 2, h * 0.8), title, 'display', px, paint=gold_paint(c, h * 0.7, h * 0.9), stroke=2,
           stroke_fill=(50, 10, 0), shadow=(0, 2, 2, 0.6))
    c.text((w / 2, h * 0.92), sub, 'sansb', 18, (255, 255, 255))
    badge = c.poly_mask(star_points(w - 50, 48, 36, 28, n=12, rot=0))
    c.shadow(badge, blur=2, offset=(0, 2), opacity=0.5)
    c.fill(badge, (230, 30, 30))
    c.text((w - 50, 49), 'FREE', 'display', 22, (255, 255, 255))
    gloss(c, (box[0] + 5, box[1] + 5, box[2] - 5, box[3] - 5), 18, 0.18)
    return c.result()


for _s in range(1, 5):
    RECIPES['crossad%d.png' % _s] = (lambda s: lambda w, h: advert(s).rotate(90, expand=True))(_s)


def crossadmain(w, h):
    c = art.dark_casino(w, h, seed=95)
    art.rays(c, w / 2, h * 0.22, 32, (255, 220, 150), 0.16, length=1200)
    from pictures import logo
    c.paste(logo(520, 244), w / 2, h * 0.2, center=True)
    for k, (rank, suit, red) in enumerate((('J', '\u2663', False), ('Q', '\u2665', True), ('K', '\u2660', False),
                                            ('A', '\u2666', True))):
        art.mini_card(c, w / 2 + (k - 1.5) * 70, h * 0.385 + abs(k - 1.5) * 8, 100, 15 - k * 10, rank, suit, red)
    c.text((w / 2, h * 0.47), 'TAP TO PLAY', 'display', 46, paint=gold_paint(c, h * 0.45, h * 0.49), stroke=2,
           stroke_fill=(60, 10, 0), shadow=(0, 2, 3, 0.6))
    return c.result()


RECIPES['crossadmain1.png'] = crossadmain


def adbar(w, h):
    c = Canvas(w, h, ss=2)
    body = (0, 8, w, h - 8)
    m = c.new_mask()
    ImageDraw.Draw(m).rectangle(c.B(body), fill=255)
    c.shadow(m, blur=3, offset=(0, 3), opacity=0.6)
    c.fill(m, c.vgrad(body[1], body[3], [(0, (220, 30, 44)), (0.5, (160, 10, 24)), (1, (90, 0, 12))]))
    for y in (body[1], body[3] - 5):
        e = c.new_mask()
        ImageDraw.Draw(e).rectangle(c.B((0, y, w, y + 5)), fill=255)
        c.fill(e, gold_paint(c, y, y + 5))
    for sx in (-1, 1):
        for k in range(3):
            art.gold_star(c, w / 2 + sx * (w / 2 - 34 - k * 40), h / 2, 12, rim=True)
    return c.result()


RECIPES['adbar1.png'] = adbar
RECIPES['adclose1.png'] = lambda w, h: close_button(w, 'red')
