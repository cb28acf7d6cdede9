"""Pictures of the game's own dialogs and rows: the Double Up buttons, the statistics dialog's
face and switches, the options screen's setting tiles, the menu's statistics button and one
help page for each machine after the first two.

Each recipe takes the picture's size (from the manifest) and returns an RGBA image.
"""

import os
import re

from draw import Canvas, band_mask, gold_paint
from widgets import glossy_button, panel

RECIPES = {}

HERE = os.path.dirname(os.path.abspath(__file__))
# The machines are data of the game: the help pages read their hands and pays from it, so a
# page never shows a pay the table does not make.
MACHINES_SOURCE = os.path.normpath(os.path.join(HERE, '..', '..', 'game', 'table', 'machines.cpp'))


def button_set(names, word, palette):
    for name, state in zip(names, ('normal', 'pressed', 'disabled')):
        RECIPES[name] = (lambda st: lambda w, h: glossy_button(w, h, word, palette, st))(state)


# ---- Double Up ---------------------------------------------------------------------------

button_set(['dudouble.png', 'dudoublepress.png'], 'DOUBLE', 'green')
button_set(['dutake.png', 'dutakepress.png'], 'TAKE', 'gold')
button_set(['duclose.png', 'duclosepress.png'], 'CLOSE', 'red')

# ---- statistics ----------------------------------------------------------------------------

# A dark face: white and gold words read on it at any size.
RECIPES['statsbg.png'] = lambda w, h: panel(w, h, 'navy', r=40, frame=14, seed=21)


def switch(w, h, on):
    """A slide switch: a lit green track with the knob at the right when on, a dark grey track
    with the knob at the left when off, and ON or OFF written on the track's free side."""
    c = Canvas(w, h)
    box = (3, 3, w - 3, h - 5)
    r = (box[3] - box[1]) / 2
    m = c.rrect_mask(box, r)
    c.shadow(m, blur=2, offset=(0, 2), opacity=0.6)
    c.fill(m, gold_paint(c, box[1], box[3]))
    inner = (box[0] + 3, box[1] + 3, box[2] - 3, box[3] - 3)
    im = c.rrect_mask(inner, r - 3)
    track = [(0, (40, 200, 70)), (1, (10, 110, 30))] if on else [(0, (70, 70, 78)), (1, (34, 34, 40))]
    c.fill(im, c.vgrad(inner[1], inner[3], track))
    kr = r - 5
    kx = inner[2] - kr - 2 if on else inner[0] + kr + 2
    ky = (inner[1] + inner[3]) / 2
    knob = c.circle_mask(kx, ky, kr)
    c.shadow(knob, blur=1.5, offset=(0, 2), opacity=0.6)
    c.fill(knob, c.vgrad(ky - kr, ky + kr, [(0, (255, 255, 255)), (1, (200, 204, 212))]))
    word = 'ON' if on else 'OFF'
    free = (inner[0] + 4, inner[2] - 2 * kr - 8) if on else (inner[0] + 2 * kr + 8, inner[2] - 4)
    px = c.fit_px(word, 'sansb', (inner[3] - inner[1]) * 0.62, free[1] - free[0])
    c.text(((free[0] + free[1]) / 2, ky + 1), word, 'sansb', px, (255, 255, 255), stroke=1.5,
           stroke_fill=(0, 0, 0))
    return c.result()


RECIPES['switchon.png'] = lambda w, h: switch(w, h, True)
RECIPES['switchoff.png'] = lambda w, h: switch(w, h, False)

# ---- options: the table settings' tiles ---------------------------------------------------


def tile(w, h, state):
    """The choice lists' cream row face, smaller; greyed when the setting cannot be changed."""
    im = panel(w, h, 'cream', r=14, frame=5, seed=6, inset=3)
    if state == 'normal':
        return im
    c = Canvas(w, h, ss=1)
    c.paste(im, 0, 0)
    face = c.rrect_mask((8, 8, w - 8, h - 8), 10)
    c.fill(face, (0, 0, 0) if state == 'pressed' else (150, 150, 150), 0.18 if state == 'pressed' else 0.4)
    return c.result()


for _name, _state in (('settingtile.png', 'normal'), ('settingtilepress.png', 'pressed'),
                      ('settingtiledisabled.png', 'disabled')):
    RECIPES[_name] = (lambda st: lambda w, h: tile(w, h, st))(_state)

