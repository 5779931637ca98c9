#!/usr/bin/env python3
"""archives.py OUTDIR LIBDIR: the interpreter tests' class path, OUTDIR/lib.zip
of the class library in LIBDIR and OUTDIR/fix.zip of OUTDIR/ecj and gen,
written as the link tests write theirs (full member names, which DOS's 8.3
file names would cut)."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "link", "tests"))
from genclasses import archive  # noqa: E402


def main():
    out, lib = sys.argv[1], sys.argv[2]
    archive(os.path.join(out, "lib.zip"), [lib])
    archive(os.path.join(out, "fix.zip"), [os.path.join(out, d) for d in ("ecj", "gen")])


if __name__ == "__main__":
    main()
