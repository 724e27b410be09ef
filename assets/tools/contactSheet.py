#!/usr/bin/env python3
"""Preview pictures of a generated resource tree, for looking at the artwork by eye.

    contactSheet.py RESOURCE_DIR OUT_DIR

Writes OUT_DIR/board.svg (a pie board composed the way the game composes it: level pictures cut
by the slice masks at scale 0.1, turned by 60 degrees per grid position) and OUT_DIR/sheet.svg (every
picture of the tree on a dark and a light backdrop). Render them with rsvg-convert, e.g.
    rsvg-convert -o board.png OUT_DIR/board.svg
Standard library only.
"""
import base64
import os
import struct
import sys

_uris = {}


def uri(path):
    """The picture as a data URI: rsvg-convert refuses files outside the SVG's own folder."""
    if path not in _uris:
        with open(path, "rb") as f:
            _uris[path] = "data:image/png;base64," + base64.b64encode(f.read()).decode()
    return _uris[path]


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path} is not a PNG")
    return struct.unpack(">II", head[16:24])


def board(res, out):
    """A 320 x 568 board drawn at 3x: six slots, some slices filled, one slot of a daily puzzle."""
    s = 92  # slot size in content units
    centres = [(107, 166), (212, 166), (265, 258), (212, 349), (107, 349), (54, 257)]
    mask = os.path.join(res, "game_quorrel/images/pieceMask.png")
    indicator = os.path.join(res, "game_quorrel/images/pieceMaskIndicator.png")
    mw, mh = png_size(mask)
    iw, ih = png_size(indicator)
    icons = ["1f609", "1f606", "1f603", "1f601", "1f644", "1f92a"]
    filled = [{1, 2, 3, 4, 5, 6}, {1, 2}, {3, 4, 5}, {6}, {2, 3, 5, 6}, {1, 2, 3, 4, 5, 6}]
    parts = []
    defs = []

    def mask_def(name, picture, w, h, cx, cy, position):
        defs.append(
            f'<mask id="{name}" maskUnits="userSpaceOnUse" x="0" y="0" width="320" height="568">'
            f'<rect width="320" height="568" fill="#000"/>'
            f'<image href="{uri(picture)}" width="{w}" height="{h}" '
            f'transform="translate({cx} {cy}) rotate({60 * position}) scale(0.1) '
            f'translate({-w / 2} {-h / 2})"/></mask>')

    for slot, (cx, cy) in enumerate(centres, start=1):
        parts.append(f'<circle cx="{cx}" cy="{cy}" r="{s / 2}" fill="#fff" fill-opacity="0.25"/>')
        for pos in range(1, 7):
            name = f"i{slot}_{pos}"
            mask_def(name, indicator, iw, ih, cx, cy, pos)
            parts.append(f'<g mask="url(#{name})" opacity="0.1">'
                         f'<circle cx="{cx}" cy="{cy}" r="{0.45 * s}" fill="#000"/></g>')
        daily = slot == 6
        folder = "dailypuzzlesPies" if daily else "dailypuzzles"
        picture = os.path.join(res, "game_quorrel/images", folder, icons[slot - 1] + ".png")
        for pos in sorted(filled[slot - 1]):
            name = f"m{slot}_{pos}"
            mask_def(name, mask, mw, mh, cx, cy, pos)
            if daily:
                side = 0.7 * s
                content = (f'<circle cx="{cx}" cy="{cy}" r="{s / 2}" fill="#fff"/>'
                           f'<image href="{uri(picture)}" x="{cx - side / 2}" y="{cy - side / 2}" '
                           f'width="{side}" height="{side}"/>')
            else:
                content = (f'<image href="{uri(picture)}" x="{cx - s / 2}" y="{cy - s / 2}" '
                           f'width="{s}" height="{s}"/>')
            parts.append(f'<g mask="url(#{name})">{content}</g>')
    svg = (f'<svg xmlns="http://www.w3.org/2000/svg" width="960" height="1704" viewBox="0 0 320 568">'
           f'<defs>{"".join(defs)}</defs><rect width="320" height="568" fill="#1a1a1a"/>'
           f'{"".join(parts)}</svg>')
    with open(os.path.join(out, "board.svg"), "w") as f:
        f.write(svg)


def sheet(res, out):
    """Every PNG of the tree as a tile with its path, on dark and light halves."""
    files = []
    for root, _, names in os.walk(res):
        for n in sorted(names):
            if n.endswith(".png"):
                files.append(os.path.join(root, n))
    files.sort()
    tile, cols, label = 150, 8, 14
    rows = (len(files) + cols - 1) // cols
    w, h = cols * tile, rows * (tile + label)
    parts = []
    for i, path in enumerate(files):
        x, y = (i % cols) * tile, (i // cols) * (tile + label)
        pw, ph = png_size(path)
        k = (tile - 10) / max(pw, ph)
        dw, dh = pw * k, ph * k
        rel = os.path.relpath(path, res)
        parts.append(f'<rect x="{x}" y="{y}" width="{tile / 2}" height="{tile}" fill="#1a1a1a"/>'
                     f'<rect x="{x + tile / 2}" y="{y}" width="{tile / 2}" height="{tile}" fill="#60b5df"/>'
                     f'<image href="{uri(path)}" x="{x + (tile - dw) / 2}" y="{y + (tile - dh) / 2}" '
                     f'width="{dw}" height="{dh}"/>'
                     f'<text x="{x + 3}" y="{y + tile + 11}" font-family="Source Sans Pro" '
                     f'font-size="9" fill="#000">{rel[-34:]} {pw}x{ph}</text>')
    svg = (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}">'
           f'<rect width="{w}" height="{h}" fill="#ddd"/>{"".join(parts)}</svg>')
    with open(os.path.join(out, "sheet.svg"), "w") as f:
        f.write(svg)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    res, out = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    os.makedirs(out, exist_ok=True)
    board(res, out)
    sheet(res, out)


if __name__ == "__main__":
    main()
