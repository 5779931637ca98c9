#!/usr/bin/env python3
"""mxprofgen.py TABLE OUTPUT.res: writes the mixer's device profiles
(mxprofile.tbl) as the resource description of resource data 100.

Each row becomes, for levels 0, 1 and 2 in turn, a 16-bit level, the
product name with its zero, a fill byte to an even offset and the nine
16-bit profile words; a level of -1 ends the table.  A fault stops with
TABLE:LINE and what is wrong."""
import re
import sys

ROW = re.compile(r'^"([^"]+)"\s+(.*?)(?:\s+reserved\s+(\d+))?\s*$')


def levels(text, where):
    out = []
    for part in text.split("|"):
        part = part.strip()
        if part == "same":
            if not out:
                sys.exit(f"{where}: 'same' with no level before it")
            out.append(out[-1])
            continue
        values = part.split()
        if len(values) != 6 or not all(v.isdigit() and int(v) < 65536 for v in values):
            sys.exit(f"{where}: a level is six numbers below 65536: {part!r}")
        out.append([int(v) for v in values])
    if len(out) != 3:
        sys.exit(f"{where}: three levels, not {len(out)}")
    return out


def main(table, output):
    lines = ["# Written by mixer/gen/mxprofgen.py from mxprofile.tbl; do not edit.", "rcdata 100 {"]
    names = set()
    for number, line in enumerate(open(table, encoding="ascii"), 1):
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        where = f"{table}:{number}"
        m = ROW.match(line)
        if not m:
            sys.exit(f"{where}: not a row: {line!r}")
        name, rest, reserved = m.group(1), m.group(2), int(m.group(3) or 0)
        if name in names:
            sys.exit(f"{where}: {name!r} twice")
        names.add(name)
        for level, values in enumerate(levels(rest, where)):
            words = " ".join(str(v) for v in values + [0, 0, reserved])
            lines += [f"  word {level}", f'  string "{name}"', "  align 2", f"  word {words}"]
    if "Default Sound" not in names:
        sys.exit(f"{table}: no \"Default Sound\" row")
    lines += ["  word -1", "}"]
    with open(output, "w", encoding="ascii") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: mxprofgen.py TABLE OUTPUT.res")
    main(sys.argv[1], sys.argv[2])
