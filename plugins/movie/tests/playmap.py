#!/usr/bin/env python3
"""The playable map of a movie file, as the movie view builds it, read from
the file itself: `playmap.py FILE` prints the time step, the duration, the
entry count and the entries (bytes needed before each stretch of time)."""
import struct
import sys

CONTAINERS = {b"moov", b"trak", b"mdia", b"minf", b"stbl", b"udta"}


def atoms(data, start, end):
    at = start
    while at + 8 <= end:
        size, kind = struct.unpack(">I4s", data[at:at + 8])
        if size < 8 or at + size > end:
            break
        yield kind, at + 8, at + size
        at += size


def find(data, start, end, path):
    for kind, body, stop in atoms(data, start, end):
        if kind == path[0]:
            if len(path) == 1:
                return body, stop
            found = find(data, body, stop, path[1:])
            if found:
                return found
    return None


def tracks(data, moov):
    for kind, body, stop in atoms(data, *moov):
        if kind == b"trak":
            yield body, stop


def words(data, body, count, skip=0):
    return struct.unpack(">%dI" % count, data[body + skip:body + skip + 4 * count])


def media(data, trak):
    mdhd = find(data, *trak, [b"mdia", b"mdhd"])
    stbl = find(data, *trak, [b"mdia", b"minf", b"stbl"])
    _, _, _, scale, duration = words(data, mdhd[0], 5)
    stts = find(data, *stbl, [b"stts"])
    n = words(data, stts[0], 1, 4)[0]
    times, t = [], 0
    for k in range(n):
        count, delta = words(data, stts[0], 2, 8 + 8 * k)
        for _ in range(count):
            times.append(t)
            t += delta
    stsz = find(data, *stbl, [b"stsz"])
    common, count = words(data, stsz[0], 2, 4)
    sizes = [common] * count if common else list(words(data, stsz[0], count, 12))
    stco = find(data, *stbl, [b"stco"])
    chunks = words(data, stco[0], words(data, stco[0], 1, 4)[0], 8)
    stsc = find(data, *stbl, [b"stsc"])
    runs = [words(data, stsc[0], 3, 8 + 12 * k) for k in range(words(data, stsc[0], 1, 4)[0])]
    offsets, sample = [], 0
    for c, chunk_offset in enumerate(chunks, 1):
        per = [r for r in runs if r[0] <= c][-1][1]
        at = chunk_offset
        for _ in range(per):
            if sample < len(sizes):
                offsets.append(at)
                at += sizes[sample]
                sample += 1
    return scale, duration, times, offsets, sizes


def sample_end(m, t):
    scale, duration, times, offsets, sizes = m
    if t >= duration or not times:
        return None
    k = max(i for i, s in enumerate(times) if s <= t) if times[0] <= t else 0
    return offsets[k] + sizes[k]


def main():
    data = open(sys.argv[1], "rb").read()
    moov = find(data, 0, len(data), [b"moov"])
    mvhd = find(data, *moov, [b"mvhd"])
    _, _, _, scale, duration = words(data, mvhd[0], 5)
    samples = 20 if scale == 0 or duration == 0 else max(20, 4 * (duration // scale))
    n = min(samples, 100)
    step = max(1, (duration - 1) // (n - 1))
    table = [0] * (n + 1)
    for trak in tracks(data, moov):
        m = media(data, trak)
        media_step = max(1, step * m[0] // scale)
        for j in range(n):
            end = sample_end(m, 1 + j * media_step)
            if end is not None:
                table[j] = max(table[j], end)
    first = next((e for e in table if e), 0xFFFFFFFF)
    for k in range(len(table)):
        if table[k]:
            break
        table[k] = first
    for k in range(1, len(table)):
        table[k] = max(table[k], table[k - 1])
    print(step, duration, len(table), *table)


main()
