#!/usr/bin/env python3
"""classout_test.py: sync writes class files under their DOS names, leaves
unchanged files alone, and refuses two classes that cut to one DOS name
(naming both) without copying anything."""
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
    # (what, class files below FROM, DOS names expected in TO, or None when sync must fail)
    ("short and long names", {"Hello.class": b"h", "pkg/LongerName.class": b"l", "notes.txt": b"n"},
     ["HELLO.CLA", "PKG/LONGERNA.CLA"]),
    ("anonymous classes of a short name", {"Race.class": b"r", "Race$1.class": b"1"},
     ["RACE$1.CLA", "RACE.CLA"]),
    ("two anonymous classes that cut to one name", {"Threads.class": b"t", "Threads$1.class": b"1",
                                                    "Threads$2.class": b"2"}, None),
    ("a long class and its inner class", {"ModalLoop.class": b"m", "ModalLoop$1.class": b"1"}, None),
]

for what, files, expected in CASES:
    with tempfile.TemporaryDirectory() as source, tempfile.TemporaryDirectory() as target:
        make(source, files)
        result = run_sync(source, target)
        if expected is None:
            check(result.returncode != 0, what + ": sync succeeded")
            names = [n for n in files if n.endswith(".class")]
            check(any(n in result.stderr for n in names) and result.stderr.count(".class") >= 2,
                  what + ": the message names both classes: " + result.stderr)
            check(listing(target) == [], what + ": files were copied: %s" % listing(target))
            continue
        check(result.returncode == 0, what + ": " + result.stderr)
        check(listing(target) == expected, what + ": %s" % listing(target))
        before = {n: os.stat(os.path.join(target, n)).st_mtime_ns for n in expected}
        check(run_sync(source, target).returncode == 0, what + ": second sync")
        after = {n: os.stat(os.path.join(target, n)).st_mtime_ns for n in expected}
        check(before == after, what + ": an unchanged file was copied again")
print("classout: %d cases passed" % len(CASES))
