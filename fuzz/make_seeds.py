#!/usr/bin/env python3
"""Writes small seeds for the fuzz targets: corpus/png, corpus/bmp, corpus/demo and corpus/save (run from
anywhere)."""
import os
import struct
import zlib

root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png(width, height, colour_type, filters, idat_pieces=1, extra=b""):
    channels = 3 if colour_type == 2 else 4
    rows = b""
    for y in range(height):
        rows += bytes([filters[y % len(filters)]])
        rows += bytes(((x * 37 + y * 11 + c * 5) & 0xFF) for x in range(width) for c in range(channels))
    data = zlib.compress(rows)
    step = max(1, (len(data) + idat_pieces - 1) // idat_pieces)
    out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0))
    out += extra
    for start in range(0, len(data), step):
        out += chunk(b"IDAT", data[start:start + step])
    return out + chunk(b"IEND", b"")


def bmp(width, height, header_size, top_down):
    row_bytes = (width * 24 + 31) // 32 * 4
    offset = 14 + header_size
    out = b"BM" + struct.pack("<IIII", offset + row_bytes * height, 0, offset, header_size)
    if header_size == 12:
        out += struct.pack("<HHHH", width, height, 1, 24)
    else:
        out += struct.pack("<iiHHI", width, -height if top_down else height, 1, 24, 0)
        out += b"\0" * (header_size - 16)
    for y in range(height):
        row = bytes(((x * 13 + y * 7 + c) & 0xFF) for x in range(width) for c in range(3))
        out += row + b"\0" * (row_bytes - len(row))
    return out


def write(folder, name, data):
    os.makedirs(os.path.join(root, folder), exist_ok=True)
    with open(os.path.join(root, folder, name), "wb") as f:
        f.write(data)


for colour_type in (2, 6):
    for f in range(5):
        write("png", "ct%d_f%d.png" % (colour_type, f), png(7, 5, colour_type, [f]))
    write("png", "ct%d_mixed_split.png" % colour_type, png(9, 6, colour_type, [0, 1, 2, 3, 4], 3))
write("png", "chunks.png", png(4, 4, 6, [4], 1, chunk(b"PLTE", b"\1\2\3") + chunk(b"tEXt", b"a\0b")
                                + chunk(b"zTXt", b"x") + chunk(b"ABCD", b"")))
for header_size in (12, 40, 124):
    for width in (1, 2, 3, 4):
        write("bmp", "h%d_w%d.bmp" % (header_size, width), bmp(width, 3, header_size, False))
write("bmp", "h40_topdown.bmp", bmp(5, 2, 40, True))

demo = ("<0.016> Frame 1\n[1] Activate (true)\n[4] SizeChanged (1280, 720)\n<0.033> Frame 2\n"
        "[5] KeyDown (65)\n[7] Char (97)\n[6] KeyUp (65)\n[8] MouseMove (320, -4)\n"
        "[9] MouseDown (1: 320, 240)\n[10] MouseUp (3: 0, 0)\n[11] MouseWheel (false)\n"
        "<0.050> Frame 5\n[12] FileDropped (Levels/Arena (old).lvl)\n[12] FileDropped\n[2] Minimize ()\n"
        "[0] Quit ()\n[3] Close ()\n[13] ()\n")
write("demo", "frames.txt", demo.encode())
write("demo", "crlf.txt", demo.replace("\n", "\r\n").encode())
write("demo", "before_header.txt", b"[5] KeyDown (70)\n<1.5> Frame 18446744073709551615\n[42] Odd (1)\n")
write("save", "values.lua", b'return {[1]=120,[2]=true,[3]={[1]=0.5},["s"]="a\\"\\n\\0\xff",'
                            b'[(-9223372036854775807-1)]=-0.0,[0.1]={[false]={}}}\n')
write("save", "hand.lua", b"-- edited\nreturn { best = 10, names = { 'a', \"b\" }, [2.5] = 1e300 }\n")
write("save", "code.lua", b"local t = {} for i = 1, 10 do t[i] = i * i end return t\n")
