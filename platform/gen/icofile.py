"""icofile.py: writes icon files as the resource compiler reads them
(win16/resource.h): each image a BITMAPINFOHEADER of twice its height, its
colour table, its rows bottom-up, then the 1-bit mask; the file a directory
of 16-byte entries in front of them.  Pixels are lists of rows, top-down,
of colour indexes (the mask's 1 is transparent)."""
import struct


def row_bytes(width, bits):
    return ((width * bits + 31) // 32) * 4


def pack_rows(pixels, width, bits):
    out = bytearray()
    for row in reversed(pixels):
        acc = nbits = 0
        line = bytearray()
        for v in row:
            acc = (acc << bits) | v
            nbits += bits
            while nbits >= 8:
                nbits -= 8
                line.append((acc >> nbits) & 0xFF)
        if nbits:
            line.append((acc << (8 - nbits)) & 0xFF)
        line += bytes(row_bytes(width, bits) - len(line))
        out += line
    return bytes(out)


def icon_image(size, bits, colours, pixels, mask):
    """One square image; `colours` (r, g, b) fill the table's first entries."""
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in colours)
    table += bytes(4 * ((1 << bits) - len(colours))) if bits <= 8 else b""
    xor, andm = pack_rows(pixels, size, bits), pack_rows(mask, size, 1)
    head = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, bits, 0, len(xor) + len(andm),
                       0, 0, 0, 0)
    return head + table + xor + andm


def ico_file(images, hot_spots=None):
    """The file of (size, bits, image bytes) entries; with `hot_spots`, one
    (x, y) an image, a cursor file, whose entries hold the hot spot where an
    icon's hold the planes and the bits."""
    out = bytearray(struct.pack("<HHH", 0, 2 if hot_spots else 1, len(images)))
    offset = 6 + 16 * len(images)
    blobs = b""
    for k, (size, bits, data) in enumerate(images):
        a, b = hot_spots[k] if hot_spots else (1, bits)
        out += struct.pack("<BBBBHHII", size, size, 1 << bits if bits < 8 else 0, 0, a, b,
                           len(data), offset + len(blobs))
        blobs += data
    return bytes(out + blobs)
