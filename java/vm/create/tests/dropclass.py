#!/usr/bin/env python3
"""dropclass.py IN OUT MEMBER...: copies the archive IN to OUT without the
named members, for start-ups that miss a class."""
import sys
import zipfile

source, target, *dropped = sys.argv[1:]
with zipfile.ZipFile(source) as zin, zipfile.ZipFile(target, "w") as zout:
    names = zin.namelist()
    for member in dropped:
        if member not in names:
            sys.exit("dropclass.py: %s holds no %s" % (source, member))
    for name in names:
        if name not in dropped:
            zout.writestr(zin.getinfo(name), zin.read(name))
