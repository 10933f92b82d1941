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
    s += face(fx, fy, mood, outline)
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


SILHOUETTE_PAIRS = []  # filled in from the palette check; see docs/art.md

if __name__ == '__main__':
    elements()
