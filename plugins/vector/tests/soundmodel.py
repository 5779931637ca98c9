"""The movie sound's sample conversions as plain Python, to compare the
player's in-place routines with.

Each input line is one request:
  convert FROM TO COUNT HEX
  envelope FORMAT COUNT START POS:LEFT:RIGHT,... HEX
and the answer line is the resulting bytes in hex.  Formats are the sound
format byte (bit 0 stereo, bit 1 16-bit, bits 2-3 the rate index)."""
import struct
import sys


def shift(fmt):
    return 3 - ((fmt >> 2) & 3)


def unpack(fmt, data):
    if fmt & 2:
        return list(struct.unpack('<%dh' % (len(data) // 2), data))
    return list(data)


def pack(fmt, values):
    if fmt & 2:
        return struct.pack('<%dh' % len(values), *values)
    return bytes(v & 0xFF for v in values)


def trunc_half(a, b):
    s = a + b
    return -((-s) // 2) if s < 0 else s // 2


def convert(src, dst, count, data):
    if src == dst:
        return data
    n = count >> shift(src)
    ch = 2 if src & 1 else 1
    v = unpack(src, data)
    frames = [v[i * ch:(i + 1) * ch] for i in range(n)]
    rate = (src >> 2) & 3
    while rate > ((dst >> 2) & 3):
        if ch == 2:
            frames = [[trunc_half(frames[2 * k][c], frames[2 * k + 1][c]) for c in range(2)]
                      for k in range(len(frames) // 2)]
        else:
            frames = [frames[2 * k] for k in range(len(frames) // 2)]
        rate -= 1
    while rate < ((dst >> 2) & 3):
        out = []
        for i, f in enumerate(frames):
            out.append(f)
            nxt = frames[i + 1] if i + 1 < len(frames) else f
            out.append([trunc_half(f[c], nxt[c]) for c in range(ch)])
        frames = out
        rate += 1
    wide = bool(src & 2)
    if not wide and dst & 2:
        frames = [[(x - 128) * 256 for x in f] for f in frames]
        wide = True
    elif wide and not dst & 2:
        frames = [[((x >> 8) + 128) & 0xFF for x in f] for f in frames]
        wide = False
    if ch == 2 and not dst & 1:
        frames = [[(f[0] + f[1]) >> 1] if not wide else [trunc_half(f[0], f[1])] for f in frames]
    elif ch == 1 and dst & 1:
        frames = [[f[0], f[0]] for f in frames]
    flat = [x for f in frames for x in f]
    return pack(dst, flat)


def wrap16(x):
    return ((x + 32768) & 0xFFFF) - 32768


def scale(wide, values, first, count, stride, gain, slope):
    for k in range(count):
        i = first + k * stride
        if slope == 0 and gain == 0:
            values[i] = 0 if wide else 128
            continue
        level = gain >> 15
        if wide:
            values[i] = wrap16((values[i] * level) >> 15)
        else:
            values[i] = ((((values[i] - 128) * level) >> 15) + 128) & 0xFF
        gain += slope


def tdiv(a, b):
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b > 0) else -q


def envelope(fmt, count, start, points, data):
    if not points:
        return data
    sh = shift(fmt)
    n = count >> sh
    stereo, wide = bool(fmt & 1), bool(fmt & 2)
    ch = 2 if stereo else 1
    v = unpack(fmt, data)
    at = 0
    p = 0
    while n > 0:
        while p < len(points) and points[p][0] <= start:
            p += 1
        slope = [0, 0]
        chunk = n
        if p == 0 or p == len(points):
            q = points[0 if p == 0 else -1]
            gain = [q[1] * 32768, q[2] * 32768]
        else:
            a, b = points[p - 1], points[p]
            length = (b[0] - a[0]) >> sh
            chunk = min(n, (b[0] - start) >> sh)
            if length == 0:
                gain = [b[1] * 32768, b[2] * 32768]
            else:
                into = (start >> sh) - (a[0] >> sh)
                gain = [0, 0]
                for s in range(2):
                    slope[s] = tdiv((b[1 + s] - a[1 + s]) * 32768, length)
                    gain[s] = slope[s] * into + a[1 + s] * 32768
            chunk = max(chunk, 1)
        if stereo:
            scale(wide, v, at * 2, chunk, 2, gain[0], slope[0])
            scale(wide, v, at * 2 + 1, chunk, 2, gain[1], slope[1])
        else:
            scale(wide, v, at, chunk, 1, tdiv(gain[0] + gain[1], 2), tdiv(slope[0] + slope[1], 2))
        n -= chunk
        at += chunk
        start += chunk << sh
    return pack(fmt, v)


def main():
    out = []
    for line in open(sys.argv[1]):
        w = line.split()
        if not w:
            continue
        if w[0] == 'convert':
            out.append(convert(int(w[1]), int(w[2]), int(w[3]), bytes.fromhex(w[4])).hex())
        else:
            pts = [tuple(int(x) for x in p.split(':')) for p in w[4].split(',')] if w[4] != '-' else []
            out.append(envelope(int(w[1]), int(w[2]), int(w[3]), pts, bytes.fromhex(w[5])).hex())
    with open(sys.argv[2], 'w') as f:
        f.write('\n'.join(out) + '\n')


if __name__ == '__main__':
    main()
