#!/usr/bin/env python3
"""classout_test.py: sync writes class files under their own whole names
(inner and anonymous classes whose names share their first eight letters
too), copies only class files, and leaves unchanged files alone."""
import os
import subprocess
import sys
import tempfile

CLASSOUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "classout.py")


def run_sync(source, target):
    return subprocess.run([sys.executable, CLASSOUT, "sync", source, target], capture_output=True, text=True)


def make(top, files):
    for name, data in files.items():
        path = os.path.join(top, *name.split("/"))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)


def listing(top):
    out = []
    for folder, _, names in os.walk(top):
        out += [os.path.relpath(os.path.join(folder, n), top).replace(os.sep, "/") for n in names]
    return sorted(out)


def check(condition, what):
    if not condition:
        sys.exit("FAILED: " + what)


CASES = [
    # (what, class files below FROM, names expected in TO)
    ("short and long names", {"Hello.class": b"h", "pkg/LongerName.class": b"l", "notes.txt": b"n"},
     ["Hello.class", "pkg/LongerName.class"]),
    ("anonymous classes of a short name", {"Race.class": b"r", "Race$1.class": b"1"},
     ["Race$1.class", "Race.class"]),
    ("two anonymous classes of one first eight letters", {"Threads.class": b"t", "Threads$1.class": b"1",
                                                         "Threads$2.class": b"2"},
     ["Threads$1.class", "Threads$2.class", "Threads.class"]),
    ("a long class and its inner class", {"ModalLoop.class": b"m", "ModalLoop$1.class": b"1"},
     ["ModalLoop$1.class", "ModalLoop.class"]),
]

for what, files, expected in CASES:
    with tempfile.TemporaryDirectory() as source, tempfile.TemporaryDirectory() as target:
        make(source, files)
        result = run_sync(source, target)
        check(result.returncode == 0, what + ": " + result.stderr)
        check(listing(target) == expected, what + ": %s" % listing(target))
        before = {n: os.stat(os.path.join(target, n)).st_mtime_ns for n in expected}
        check(run_sync(source, target).returncode == 0, what + ": second sync")
        after = {n: os.stat(os.path.join(target, n)).st_mtime_ns for n in expected}
        check(before == after, what + ": an unchanged file was copied again")
        for name in expected:
            with open(os.path.join(target, *name.split("/")), "rb") as f:
                check(f.read() == files[name], what + ": " + name + " holds another file's bytes")
print("classout: %d cases passed" % len(CASES))
