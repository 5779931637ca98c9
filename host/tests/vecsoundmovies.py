"""Writes vector movies with sounds for the host's play tests.

    vecsoundmovies.py tone OUT      a 440 Hz sine of one second, 22050 Hz 16-bit
                                    mono, started in frame 0 with two loops
    vecsoundmovies.py loader OUT    a movie whose first frame loads tone.zrv
                                    into level 1
    vecsoundmovies.py envelope OUT  the tone once, its envelope rising from
                                    silence at the start to full at the end
    vecsoundmovies.py stream OUT    20 frames at 16 a second, each with a
                                    streamed block of 2205 samples (22050 Hz
                                    16-bit mono) all of the value 100 + the
                                    frame number; the last frame stops
Also writes OUT.raw: the samples the tone movie's sound plays, once."""
import struct, sys, math
def tag(code, body):
      if len(body) < 63 and code != 19:
          return struct.pack('<H', code << 6 | len(body)) + body
      return struct.pack('<HI', code << 6 | 63, len(body)) + body
def rect():
      # nbits 15: 0, 11000, 0, 8000
      bits = '{:05b}'.format(15) + ''.join('{:015b}'.format(v) for v in (0, 11000, 0, 8000))
      bits += '0' * (-len(bits) % 8)
      return bytes(int(bits[i:i+8], 2) for i in range(0, len(bits), 8))
def movie(tags, frames):
      hdr = rect() + struct.pack('<HH', 12 << 8, frames)
      body = hdr + b''.join(tags)
      return b'VRZ' + bytes([4]) + struct.pack('<I', 8 + len(body)) + body
def tone(path, envelope=False):
    n = 22050
    samples = b''.join(struct.pack('<h', int(8000 * math.sin(2 * math.pi * 440 * i / 22050))) for i in range(n))
    fmt = (0 << 4) | (2 << 2) | 2  # PCM 22050 16-bit mono
    # Loops 2; or an envelope of two points, 0 at the start and 32768 at
    # the end (positions at 44 kHz).
    info = (struct.pack('<BBIHHIHH', 0x08, 2, 0, 0, 0, 2 * n, 32768, 32768) if envelope
            else struct.pack('<BH', 0x04, 2))
    t = [tag(14, struct.pack('<HBI', 1, fmt, n) + samples),
         tag(15, struct.pack('<H', 1) + info),
         tag(1, b''), tag(0, b'')]
    open(path, 'wb').write(movie(t, 1))
    open(path + '.raw', 'wb').write(samples)

def getter(path, url, target):
      body = url.encode() + b'\0' + target.encode() + b'\0'
      act = bytes([0x83]) + struct.pack('<H', len(body)) + body + b'\0'
      open(path, 'wb').write(movie([tag(12, act), tag(1, b''), tag(0, b'')], 1))


def stream(path):
    fmt = (0 << 4) | (2 << 2) | 2  # PCM 22050 16-bit mono
    t = [tag(18, struct.pack('<BBH', fmt, fmt, 2205))]
    for f in range(20):
        if f == 19:
            t.append(tag(12, bytes([0x07, 0])))  # Stop
        t.append(tag(19, struct.pack('<h', 100 + f) * 2205))
        t.append(tag(1, b''))
    t.append(tag(0, b''))
    body = rect() + struct.pack('<HH', 16 << 8, 20) + b''.join(t)
    open(path, 'wb').write(b'VRZ' + bytes([4]) + struct.pack('<I', 8 + len(body)) + body)


if sys.argv[1] == 'tone':
      tone(sys.argv[2])
elif sys.argv[1] == 'envelope':
      tone(sys.argv[2], envelope=True)
elif sys.argv[1] == 'stream':
      stream(sys.argv[2])
else:
      getter(sys.argv[2], 'tone.zrv', '_level1')
