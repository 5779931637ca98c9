#!/usr/bin/env python3
"""classout.py jar OUT DIR | sync FROM TO

jar: packs every file below DIR (names relative to DIR, '/'-separated, in
name order, deflated) into the archive OUT.
sync: copies the class files below FROM into TO under the DOS names the
VM looks them up by in a folder of its class path (each name cut to 8.3:
Hello.class is HELLO.CLA), where they differ, so that a build that changed
nothing leaves TO's files alone.  Two classes whose names cut to the same
DOS name (Threads$1 and Threads$2 are both THREADS$.CLA) cannot share a
folder: sync names both and fails before it copies anything (an archive
keeps the long names).
"""
import os
import shutil
import sys
import zipfile


def files_below(top):
    for folder, dirs, names in os.walk(top):
        dirs.sort()
        for name in sorted(names):
            path = os.path.join(folder, name)
            yield path, os.path.relpath(path, top).replace(os.sep, "/")


def pack(out, top):
    temporary = out + ".part"
    with zipfile.ZipFile(temporary, "w", zipfile.ZIP_DEFLATED) as z:
        for path, name in files_below(top):
            if not name.startswith("."):
                z.write(path, name)
    os.replace(temporary, out)


def dos_name(name):
    base, dot, extension = name.partition(".")
    return (base[:8] + (dot + extension[:3] if dot else "")).upper()


def dos_destinations(source, target):
    """(path, destination) of each class file below source; exits naming
    the first two whose DOS names are the same."""
    pairs, first_of = [], {}
    for path, name in files_below(source):
        if not name.endswith(".class"):
            continue
        destination = os.path.join(target, *[dos_name(part) for part in name.split("/")])
        if destination in first_of:
            sys.exit("classout: %s and %s are both %s in a class-path folder; pack them in an archive"
                     % (first_of[destination], name, os.path.relpath(destination, target)))
        first_of[destination] = name
        pairs.append((path, destination))
    return pairs


def sync(source, target):
    for path, destination in dos_destinations(source, target):
        if os.path.exists(destination):
            with open(path, "rb") as a, open(destination, "rb") as b:
                if a.read() == b.read():
                    continue
        os.makedirs(os.path.dirname(destination), exist_ok=True)
        shutil.copyfile(path, destination + ".part")
        os.replace(destination + ".part", destination)


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in ("jar", "sync"):
        sys.exit(__doc__)
    (pack if sys.argv[1] == "jar" else sync)(sys.argv[2], sys.argv[3])


if __name__ == "__main__":
    main()
