"""A model of the mixer's sample arithmetic, written from the mixer's rules
and nothing of its code: gains, scaling, rate steps (x4, x2, pair and
four-value averages), mono to stereo and back, the rounding of 8-bit
output, and the saturating add.

    mixmodel.py routines CASES OUT   one line per case in CASES:
        ROUTINE ADD END GAIN SOURCEHEX DESTHEX  -> the destination's hex in OUT
    mixmodel.py mix LEVEL OUT.raw WAV[@CHANNEL[xREPEAT]]... [--volume CHANNEL=V]...
        the output samples of the sounds mixed on their channels, as raw bytes

Level formats: 0 is 22050 Hz 8-bit mono, 1 22050 Hz 8-bit stereo, 2 44100
Hz 16-bit stereo."""
import struct
import sys
import wave

# The routines: source bits, rate class (0 11025, 1 22050, 2 44100),
# channels, level, 8-bit rounding ("up", "down") or the 16-bit word
# ("word", "wordbit" for 8-bit sources written to level 2 unchanged).
ROUTINES = {
    0: (8, 0, 1, 0, "up"), 1: (16, 0, 1, 0, "down"), 2: (8, 0, 2, 0, "up"), 3: (16, 0, 2, 0, "down"),
    4: (8, 1, 1, 0, "up"), 5: (8, 2, 2, 2, "wordbit"), 6: (16, 1, 1, 0, "down"), 7: (16, 2, 2, 2, "word"),
    8: (8, 1, 2, 0, "up"), 9: (16, 1, 2, 0, "up"), 10: (8, 2, 2, 0, "down"), 11: (16, 2, 2, 0, "down"),
    12: (8, 0, 1, 1, "up"), 13: (8, 1, 1, 2, "word"), 14: (16, 0, 1, 1, "down"), 15: (16, 1, 1, 2, "word"),
    16: (8, 1, 1, 1, "up"), 17: (8, 2, 1, 2, "wordbit"), 18: (16, 1, 1, 1, "down"), 19: (16, 2, 1, 2, "word"),
    20: (8, 2, 1, 1, "up"), 21: (16, 2, 1, 1, "up"), 22: (8, 0, 1, 2, "word"), 23: (16, 0, 1, 2, "word"),
    24: (8, 0, 2, 1, "up"), 25: (8, 0, 2, 2, "word"), 26: (8, 1, 2, 2, "word"), 27: (8, 2, 2, 1, "up"),
    28: (16, 0, 2, 1, "down"), 29: (16, 0, 2, 2, "word"), 30: (16, 1, 2, 2, "word"), 31: (16, 2, 2, 1, "down"),
}
# Which routine a sound of (bytes, rate class, channels) uses at each level.
TABLE = [0, 12, 22, 2, 24, 25, 4, 16, 13, 8, 4, 26, 8, 20, 17, 10, 27, 5,
         1, 14, 23, 3, 28, 29, 6, 18, 15, 9, 6, 30, 9, 21, 19, 11, 31, 7]
LEVELS = [(1, 1, 8), (1, 2, 8), (2, 2, 16)]  # rate class, channels, bits


def gain_of(volume):
    v = volume & 0xFFFF
    return v * v // 2 ** 17


