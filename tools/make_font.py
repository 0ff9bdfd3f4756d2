#!/usr/bin/python3
"""Draws Data/Fonts/font.png, the engine's bitmap font.

The image is a 16 by 16 grid of square cells, 32 pixels each (512 by 512 pixels, RGBA): the cell in
row r (from the top) and column c (from the left) holds the glyph of byte value 16 * r + c. Glyphs are
white with the coverage in the alpha channel, so the draw colour tints them. Text advances by three
quarters of a cell, so each glyph is centred in the left three quarters of its cell and clipped to it.
Bytes 32 to 126 are ASCII, bytes 128 to 255 Windows-1252 (Latin-1 with the printable extras in 128 to
159); control bytes, spaces and the codes Windows-1252 leaves undefined are empty cells.

The face is DejaVu Sans Mono from the Debian package fonts-dejavu-core, under the Bitstream Vera
licence (DejaVu changes in the public domain): free to use and redistribute; this image is a rendering
of it and does not modify the font software.

Needs: apt-get install python3-pil fonts-dejavu-core
Usage: tools/make_font.py [output path]   (default: Data/Fonts/font.png beside this script's folder)
"""

import os
import sys

from PIL import Image, ImageDraw, ImageFont

FACE = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"
CELL = 32
ADVANCE = CELL * 3 // 4


def character_of(byte):
    if byte < 32 or byte == 127:
        return None
    try:
        character = bytes([byte]).decode("cp1252")
    except UnicodeDecodeError:
        return None
    if character.isspace() or character in ("\u00a0", "\u00ad"):
        return None
    return character


def largest_fitting_font():
    # The largest size whose ascent and descent fit the cell height.
    size = CELL
    while size > 8:
        font = ImageFont.truetype(FACE, size)
        ascent, descent = font.getmetrics()
        if ascent + descent <= CELL:
            return font
        size -= 1
    return ImageFont.truetype(FACE, size)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    output = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "Data", "Fonts", "font.png")
    font = largest_fitting_font()
    ascent, descent = font.getmetrics()
    top = (CELL - ascent - descent) // 2
    sheet = Image.new("RGBA", (16 * CELL, 16 * CELL), (255, 255, 255, 0))
    for byte in range(256):
        character = character_of(byte)
        if character is None:
            continue
        coverage = Image.new("L", (CELL, CELL), 0)
        draw = ImageDraw.Draw(coverage)
        left = (ADVANCE - font.getlength(character)) / 2
        draw.text((left, top + ascent), character, fill=255, font=font, anchor="ls")
        glyph = Image.new("RGBA", (CELL, CELL), (255, 255, 255, 0))
        glyph.putalpha(coverage)
        row, column = divmod(byte, 16)
        sheet.paste(glyph, (column * CELL, row * CELL))
    os.makedirs(os.path.dirname(output), exist_ok=True)
    sheet.save(output, optimize=True)


if __name__ == "__main__":
    main()
