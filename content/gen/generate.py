#!/usr/bin/python3
"""Writes the content pack: every picture, font and sound of content/manifest.txt.

Usage: generate.py --manifest M --out RES --sheet SHEET.png --lame LAME
                   --font KIND=FILE ... [--jobs N] [--only SUBSTRING]
"""

import argparse
import importlib
import os
import shutil
import sys
import time
import traceback
from multiprocessing import Pool

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

for _module in ('PIL.Image', 'numpy'):
    try:
        importlib.import_module(_module)
    except ImportError as e:
        sys.exit('generate.py: %s (Debian packages python3-pil and python3-numpy, see scripts/install-deps.sh)' % e)

import draw  # noqa: E402

FONT_KINDS = ('dejavu', 'condb', 'serifb', 'sans', 'sansb', 'display', 'script')


def read_manifest(path):
    entries = []
    with open(path) as f:
        for no, line in enumerate(f, 1):
            line = line.split('#', 1)[0].strip()
            if not line:
                continue
            parts = line.split()
            if len(parts) not in (2, 3):
                raise SystemExit('%s:%d: expected "name folder [WxH]"' % (path, no))
            size = None
            if len(parts) == 3:
                w, h = parts[2].split('x')
                size = (int(w), int(h))
            entries.append((parts[0], parts[1], size))
    return entries


def out_path(res, name, folder):
    return os.path.normpath(os.path.join(res, folder, name))


def all_recipes():
    import cards
    import dialogs
    import online
    import pictures
    import promo
    recipes = {}
    for s in range(1, 5):
        for r in range(2, 15):
            recipes['c%d%d.png' % (s, r)] = (lambda s, r: lambda w, h: cards.card_face(s, r))(s, r)
    recipes['joker.png'] = lambda w, h: cards.card_joker()
    for s in range(1, 5):
        for r in range(2, 15):
            recipes['small/c%d%d.png' % (s, r)] = (lambda s, r: lambda w, h: cards.small_face(s, r))(s, r)
    recipes['small/joker.png'] = lambda w, h: cards.small_joker()
    for n in range(1, 10):
        recipes['cardback%d.png' % n] = (lambda n: lambda w, h: cards.card_back(n))(n)
    for mod in (pictures, dialogs, online, promo):
        for k, v in mod.RECIPES.items():
            if k in recipes:
                raise SystemExit('generate.py: two recipes for %s' % k)
            recipes[k] = v
    return recipes


_recipes = None


def _init(fonts):
    global _recipes
    draw.FONT_FILES.update(fonts)
    _recipes = all_recipes()


def _run(task):
    kind, name, path, size, extra = task
    try:
        os.makedirs(os.path.dirname(path), exist_ok=True)
        if kind == 'picture':
            im = _recipes[name](*size)
            if im.size != size:
                return name, 'drawn at %dx%d, the manifest says %dx%d' % (im.size + size)
            if path.endswith('.jpg'):
                im.convert('RGB').save(path, quality=90)
            else:
                im.save(path, compress_level=6)
            for copy in extra['copies']:
                os.makedirs(os.path.dirname(copy), exist_ok=True)
                shutil.copyfile(path, copy)
        elif kind == 'effect':
            import sounds
            sounds.make_effect(name, extra['res'])
        elif kind == 'music':
            import sounds
            sounds.make_music(name, extra['res'], extra['lame'])
        elif kind == 'bmfont':
            import bmfont
            bmfont.build(extra['ttf'], extra['px'], os.path.dirname(path), extra['stem'], extra['face'],
                         extra['style'])
        elif kind == 'copy':
            shutil.copyfile(extra['src'], path)
        return name, None
    except Exception:
        return name, traceback.format_exc()


def _share_duplicates(tasks):
    """A picture drawn by the same recipe at the same size as an earlier one is copied from it."""
    first = {}
    out = []
    for t in tasks:
        kind, name, path, size, extra = t
        if kind == 'picture':
            key = (_recipes[name], size)
            if key in first:
                first[key][4]['copies'].append(path)
                continue
            t = (kind, name, path, size, {'copies': []})
            first[key] = t
        out.append(t)
    return out