def scale(samples, bits, gain):
    if bits == 8:
        return [(u - 128) * (gain // 256) for u in samples]
    return [(s * gain) >> 16 for s in samples]


def samples_of(data, bits):
    if bits == 8:
        return list(data)
    return list(struct.unpack(f"<{len(data) // 2}h", data))


def interpolate(values, following, factor):
    """One channel's values made `factor` times as many; `following` is the
    value after the last (the last itself where the sound ends)."""
    out = []
    for i, x0 in enumerate(values):
        x1 = values[i + 1] if i + 1 < len(values) else following
        if factor == 2:
            out += [2 * x0, x0 + x1]
        else:
            d = (x1 - x0) // 2
            out += [2 * x0 + k * d for k in range(4)]
    return out


def convert(routine, src, gain, end):
    """The y values a routine makes from the source bytes, as a list of
    output frames (each a list of one or two values).  Unless `end`, the
    source's last frame is only the value after the converted ones."""
    bits, rate, chans, level, _ = ROUTINES[routine]
    lrate, lchans, _ = LEVELS[level]
    x = scale(samples_of(src, bits), bits, gain)
    frames = [x[i:i + chans] for i in range(0, len(x), chans)]
    if end:
        frames.append(frames[-1] if frames else [0] * chans)
    frames, following = frames[:-1], frames[-1]
    step = lrate - rate
    if chans == 2 and lchans == 1:  # stereo into mono
        if step > 0:
            mono = [(l + r) // 2 for l, r in frames]
            return [[y] for y in interpolate(mono, (following[0] + following[1]) // 2, 2 ** step)]
        if step == 0:
            return [[l + r] for l, r in frames]
        quads = [frames[i] + frames[i + 1] for i in range(0, len(frames) - 1, 2)]
        return [[sum(v // 2 for v in q)] for q in quads]
    lanes = [[f[c] for f in frames] for c in range(chans)]
    if step > 0:
        lanes = [interpolate(lane, following[c], 2 ** step) for c, lane in enumerate(lanes)]
    elif step == 0:
        lanes = [[2 * v for v in lane] for lane in lanes]
    else:
        lanes = [[lane[i] + lane[i + 1] for i in range(0, len(lane) - 1, 2)] for lane in lanes]
    out = [list(f) for f in zip(*lanes)]
    if chans == 1 and lchans == 2:
        out = [[f[0], f[0]] for f in out]
    return out


def sample_value(routine, y):
    """The signed value a routine makes of y: an 8-bit output's offset from
    128 or a 16-bit word (stored with saturation by put)."""
    rounding = ROUTINES[routine][4]
    if rounding in ("up", "down"):
        return (y + 128) >> 8 if rounding == "up" else y >> 8
    if rounding == "wordbit":
        return ((y + 128) >> 8) * 256 + ((y >> 7) & 1)
    return y


def put(level_bits, dest, index, value, add):
    if level_bits == 8:
        old = dest[index] - 128 if add else 0
        dest[index] = max(-128, min(127, old + value)) + 128
    else:
        old = struct.unpack_from("<h", dest, 2 * index)[0] if add else 0
        struct.pack_into("<h", dest, 2 * index, max(-32768, min(32767, old + value)))


def run_routines(cases, out):
    with open(cases) as f, open(out, "w") as o:
        for line in f:
            routine, add, end, gain, src, dest = line.split()
            routine, add, end, gain = int(routine), add == "1", end == "1", int(gain)
            dest = bytearray.fromhex(dest) if dest != "-" else bytearray()
            bits = LEVELS[ROUTINES[routine][3]][2]
            values = [sample_value(routine, y) for f in convert(routine, bytes.fromhex(src), gain, end) for y in f]
            size = len(values) * bits // 8
            if len(dest) < size:
                dest += bytes(size - len(dest))
            for i, v in enumerate(values):
                put(bits, dest, i, v, add)
            o.write(dest[:size].hex() + "\n")


def read_wav(path):
    with wave.open(path, "rb") as w:
        return w.getsampwidth() * 8, w.getnchannels(), w.getframerate(), w.readframes(w.getnframes())


def rate_class(rate):
    return 2 if rate == 44100 else 1 if rate == 22050 else 0


def mix(level, out, args):
    sounds, volumes = [], {}
    it = iter(args)
    for a in it:
        if a == "--volume":
            c, v = next(it).split("=")
            volumes[int(c)] = int(v, 0)
            continue
        path, _, spec = a.partition("@")
        channel, _, repeat = spec.partition("x")
        sounds.append((path, int(channel or 0), int(repeat or 0)))
    lanes = {}
    for path, channel, repeat in sounds:
        bits, chans, rate, data = read_wav(path)
        frame = bits // 8 * chans
        frames = (len(data) // frame) & ~1
        data = data[:frames * frame]
        routine = TABLE[(bits // 8 - 1) * 18 + rate_class(rate) * 6 + (chans - 1) * 3 + level]
        gain = gain_of(volumes.get(channel, 0xFFFFFFFF))
        values = [sample_value(routine, y) for _ in range(repeat + 1) for f in convert(routine, data, gain, True) for y in f]
        lanes.setdefault(channel, []).extend(values)
    bits = LEVELS[level][2]
    length = max((len(v) for v in lanes.values()), default=0)
    dest = bytearray(length * bits // 8)
    written = [False] * length
    for channel in sorted(lanes, reverse=True):
        for i, v in enumerate(lanes[channel]):
            put(bits, dest, i, v, written[i])
            written[i] = True
    with open(out, "wb") as o:
        o.write(dest)


if __name__ == "__main__":
    if sys.argv[1] == "routines":
        run_routines(sys.argv[2], sys.argv[3])
    else:
        mix(int(sys.argv[2]), sys.argv[3], sys.argv[4:])
