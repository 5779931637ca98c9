"""mixcheck.py OUT.wav WAV[@CHANNEL[xREPEAT]]... [--volume CHANNEL=V]...:
reads what `corvane mix` wrote with Python's wave module and compares it
with the mixer's model (mixer/tests/mixmodel.py) of the same sounds at
the level the output's format names.  Prints "ok", or what differs.  The
device may have idled for a moment before it closed: silence after the
mix is allowed."""
import os
import sys
import wave

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "mixer", "tests"))
import mixmodel  # noqa: E402

LEVELS = {(1, 1, 22050): 0, (2, 1, 22050): 1, (2, 2, 44100): 2}


def main(out, specs):
    with wave.open(out, "rb") as w:
        shape = (w.getnchannels(), w.getsampwidth(), w.getframerate())
        if w.getcomptype() != "NONE" or shape not in LEVELS:
            print(f"not a level's format: {shape}")
            return
        played = w.readframes(w.getnframes())
    raw = out + ".model"
    mixmodel.mix(LEVELS[shape], raw, specs)
    with open(raw, "rb") as f:
        model = f.read()
    os.remove(raw)
    silence = bytes([128]) if shape[1] == 1 else bytes(1)
    rest = played[len(model):]
    if played[:len(model)] != model:
        at = next((i for i, (a, b) in enumerate(zip(played, model)) if a != b), min(len(played), len(model)))
        print(f"differs at byte {at} of {len(model)} (played {len(played)})")
    elif rest.strip(silence):
        print(f"{len(rest)} bytes after the mix are not silence")
    else:
        print("ok")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2:])