# Cost guess so that the slow pictures start first.
def _cost(task):
    kind, name, path, size, _ = task
    if kind == 'music':
        return 10 ** 9
    if size:
        return size[0] * size[1] * (16 if name.startswith('c') and name[1].isdigit() else 9)
    return 10 ** 5


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--manifest', required=True)
    ap.add_argument('--out', required=True)
    ap.add_argument('--sheet')
    ap.add_argument('--lame', default='lame')
    ap.add_argument('--font', action='append', default=[], metavar='KIND=FILE')
    ap.add_argument('--jobs', type=int, default=min(4, os.cpu_count() or 1))
    ap.add_argument('--only', help='generate only names containing this text (for drawing work)')
    args = ap.parse_args()

    fonts = dict(f.split('=', 1) for f in args.font)
    missing_fonts = [k for k in FONT_KINDS if k not in fonts or not os.path.exists(fonts[k])]
    if missing_fonts:
        sys.exit('generate.py: font files missing for %s' % ', '.join(missing_fonts))

    start = time.time()
    entries = read_manifest(args.manifest)
    _init(fonts)
    res = os.path.abspath(args.out)
    tasks = []
    problems = []
    for name, folder, size in entries:
        path = out_path(res, name, folder)
        ext = os.path.splitext(name)[1]
        if ext in ('.png', '.jpg'):
            if name not in _recipes:
                problems.append('%s: no recipe draws it' % name)
            elif size is None:
                problems.append('%s: the manifest gives no size' % name)
            else:
                tasks.append(('picture', name, path, size, None))
        elif ext == '.wav':
            tasks.append(('effect', name, path, None, {'res': res}))
        elif ext == '.mp3':
            tasks.append(('music', name, path, None, {'res': res, 'lame': args.lame}))
        elif name.startswith('strategy/') and ext == '.json':
            pass  # the strategy charts: the build makes them (makeChart.cpp)
        elif name == 'fonts/font.fnt':
            tasks.append(('bmfont', name, path, None, dict(ttf=fonts['sansb'], px=35, stem='font',
                                                           face='Liberation Sans Bold', style='white')))
        elif name == 'fonts/font1.fnt':
            tasks.append(('bmfont', name, path, None, dict(ttf=fonts['display'], px=38, stem='font1',
                                                           face='Bebas Neue Bold', style='gold')))
        elif name == 'fonts/advertregular.ttf':
            tasks.append(('copy', name, path, None, {'src': fonts['sans']}))
        elif name == 'fonts/sansbold.ttf':
            # The bold face labels ask for as "Arial Bold" (metric-compatible with it).
            tasks.append(('copy', name, path, None, {'src': fonts['sansb']}))
        else:
            problems.append('%s: nothing knows how to make it' % name)
    listed = {name for name, _, _ in entries}
    problems += ['%s: drawn but not in the manifest' % name for name in sorted(set(_recipes) - listed)]
    if problems:
        sys.exit('generate.py: ' + '\n  '.join(problems))
    if args.only:
        tasks = [t for t in tasks if args.only in t[1]]
    tasks = _share_duplicates(tasks)
    tasks.sort(key=_cost, reverse=True)

    failures = []
    if args.jobs > 1:
        with Pool(args.jobs, initializer=_init, initargs=(fonts,)) as pool:
            for name, err in pool.imap_unordered(_run, tasks):
                if err:
                    failures.append((name, err))
    else:
        for t in tasks:
            name, err = _run(t)
            if err:
                failures.append((name, err))
    for name, err in failures:
        sys.stderr.write('generate.py: %s failed:\n%s\n' % (name, err))
    if failures:
        sys.exit(1)

    if args.sheet and not args.only:
        import sheet
        pics = [(n, out_path(res, n, f)) for n, f, s in entries if n.endswith(('.png', '.jpg'))]
        sheet.write(args.sheet, res, pics, fonts['dejavu'])
    print('content: %d files in %s (%.1f s)' % (len(entries), res, time.time() - start))


if __name__ == '__main__':
    main()
