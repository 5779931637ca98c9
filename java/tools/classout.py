#!/usr/bin/env python3
"""classout.py jar OUT DIR | sync FROM TO

jar: packs every file below DIR (names relative to DIR, '/'-separated, in
name order, deflated) into the archive OUT.
sync: copies the class files below FROM into TO under their own names,
where they differ, so that a build that changed nothing leaves TO's files
alone (a folder of the class path keeps the host's whole names).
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


def sync(source, target):
    for path, name in files_below(source):
        if not name.endswith(".class"):
            continue
        destination = os.path.join(target, *name.split("/"))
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
