"""Writes vector movies for the host's play tests.

    vecmovies.py animation OUT   110 x 80 pixels at 12 frames a second, a
                                 blue background, a red square 20 pixels
                                 wide moving right 8 pixels a frame over 5
                                 frames from (0, 8), and a green button 12
                                 pixels wide at (4, 64) whose release asks
                                 for the URL "pressed"
    vecmovies.py truncated OUT   the animation cut in its third frame
    vecmovies.py hostile OUT     one frame over a blue background: two
                                 squares 40 pixels wide at (0, 0) and
                                 (60, 0), filled with a 30000 x 30000
                                 lossless bitmap whose zlib stream ends
                                 early and with a JPEG that is not one
    vecmovies.py geturls OUT     one frame whose actions ask for the URLs
                                 u1 ... u33 in the window "w"
"""
import struct, sys


class Bits:
    def __init__(self):
        self.bits = ''

    def u(self, n, v):
        self.bits += format(v, '0%db' % n) if n else ''

    def s(self, n, v):
        self.u(n, v & ((1 << n) - 1))

    def bytes(self):
        b = self.bits + '0' * (-len(self.bits) % 8)
        return bytes(int(b[i:i + 8], 2) for i in range(0, len(b), 8))


def width(*values):
    """The signed field width that holds every value."""
    return max(max(abs(v) for v in values).bit_length() + 1, 2)


def rect(xmin, xmax, ymin, ymax):
    b = Bits()
    n = width(xmin, xmax, ymin, ymax)
    b.u(5, n)
    for v in (xmin, xmax, ymin, ymax):
        b.s(n, v)
    return b.bytes()


def matrix(tx, ty):
    b = Bits()
    b.u(1, 0)
    b.u(1, 0)
    n = width(tx, ty)
    b.u(5, n)
    b.s(n, tx)
    b.s(n, ty)
    return b.bytes()


def tag(code, body):
    if len(body) < 63:
        return struct.pack('<H', code << 6 | len(body)) + body
    return struct.pack('<HI', code << 6 | 63, len(body)) + body


def square(ident, size, rgb=None, bitmap=None):
    """DefineShape of a square of size twips at the origin, one solid fill
    (or a clipped bitmap fill of the bitmap id)."""
    body = struct.pack('<H', ident) + rect(0, size, 0, size)
    fill = bytes([0x00]) + bytes(rgb) if bitmap is None else bytes([0x41]) + struct.pack('<H', bitmap) + matrix(0, 0)
    body += bytes([1]) + fill + bytes([0])  # one fill, no lines
    b = Bits()
    b.u(4, 1)
    b.u(4, 0)
    # Move to (0, 0) with fill 1 on the left.
    b.u(1, 0)
    b.u(5, 0b00011)
    n = width(0)
    b.u(5, n)
    b.s(n, 0)
    b.s(n, 0)
    b.u(1, 1)
    n = width(size)
    for dx, dy in ((size, 0), (0, size), (-size, 0), (0, -size)):
        b.u(1, 1)
        b.u(1, 1)
        b.u(4, n - 2)
        b.u(1, 0)
        b.u(1, 1 if dx == 0 else 0)
        b.s(n, dy if dx == 0 else dx)
    b.u(6, 0)
    return tag(2, body + b.bytes())


def place(depth, ident, tx, ty, move=False):
    flags = (0x01 if move else 0x02) | 0x04
    body = struct.pack('<BH', flags, depth) + (b'' if move else struct.pack('<H', ident)) + matrix(tx, ty)
    return tag(26, body)


def button(ident, shape, url):
    record = bytes([0x0F]) + struct.pack('<HH', shape, 1) + matrix(0, 0) + bytes([0])
    action = bytes([0x83]) + struct.pack('<H', len(url) + 2) + url.encode() + b'\0\0' + b'\0'
    records = record + b'\0'
    body = struct.pack('<HBH', ident, 0, 2 + len(records)) + records + struct.pack('<HH', 0, 0x0008) + action
    return tag(34, body)


def movie(tags, frames):
    head = rect(0, 2200, 0, 1600) + struct.pack('<HH', 12 << 8, frames)
    body = head + b''.join(tags)
    return b'VRZ' + bytes([4]) + struct.pack('<I', 8 + len(body)) + body


def animation():
    t = [tag(9, bytes([0, 0, 255])), square(1, 400, (255, 0, 0)), square(2, 240, (0, 255, 0)),
         button(3, 2, 'pressed'), place(2, 3, 80, 1280)]
    for f in range(5):
        t.append(place(1, 1, 160 * f, 160, move=f > 0))
        t.append(tag(1, b''))
    t.append(tag(0, b''))
    return movie(t, 5)


def long_tag(code, body):
    return struct.pack('<HI', code << 6 | 63, len(body)) + body


def hostile():
    import zlib
    pixels = zlib.compress(bytes(4 * 30000 * 64))[:40]  # ends early
    lossless = long_tag(20, struct.pack('<HBHH', 4, 5, 30000, 30000) + pixels)
    jpeg = long_tag(21, struct.pack('<H', 5) + b'\xff\xd8\xff\xe0 this is no JPEG at all')
    t = [tag(9, bytes([0, 0, 255])), lossless, jpeg, square(1, 800, bitmap=4), square(2, 800, bitmap=5),
         place(1, 1, 0, 0), place(2, 2, 1200, 0), tag(1, b''), tag(0, b'')]
    return movie(t, 1)


def geturl(url, target):
    body = url.encode() + b'\0' + target.encode() + b'\0'
    return bytes([0x83]) + struct.pack('<H', len(body)) + body


def geturls():
    actions = b''.join(geturl('u%d' % i, 'w') for i in range(1, 34)) + b'\0'
    return movie([tag(12, actions), tag(1, b''), tag(0, b'')], 1)


if __name__ == '__main__':
    data = {'geturls': geturls, 'hostile': hostile}.get(sys.argv[1], animation)()
    if sys.argv[1] == 'truncated':
        data = data[:len(data) * 2 // 3]
    open(sys.argv[2], 'wb').write(data)
