#!/usr/bin/env python3
"""jnigen.py refuses slot lists that would put a slot out of place, and
fills only the slots of built owners.

jnigen_test.py SOURCE_DIR
"""
import os
import subprocess
import sys
import tempfile

source = sys.argv[1]
gen = os.path.join(source, "java/vm/gen/jnigen.py")
rows = open(os.path.join(source, "java/vm/gen/jnislots.tbl")).read()


def run(text, built="ref"):
    with tempfile.TemporaryDirectory() as d:
        slots = os.path.join(d, "slots.tbl")
        with open(slots, "w") as f:
            f.write(text)
        header, tables = os.path.join(d, "jni.h"), os.path.join(d, "tables.cpp")
        p = subprocess.run([sys.executable, gen, slots, header, tables, "--built", built],
                           capture_output=True, text=True)
        out = open(tables).read() if p.returncode == 0 else ""
        return p.returncode, p.stderr, out


failures = []


def expect(cond, what):
    if not cond:
        failures.append(what)


# The list as it stands: 220 slots, and only the built owners' slots filled.
code, err, tables = run(rows, "ref")
expect(code == 0, "the slot list is refused: " + err)
expect("    jni_NewGlobalRef,\n" in tables, "a built slot is filled")
expect("jni_FindClass" not in tables, "a slot of an owner not built is filled")
expect(tables.count("    nullptr,\n") > 2 * 12, "unbuilt slots are not null")

bad = {
    "a missing row": rows.replace("6   | FindClass", "#6   | FindClass", 1),
    "a row at a wrong slot": rows.replace("10  | GetSuperclass", "11  | GetSuperclass", 1),
    "an unknown form": rows.replace("| plain    | ref\n", "| plane    | ref\n", 1),
    "a variadic slot without its V form": rows.replace("29  | NewObjectV ", "29  | NewObjectW ", 1),
    "a short row": rows.replace("6   | FindClass              | jclass       | const char *name                                           | plain    | class",
             "6   | FindClass | jclass | plain | class", 1),
}
for what, text in bad.items():
    code, err, _ = run(text)
    expect(code != 0 and err.strip() != "", what + " is not refused with a message")
code, err, _ = run(rows, "ref,nosuch")
expect(code != 0 and "nosuch" in err, "an unknown owner is not refused")

for f in failures:
    print("FAIL:", f)
sys.exit(1 if failures else 0)
