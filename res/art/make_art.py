#!/usr/bin/env python3
"""Draws kovra's program icon and About bitmap and writes them as res/Artwork.cpp.

The images are drawn here rather than kept as hand-edited tables so that a change of colour or
proportion is one edit, not a redraw of every row. Run from anywhere:

    python3 res/art/make_art.py [--preview-dir /tmp]

Besides the C++ source it writes PNG previews (8x) so the artwork can be looked at without
building the program. The desktop's icons are drawn apart, to scale, in kovra.svg beside this
script, after the same picture. Standard library only: the PNGs are assembled with zlib and
struct.
"""

import argparse
import os
import struct
import zlib

# The platform's 16-colour palette, in the order the hexadecimal digits name it.
PALETTE = [
    (0x00, 0x00, 0x00), (0x80, 0x00, 0x00), (0x00, 0x80, 0x00), (0x80, 0x80, 0x00),
    (0x00, 0x00, 0x80), (0x80, 0x00, 0x80), (0x00, 0x80, 0x80), (0xC0, 0xC0, 0xC0),
    (0x80, 0x80, 0x80), (0xFF, 0x00, 0x00), (0x00, 0xFF, 0x00), (0xFF, 0xFF, 0x00),
    (0x00, 0x00, 0xFF), (0xFF, 0x00, 0xFF), (0x00, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
]

BLACK, DARK_RED, DARK_GREEN, OLIVE, NAVY, PURPLE, TEAL, LIGHT_GREY = "01234567"
GREY, RED, GREEN, YELLOW, BLUE, MAGENTA, CYAN, WHITE = "89ABCDEF"
CLEAR = "."


class Canvas:
    def __init__(self, width, height, fill=CLEAR):
        self.width = width
        self.height = height
        self.px = [[fill] * width for _ in range(height)]

    def set(self, x, y, colour):
        # Shapes may run off the edge (a cable leaving the picture); clip silently.
        if 0 <= x < self.width and 0 <= y < self.height:
            self.px[y][x] = colour

    def get(self, x, y):
        return self.px[y][x]

    def rect(self, x0, y0, x1, y1, colour):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.set(x, y, colour)

    def frame(self, x0, y0, x1, y1, colour):
        self.hline(x0, x1, y0, colour)
        self.hline(x0, x1, y1, colour)
        self.vline(x0, y0, y1, colour)
        self.vline(x1, y0, y1, colour)

    def hline(self, x0, x1, y, colour):
        for x in range(min(x0, x1), max(x0, x1) + 1):
            self.set(x, y, colour)

    def vline(self, x, y0, y1, colour):
        for y in range(min(y0, y1), max(y0, y1) + 1):
            self.set(x, y, colour)

    def stamp(self, x0, y0, rows, legend):
        """Copies a character map; characters missing from the legend leave the pixel alone."""
        for dy, row in enumerate(rows):
            for dx, ch in enumerate(row):
                if ch in legend:
                    self.set(x0 + dx, y0 + dy, legend[ch])

    def rows(self):
        return ["".join(r) for r in self.px]


# --- Lettering -------------------------------------------------------------------------------
# A 5x7 face of our own for the device's name; square-shouldered so that it stays crisp when
# doubled.
FONT_5X7 = {
    "Q": [".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"],
    "K": ["#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"],
    "6": ["..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."],
    "1": ["..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."],
    "2": [".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"],
    "0": [".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
}


def text_width(text, scale, gap):
    return len(text) * (5 * scale + gap) - gap


def draw_text(canvas, x, y, text, colour, scale=1, gap=1, shadow=None):
    for ox, oy, c in ((1, 1, shadow), (0, 0, colour)):
        if c is None:
            continue
        cx = x + ox
        for ch in text:
            for gy, row in enumerate(FONT_5X7[ch]):
                for gx, bit in enumerate(row):
                    if bit == "#":
                        canvas.rect(cx + gx * scale, y + oy + gy * scale,
                                    cx + gx * scale + scale - 1, y + oy + gy * scale + scale - 1, c)
            cx += 5 * scale + gap


# Seven-segment digits for the device's display: segments a..g as in a data sheet.
SEGMENTS = {
    "0": "abcdef", "1": "bc", "2": "abged", "3": "abgcd", "4": "fgbc",
    "5": "afgcd", "6": "afgedc", "7": "abc", "8": "abcdefg", "9": "abcdfg",
}


def draw_digit(canvas, x, y, ch, w, h, colour):
    """A seven-segment digit w wide and h tall (h odd), strokes one pixel thick."""
    mid = y + h // 2
    bottom = y + h - 1
    right = x + w - 1
    lit = SEGMENTS[ch]
    if "a" in lit:
        canvas.hline(x, right, y, colour)
    if "g" in lit:
        canvas.hline(x, right, mid, colour)
    if "d" in lit:
        canvas.hline(x, right, bottom, colour)
    if "f" in lit:
        canvas.vline(x, y, mid, colour)
    if "b" in lit:
        canvas.vline(right, y, mid, colour)
    if "e" in lit:
        canvas.vline(x, mid, bottom, colour)
    if "c" in lit:
        canvas.vline(right, mid, bottom, colour)


def draw_reading(canvas, x, y, text, w, h, colour, gap=1):
    """Digits and a decimal point that takes one column of its own."""
    for ch in text:
        if ch == ".":
            canvas.set(x, y + h - 1, colour)
            x += 1 + gap
        else:
            draw_digit(canvas, x, y, ch, w, h, colour)
            x += w + gap
    return x


# --- The program icon --------------------------------------------------------------------------
def draw_icon32():
    c = Canvas(32, 32)
    # Cable first, so the body covers its root: it leaves the right side and curls down to a plug.
    cable = [(26, 12), (27, 12), (28, 12), (29, 13), (30, 14), (30, 15), (30, 16), (30, 17),
             (30, 18), (30, 19), (30, 20), (29, 21), (28, 22), (27, 23), (27, 24)]
    for (x, y) in cable:
        c.set(x, y, BLACK)
        c.set(x, y + 1, BLACK)
    # Plug: a small grey shell with a dark mouth at the bottom edge.
    c.rect(24, 25, 30, 30, BLACK)
    c.rect(25, 26, 29, 29, GREY)
    c.hline(25, 29, 26, LIGHT_GREY)
    c.hline(26, 28, 30, BLACK)
    c.set(27, 31, BLACK)

    c.rect(26, 11, 27, 14, GREY)

    # Body: rounded corners, bevelled face.
    x0, y0, x1, y1 = 1, 4, 25, 27
    c.rect(x0 + 1, y0, x1 - 1, y1, BLACK)
    c.rect(x0, y0 + 1, x1, y1 - 1, BLACK)
    c.rect(x0 + 1, y0 + 1, x1 - 1, y1 - 1, LIGHT_GREY)
    c.hline(x0 + 2, x1 - 2, y0 + 1, WHITE)
    c.vline(x0 + 1, y0 + 2, y1 - 2, WHITE)
    c.hline(x0 + 2, x1 - 1, y1 - 1, GREY)
    c.vline(x1 - 1, y0 + 2, y1 - 1, GREY)

    # Display: sunken, dark, green digits.
    dx0, dy0, dx1, dy1 = 4, 7, 22, 16
    c.hline(dx0, dx1, dy0, GREY)
    c.vline(dx0, dy0, dy1, GREY)
    c.hline(dx0, dx1, dy1, WHITE)
    c.vline(dx1, dy0, dy1, WHITE)
    c.rect(dx0 + 1, dy0 + 1, dx1 - 1, dy1 - 1, BLACK)
    draw_reading(c, 7, 9, "23.5", 3, 5, GREEN)

    # Four channel lamps and a battery lamp beneath the display.
    for i, colour in enumerate((RED, YELLOW, GREEN, CYAN)):
        lx = 5 + i * 4
        c.rect(lx, 19, lx + 1, 20, colour)
        c.hline(lx, lx + 1, 21, GREY)
    # Two push buttons.
    for bx in (5, 13):
        c.rect(bx, 23, bx + 5, 24, GREY)
        c.hline(bx, bx + 5, 23, WHITE)
    return c


def draw_icon16():
    c = Canvas(16, 16)
    # Cable out of the right side, down to a plug in the corner.
    for (x, y) in [(13, 6), (14, 7), (14, 8), (14, 9), (14, 10)]:
        c.set(x, y, BLACK)
    c.rect(12, 11, 15, 14, BLACK)
    c.rect(13, 12, 14, 13, GREY)
    c.set(13, 15, BLACK)
    c.set(14, 15, BLACK)

    x0, y0, x1, y1 = 0, 2, 12, 13
    c.rect(x0 + 1, y0, x1 - 1, y1, BLACK)
    c.rect(x0, y0 + 1, x1, y1 - 1, BLACK)
    c.rect(x0 + 1, y0 + 1, x1 - 1, y1 - 1, LIGHT_GREY)
    c.hline(x0 + 1, x1 - 1, y0 + 1, WHITE)
    c.vline(x0 + 1, y0 + 1, y1 - 1, WHITE)
    c.vline(x1 - 1, y0 + 2, y1 - 1, GREY)
    c.hline(x0 + 2, x1 - 1, y1 - 1, GREY)
    # Display with a two-digit reading: the smallest digits that still read as digits.
    c.rect(2, 3, 10, 9, BLACK)
    draw_reading(c, 3, 4, "23", 3, 5, GREEN)
    for i, colour in enumerate((RED, YELLOW, GREEN)):
        c.set(3 + i * 3, 11, colour)
    return c


# --- The About bitmap --------------------------------------------------------------------------
# Pictograms for what the program does with the device: readings, battery, firmware.
THERMOMETER = [
    "..###..",
    "..#F#..",
    "..#F#..",
    "..#F#..",
    "..#9#..",
    "..#9#..",
    "..#9#..",
    ".##9##.",
    "#99999#",
    "#99F99#",
    "#99999#",
    ".#####.",
]
BATTERY = [
    "#############.",
    "#...........#.",
    "#.AA.AA.AA..##",
    "#.AA.AA.AA..##",
    "#.AA.AA.AA..##",
    "#.AA.AA.AA..##",
    "#...........#.",
    "#############.",
]
FIRMWARE = [
    ".....BBB.....",
    ".....BBB.....",
    "...BBBBBBB...",
    "....BBBBB....",
    ".....BBB.....",
    "......B......",
    "..000000000..",
    "7700000000077",
    "..080000000..",
    "7700000000077",
    "..000000000..",
    "7700000000077",
    "..000000000..",
]
# '.' is left out: the pictograms stand on whatever is behind them.
PICTOGRAM_LEGEND = {"#": BLACK, "F": WHITE, "9": RED, "A": GREEN,
                    "B": YELLOW, "0": BLACK, "7": LIGHT_GREY, "8": GREY}


def draw_about():
    c = Canvas(128, 59, NAVY)
    floor = 50
    c.hline(0, 127, floor, BLUE)

    # The device, front view.
    x0, y0, x1, y1 = 4, 8, 56, 49
    c.rect(x0 + 1, y0, x1 - 1, y1, BLACK)
    c.rect(x0, y0 + 1, x1, y1 - 1, BLACK)
    c.rect(x0 + 1, y0 + 1, x1 - 1, y1 - 1, LIGHT_GREY)
    c.hline(x0 + 1, x1 - 1, y0 + 1, WHITE)
    c.vline(x0 + 1, y0 + 1, y1 - 1, WHITE)
    c.hline(x0 + 2, x1 - 1, y1 - 1, GREY)
    c.vline(x1 - 1, y0 + 2, y1 - 1, GREY)
    # Feet.
    c.rect(8, floor, 12, floor + 1, BLACK)
    c.rect(48, floor, 52, floor + 1, BLACK)

    # Display: a sunken window showing one reading in degrees.
    dx0, dy0, dx1, dy1 = 8, 12, 52, 28
    c.hline(dx0, dx1, dy0, GREY)
    c.vline(dx0, dy0, dy1, GREY)
    c.hline(dx0, dx1, dy1, WHITE)
    c.vline(dx1, dy0, dy1, WHITE)
    c.rect(dx0 + 1, dy0 + 1, dx1 - 1, dy1 - 1, BLACK)
    x = draw_reading(c, 12, 16, "23.5", 5, 9, GREEN, gap=2)
    c.frame(x, 16, x + 2, 18, GREEN)  # degree ring
    cx = x + 4
    c.hline(cx, cx + 4, 16, GREEN)
    c.vline(cx, 16, 24, GREEN)
    c.hline(cx, cx + 4, 24, GREEN)

    # One lamp per reading.
    for i, colour in enumerate((RED, YELLOW, GREEN, CYAN)):
        lx = 10 + i * 6
        c.rect(lx, 32, lx + 2, 34, colour)
        c.hline(lx, lx + 2, 35, GREY)
    # Battery gauge on the panel.
    c.frame(37, 32, 48, 36, BLACK)
    c.vline(49, 33, 35, BLACK)
    c.rect(38, 33, 44, 35, DARK_GREEN)
    # Buttons.
    for bx in (9, 20, 31, 42):
        c.rect(bx, 40, bx + 8, 43, GREY)
        c.hline(bx, bx + 8, 40, WHITE)
        c.vline(bx + 8, 40, 43, BLACK)
        c.hline(bx, bx + 8, 43, BLACK)

    # Serial cable: out of the right side just above the floor and out of the picture.
    c.rect(57, 44, 58, 48, GREY)
    c.hline(59, 127, 46, BLACK)
    c.hline(59, 127, 47, BLACK)

    # The name, and beneath it what the program looks after, standing on a common baseline.
    width = text_width("QK6120", 2, 1)
    tx = 59 + (128 - 59 - width) // 2
    draw_text(c, tx, 8, "QK6120", WHITE, scale=2, gap=1, shadow=BLACK)
    c.hline(tx, tx + width - 1, 25, CYAN)
    baseline = 42
    for x, picture in ((tx + 5, THERMOMETER), (tx + 23, BATTERY), (tx + 47, FIRMWARE)):
        c.stamp(x, baseline - len(picture) + 1, picture, PICTOGRAM_LEGEND)
    return c


# --- Output ------------------------------------------------------------------------------------
def png_chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def write_png(path, canvas, scale, clear_rgb=None):
    """Writes an 8-bit RGB PNG; transparent pixels become a checkerboard so they stay visible."""
    lines = []
    for y in range(canvas.height * scale):
        row = bytearray([0])  # filter: none
        for x in range(canvas.width * scale):
            ch = canvas.get(x // scale, y // scale)
            if ch == CLEAR:
                if clear_rgb is not None:
                    rgb = clear_rgb
                else:
                    rgb = (0xE8, 0xE8, 0xE8) if ((x // 4 + y // 4) % 2) else (0xB8, 0xB8, 0xB8)
            else:
                rgb = PALETTE[int(ch, 16)]
            row.extend(rgb)
        lines.append(bytes(row))

    header = struct.pack(">IIBBBBB", canvas.width * scale, canvas.height * scale, 8, 2, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(png_chunk(b"IHDR", header))
        f.write(png_chunk(b"IDAT", zlib.compress(b"".join(lines), 9)))
        f.write(png_chunk(b"IEND", b""))


def write_rgba_png(path, canvas):
    """Writes an 8-bit RGBA PNG at the canvas's own size; transparent pixels stay transparent."""
    lines = []
    for y in range(canvas.height):
        row = bytearray([0])  # filter: none
        for x in range(canvas.width):
            ch = canvas.get(x, y)
            row.extend((0, 0, 0, 0) if ch == CLEAR else PALETTE[int(ch, 16)] + (0xFF,))
        lines.append(bytes(row))
    header = struct.pack(">IIBBBBB", canvas.width, canvas.height, 8, 6, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(png_chunk(b"IHDR", header))
        f.write(png_chunk(b"IDAT", zlib.compress(b"".join(lines), 9)))
        f.write(png_chunk(b"IEND", b""))


def compose_icon_sheet(icons, backgrounds):
    """All icon sizes side by side on each background, to judge them where they will be seen."""
    width = sum(icon.width + 4 for icon in icons) + 4
    height = max(icon.height for icon in icons) + 8
    sheet = Canvas(width, height * len(backgrounds))
    for row, background in enumerate(backgrounds):
        sheet.rect(0, row * height, width - 1, row * height + height - 1, background)
        x = 4
        for icon in icons:
            for y in range(icon.height):
                for ix in range(icon.width):
                    if icon.get(ix, y) != CLEAR:
                        sheet.set(x + ix, row * height + 4 + y, icon.get(ix, y))
            x += icon.width + 4
    return sheet


def check(name, canvas, transparent_allowed):
    """Refuses a picture the resource loader would misread: short rows or stray characters."""
    allowed = set("0123456789ABCDEF") | ({CLEAR} if transparent_allowed else set())
    for y, row in enumerate(canvas.rows()):
        if len(row) != canvas.width or not set(row) <= allowed:
            raise SystemExit("%s: row %d is malformed: %r" % (name, y, row))


def cpp_rows(name, canvas):
    out = ["static const char* const %s[] = {" % name]
    out += ['    "%s",' % row for row in canvas.rows()]
    out.append("};")
    return out


def write_cpp(path, images):
    out = [
        "// Generated by res/art/make_art.py: change the drawing there and run it again.",
        "// One hexadecimal digit per pixel names a colour of the 16-colour palette; '.' is transparent.",
        '#include "res/Artwork.h"',
        "",
    ]
    for _, rows_name, canvas in images:
        out += cpp_rows(rows_name, canvas)
        out.append("")
    for symbol, rows_name, canvas in images:
        out.append("constinit const AfxImage16 %s{%d, %d, %s};"
                   % (symbol, canvas.width, canvas.height, rows_name))
    with open(path, "w", newline="\n") as f:
        f.write("\n".join(out) + "\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--preview-dir", default="/tmp", help="where the PNG previews go")
    parser.add_argument("--no-preview", action="store_true")
    args = parser.parse_args()

    icon32, icon16, about = draw_icon32(), draw_icon16(), draw_about()
    check("icon32", icon32, True)
    check("icon16", icon16, True)
    check("about", about, False)

    res_dir = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    write_cpp(os.path.join(res_dir, "Artwork.cpp"), [
        ("kMainIcon32", "kRowsMainIcon32", icon32),
        ("kMainIcon16", "kRowsMainIcon16", icon16),
        ("kAboutBitmap", "kRowsAboutBitmap", about),
    ])

    if not args.no_preview:
        d = args.preview_dir
        write_png(os.path.join(d, "art-icon32.png"), icon32, 8)
        write_png(os.path.join(d, "art-icon16.png"), icon16, 8)
        write_png(os.path.join(d, "art-about.png"), about, 8)
        sheet = compose_icon_sheet([icon32, icon16], [WHITE, LIGHT_GREY, TEAL, NAVY, BLACK])
        write_png(os.path.join(d, "art-icons-2x.png"), sheet, 2)


if __name__ == "__main__":
    main()
