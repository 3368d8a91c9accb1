#!/usr/bin/env python3
"""Draws the program icon, a document page with a folded corner and lines of
text, and writes it as an .ico with two 32x32 images: 24 bits per pixel and 16
colours. Run it from anywhere; it writes res/brindlewright.ico:

    python3 tools/make_icon.py
"""
import os
import struct

SIZE = 32

# The standard 16-colour palette, so the 4-bit image looks the same everywhere.
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
CLEAR, OUTLINE, PAPER, FOLD, HEADING, TEXT, TAG = range(7)
TRUE_COLOUR = {OUTLINE: (40, 40, 40), PAPER: (255, 255, 255), FOLD: (200, 200, 200),
               HEADING: (20, 60, 170), TEXT: (120, 120, 120), TAG: (200, 40, 40)}
SIXTEEN = {OUTLINE: 0, PAPER: 15, FOLD: 7, HEADING: 4, TEXT: 8, TAG: 9}


def draw():
    """The picture as rows from the top, each pixel one of the names above."""
    page = [[CLEAR] * SIZE for _ in range(SIZE)]
    left, right, top, bottom, fold = 5, 26, 1, 30, 7
    for y in range(top, bottom + 1):
        for x in range(left, right + 1):
            if x - (right - fold) > y - top:
                continue  # cut away: the folded corner
            edge = x in (left, right) or y in (top, bottom) or x - (right - fold) == y - top
            page[y][x] = OUTLINE if edge else PAPER
    for y in range(top + 1, top + fold):  # the back of the fold
        for x in range(right - fold + 1, right - fold + (y - top)):
            page[y][x] = FOLD
    for x in range(right - fold, right + 1):
        page[top + fold][x] = OUTLINE
    for y in range(top, top + fold + 1):
        page[y][right - fold] = OUTLINE
    for x in range(left + 3, left + 8):  # an "@" mark ahead of the heading
        page[5][x] = page[9][x] = TAG
    for y in range(5, 10):
        page[y][left + 3] = page[y][left + 7] = TAG
    for x in range(left + 10, right - fold - 1):
        page[6][x] = page[7][x] = HEADING
    lines = [(12, 16), (15, 14), (18, 16), (21, 10), (24, 15), (27, 12)]
    for y, length in lines:
        for x in range(left + 3, left + 3 + length):
            page[y][x] = TEXT
    return page


def bitmap_header(bits, colours):
    row = ((SIZE * bits + 31) // 32) * 4
    mask_row = ((SIZE + 31) // 32) * 4
    image = (row + mask_row) * SIZE
    # Icons store the height of colour and mask together: twice the picture.
    return struct.pack('<IiiHHIIiiII', 40, SIZE, 2 * SIZE, 1, bits, 0, image, 0, 0, colours, 0)


def mask_rows(page):
    data = b''
    for y in reversed(range(SIZE)):
        bits = 0
        for x in range(SIZE):
            if page[y][x] == CLEAR:
                bits |= 1 << (31 - x)
        data += struct.pack('>I', bits)
    return data


def image_24(page):
    data = bitmap_header(24, 0)
    for y in reversed(range(SIZE)):
        for x in range(SIZE):
            r, g, b = TRUE_COLOUR.get(page[y][x], (0, 0, 0))
            data += bytes((b, g, r))
    return data + mask_rows(page)


def image_4(page):
    data = bitmap_header(4, 16)
    for r, g, b in PALETTE:
        data += bytes((b, g, r, 0))
    for y in reversed(range(SIZE)):
        row = [SIXTEEN.get(p, 0) for p in page[y]]
        data += bytes((row[x] << 4) | row[x + 1] for x in range(0, SIZE, 2))
    return data + mask_rows(page)


def main():
    page = draw()
    images = [(image_24(page), 0, 24), (image_4(page), 16, 4)]
    header = struct.pack('<HHH', 0, 1, len(images))
    offset = len(header) + 16 * len(images)
    entries, bodies = b'', b''
    for data, colours, bits in images:
        entries += struct.pack('<BBBBHHII', SIZE, SIZE, colours, 0, 1, bits, len(data), offset)
        offset += len(data)
        bodies += data
    target = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'res', 'brindlewright.ico')
    with open(target, 'wb') as out:
        out.write(header + entries + bodies)


if __name__ == '__main__':
    main()
