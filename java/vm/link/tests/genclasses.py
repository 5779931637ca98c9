#!/usr/bin/env python3
"""genclasses.py OUTDIR LIBDIR: the link tests' class files no compiler
makes (classes of 2,000 and 2,001 fields, a chain of classes whose fields
outgrow an instance, a class without a source-file name), then the archives of the tests' class path: OUTDIR/lib.zip of the
class library in LIBDIR, OUTDIR/fix.zip of OUTDIR/ecj, jas and gen.  The
archives keep the full member names, which DOS's 8.3 file names would cut
(Exception and ExceptionInInitializerError would meet).
"""
import os
import sys
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tools"))
from classwriter import ClassFile  # noqa: E402


def many_fields(name, count, signature="I", super_name="java/lang/Object"):
    cf = ClassFile(name, super_name=super_name)
    for i in range(count):
        cf.field(0x0001, "f%d" % i, signature)
    return cf


def no_source():
    cf = ClassFile("gen/NoSource")
    cf.method(0x0009, "run", "()V", [cf.code(0, 0, bytes([0x00, 0x00, 0xB1]))])
    return cf


def archive(path, folders):
    # A class of a later folder replaces the one of that name before it
    # (the verifier's probes are compiled against well-formed stubs whose
    # files jasmin replaces).
    members = {}
    for folder in folders:
        for parent, _, files in sorted(os.walk(folder)):
            for name in sorted(files):
                if name.endswith(".class"):
                    full = os.path.join(parent, name)
                    members[os.path.relpath(full, folder)] = full
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for member in sorted(members):
            z.write(members[member], member)


def main():
    out, lib = sys.argv[1], sys.argv[2]
    os.makedirs(os.path.join(out, "gen", "gen"), exist_ok=True)
    classes = {"gen/Wide2000": many_fields("gen/Wide2000", 2000),
               "gen/Wide2001": many_fields("gen/Wide2001", 2001), "gen/NoSource": no_source()}
    # Five generations of 2,000 long fields: 80,000 bytes of instance, more
    # than the 16-bit instance size holds.
    for level in range(1, 6):
        parent = "gen/Heavy%d" % (level - 1) if level > 1 else "java/lang/Object"
        classes["gen/Heavy%d" % level] = many_fields("gen/Heavy%d" % level, 2000, "J", parent)
    for name, cf in classes.items():
        with open(os.path.join(out, "gen", name + ".class"), "wb") as f:
            f.write(cf.bytes())
    archive(os.path.join(out, "lib.zip"), [lib])
    archive(os.path.join(out, "fix.zip"), [os.path.join(out, d) for d in ("ecj", "jas", "gen")])


if __name__ == "__main__":
    main()
