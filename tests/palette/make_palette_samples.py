#!/usr/bin/env python3
"""Writes the palette file samples in tests/data/palettes/ from the separate transcription of
the built-in palettes (tests/palette/palette_table.txt), independently of Tessarine's own
writers, whose output the tests compare with these files byte for byte.

    python3 tests/palette/make_palette_samples.py
"""
import pathlib
import struct

here = pathlib.Path(__file__).resolve().parent
out = here.parent / "data" / "palettes"

colours = []  # (palette, colour, red, green, blue), palette 1 colour 1 first
for line in (here / "palette_table.txt").read_text().splitlines():
    if line and not line.startswith("#"):
        colours.append(tuple(int(field) for field in line.split()))
colours.sort()
assert len(colours) == 240


def name(p, k):
    return f"palette {p} colour {k}"


gpl = "GIMP Palette\nName: Tessarine\nColumns: 15\n#\n"
gpl += "".join(f"{r:3d} {g:3d} {b:3d}\t{name(p, k)}\n" for p, k, r, g, b in colours)

hexes = "".join(f"{r:02x}{g:02x}{b:02x}\n" for p, k, r, g, b in colours)

pal = "JASC-PAL\r\n0100\r\n240\r\n" + "".join(f"{r} {g} {b}\r\n" for p, k, r, g, b in colours)

rows = []
for p in range(1, 17):
    row = ", ".join(f"[{r}, {g}, {b}]" for q, k, r, g, b in colours if q == p)
    rows.append(f"  [{row}]")
json = "[\n" + ",\n".join(rows) + "\n]\n"


def ase_name(text):
    units = text.encode("utf-16-be") + b"\0\0"
    return struct.pack(">H", len(units) // 2) + units


ase = b"ASEF" + struct.pack(">HHI", 1, 0, 16 * 17)
for p in range(1, 17):
    body = ase_name(f"Palette {p}")
    ase += struct.pack(">HI", 0xC001, len(body)) + body
    for q, k, r, g, b in colours:
        if q != p:
            continue
        body = ase_name(name(p, k)) + b"RGB "
        body += struct.pack(">fff", r / 255.0, g / 255.0, b / 255.0) + struct.pack(">H", 2)
        ase += struct.pack(">HI", 0x0001, len(body)) + body
    ase += struct.pack(">HI", 0xC002, 0)

(out / "builtin.gpl").write_bytes(gpl.encode())
(out / "builtin.hex").write_bytes(hexes.encode())
(out / "builtin.pal").write_bytes(pal.encode())
(out / "builtin.json").write_bytes(json.encode())
(out / "builtin.ase").write_bytes(ase)