# ---- menu ----------------------------------------------------------------------------------

button_set(['statistics3.png', 'statisticspress3.png'], 'STATISTICS', 'navy')

# ---- the table's history -------------------------------------------------------------------

button_set(['history4.png', 'historypress4.png'], 'HISTORY', 'navy')
button_set(['histnewer.png', 'histnewerpress.png'], 'NEWER', 'gold')
button_set(['histolder.png', 'histolderpress.png'], 'OLDER', 'gold')

# ---- help: one page for each later machine -------------------------------------------------

# gametype: the page's picture, and what the machine deals beyond the 52 cards.
PAGES = {
    2: ('rulesbonus.png', 'Four aces and low fours pay extra.'),
    3: ('rulesdoublebonus.png', 'Fours pay more with the right kicker.'),
    4: ('rulesdeuces.png', 'Every 2 is wild: it stands for any card.'),
    5: ('rulesjoker.png', '53 cards: the joker is wild.'),
}


def machine_hands(gametype, source=MACHINES_SOURCE):
    """(title, [(hand, pays per coin)]) of a machine, read from the game's machine table."""
    with open(source) as f:
        text = f.read()
    row = re.search(r'\{%d, "[^"]+", "([^"]+)",[^{}]*?(k\w+Hands)\}' % gametype, text, re.S)
    if not row:
        raise SystemExit('dialogs.py: machine %d not found in %s' % (gametype, source))
    title, array = row.group(1), row.group(2)
    body = re.search(r'%s = \{\{(.*?)\}\};' % array, text, re.S)
    if not body:
        raise SystemExit('dialogs.py: %s not found in %s' % (array, source))
    hands = [(m.group(1), m.group(2)) for m in re.finditer(r'\{"([^"]+)", (\d+),', body.group(1))]
    if not hands:
        raise SystemExit('dialogs.py: %s has no hands' % array)
    return title, hands


def machine_page(w, h, gametype):
    """The machine's name, what is special about it, and its pays for one coin."""
    picture, note = PAGES[gametype]
    title, hands = machine_hands(gametype)
    base = panel(w, h, 'navy', r=24, frame=8, seed=30 + gametype, inset=2)
    c = Canvas(w, h, ss=2)
    c.paste(base, 0, 0)
    gold = (255, 214, 110)
    white = (246, 246, 250)
    px = c.fit_px(title.upper(), 'display', 46, w - 60)
    c.text((w / 2, 40), title.upper(), 'display', px, paint=gold_paint(c, 18, 62), stroke=2,
           stroke_fill=(60, 10, 0), shadow=(0, 2, 2, 0.6))
    c.text((w / 2, 86), note, 'sansb', c.fit_px(note, 'sansb', 28, w - 60), white)
    top = 112
    row_h = min(34, (h - top - 24) / (len(hands) + 1))
    tb = (24, top, w - 24, top + row_h * (len(hands) + 1) + 8)
    m = c.rrect_mask(tb, 12)
    c.fill(m, (0, 0, 0), 0.35)
    c.fill(band_mask(m, c.rrect_mask((tb[0] + 2, tb[1] + 2, tb[2] - 2, tb[3] - 2), 10)), gold_paint(c, tb[1], tb[3]))
    x_hand, x_pay = 44, w - 70
    y = top + 4 + row_h / 2
    c.text((x_hand, y), 'HAND', 'sansb', 27, gold, anchor='lm')
    c.text((x_pay, y), 'PAYS x BET', 'sansb', 27, gold, anchor='rm')
    for i, (name, pays) in enumerate(hands):
        y = top + 4 + row_h * (i + 1) + row_h / 2
        if i % 2 == 0:
            c.fill(c.rrect_mask((tb[0] + 6, y - row_h / 2, tb[2] - 6, y + row_h / 2), 6), (255, 255, 255), 0.07)
        c.text((x_hand, y), name, 'sansb', c.fit_px(name, 'sansb', 28, x_pay - x_hand - 110), white, anchor='lm')
        c.text((x_pay, y), pays, 'sansb', 28, gold, anchor='rm')
    return c.result()


for _type, (_picture, _note) in PAGES.items():
    RECIPES[_picture] = (lambda t: lambda w, h: machine_page(w, h, t))(_type)
