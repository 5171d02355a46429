#!/usr/bin/env python3
"""Writes the program's Windows icon file from PNG pictures, one icon image each.

    make_ico.py OUTPUT.ico PICTURE.png...

Each picture goes into the .ico as it is, PNG-compressed, which Windows reads from Vista on and
wine reads too; the directory lists them smallest first, the order Windows expects. Pictures
must be square and at most 256 pixels wide. The output depends on the pictures' bytes alone.
"""
import struct
import sys

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
# Bits per pixel of each PNG colour type at a bit depth of 8: grey, RGB, palette, grey+alpha, RGBA.
BITS_PER_PIXEL = {0: 8, 2: 24, 3: 8, 4: 16, 6: 32}


def ReadPicture(path):
    """Returns (size, bits per pixel, bytes) of a square PNG picture."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != PNG_SIGNATURE or data[12:16] != b"IHDR":
        raise SystemExit(f"{path}: not a PNG picture")
    width, height, depth, colour = struct.unpack(">IIBB", data[16:26])
    if width != height or not 1 <= width <= 256:
        raise SystemExit(f"{path}: {width}x{height}, an icon image must be square and at most 256 wide")
    if colour not in BITS_PER_PIXEL:
        raise SystemExit(f"{path}: PNG colour type {colour} is unknown")
    bits = BITS_PER_PIXEL[colour] * depth // 8
    return width, bits, data


def main(argv):
    if len(argv) < 3:
        raise SystemExit("usage: make_ico.py OUTPUT.ico PICTURE.png...")
    pictures = sorted((ReadPicture(p) for p in argv[2:]), key=lambda p: (p[0], p[1]))
    sizes = [p[0] for p in pictures]
    if len(set(sizes)) != len(sizes):
        raise SystemExit(f"two pictures of one size among {sizes}")
    header = struct.pack("<HHH", 0, 1, len(pictures))  # reserved, type 1 = icon, count
    offset = len(header) + 16 * len(pictures)
    directory = b""
    for size, bits, data in pictures:
        # Width and height 0 stand for 256; no palette; one colour plane.
        directory += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, bits, len(data), offset)
        offset += len(data)
    with open(argv[1], "wb") as f:
        f.write(header + directory + b"".join(p[2] for p in pictures))


if __name__ == "__main__":
    main(sys.argv)
