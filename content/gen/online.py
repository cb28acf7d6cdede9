"""Pictures of the leaderboard, account and support screens.

These screens put "leaderboard/" in front of their picture names; the same
pictures are also written under their plain names.
"""

from PIL import ImageDraw

import art
from draw import Canvas, band_mask, gold_paint
from widgets import glossy_button, panel, plain_button

RECIPES = {}


def _bg(w, h):
    c = art.dark_casino(w, h, seed=81, top=(16, 30, 80), bottom=(4, 6, 24))
    return c.result()


def _header(w, h):
    c = Canvas(w, h, ss=1)
    c.fill(c.full(), c.vgrad(0, h, [(0, (150, 14, 30)), (0.7, (80, 4, 16)), (1, (50, 0, 10))]))
    art.suit_watermark(c, step=60, alpha=0.06, colour=(255, 220, 160), px=26)
    m = c.new_mask()
    ImageDraw.Draw(m).rectangle((0, h - 7, w, h), fill=255)
    c.fill(m, gold_paint(c, h - 7, h))
    return c.result()


def _board(w, h):
    # Light face: the screens write black, red and green words on it.
    return panel(w, h, 'cream', r=30, frame=10, seed=82)


def _popupheader(w, h):
    c = Canvas(w, h)
    box = (2, 2, w - 2, h - 3)
    m = c.rrect_mask(box, 14)
    c.shadow(m, blur=2, offset=(0, 2), opacity=0.5)
    c.fill(m, gold_paint(c, box[1], box[3]))
    c.fill(c.rrect_mask((box[0] + 3, box[1] + 3, box[2] - 3, box[3] - 3), 11),
           c.vgrad(box[1], box[3], [(0, (50, 70, 160)), (1, (12, 20, 70))]))
    return c.result()


def _stripe(w, h, tone):
    c = Canvas(w, h, ss=2)
    base = [(0, (255, 252, 240)), (1, (238, 228, 204))] if tone == 1 else [(0, (226, 236, 250)), (1, (204, 216, 236))]
    c.fill(c.full(), c.vgrad(0, h, base))
    m = c.new_mask()
    ImageDraw.Draw(m).rectangle(c.B((0, h - 2, w, h)), fill=255)
    c.fill(m, (150, 120, 60), 0.6)
    return c.result()


def _editbox(w, h):
    c = Canvas(w, h)
    box = (2, 2, w - 2, h - 2)
    r = min(12, h * 0.25)
    m = c.rrect_mask(box, r)
    c.fill(m, c.vgrad(box[1], box[3], [(0, (150, 150, 160)), (1, (220, 220, 226))]))
    inner = c.rrect_mask((box[0] + 2, box[1] + 2, box[2] - 2, box[3] - 2), r - 2)
    c.fill(inner, (255, 255, 255))
    top = band_mask(inner, c.rrect_mask((box[0] + 2, box[1] + 5, box[2] - 2, box[3] - 2), r - 2))
    c.fill(top, (0, 0, 0), 0.12)
    return c.result()


def _leaderlogo(w, h):
    c = Canvas(w, h)
    art.trophy(c, h * 0.5, h * 0.5, h * 0.82)
    c.text((h * 0.98, h * 0.4), 'Zendrel', 'script', h * 0.46, paint=gold_paint(c, h * 0.2, h * 0.6), stroke=2.5,
           stroke_fill=(110, 14, 20), anchor='lm', shadow=(0, 2, 2, 0.4))
    c.text((h * 1.02, h * 0.78), 'ONLINE ACCOUNT', 'display', h * 0.24, (130, 20, 26), anchor='lm')
    return c.result()


def _pause(w, h):
    c = Canvas(w, h, ss=1)
    c.fill(c.full(), (0, 0, 8), 0.6)
    return c.result()


SHARED = {
    'bg.png': _bg,
    'header.png': _header,
    'board.png': _board,
    'popupheader.png': _popupheader,
    'liststripe1.png': lambda w, h: _stripe(w, h, 1),
    'liststripe2.png': lambda w, h: _stripe(w, h, 2),
    # caption buttons: the screens write a black word on them
    'button1.png': lambda w, h: plain_button(w, h, 'gold', 'normal'),
    'button3.png': lambda w, h: plain_button(w, h, 'silver', 'normal'),
    'buttonfocus1.png': lambda w, h: plain_button(w, h, 'gold', 'pressed'),
    'buttondisabled1.png': lambda w, h: plain_button(w, h, 'silver', 'disabled'),
    'button4.png': lambda w, h: plain_button(w, h, 'silver', 'normal'),
    'buttonfocus4.png': lambda w, h: plain_button(w, h, 'gold', 'normal'),
    'loginbg.png': lambda w, h: panel(w, h, 'cream', r=34, frame=12, seed=83),
    'leaderlogo.png': _leaderlogo,
    'pause.png': _pause,
    'editbox1.png': _editbox,
}

for _name, _fn in SHARED.items():
    RECIPES[_name] = _fn
    RECIPES['leaderboard/' + _name] = _fn

RECIPES['leaderboard/supportedit.png'] = _editbox
RECIPES['leaderboard/btexit.png'] = lambda w, h: glossy_button(w, h, 'EXIT', 'red')
RECIPES['leaderboard/btcancel.png'] = lambda w, h: glossy_button(w, h, 'CANCEL', 'blue')
RECIPES['leaderboard/btclose.png'] = lambda w, h: glossy_button(w, h, 'CLOSE', 'red')
RECIPES['leaderboard/btprivacy.png'] = lambda w, h: glossy_button(w, h, 'PRIVACY POLICY', 'navy')
