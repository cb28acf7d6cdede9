"""The contact sheet: every picture of the pack with its name, and samples of the bitmap fonts."""

import os

from PIL import Image, ImageDraw, ImageFont

CELL_W, CELL_H, THUMB = 176, 196, 156
COLS = 12


def _checker(w, h, a=(46, 46, 54), b=(62, 62, 72), step=12):
    im = Image.new('RGB', (w, h), a)
    d = ImageDraw.Draw(im)
    for y in range(0, h, step):
        for x in range((y // step) % 2 * step, w, step * 2):
            d.rectangle((x, y, x + step - 1, y + step - 1), fill=b)
    return im


def parse_fnt(path):
    info = {'chars': {}, 'kern': {}}
    with open(path) as f:
        for line in f:
            parts = line.split()
            if not parts:
                continue
            kv = {}
            for p in parts[1:]:
                if '=' in p:
                    k, v = p.split('=', 1)
                    kv[k] = v.strip('"')
            if parts[0] == 'common':
                info['common'] = kv
            elif parts[0] == 'page':
                info['page'] = kv['file']
            elif parts[0] == 'char':
                info['chars'][int(kv['id'])] = {k: int(v) for k, v in kv.items()}
            elif parts[0] == 'kerning':
                info['kern'][(int(kv['first']), int(kv['second']))] = int(kv['amount'])
    return info


def render_fnt(path, text, tint=(255, 255, 255)):
    """Draw text with a bitmap font the way a bitmap label does (tinted glyphs)."""
    info = parse_fnt(path)
    page = Image.open(os.path.join(os.path.dirname(path), info['page'])).convert('RGBA')
    lh = int(info['common']['lineHeight'])
    width = 0
    prev = None
    for ch in text:
        width += info['chars'][ord(ch)]['xadvance'] + (info['kern'].get((prev, ord(ch)), 0) if prev else 0)
        prev = ord(ch)
    out = Image.new('RGBA', (width + 8, lh + 8), (0, 0, 0, 0))
    x, prev = 4, None
    for ch in text:
        g = info['chars'][ord(ch)]
        if prev:
            x += info['kern'].get((prev, ord(ch)), 0)
        if g['width']:
            glyph = page.crop((g['x'], g['y'], g['x'] + g['width'], g['y'] + g['height']))
            if tint != (255, 255, 255):
                r, gg, b, a = glyph.split()
                r = r.point(lambda v: v * tint[0] // 255)
                gg = gg.point(lambda v: v * tint[1] // 255)
                b = b.point(lambda v: v * tint[2] // 255)
                glyph = Image.merge('RGBA', (r, gg, b, a))
            out.alpha_composite(glyph, (x + g['xoffset'], 4 + g['yoffset']))
        x += g['xadvance']
        prev = ord(ch)
    return out


def write(path, res_dir, pictures, label_font):
    """pictures: list of (name, file path)."""
    rows = (len(pictures) + COLS - 1) // COLS
    font_rows = 300
    sheet = Image.new('RGB', (COLS * CELL_W, rows * CELL_H + font_rows + 60), (24, 24, 30))
    d = ImageDraw.Draw(sheet)
    small = ImageFont.truetype(label_font, 12)
    big = ImageFont.truetype(label_font, 22)
    d.text((12, 14), 'Zendrel content pack: %d pictures' % len(pictures), font=big, fill=(255, 220, 140))
    top = 60
    for i, (name, file) in enumerate(pictures):
        x, y = (i % COLS) * CELL_W, top + (i // COLS) * CELL_H
        im = Image.open(file).convert('RGBA')
        size = '%dx%d' % im.size
        im.thumbnail((THUMB, THUMB - 8), Image.Resampling.LANCZOS)
        bg = _checker(THUMB, THUMB - 8)
        bg.paste(im, ((THUMB - im.width) // 2, (THUMB - 8 - im.height) // 2), im)
        sheet.paste(bg, (x + (CELL_W - THUMB) // 2, y + 4))
        label = name if len(name) <= 26 else '...' + name[-23:]
        d.text((x + CELL_W // 2, y + THUMB + 4), label, font=small, fill=(230, 230, 236), anchor='mt')
        d.text((x + CELL_W // 2, y + THUMB + 20), size, font=small, fill=(150, 150, 160), anchor='mt')
    y = top + rows * CELL_H + 10
    fonts_dir = os.path.join(res_dir, 'fonts')
    d.text((12, y), 'fonts/font.fnt and fonts/font1.fnt at size 35', font=big, fill=(255, 220, 140))
    y += 36
    samples = [
        ('font.fnt', 'You Win  Try Again  Daily bonus: 25 side games  [ 3 / 11 ]', (255, 255, 255)),
        ('font.fnt', 'Royal Flush  4 of A Kind  MY RANK  Sound Volume', (255, 170, 0)),
        ('font.fnt', 'Achievement Unlocked: "500 Games Played" - 2000 credits!', (0, 170, 0)),
        ('font1.fnt', '0123456789  +25  $1,000.50  12:30  WIN PAID', (255, 255, 255)),
    ]
    for fnt, text, tint in samples:
        im = render_fnt(os.path.join(fonts_dir, fnt), text, tint)
        sheet.paste(_checker(im.width, im.height, (20, 60, 36), (26, 72, 44)), (12, y))
        sheet.paste(im, (12, y), im)
        y += im.height + 6
    sheet.save(path, optimize=False)
