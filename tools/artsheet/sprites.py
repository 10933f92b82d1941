#!/usr/bin/env python3
"""Writes the game's SVG sprites into assets/Sprites (elements, UI kit, backgrounds, effects, map).

The SVGs are the committed art; this script is how they were drawn, so a change of style is a
change here and a re-run. Only what SDL_image's SVG rasteriser understands is used: paths, basic
shapes, groups, linear and radial gradients, fill, stroke and opacity attributes.
Run: python3 tools/artsheet/sprites.py [REPO_ROOT]
"""
import json, math, os, random, sys

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..', '..')
OUT = os.path.join(ROOT, 'assets', 'Sprites')
INK = '#241b3a'  # the one outline colour of the whole kit


def hexrgb(h):
    return [int(h[i:i + 2], 16) for i in (1, 3, 5)]


def rgbhex(c):
    return '#%02x%02x%02x' % tuple(max(0, min(255, int(round(v)))) for v in c)


def mix(a, b, t):
    a, b = hexrgb(a), hexrgb(b)
    return rgbhex([a[i] + (b[i] - a[i]) * t for i in range(3)])


def write(rel, body, w=256, h=256, defs=''):
    path = os.path.join(OUT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    text = ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">\n' % (w, h, w, h))
    if defs:
        text += '<defs>\n' + defs + '</defs>\n'
    text += body + '</svg>\n'
    with open(path, 'w') as f:
        f.write(text)


def radial(gid, stops, cx, cy, r):
    s = ''.join('<stop offset="%g" stop-color="%s"%s/>' % (o, c, '' if op == 1 else ' stop-opacity="%g"' % op)
                for o, c, op in stops)
    return '<radialGradient id="%s" gradientUnits="userSpaceOnUse" cx="%g" cy="%g" r="%g">%s</radialGradient>\n' % (
        gid, cx, cy, r, s)


def linear(gid, stops, x1, y1, x2, y2):
    s = ''.join('<stop offset="%g" stop-color="%s"%s/>' % (o, c, '' if op == 1 else ' stop-opacity="%g"' % op)
                for o, c, op in stops)
    return '<linearGradient id="%s" gradientUnits="userSpaceOnUse" x1="%g" y1="%g" x2="%g" y2="%g">%s</linearGradient>\n' % (
        gid, x1, y1, x2, y2, s)


def star_points(cx, cy, ro, ri, n=5, rot=-90):
    pts = []
    for k in range(2 * n):
        r = ro if k % 2 == 0 else ri
        a = math.radians(rot + k * 180.0 / n)
        pts.append('%.1f,%.1f' % (cx + r * math.cos(a), cy + r * math.sin(a)))
    return ' '.join(pts)


# ---------------------------------------------------------------- elements
PALETTE = {  # chosen with the colour-vision check in tests/tools/art/PaletteTest.cpp
    'Cloud': '#f4f2ff', 'Crystal': '#903198', 'Earth': '#7ec473', 'Fire': '#fa652d',
    'Gold': '#e3d718', 'Water': '#1773eb', 'Rock': '#3c3f50',
}
SILHOUETTE = {'Cloud': 'cloud', 'Crystal': 'hexagon gem', 'Earth': 'rounded square with a sprout',
              'Fire': 'flame', 'Gold': 'five-point star', 'Water': 'droplet', 'Rock': 'angular boulder'}
GLYPH = {'Cloud': 'wind curl', 'Crystal': 'facets and a sparkle', 'Earth': 'leaf', 'Fire': 'inner flame',
         'Gold': 'four-point shine', 'Water': 'wave', 'Rock': 'crack'}

# Body shapes: a list of SVG shape elements (without fill/stroke) whose union is the silhouette.
SHAPES = {
    'Cloud': ['<circle cx="74" cy="156" r="46"/>', '<circle cx="120" cy="112" r="58"/>',
              '<circle cx="178" cy="124" r="50"/>', '<circle cx="206" cy="170" r="34"/>',
              '<rect x="40" y="150" width="190" height="62" rx="31"/>'],
    'Crystal': ['<polygon points="128,16 216,76 216,180 128,240 40,180 40,76"/>'],
    'Earth': ['<rect x="28" y="56" width="200" height="176" rx="46"/>',
              '<path d="M128 64 C 124 44 112 30 84 22 C 86 48 100 62 124 66 Z"/>',
              '<path d="M130 64 C 136 36 156 22 186 20 C 182 50 160 66 132 68 Z"/>'],
    'Fire': ['<path d="M128 242 C 72 242 36 206 40 160 C 43 124 66 104 76 66 C 94 86 100 104 104 118 '
             'C 108 84 122 52 150 16 C 156 58 178 84 190 106 C 196 94 200 82 202 68 C 222 98 228 130 222 162 '
             'C 214 212 182 242 128 242 Z"/>'],
    'Gold': ['<polygon points="%s"/>' % star_points(128, 138, 118, 58)],
    'Water': ['<path d="M128 14 C 152 58 214 108 214 160 C 214 210 176 242 128 242 C 80 242 42 210 42 160 '
              'C 42 108 104 58 128 14 Z"/>'],
    'Rock': ['<polygon points="70,46 168,30 228,92 222,192 150,238 58,226 28,140"/>'],
}
# Face centre and glyph placement per element (the glyph sits above the face).
FACE = {'Cloud': (132, 170), 'Crystal': (128, 158), 'Earth': (128, 170), 'Fire': (128, 186),
        'Gold': (128, 162), 'Water': (128, 184), 'Rock': (128, 160)}


def glyph(name, light, dark):
    g = '<g fill="none" stroke="%s" stroke-width="9" stroke-linecap="round" stroke-linejoin="round" opacity="0.85">' % light
    if name == 'Cloud':
        g += '<path d="M92 110 C 92 90 120 88 122 104 C 124 116 108 118 106 108"/>'
        g += '<path d="M130 100 L 168 100 C 182 100 182 84 170 82"/>'
    elif name == 'Crystal':
        g = '<g fill="none" stroke="%s" stroke-width="6" stroke-linejoin="round" opacity="0.7">' % light
        g += '<polygon points="128,40 186,82 128,120 70,82"/><path d="M128 40 L 128 120"/>'
        g += '</g><g fill="%s" opacity="0.95"><polygon points="%s"/>' % (light, star_points(184, 52, 18, 5, 4, -90))
    elif name == 'Earth':
        g = '<g fill="%s" opacity="0.9"><path d="M96 124 C 96 96 124 80 160 84 C 160 116 136 132 100 128 Z"/>' % light
        g += '<path d="M100 126 C 116 112 130 104 146 96" fill="none" stroke="%s" stroke-width="6" stroke-linecap="round"/>' % dark
    elif name == 'Fire':
        g = '<g fill="%s" opacity="0.9"><path d="M128 150 C 104 150 96 130 104 112 C 110 98 118 92 122 76 C 134 90 138 98 140 108 C 146 102 148 96 150 90 C 162 110 162 150 128 150 Z"/>' % light
    elif name == 'Gold':
        g = '<g fill="%s" opacity="0.95"><polygon points="%s"/>' % (light, star_points(128, 112, 30, 8, 4, -90))
    elif name == 'Water':
        g += '<path d="M84 126 C 96 112 108 112 120 126 C 132 140 144 140 156 126 C 164 118 170 116 176 118"/>'
        g += '<path d="M110 92 C 116 86 122 86 128 92" stroke-width="7"/>'
    elif name == 'Rock':
        g = '<g fill="none" stroke="%s" stroke-width="8" stroke-linecap="round" stroke-linejoin="round" opacity="0.85">' % light
        g += '<path d="M100 56 L 116 84 L 100 102 L 122 126"/><path d="M170 60 L 160 82 L 178 96"/>'
    return g + '</g>\n'


def face(cx, cy, mood, dark):
    """Eyes and mouth. mood: idle, blink, action, rebel, fall, squeeze."""
    ex, ey = 26, 0
    s = ''
    if mood in ('idle', 'rebel', 'fall'):
        ry = 18 if mood == 'fall' else 15
        for side in (-1, 1):
            x = cx + side * ex
            s += '<ellipse cx="%g" cy="%g" rx="12" ry="%g" fill="#ffffff" stroke="%s" stroke-width="4"/>' % (x, cy + ey, ry, dark)
            px = x + (0 if mood != 'rebel' else -side * 2)
            s += '<circle cx="%g" cy="%g" r="%g" fill="%s"/>' % (px, cy + 3, 6 if mood != 'fall' else 5, INK)
            s += '<circle cx="%g" cy="%g" r="2.5" fill="#ffffff"/>' % (px + 2.5, cy)
        if mood == 'rebel':
            for side in (-1, 1):
                x = cx + side * ex
                s += '<path d="M%g %g L %g %g" stroke="%s" stroke-width="7" stroke-linecap="round"/>' % (
                    x - 14 * side, cy - 26, x + 12 * side, cy - 16, INK)
            s += '<path d="M%g %g C %g %g %g %g %g %g" fill="none" stroke="%s" stroke-width="6" stroke-linecap="round"/>' % (
                cx - 12, cy + 34, cx - 4, cy + 26, cx + 4, cy + 26, cx + 12, cy + 34, INK)
        elif mood == 'fall':
            s += '<ellipse cx="%g" cy="%g" rx="7" ry="9" fill="%s"/>' % (cx, cy + 34, INK)
        else:
            s += '<path d="M%g %g C %g %g %g %g %g %g" fill="none" stroke="%s" stroke-width="6" stroke-linecap="round"/>' % (
                cx - 12, cy + 26, cx - 4, cy + 34, cx + 4, cy + 34, cx + 12, cy + 26, INK)
    elif mood == 'blink':
        for side in (-1, 1):
            x = cx + side * ex
            s += '<path d="M%g %g C %g %g %g %g %g %g" fill="none" stroke="%s" stroke-width="6" stroke-linecap="round"/>' % (
                x - 11, cy + 2, x - 4, cy + 9, x + 4, cy + 9, x + 11, cy + 2, INK)
        s += '<path d="M%g %g C %g %g %g %g %g %g" fill="none" stroke="%s" stroke-width="6" stroke-linecap="round"/>' % (
            cx - 12, cy + 26, cx - 4, cy + 34, cx + 4, cy + 34, cx + 12, cy + 26, INK)
    elif mood == 'action':
        for side in (-1, 1):
            x = cx + side * ex
            s += '<path d="M%g %g C %g %g %g %g %g %g" fill="none" stroke="%s" stroke-width="6" stroke-linecap="round"/>' % (
                x - 11, cy + 4, x - 4, cy - 8, x + 4, cy - 8, x + 11, cy + 4, INK)
        s += '<path d="M%g %g C %g %g %g %g %g %g Z" fill="%s"/>' % (
            cx - 16, cy + 22, cx - 10, cy + 42, cx + 10, cy + 42, cx + 16, cy + 22, INK)
        s += '<ellipse cx="%g" cy="%g" rx="7" ry="4" fill="#ff7a8a"/>' % (cx, cy + 33)
    elif mood == 'squeeze':
        for side in (-1, 1):
            x = cx + side * ex
            s += '<path d="M%g %g L %g %g L %g %g" fill="none" stroke="%s" stroke-width="6" stroke-linecap="round" stroke-linejoin="round"/>' % (
                x - 10 * side, cy - 8, x + 8 * side, cy, x - 10 * side, cy + 8, INK)
        s += '<ellipse cx="%g" cy="%g" rx="9" ry="6" fill="%s"/>' % (cx, cy + 30, INK)
    # Cheeks make every mood read friendly.
    if mood != 'rebel':
        for side in (-1, 1):
            s += '<ellipse cx="%g" cy="%g" rx="9" ry="5" fill="#ff6f91" opacity="0.35"/>' % (cx + side * 48, cy + 20)
    return s + '\n'


def element_body(name, gid):
    main = PALETTE[name]
    outline = mix(main, INK, 0.7)
    light = mix(main, '#ffffff', 0.55)
    deep = mix(main, INK, 0.3)
    defs = radial(gid, [(0, light, 1), (0.55, main, 1), (1, deep, 1)], 100, 80, 190)
    shapes = SHAPES[name]
    # Union outline: every shape stroked first, then every shape filled on top.
    body = '<g fill="%s" stroke="%s" stroke-width="16" stroke-linejoin="round">%s</g>\n' % (outline, outline, ''.join(shapes))
    body += '<g fill="url(#%s)">%s</g>\n' % (gid, ''.join(shapes))
    return defs, body, outline, light


def element(name, mood, flash=0.0):
    defs, body, outline, light = element_body(name, 'body')
    fx, fy = FACE[name]
    hl = {'Cloud': (96, 96), 'Crystal': (92, 76), 'Earth': (76, 92), 'Fire': (92, 140), 'Gold': (104, 100),
          'Water': (100, 110), 'Rock': (80, 90)}[name]
    s = body
    s += '<ellipse cx="%g" cy="%g" rx="22" ry="13" fill="#ffffff" opacity="0.45" transform="rotate(-30 %g %g)"/>\n' % (
        hl[0], hl[1], hl[0], hl[1])
    s += glyph(name, mix(PALETTE[name], '#ffffff', 0.8) if name not in ('Cloud', 'Gold') else mix(PALETTE[name], INK, 0.45), outline)
    s += '<g transform="translate(%g %g) scale(1.2) translate(%g %g)">%s</g>' % (fx, fy, -fx, -fy, face(fx, fy, mood, outline))
    if flash > 0:
        s += '<g fill="#ffffff" opacity="%g">%s</g>\n' % (flash, ''.join(SHAPES[name]))
    return defs, s


def burst(name):
    """Last vanish frame: the element breaks into shards and sparkles of its colour."""
    main = PALETTE[name]
    outline = mix(main, INK, 0.7)
    light = mix(main, '#ffffff', 0.55)
    rnd = random.Random(name)
    s = '<circle cx="128" cy="128" r="70" fill="none" stroke="%s" stroke-width="10" opacity="0.6"/>\n' % light
    for k in range(8):
        a = math.radians(k * 45 + 22.5)
        d = 92 + rnd.uniform(-8, 8)
        x, y = 128 + d * math.cos(a), 128 + d * math.sin(a)
        r = 16 + rnd.uniform(-3, 5)
        s += '<polygon points="%s" fill="%s" stroke="%s" stroke-width="5" stroke-linejoin="round"/>\n' % (
            star_points(x, y, r, r * 0.45, 4, k * 45), main, outline)
    s += '<polygon points="%s" fill="#ffffff" opacity="0.9"/>\n' % star_points(128, 128, 40, 10, 4, 0)
    return s


def elements():
    names = sorted(PALETTE)
    for name in names:
        for mood, suffix in (('idle', ''), ('blink', '_blink'), ('action', '_action'), ('rebel', '_rebel'),
                             ('fall', '_fall')):
            defs, body = element(name, mood)
            write('Elements/%s%s.svg' % (name, suffix), body, defs=defs)
        defs, body = element(name, 'squeeze', flash=0.55)
        write('Elements/%s_delete1.svg' % name, body, defs=defs)
        write('Elements/%s_delete2.svg' % name, burst(name))
    with open(os.path.join(OUT, 'Elements', 'palette.json'), 'w') as f:
        json.dump({
            'comment': 'Main fill of each element; PaletteTest checks the colour-vision distances and that each SVG uses its colour.',
            'elements': [{'name': n, 'color': PALETTE[n], 'silhouette': SILHOUETTE[n], 'glyph': GLYPH[n]} for n in
                         ['Cloud', 'Crystal', 'Earth', 'Fire', 'Gold', 'Water', 'Rock']],
            'silhouettePairs': SILHOUETTE_PAIRS,
        }, f, indent=2)
        f.write('\n')


# Pairs whose colours come closer than the comfortable distance under one kind of colour vision;
# PaletteTest keeps this list equal to what it measures, docs/art.md explains it.
SILHOUETTE_PAIRS = [
    {'pair': ['Earth', 'Fire'], 'vision': 'protanopia'},
    {'pair': ['Crystal', 'Water'], 'vision': 'protanopia'},
    {'pair': ['Fire', 'Gold'], 'vision': 'deuteranopia'},
    {'pair': ['Crystal', 'Rock'], 'vision': 'deuteranopia'},
    {'pair': ['Cloud', 'Gold'], 'vision': 'tritanopia'},
    {'pair': ['Earth', 'Water'], 'vision': 'tritanopia'},
]



# ---------------------------------------------------------------- UI kit
CREAM = '#fff6e4'
CREAM_DEEP = '#f2d9ad'
ORANGE = '#ffae3b'
ORANGE_DEEP = '#e07b1f'
TEAL = '#37c2b4'
TEAL_DEEP = '#1f8f8a'
SLATE = '#8d93ad'


def pill_button(rel, w, h, top, deep, pressed):
    lip = 6 if pressed else 18
    r = (h - 18) / 2
    y0 = 18 - lip + (12 if pressed else 0)
    defs = linear('face', [(0, mix(top, '#ffffff', 0.35), 1), (0.5, top, 1), (1, mix(top, deep, 0.5), 1)], 0, y0, 0, y0 + h - 18)
    b = '<rect x="6" y="%g" width="%g" height="%g" rx="%g" fill="%s" stroke="%s" stroke-width="8"/>\n' % (
        6 + 18 - 6, w - 12, h - 30, r - 6, mix(deep, INK, 0.25), INK)
    b += '<rect x="6" y="%g" width="%g" height="%g" rx="%g" fill="url(#face)" stroke="%s" stroke-width="8"/>\n' % (
        6 + y0 - 6 + 6 - 6 + (0 if pressed else 0), w - 12, h - 30, r - 6, INK)
    b += '<rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="#ffffff" opacity="0.35"/>\n' % (
        r, y0 + 14, w - 2 * r, (h - 30) * 0.22, (h - 30) * 0.11)
    write(rel, b, w, h, defs)


def round_button(rel, icon, top=ORANGE, deep=ORANGE_DEEP, pressed=False):
    size = 160
    lip = 4 if pressed else 12
    cy = 74 + (8 if pressed else 0)
    defs = radial('face', [(0, mix(top, '#ffffff', 0.45), 1), (0.6, top, 1), (1, mix(top, deep, 0.7), 1)], 60, cy - 30, 110)
    b = '<circle cx="80" cy="%g" r="68" fill="%s" stroke="%s" stroke-width="8"/>\n' % (cy + lip, mix(deep, INK, 0.25), INK)
    b += '<circle cx="80" cy="%g" r="68" fill="url(#face)" stroke="%s" stroke-width="8"/>\n' % (cy, INK)
    b += '<ellipse cx="62" cy="%g" rx="30" ry="14" fill="#ffffff" opacity="0.35" transform="rotate(-25 62 %g)"/>\n' % (cy - 38, cy - 38)
    b += '<g transform="translate(80 %g)">%s</g>\n' % (cy, icon)
    write(rel, b, size, size, defs)


W = 'fill="#ffffff" stroke="%s" stroke-width="6" stroke-linejoin="round" stroke-linecap="round"' % INK
WS = 'fill="none" stroke="#ffffff" stroke-width="12" stroke-linecap="round" stroke-linejoin="round"'
WO = 'fill="none" stroke="%s" stroke-width="24" stroke-linecap="round" stroke-linejoin="round"' % INK


def stroked(*ds):
    """White lines with an ink rim: the rims are the same paths drawn wider, all underneath."""
    return ''.join('<path d="%s" %s/>' % (d, WO) for d in ds) + ''.join('<path d="%s" %s/>' % (d, WS) for d in ds)


def gear(r_out, r_in, teeth):
    pts = []
    for k in range(teeth * 4):
        a = math.radians(k * 360.0 / (teeth * 4))
        r = r_out if k % 4 in (0, 1) else r_in
        pts.append('%.1f,%.1f' % (r * math.cos(a), r * math.sin(a)))
    return ' '.join(pts)


ICONS = {
    'Pause': '<rect x="-26" y="-30" width="18" height="60" rx="6" %s/><rect x="8" y="-30" width="18" height="60" rx="6" %s/>' % (W, W),
    'Play': '<path d="M-18 -32 L 30 0 L -18 32 Z" %s/>' % W,
    'Next': '<path d="M-32 -28 L 4 0 L -32 28 Z" %s/><path d="M0 -28 L 36 0 L 0 28 Z" %s/>' % (W, W),
    'Restart': stroked('M 24 -18 A 30 30 0 1 0 30 8') + '<path d="M12 -34 L 36 -26 L 26 -2 Z" %s/>' % W,
    'Hint': '<path d="M0 -38 C 22 -38 34 -22 34 -6 C 34 10 20 16 18 28 L -18 28 C -20 16 -34 10 -34 -6 C -34 -22 -22 -38 0 -38 Z" %s/>'
            '<rect x="-14" y="30" width="28" height="12" rx="5" %s/>' % (W, W),
    'SoundOn': '<path d="M-38 -12 L -22 -12 L 0 -32 L 0 32 L -22 12 L -38 12 Z" %s/>' % W
               + stroked('M 14 -14 C 22 -6 22 6 14 14', 'M 26 -26 C 42 -10 42 10 26 26'),
    'SoundOff': '<path d="M-38 -12 L -22 -12 L 0 -32 L 0 32 L -22 12 L -38 12 Z" %s/>' % W
                + stroked('M 14 -14 L 38 12', 'M 38 -14 L 14 12'),
    'Settings': '<polygon points="%s" %s/><circle r="12" fill="%s" stroke="%s" stroke-width="6"/>' % (gear(38, 28, 8), W, ORANGE, INK),
    'Back': stroked('M 30 0 L -26 0', 'M -6 -24 L -30 0 L -6 24'),
    'Close': stroked('M -24 -24 L 24 24', 'M 24 -24 L -24 24'),
    'Share': stroked('M -22 0 L 20 -22', 'M -22 0 L 20 22')
             + '<circle cx="-22" cy="0" r="13" %s/><circle cx="22" cy="-24" r="13" %s/><circle cx="22" cy="24" r="13" %s/>' % (W, W, W),
    'Rate': '<path d="M0 32 C -12 22 -40 4 -40 -14 C -40 -30 -26 -38 -16 -38 C -8 -38 -2 -34 0 -28 C 2 -34 8 -38 16 -38 C 26 -38 40 -30 40 -14 C 40 4 12 22 0 32 Z" %s/>' % W,
}


def ui_kit():
    pill_button('UI/Button.svg', 480, 160, ORANGE, ORANGE_DEEP, False)
    pill_button('UI/Button_pressed.svg', 480, 160, ORANGE, ORANGE_DEEP, True)
    pill_button('UI/ButtonAlt.svg', 480, 160, TEAL, TEAL_DEEP, False)
    pill_button('UI/ButtonAlt_pressed.svg', 480, 160, TEAL, TEAL_DEEP, True)
    # A button that cannot be pressed yet (the locked endless start).
    pill_button('UI/ButtonOff.svg', 480, 160, '#c3c6d2', '#8e92a6', False)
    for name, icon in ICONS.items():
        round_button('UI/Icon%s.svg' % name, icon)
        round_button('UI/Icon%s_pressed.svg' % name, icon, pressed=True)

    # Dialog panel: cream card with a ribbon header band.
    w, h = 900, 1100
    defs = linear('card', [(0, CREAM, 1), (1, CREAM_DEEP, 1)], 0, 0, 0, h)
    defs += linear('band', [(0, mix(TEAL, '#ffffff', 0.3), 1), (1, TEAL_DEEP, 1)], 0, 20, 0, 200)
    b = '<rect x="10" y="26" width="880" height="1064" rx="70" fill="%s" stroke="%s" stroke-width="10"/>\n' % (mix(CREAM_DEEP, INK, 0.35), INK)
    b += '<rect x="10" y="10" width="880" height="1064" rx="70" fill="url(#card)" stroke="%s" stroke-width="10"/>\n' % INK
    b += '<rect x="40" y="40" width="820" height="1004" rx="50" fill="none" stroke="%s" stroke-width="6" opacity="0.5" stroke-dasharray="1"/>\n' % CREAM_DEEP
    b += '<path d="M10 200 L 10 80 A 70 70 0 0 1 80 10 L 820 10 A 70 70 0 0 1 890 80 L 890 200 Z" fill="url(#band)" stroke="%s" stroke-width="10" stroke-linejoin="round"/>\n' % INK
    b += '<rect x="70" y="30" width="760" height="34" rx="17" fill="#ffffff" opacity="0.3"/>\n'
    write('UI/DialogPanel.svg', b, w, h, defs)

    # Stars for the HUD, the win dialog and the level buttons.
    defs = radial('gold', [(0, '#fff6b0', 1), (0.6, '#ffd23a', 1), (1, '#f0a020', 1)], 50, 40, 90)
    b = '<polygon points="%s" fill="url(#gold)" stroke="%s" stroke-width="9" stroke-linejoin="round"/>\n' % (star_points(64, 68, 58, 27), INK)
    b += '<ellipse cx="50" cy="48" rx="12" ry="7" fill="#ffffff" opacity="0.6" transform="rotate(-30 50 48)"/>\n'
    write('UI/StarFull.svg', b, 128, 128, defs)
    b = '<polygon points="%s" fill="#4b4f6b" stroke="%s" stroke-width="9" stroke-linejoin="round"/>\n' % (star_points(64, 68, 58, 27), INK)
    b += '<polygon points="%s" fill="#33364d"/>\n' % star_points(64, 72, 34, 16)
    write('UI/StarEmpty.svg', b, 128, 128)

    # Padlock.
    lock = ('<path d="M40 60 L 40 44 A 24 24 0 0 1 88 44 L 88 60" fill="none" stroke="%s" stroke-width="22" stroke-linecap="round"/>'
            '<path d="M40 60 L 40 44 A 24 24 0 0 1 88 44 L 88 60" fill="none" stroke="#b8bfd6" stroke-width="10" stroke-linecap="round"/>'
            '<rect x="22" y="56" width="84" height="62" rx="16" fill="url(#lockg)" stroke="%s" stroke-width="8"/>'
            '<circle cx="64" cy="82" r="9" fill="%s"/><rect x="60" y="84" width="8" height="18" rx="4" fill="%s"/>') % (INK, INK, INK, INK)
    defs_lock = linear('lockg', [(0, '#ffd45a', 1), (1, '#e59a1c', 1)], 0, 56, 0, 118)
    write('UI/Lock.svg', lock + '\n', 128, 128, defs_lock)

    # Level pins on the map: open, current and locked. The level number is drawn over them as text.
    def pin(rel, top, deep, ring, extra=''):
        defs = radial('face', [(0, mix(top, '#ffffff', 0.5), 1), (0.65, top, 1), (1, deep, 1)], 62, 50, 110)
        b = '<ellipse cx="80" cy="150" rx="58" ry="14" fill="%s" opacity="0.3"/>\n' % INK
        b += '<circle cx="80" cy="86" r="66" fill="%s" stroke="%s" stroke-width="8"/>\n' % (mix(deep, INK, 0.3), INK)
        b += '<circle cx="80" cy="76" r="66" fill="url(#face)" stroke="%s" stroke-width="8"/>\n' % INK
        b += '<circle cx="80" cy="76" r="52" fill="none" stroke="%s" stroke-width="6" opacity="0.7"/>\n' % ring
        b += '<ellipse cx="60" cy="42" rx="24" ry="11" fill="#ffffff" opacity="0.45" transform="rotate(-25 60 42)"/>\n'
        write(rel, b + extra, 160, 170, defs)
    pin('UI/LevelPinOpen.svg', '#ffe7b0', '#e8b45a', '#ffffff')
    glow = ''.join('<polygon points="%s" fill="#fff3a0" stroke="%s" stroke-width="5" stroke-linejoin="round"/>' % (
        star_points(80 + 74 * math.cos(math.radians(a)), 76 + 74 * math.sin(math.radians(a)), 14, 5, 4, 0), INK) for a in (-150, -30, 90))
    pin('UI/LevelPinCurrent.svg', '#ffd23a', '#f08a1c', '#ffffff', glow + '\n')
    # The locked pin's padlock is the badge on its corner: a second one inside would sit under the number.
    pin('UI/LevelPinLocked.svg', '#aab0c8', '#6c7290', '#d4d8e8')

    # Plate behind the head-up display's texts, so that they read on every pack's background.
    w, h = 400, 240
    defs = linear('plate', [(0, CREAM, 1), (1, CREAM_DEEP, 1)], 0, 0, 0, h)
    b = '<rect x="8" y="16" width="384" height="216" rx="56" fill="%s" stroke="%s" stroke-width="8" opacity="0.9"/>\n' % (mix(CREAM_DEEP, INK, 0.35), INK)
    b += '<rect x="8" y="8" width="384" height="216" rx="56" fill="url(#plate)" stroke="%s" stroke-width="8" opacity="0.94"/>\n' % INK
    write('UI/Plate.svg', b, w, h, defs)

    # Slider, progress bar, loading panel.
    defs = linear('track', [(0, '#3a3558', 1), (1, '#5a557c', 1)], 0, 0, 0, 48)
    write('UI/SliderTrack.svg', '<rect x="4" y="4" width="592" height="40" rx="20" fill="url(#track)" stroke="%s" stroke-width="8"/>\n'
          '<rect x="24" y="14" width="552" height="8" rx="4" fill="#000000" opacity="0.25"/>\n' % INK, 600, 48, defs)
    defs = radial('knob', [(0, '#ffffff', 1), (0.6, ORANGE, 1), (1, ORANGE_DEEP, 1)], 38, 34, 60)
    write('UI/SliderHandle.svg', '<circle cx="48" cy="52" r="40" fill="%s" stroke="%s" stroke-width="8"/>\n'
          '<circle cx="48" cy="46" r="40" fill="url(#knob)" stroke="%s" stroke-width="8"/>\n'
          '<circle cx="48" cy="46" r="14" fill="none" stroke="#ffffff" stroke-width="6" opacity="0.8"/>\n' % (mix(ORANGE_DEEP, INK, 0.3), INK, INK), 96, 96, defs)
    write('UI/ProgressFrame.svg', '<rect x="5" y="5" width="790" height="70" rx="35" fill="#2e2a48" stroke="%s" stroke-width="10"/>\n'
          '<rect x="26" y="18" width="748" height="10" rx="5" fill="#000000" opacity="0.3"/>\n' % INK, 800, 80)
    defs = linear('fill', [(0, '#9ff0a8', 1), (0.5, '#41c96a', 1), (1, '#20985a', 1)], 0, 14, 0, 66)
    write('UI/ProgressFill.svg', '<rect x="14" y="14" width="772" height="52" rx="26" fill="url(#fill)"/>\n'
          '<rect x="40" y="20" width="720" height="12" rx="6" fill="#ffffff" opacity="0.45"/>\n', 800, 80, defs)
    defs = linear('card', [(0, '#3d3566', 1), (1, '#241d44', 1)], 0, 0, 0, 320)
    b = '<rect x="8" y="8" width="704" height="304" rx="60" fill="url(#card)" stroke="%s" stroke-width="10" opacity="0.92"/>\n' % INK
    b += '<rect x="36" y="30" width="648" height="40" rx="20" fill="#ffffff" opacity="0.08"/>\n'
    write('UI/LoadingPanel.svg', b, 720, 320, defs)
    b = ''
    for k in range(8):
        a = math.radians(k * 45 - 90)
        b += '<circle cx="%.1f" cy="%.1f" r="%.1f" fill="#ffffff" opacity="%.2f"/>\n' % (
            64 + 44 * math.cos(a), 64 + 44 * math.sin(a), 8 + k * 0.8, 0.25 + k * 0.1)
    write('UI/LoadingSpinner.svg', b, 128, 128)
    # Full-screen fade image for the dip to black: a plain black sheet, tinted and faded by code.
    write('UI/Fade.svg', '<rect x="0" y="0" width="64" height="64" fill="#000000"/>\n', 64, 64)

    # The logo shape: a ribbon over a ring of the seven elements; the title text goes on the ribbon.
    w, h = 900, 560
    defs = linear('rib', [(0, '#ff8d5c', 1), (1, '#d9483b', 1)], 0, 300, 0, 470)
    # The halo fades out inside the picture: cut by its top edge it showed as a hard line.
    defs += radial('halo', [(0, '#fff4c8', 0.9), (1, '#fff4c8', 0)], 450, 276, 272)
    b = '<circle cx="450" cy="276" r="272" fill="url(#halo)"/>\n'
    order = ['Fire', 'Gold', 'Earth', 'Water', 'Crystal', 'Cloud', 'Rock']
    for k, name in enumerate(order):
        a = math.radians(196 + k * 148.0 / 6)
        x, y = 450 + 330 * math.cos(a), 300 + 250 * math.sin(a)
        d, body = element(name, 'idle' if k % 2 else 'action')
        d = d.replace('id="body"', 'id="b%d"' % k)
        body = body.replace('url(#body)', 'url(#b%d)' % k)
        defs += d
        b += '<g transform="translate(%.1f %.1f) scale(0.62) translate(-128 -128)">%s</g>\n' % (x, y, body)
    b += '<path d="M40 330 L 120 300 L 120 440 L 40 470 L 80 400 Z" fill="#b8322c" stroke="%s" stroke-width="10" stroke-linejoin="round"/>\n' % INK
    b += '<path d="M860 330 L 780 300 L 780 440 L 860 470 L 820 400 Z" fill="#b8322c" stroke="%s" stroke-width="10" stroke-linejoin="round"/>\n' % INK
    b += '<path d="M110 290 C 300 250 600 250 790 290 L 790 450 C 600 410 300 410 110 450 Z" fill="url(#rib)" stroke="%s" stroke-width="10" stroke-linejoin="round"/>\n' % INK
    b += '<path d="M140 306 C 320 272 580 272 760 306" fill="none" stroke="#ffffff" stroke-width="8" opacity="0.4" stroke-linecap="round"/>\n'
    write('UI/Logo.svg', b, w, h, defs)

    # The finger of the hint: a pointing glove, fingertip at (60, 54) of its 180 x 240 box.
    b = '<circle cx="60" cy="62" r="30" fill="none" stroke="#ffffff" stroke-width="8" opacity="0.7"/>\n'
    b += '<circle cx="60" cy="62" r="48" fill="none" stroke="#ffffff" stroke-width="5" opacity="0.35"/>\n'
    b += '<g transform="translate(16 40)">\n'
    hand = ('M44 14 C 56 14 64 22 64 34 L 64 86 C 70 78 86 78 92 88 C 100 80 116 82 120 94 C 128 88 144 92 146 106 '
            'L 148 146 C 150 176 128 196 98 196 L 84 196 C 60 196 44 182 34 164 L 12 122 C 6 110 14 98 26 100 '
            'C 32 101 36 106 40 112 L 24 34 C 24 22 32 14 44 14 Z')
    defs = linear('glove', [(0, '#ffffff', 1), (1, '#dfe4f2', 1)], 0, 54, 0, 236)
    b += '<path d="%s" fill="url(#glove)" stroke="%s" stroke-width="9" stroke-linejoin="round"/>\n' % (hand, INK)
    b += '<path d="M64 86 L 66 120 M92 88 L 94 122 M120 94 L 121 124" fill="none" stroke="%s" stroke-width="6" stroke-linecap="round" opacity="0.6"/>\n' % INK
    b += '<path d="M58 188 C 90 176 124 176 146 160" fill="none" stroke="%s" stroke-width="7" opacity="0.25"/>\n' % INK
    b += '</g>\n'
    write('FingerHint.svg', b, 180, 240, defs)


# ---------------------------------------------------------------- backgrounds and effects
# Each pack is one stop of the journey; colours stay soft so the board reads on top.
PACKS = {
    1: dict(name='Meadow', sky=('#9fd8ff', '#e9f8ff'), far='#a6dca0', near='#6fbf62', accent='#ffe27a'),
    2: dict(name='Frost', sky=('#a9c4ff', '#eef4ff'), far='#dfe9fb', near='#ffffff', accent='#bfe4ff'),
    3: dict(name='Ember Forge', sky=('#3b1d46', '#d0573a'), far='#5a2a3c', near='#2e1a2c', accent='#ff9a3c'),
    4: dict(name='Tide Caves', sky=('#0f4b73', '#38b6c8'), far='#1b6a7e', near='#0f3f58', accent='#8ff0e4'),
    5: dict(name='Sky Isles', sky=('#b7a8ff', '#ffd9ec'), far='#ffffff', near='#8fd0a0', accent='#fff3b0'),
    6: dict(name='Golden Dunes', sky=('#ffb36b', '#fff1c4'), far='#f5c56c', near='#e3a04c', accent='#fff7d0'),
    7: dict(name='Stone Halls', sky=('#2f2b45', '#6b6584'), far='#4a4562', near='#2b2840', accent='#b69cff'),
    8: dict(name='Starlit Summit', sky=('#0c1033', '#3a2a6e'), far='#2a2a5a', near='#16163a', accent='#9affd8'),
}


def hills(y, amp, color, seed, w=1080, h=1920, bumps=4, opacity=1.0):
    rnd = random.Random(seed)
    pts = [(0, y + rnd.uniform(-amp, amp))]
    d = 'M0 %d L 0 %.0f' % (h, pts[0][1])
    step = w / bumps
    for k in range(bumps):
        x0 = k * step
        y1 = y + rnd.uniform(-amp, amp)
        d += ' C %.0f %.0f %.0f %.0f %.0f %.0f' % (x0 + step * 0.35, y1 - amp, x0 + step * 0.65, y1 - amp, x0 + step, y + rnd.uniform(-amp * 0.5, amp * 0.5))
    d += ' L %d %d Z' % (w, h)
    return '<path d="%s" fill="%s"%s/>\n' % (d, color, '' if opacity == 1 else ' opacity="%g"' % opacity)


def cloud_shape(x, y, s, color, opacity):
    return ('<g fill="%s" opacity="%g"><ellipse cx="%g" cy="%g" rx="%g" ry="%g"/><circle cx="%g" cy="%g" r="%g"/>'
            '<circle cx="%g" cy="%g" r="%g"/></g>\n') % (color, opacity, x, y, 120 * s, 40 * s, x - 40 * s, y - 30 * s, 50 * s,
                                                       x + 40 * s, y - 20 * s, 40 * s)


def background(n):
    p = PACKS[n]
    rnd = random.Random(n * 17)
    defs = linear('sky', [(0, p['sky'][0], 1), (1, p['sky'][1], 1)], 0, 0, 0, 1920)
    b = '<rect x="0" y="0" width="1080" height="1920" fill="url(#sky)"/>\n'
    if n == 1:
        b += '<circle cx="820" cy="300" r="120" fill="#fff4b0"/><circle cx="820" cy="300" r="180" fill="#fff4b0" opacity="0.3"/>\n'
        for k in range(4):
            b += cloud_shape(rnd.uniform(100, 980), rnd.uniform(150, 700), rnd.uniform(0.8, 1.4), '#ffffff', 0.8)
        b += hills(1250, 60, p['far'], 1)
        for k in range(9):
            x, y = 60 + k * 120 + rnd.uniform(-30, 30), 1250 + rnd.uniform(-10, 50)
            b += '<rect x="%.0f" y="%.0f" width="10" height="34" fill="#7a8a5a"/><circle cx="%.0f" cy="%.0f" r="%.0f" fill="#5fae5a"/>\n' % (
                x - 5, y - 10, x, y - 24, rnd.uniform(20, 30))
        b += hills(1450, 70, p['near'], 2)
        for k in range(40):
            x, y = rnd.uniform(0, 1080), rnd.uniform(1500, 1900)
            c = rnd.choice(['#ffffff', '#ffe27a', '#ff9ec4'])
            b += '<circle cx="%.0f" cy="%.0f" r="%.0f" fill="%s" opacity="0.9"/>\n' % (x, y, rnd.uniform(6, 11), c)
    elif n == 2:
        for k in range(3):
            x = 180 + k * 360
            b += '<polygon points="%d,1300 %d,%d %d,1300" fill="#c9d6f2"/>' % (x - 320, x, 700 + rnd.randint(-80, 80), x + 320)
            b += '<polygon points="%d,%d %d,%d %d,%d" fill="#ffffff"/>\n' % (x - 90, 900, x, 700, x + 90, 900)
        b += hills(1400, 40, p['far'], 3) + hills(1600, 40, p['near'], 4)
        for k in range(9):
            x, y = rnd.uniform(40, 1040), rnd.uniform(1420, 1800)
            sc = rnd.uniform(0.7, 1.3)
            b += '<polygon points="%.0f,%.0f %.0f,%.0f %.0f,%.0f" fill="#7fa3c8"/>' % (x, y - 180 * sc, x - 60 * sc, y, x + 60 * sc, y)
            b += '<polygon points="%.0f,%.0f %.0f,%.0f %.0f,%.0f" fill="#ffffff"/>\n' % (x, y - 180 * sc, x - 28 * sc, y - 100 * sc, x + 28 * sc, y - 100 * sc)
    elif n == 3:
        b += hills(1100, 120, p['far'], 5, bumps=3)
        b += '<polygon points="300,1200 420,880 470,900 540,860 660,1200" fill="#4a2236"/>\n'
        b += '<path d="M470 900 C 480 850 520 850 540 860" fill="none" stroke="#ff9a3c" stroke-width="14" opacity="0.8"/>\n'
        b += hills(1500, 80, p['near'], 6)
        b += '<path d="M0 1700 C 300 1640 600 1760 1080 1680 L 1080 1740 C 640 1820 300 1700 0 1760 Z" fill="#ff7a2a" opacity="0.8"/>\n'
        for k in range(30):
            b += '<circle cx="%.0f" cy="%.0f" r="%.1f" fill="#ffcf6a" opacity="%.2f"/>\n' % (
                rnd.uniform(0, 1080), rnd.uniform(300, 1500), rnd.uniform(3, 7), rnd.uniform(0.3, 0.8))
    elif n == 4:
        for k in range(5):
            x = 120 + k * 220
            b += '<polygon points="%d,0 %d,0 %d,1920 %d,1920" fill="#ffffff" opacity="0.06"/>\n' % (x, x + 90, x + 260, x + 60)
        b += hills(1500, 60, p['far'], 7) + hills(1700, 50, p['near'], 8)
        for k in range(10):
            x = rnd.uniform(20, 1060)
            hgt = rnd.uniform(200, 420)
            b += '<path d="M%.0f 1920 C %.0f %.0f %.0f %.0f %.0f %.0f" fill="none" stroke="#2f9a7a" stroke-width="16" stroke-linecap="round" opacity="0.9"/>\n' % (
                x, x - 40, 1920 - hgt * 0.4, x + 40, 1920 - hgt * 0.7, x, 1920 - hgt)
        for k in range(25):
            b += '<circle cx="%.0f" cy="%.0f" r="%.0f" fill="none" stroke="#bff6ff" stroke-width="4" opacity="0.5"/>\n' % (
                rnd.uniform(0, 1080), rnd.uniform(100, 1700), rnd.uniform(6, 18))
    elif n == 5:
        for k in range(6):
            b += cloud_shape(rnd.uniform(50, 1030), rnd.uniform(200, 1700), rnd.uniform(1.0, 2.2), '#ffffff', 0.75)
        for (x, y, sc) in ((250, 700, 1.0), (800, 1150, 1.3), (380, 1600, 0.9)):
            b += '<path d="M%.0f %.0f L %.0f %.0f C %.0f %.0f %.0f %.0f %.0f %.0f Z" fill="#9a7a6a"/>' % (
                x - 160 * sc, y, x + 160 * sc, y, x + 100 * sc, y + 120 * sc, x - 60 * sc, y + 200 * sc, x - 160 * sc, y)
            b += '<ellipse cx="%.0f" cy="%.0f" rx="%.0f" ry="%.0f" fill="#8fd0a0"/>\n' % (x, y, 170 * sc, 34 * sc)
    elif n == 6:
        b += '<circle cx="540" cy="700" r="220" fill="#fff1b0" opacity="0.9"/><circle cx="540" cy="700" r="320" fill="#fff1b0" opacity="0.25"/>\n'
        b += hills(1150, 90, '#f7d08a', 9, bumps=2) + hills(1350, 90, p['far'], 10, bumps=3) + hills(1600, 80, p['near'], 11, bumps=2)
        b += '<polygon points="160,1200 300,980 440,1200" fill="#d9a25a"/><polygon points="300,980 440,1200 370,1200" fill="#c48a48"/>\n'
        for k in range(7):
            y = 1640 + k * 40
            b += '<path d="M%.0f %.0f C %.0f %.0f %.0f %.0f %.0f %.0f" fill="none" stroke="#fff1c4" stroke-width="5" opacity="0.5" stroke-linecap="round"/>\n' % (
                rnd.uniform(0, 300), y, 300, y - 20, 600, y + 20, rnd.uniform(700, 1080), y)
    elif n == 7:
        for k in range(9):
            x = k * 135 + rnd.uniform(-20, 20)
            b += '<polygon points="%.0f,0 %.0f,%.0f %.0f,0" fill="%s"/>\n' % (x - 50, x, rnd.uniform(200, 420), x + 50, p['far'])
        for x in (140, 940):
            b += '<rect x="%d" y="300" width="120" height="1620" fill="%s"/><rect x="%d" y="300" width="30" height="1620" fill="#ffffff" opacity="0.06"/>\n' % (
                x - 60, p['far'], x - 50)
        defs += radial('glow', [(0, p['accent'], 0.45), (1, p['accent'], 0)], 540, 1800, 600)
        b += '<rect x="0" y="1200" width="1080" height="720" fill="url(#glow)"/>\n'
        b += hills(1650, 50, p['near'], 12)
        for k in range(10):
            x, y = rnd.uniform(80, 1000), rnd.uniform(1680, 1880)
            sc = rnd.uniform(1.0, 2.0)
            b += '<polygon points="%.0f,%.0f %.0f,%.0f %.0f,%.0f %.0f,%.0f" fill="%s" opacity="0.85"/>\n' % (
                x, y - 70 * sc, x + 22 * sc, y - 20 * sc, x, y, x - 22 * sc, y - 20 * sc, p['accent'])
    elif n == 8:
        for k in range(120):
            b += '<circle cx="%.0f" cy="%.0f" r="%.1f" fill="#ffffff" opacity="%.2f"/>\n' % (
                rnd.uniform(0, 1080), rnd.uniform(0, 1300), rnd.uniform(1.5, 4), rnd.uniform(0.4, 1))
        defs += linear('aurora', [(0, '#9affd8', 0), (0.5, '#9affd8', 0.45), (1, '#c89aff', 0)], 0, 300, 0, 700)
        b += '<path d="M0 500 C 300 300 600 700 1080 420 L 1080 620 C 600 900 300 500 0 700 Z" fill="url(#aurora)"/>\n'
        b += '<polygon points="0,1500 380,900 520,1000 700,760 1080,1400 1080,1920 0,1920" fill="%s"/>\n' % p['far']
        b += '<polygon points="700,760 760,850 720,860 680,820 640,860" fill="#ffffff" opacity="0.8"/>\n'
        b += hills(1650, 60, p['near'], 13)
    write('Backgrounds/Pack%d.svg' % n, b, 1080, 1920, defs)


def title_background():
    rnd = random.Random(99)
    defs = linear('sky', [(0, '#6a5acd', 1), (0.55, '#f3a4c0', 1), (1, '#ffe2b8', 1)], 0, 0, 0, 1920)
    b = '<rect x="0" y="0" width="1080" height="1920" fill="url(#sky)"/>\n'
    b += '<circle cx="540" cy="1150" r="300" fill="#fff4c8" opacity="0.5"/>\n'
    for k in range(60):
        b += '<circle cx="%.0f" cy="%.0f" r="%.1f" fill="#ffffff" opacity="%.2f"/>\n' % (
            rnd.uniform(0, 1080), rnd.uniform(0, 900), rnd.uniform(1.5, 4), rnd.uniform(0.3, 0.9))
    b += hills(1300, 70, '#c78fc0', 21) + hills(1480, 70, '#8f76c0', 22) + hills(1680, 60, '#5b4f9a', 23)
    write('Backgrounds/Title.svg', b, 1080, 1920, defs)
    # The map scrolls over its pieces; behind them (and past the ends) a quiet sky.
    defs = linear('sky', [(0, '#8fd3ff', 1), (1, '#d5f0ff', 1)], 0, 0, 0, 1920)
    b = '<rect x="0" y="0" width="1080" height="1920" fill="url(#sky)"/>\n'
    for k in range(6):
        b += cloud_shape(rnd.uniform(50, 1030), rnd.uniform(100, 1800), rnd.uniform(0.8, 1.6), '#ffffff', 0.6)
    write('Backgrounds/Map.svg', b, 1080, 1920, defs)


def effects():
    # Small particles that drift over the backgrounds, two per pack and one for the title.
    leaf = ('<path d="M32 6 C 52 14 58 40 32 58 C 6 40 12 14 32 6 Z" fill="#7ec473" stroke="%s" stroke-width="4"/>'
            '<path d="M32 12 L 32 54" stroke="#4f9a45" stroke-width="4" stroke-linecap="round"/>') % INK
    write('Effects/Pack1_leaf.svg', leaf + '\n', 64, 64)
    petal = ''.join('<ellipse cx="32" cy="18" rx="10" ry="14" fill="#ffb3cf" transform="rotate(%d 32 32)"/>' % a for a in (0, 72, 144, 216, 288))
    write('Effects/Pack1_petal.svg', petal + '<circle cx="32" cy="32" r="7" fill="#ffe27a"/>\n', 64, 64)
    flake = ''.join('<path d="M32 32 L 32 6 M32 16 L 24 10 M32 16 L 40 10" transform="rotate(%d 32 32)"/>' % a for a in range(0, 360, 60))
    write('Effects/Pack2_snowflake.svg', '<g fill="none" stroke="#ffffff" stroke-width="5" stroke-linecap="round">%s</g>\n' % flake, 64, 64)
    write('Effects/Pack2_glint.svg', '<polygon points="%s" fill="#e8f6ff"/>\n' % star_points(32, 32, 28, 6, 4, -90), 64, 64)
    defs = radial('g', [(0, '#fff4b0', 1), (0.5, '#ff9a3c', 1), (1, '#ff5a1f', 0)], 32, 32, 30)
    write('Effects/Pack3_ember.svg', '<circle cx="32" cy="32" r="30" fill="url(#g)"/>\n', 64, 64, defs)
    write('Effects/Pack3_spark.svg', '<path d="M32 4 L 38 28 L 32 60 L 26 28 Z" fill="#ffcf6a"/>\n', 64, 64)
    write('Effects/Pack4_bubble.svg', '<circle cx="32" cy="32" r="24" fill="#bff6ff" fill-opacity="0.25" stroke="#e6fcff" stroke-width="4"/>'
          '<ellipse cx="24" cy="22" rx="7" ry="4" fill="#ffffff" transform="rotate(-35 24 22)"/>\n', 64, 64)
    write('Effects/Pack4_mote.svg', '<circle cx="32" cy="32" r="10" fill="#8ff0e4" opacity="0.8"/>\n', 64, 64)
    write('Effects/Pack5_puff.svg', '<g fill="#ffffff"><circle cx="22" cy="38" r="14"/><circle cx="36" cy="28" r="18"/><circle cx="46" cy="40" r="12"/>'
          '<rect x="14" y="38" width="38" height="14" rx="7"/></g>\n', 64, 64)
    write('Effects/Pack5_feather.svg', '<path d="M12 56 C 16 30 34 10 56 8 C 54 30 36 50 12 56 Z" fill="#ffffff" stroke="#c9c0ff" stroke-width="3"/>'
          '<path d="M12 56 L 48 16" stroke="#c9c0ff" stroke-width="3"/>\n', 64, 64)
    write('Effects/Pack6_sparkle.svg', '<polygon points="%s" fill="#fff7d0"/><circle cx="32" cy="32" r="5" fill="#ffffff"/>\n' % star_points(32, 32, 28, 7, 4, -90), 64, 64)
    write('Effects/Pack6_sand.svg', '<circle cx="20" cy="30" r="6" fill="#f5c56c"/><circle cx="40" cy="24" r="4" fill="#e3a04c"/><circle cx="36" cy="44" r="5" fill="#f7d08a"/>\n', 64, 64)
    defs = radial('g', [(0, '#e6dcff', 1), (1, '#b69cff', 0)], 32, 32, 28)
    write('Effects/Pack7_mote.svg', '<circle cx="32" cy="32" r="28" fill="url(#g)"/>\n', 64, 64, defs)
    write('Effects/Pack7_pebble.svg', '<polygon points="14,36 24,18 44,16 54,34 42,50 22,50" fill="#6b6584" stroke="%s" stroke-width="4" stroke-linejoin="round"/>\n' % INK, 64, 64)
    write('Effects/Pack8_star.svg', '<polygon points="%s" fill="#ffffff"/>\n' % star_points(32, 32, 28, 11, 5, -90), 64, 64)
    defs = radial('g', [(0, '#eafff6', 1), (0.4, '#9affd8', 0.8), (1, '#9affd8', 0)], 32, 32, 30)
    write('Effects/Pack8_mote.svg', '<circle cx="32" cy="32" r="30" fill="url(#g)"/>\n', 64, 64, defs)
    defs = radial('g', [(0, '#ffffff', 1), (0.5, '#fff4c8', 0.7), (1, '#fff4c8', 0)], 32, 32, 30)
    write('Effects/Title_mote.svg', '<circle cx="32" cy="32" r="30" fill="url(#g)"/>\n', 64, 64, defs)


# ---------------------------------------------------------------- map pieces
PIECE_W, PIECE_H, PINS = 1080, 3840, 30
MAP = {
    1: dict(ground=('#9bd67f', '#6fbf62'), road='#f3dca0', deco='tree'),
    2: dict(ground=('#f4f8ff', '#d3e2f7'), road='#b9dcf5', deco='pine'),
    3: dict(ground=('#4a2a3a', '#2e1a2c'), road='#d9794a', deco='lava'),
    4: dict(ground=('#2a8fa0', '#14607a'), road='#f1e2b8', deco='weed'),
    5: dict(ground=('#c9b8ff', '#f6d3ea'), road='#ffffff', deco='cloud'),
    6: dict(ground=('#f7d08a', '#e6ad5c'), road='#fff1c4', deco='cactus'),
    7: dict(ground=('#6b6584', '#4a4562'), road='#b7b2c8', deco='crystal'),
    8: dict(ground=('#1c1f52', '#0f1236'), road='#9affd8', deco='star'),
}


def map_path(n):
    # A serpentine from the top centre to the bottom centre, so the pieces join up.
    rnd = random.Random(n * 31)
    pts = [(540, 0)]
    rows = 8
    for k in range(rows):
        y = (k + 0.5) * PIECE_H / rows + rnd.uniform(-40, 40)
        # Each piece ends on the side opposite to where the next one begins its first swing.
        x = (190 if k % 2 == 0 else 890) + rnd.uniform(-40, 40)
        pts.append((x, y))
    pts.append((540, PIECE_H))
    # Catmull-Rom through the points, as cubic Bezier segments.
    segs = []
    ext = [pts[0]] + pts + [pts[-1]]
    for i in range(1, len(ext) - 2):
        p0, p1, p2, p3 = ext[i - 1], ext[i], ext[i + 1], ext[i + 2]
        c1 = (p1[0] + (p2[0] - p0[0]) / 6, p1[1] + (p2[1] - p0[1]) / 6)
        c2 = (p2[0] - (p3[0] - p1[0]) / 6, p2[1] - (p3[1] - p1[1]) / 6)
        segs.append((p1, c1, c2, p2))
    return segs


def bez(seg, t):
    (x0, y0), (x1, y1), (x2, y2), (x3, y3) = seg
    u = 1 - t
    return (u ** 3 * x0 + 3 * u * u * t * x1 + 3 * u * t * t * x2 + t ** 3 * x3,
            u ** 3 * y0 + 3 * u * u * t * y1 + 3 * u * t * t * y2 + t ** 3 * y3)


def samples(segs):
    out = []
    for seg in segs:
        for k in range(400):
            out.append(bez(seg, k / 400))
    out.append(segs[-1][3])
    return out


def pins_along(pts):
    # Equal spacing by arc length over the part inside the piece; the half-steps at the ends make
    # the gap between the last pin of one piece and the first of the next the same as any other.
    inside = [p for p in pts if 0 <= p[1] <= PIECE_H]
    acc = [0.0]
    for a, b in zip(inside, inside[1:]):
        acc.append(acc[-1] + math.dist(a, b))
    total = acc[-1]
    pins, j = [], 0
    for k in range(PINS):
        target = total * (k + 0.5) / PINS
        while acc[j + 1] < target:
            j += 1
        t = (target - acc[j]) / max(1e-9, acc[j + 1] - acc[j])
        a, b = inside[j], inside[j + 1]
        pins.append([round(a[0] + (b[0] - a[0]) * t), round(a[1] + (b[1] - a[1]) * t)])
    return pins


def deco(kind, x, y, sc, rnd):
    if kind == 'tree':
        return ('<rect x="%.0f" y="%.0f" width="%.0f" height="%.0f" rx="8" fill="#8a5a3a" stroke="%s" stroke-width="6"/>'
                '<circle cx="%.0f" cy="%.0f" r="%.0f" fill="#4f9a45" stroke="%s" stroke-width="6"/>'
                '<circle cx="%.0f" cy="%.0f" r="%.0f" fill="#7ec473" opacity="0.7"/>') % (
            x - 12 * sc, y - 20 * sc, 24 * sc, 60 * sc, INK, x, y - 50 * sc, 48 * sc, INK, x - 14 * sc, y - 64 * sc, 22 * sc)
    if kind == 'pine':
        return ('<polygon points="%.0f,%.0f %.0f,%.0f %.0f,%.0f" fill="#5f88b0" stroke="%s" stroke-width="6" stroke-linejoin="round"/>'
                '<polygon points="%.0f,%.0f %.0f,%.0f %.0f,%.0f" fill="#ffffff"/>') % (
            x, y - 130 * sc, x - 55 * sc, y + 20 * sc, x + 55 * sc, y + 20 * sc, INK, x, y - 130 * sc, x - 24 * sc, y - 64 * sc, x + 24 * sc, y - 64 * sc)
    if kind == 'lava':
        if rnd.random() < 0.5:
            return '<ellipse cx="%.0f" cy="%.0f" rx="%.0f" ry="%.0f" fill="#ff8a3a" stroke="#1a0f1a" stroke-width="8"/><ellipse cx="%.0f" cy="%.0f" rx="%.0f" ry="%.0f" fill="#ffd36a" opacity="0.8"/>' % (
                x, y, 70 * sc, 30 * sc, x - 10 * sc, y - 4 * sc, 30 * sc, 10 * sc)
        return '<polygon points="%.0f,%.0f %.0f,%.0f %.0f,%.0f %.0f,%.0f" fill="#5a3346" stroke="%s" stroke-width="6" stroke-linejoin="round"/>' % (
            x - 50 * sc, y + 20 * sc, x - 20 * sc, y - 50 * sc, x + 40 * sc, y - 30 * sc, x + 55 * sc, y + 20 * sc, INK)
    if kind == 'weed':
        return ''.join('<path d="M%.0f %.0f C %.0f %.0f %.0f %.0f %.0f %.0f" fill="none" stroke="#3fbf8a" stroke-width="%.0f" stroke-linecap="round"/>' % (
            x + dx * sc, y, x + (dx - 30) * sc, y - 60 * sc, x + (dx + 30) * sc, y - 100 * sc, x + dx * sc, y - 150 * sc, 12 * sc) for dx in (-20, 0, 20))
    if kind == 'cloud':
        return cloud_shape(x, y, sc * 0.9, '#ffffff', 0.85)
    if kind == 'cactus':
        return ('<g fill="#5fae5a" stroke="%s" stroke-width="6" stroke-linejoin="round"><rect x="%.0f" y="%.0f" width="%.0f" height="%.0f" rx="%.0f"/>'
                '<path d="M%.0f %.0f L %.0f %.0f L %.0f %.0f" fill="none" stroke="#5fae5a" stroke-width="%.0f" stroke-linecap="round"/></g>') % (
            INK, x - 16 * sc, y - 110 * sc, 32 * sc, 120 * sc, 16 * sc, x - 14 * sc, y - 50 * sc, x - 44 * sc, y - 50 * sc, x - 44 * sc, y - 84 * sc, 18 * sc)
    if kind == 'crystal':
        return '<polygon points="%.0f,%.0f %.0f,%.0f %.0f,%.0f %.0f,%.0f" fill="#b69cff" stroke="%s" stroke-width="6" stroke-linejoin="round"/><polygon points="%.0f,%.0f %.0f,%.0f %.0f,%.0f" fill="#e6dcff" opacity="0.7"/>' % (
            x, y - 110 * sc, x + 34 * sc, y - 30 * sc, x, y + 10 * sc, x - 34 * sc, y - 30 * sc, INK, x, y - 110 * sc, x + 12 * sc, y - 40 * sc, x - 12 * sc, y - 40 * sc)
    if kind == 'star':
        return '<polygon points="%s" fill="#fff7c0" opacity="%.2f"/>' % (star_points(x, y, 22 * sc, 9 * sc, 5, -90), rnd.uniform(0.5, 1))
    return ''


def map_piece(n):
    m = MAP[n]
    rnd = random.Random(n * 7 + 3)
    segs = map_path(n)
    pts = samples(segs)
    pins = pins_along(pts)
    d = 'M%.0f %.0f' % segs[0][0] + ''.join(' C %.0f %.0f %.0f %.0f %.0f %.0f' % (c1 + c2 + p2) for _, c1, c2, p2 in segs)
    defs = linear('ground', [(0, m['ground'][0], 1), (1, m['ground'][1], 1)], 0, 0, 0, PIECE_H)
    b = '<rect x="0" y="0" width="%d" height="%d" fill="url(#ground)"/>\n' % (PIECE_W, PIECE_H)
    # Scattered texture dots, then decorations kept clear of the road.
    for k in range(160):
        b += '<circle cx="%.0f" cy="%.0f" r="%.0f" fill="#ffffff" opacity="0.08"/>\n' % (rnd.uniform(0, PIECE_W), rnd.uniform(0, PIECE_H), rnd.uniform(6, 22))
    placed = 0
    tries = 0
    while placed < 34 and tries < 4000:
        tries += 1
        x, y = rnd.uniform(60, PIECE_W - 60), rnd.uniform(200, PIECE_H - 40)
        if min(math.dist((x, y), p) for p in pts[::8]) < 190:
            continue
        b += deco(m['deco'], x, y, rnd.uniform(0.8, 1.3), rnd) + '\n'
        placed += 1
    b += '<path d="%s" fill="none" stroke="%s" stroke-width="150" stroke-linecap="round" opacity="0.35"/>\n' % (d, INK)
    b += '<path d="%s" fill="none" stroke="%s" stroke-width="120" stroke-linecap="round"/>\n' % (d, mix(m['road'], INK, 0.35))
    b += '<path d="%s" fill="none" stroke="%s" stroke-width="100" stroke-linecap="round"/>\n' % (d, m['road'])
    b += '<path d="%s" fill="none" stroke="#ffffff" stroke-width="10" stroke-linecap="round" stroke-dasharray="24 36" opacity="0.5"/>\n' % d
    for x, y in pins:
        b += '<ellipse cx="%d" cy="%d" rx="82" ry="34" fill="%s" opacity="0.3"/>\n' % (x, y + 52, INK)
    write('Map/Piece%d.svg' % n, b, PIECE_W, PIECE_H, defs)
    return pins


def map_pieces():
    pieces = []
    for n in sorted(MAP):
        pieces.append({'piece': 'Map/Piece%d' % n, 'pins': map_pieces_pins(n)})
    with open(os.path.join(OUT, 'Map', 'pins.json'), 'w') as f:
        f.write('{\n  "comment": "Level pin centres per map piece, in the piece\'s viewBox units (x right, y down from its top), in level order; pieces stack top to bottom.",\n')
        f.write('  "viewBox": [%d, %d],\n  "pieces": [\n' % (PIECE_W, PIECE_H))
        f.write(',\n'.join('    {"piece": "%s", "pins": %s}' % (p['piece'], json.dumps(p['pins'])) for p in pieces))
        f.write('\n  ]\n}\n')


def map_pieces_pins(n):
    return map_piece(n)


if __name__ == '__main__':
    elements()
    ui_kit()
    for n in PACKS:
        background(n)
    title_background()
    effects()
    map_pieces()
