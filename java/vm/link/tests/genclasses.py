#!/usr/bin/env python3
"""genclasses.py OUTDIR LIBDIR: the link tests' class files no compiler
makes (classes of 2,000 and 2,001 fields, a class without a source-file
name), then the archives of the tests' class path: OUTDIR/lib.zip of the
class library in LIBDIR, OUTDIR/fix.zip of OUTDIR/ecj, jas and gen.  The
archives keep the full member names, which DOS's 8.3 file names would cut
(Exception and ExceptionInInitializerError would meet).
"""
import os
import sys
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tools"))
from classwriter import ClassFile  # noqa: E402


def many_fields(name, count):
    cf = ClassFile(name)
    for i in range(count):
        cf.field(0x0001, "f%d" % i, "I")
    return cf


def no_source():
    cf = ClassFile("gen/NoSource")
    cf.method(0x0009, "run", "()V", [cf.code(0, 0, bytes([0x00, 0x00, 0xB1]))])
    return cf


def archive(path, folders):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for folder in folders:
            for parent, _, files in sorted(os.walk(folder)):
                for name in sorted(files):
                    if name.endswith(".class"):
                        full = os.path.join(parent, name)
                        z.write(full, os.path.relpath(full, folder))


def main():
    out, lib = sys.argv[1], sys.argv[2]
    os.makedirs(os.path.join(out, "gen", "gen"), exist_ok=True)
    classes = {"gen/Wide2000": many_fields("gen/Wide2000", 2000),
               "gen/Wide2001": many_fields("gen/Wide2001", 2001), "gen/NoSource": no_source()}
    for name, cf in classes.items():
        with open(os.path.join(out, "gen", name + ".class"), "wb") as f:
            f.write(cf.bytes())
    archive(os.path.join(out, "lib.zip"), [lib])
    archive(os.path.join(out, "fix.zip"), [os.path.join(out, d) for d in ("ecj", "jas", "gen")])


if __name__ == "__main__":
    main()
