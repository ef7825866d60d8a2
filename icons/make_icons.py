#!/usr/bin/env python3
"""Draws the application mark (a white open ring on a blue rounded square) as PNG files.

Run from anywhere: writes 32x32.png, 128x128.png and 128x128@2x.png beside this script.
Uses only the standard library, so the icons can be redrawn on any machine.
"""
import math
import os
import struct
import zlib

BLUE = (37, 99, 214)
WHITE = (255, 255, 255)
SAMPLES = 4  # per axis, for smooth edges


def coverage(x, y):
    """Colour and alpha of the mark at (x, y) in the unit square."""
    # Rounded square with corner radius 0.22.
    r = 0.22
    cx = min(max(x, r), 1 - r)
    cy = min(max(y, r), 1 - r)
    if (x - cx) ** 2 + (y - cy) ** 2 > r * r:
        return None
    # Open ring ("C"), gap towards the right.
    dx, dy = x - 0.5, y - 0.5
    d = math.hypot(dx, dy)
    angle = math.degrees(math.atan2(-dy, dx)) % 360
    in_ring = 0.21 <= d <= 0.32 and not (angle < 40 or angle > 320)
    return WHITE if in_ring else BLUE


def draw(size):
    rows = []
    for py in range(size):
        row = bytearray([0])
        for px in range(size):
            acc = [0, 0, 0, 0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    c = coverage((px + (sx + 0.5) / SAMPLES) / size,
                                 (py + (sy + 0.5) / SAMPLES) / size)
                    if c is not None:
                        acc[0] += c[0]
                        acc[1] += c[1]
                        acc[2] += c[2]
                        acc[3] += 1
            n = acc[3]
            if n == 0:
                row += bytes(4)
            else:
                row += bytes([acc[0] // n, acc[1] // n, acc[2] // n,
                              round(255 * n / SAMPLES ** 2)])
        rows.append(bytes(row))
    return b"".join(rows)


def png(size, pixels):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(pixels, 9)) + chunk(b"IEND", b""))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    for name, size in (("32x32.png", 32), ("128x128.png", 128), ("128x128@2x.png", 256)):
        with open(os.path.join(here, name), "wb") as f:
            f.write(png(size, draw(size)))


if __name__ == "__main__":
    main()
