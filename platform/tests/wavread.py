"""Reads a WAV file with Python's wave module, as an independent reader of
the files the stand-in writes: prints its channels, sample width, rate,
frame count and compression, and writes its frames to a second file."""
import sys
import wave

with wave.open(sys.argv[1], "rb") as w:
    print(w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes(), w.getcomptype())
    frames = w.readframes(w.getnframes())
with open(sys.argv[2], "wb") as out:
    out.write(frames)
