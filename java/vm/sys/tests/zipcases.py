#!/usr/bin/env python3
"""zipcases.py OUTDIR: the archives of the zip reader's tests.

Good archives come from Python's zipfile (and from `zip` for the
self-extracting stubs, made by the test itself); damaged ones are good ones
with chosen header fields or data bytes overwritten.
"""
import struct
import sys
import zipfile
import zlib
import os

out = sys.argv[1]

# Text that deflates well but is not one repeated byte.
BIG = b"".join(b"line %06d of the deflated member\n" % i for i in range(6000))
SMALL = b"stored bytes, kept as they are\n"


def path(name):
    return os.path.join(out, name)


def write(name, members, comment=b""):
    with zipfile.ZipFile(path(name), "w") as z:
        for member, data, method in members:
            z.writestr(zipfile.ZipInfo(member, (1997, 3, 1, 12, 0, 0)), data, compress_type=method)
        z.comment = comment


def patch(name, offset, fmt, value):
    with open(path(name), "r+b") as f:
        f.seek(offset)
        f.write(struct.pack(fmt, value))


def find(name, signature, nth=0):
    data = open(path(name), "rb").read()
    at = -1
    for _ in range(nth + 1):
        at = data.index(signature, at + 1)
    return at


LOC = b"PK\x03\x04"
CEN = b"PK\x01\x02"
END = b"PK\x05\x06"
D = zipfile.ZIP_DEFLATED
S = zipfile.ZIP_STORED

write("plain.zip", [("a/stored.txt", SMALL, S), ("a/deflated.txt", BIG, D),
                    ("b/empty", b"", S), ("java/lang/Object.class", b"\xca\xfe\xba\xbe", D)])
write("other.zip", [("other.txt", b"from the other archive\n", D)])
write("list.zip", [("aaaaa.c", b"1", S), ("bbbbbbbbbbbbbbbb.c", b"2", S),
                   ("ccccc.c", b"3", S), ("ddddd.h", b"4", S)])
# END found with a comment of 65,513 bytes, not with one of 65,514.
write("cmtmax.zip", [("x", SMALL, S)], b"c" * 65513)
write("cmtover.zip", [("x", SMALL, S)], b"c" * 65514)

# Encrypted: general-purpose flag bit 0 in the local header.
write("encrypt.zip", [("secret", SMALL, S)])
patch("encrypt.zip", 6, "<H", 1)

# Method 9 in both headers.
write("method9.zip", [("m9", SMALL, S)])
patch("method9.zip", 8, "<H", 9)
patch("method9.zip", find("method9.zip", CEN) + 10, "<H", 9)

# Deflate data overwritten with bytes no inflater accepts.
write("corrupt.zip", [("bad", BIG, D)])
data_at = 30 + len("bad")
with open(path("corrupt.zip"), "r+b") as f:
    f.seek(data_at)
    f.write(b"\xff" * 64)

# The directory promises one byte less than the member inflates to.
write("under.zip", [("big", BIG, D)])
patch("under.zip", find("under.zip", CEN) + 24, "<I", len(BIG) - 1)
# ... and one byte more.
write("over.zip", [("big", BIG, D)])
patch("over.zip", find("over.zip", CEN) + 24, "<I", len(BIG) + 1)

# A name length that runs past the end of the directory.
write("longname.zip", [("n", SMALL, S)])
patch("longname.zip", find("longname.zip", CEN) + 28, "<H", 0xFFFF)

# One member more in the END record than the directory holds, the
# directory still big enough for 46 bytes per member: the third fixed part
# would begin past the directory's end.
write("shortcen.zip", [("n" * 60, SMALL, S), ("m", SMALL, S)])
end = find("shortcen.zip", END)
patch("shortcen.zip", end + 8, "<H", 3)
patch("shortcen.zip", end + 10, "<H", 3)

# A member offset that puts its data beyond the directory.
write("badoff.zip", [("o", SMALL, S)])
patch("badoff.zip", find("badoff.zip", CEN) + 42, "<I", 0xFFFFFFF0)

# A directory size larger than the file before the END record.
write("badend.zip", [("e", SMALL, S)])
patch("badend.zip", find("badend.zip", END) + 12, "<I", 0x7FFFFFFF)

# Two disks.
write("twodisk.zip", [("d", SMALL, S)])
patch("twodisk.zip", find("twodisk.zip", END) + 8, "<H", 7)

# A wrong signature where the local header should be.
write("badloc.zip", [("l", SMALL, S)])
patch("badloc.zip", 0, "<I", 0x12345678)

# A local header whose name and extra fields reach into the directory.
write("longloc.zip", [("l", SMALL, S)])
patch("longloc.zip", 28, "<H", 0xFFFF)

# Deflate data cut short: the directory says fewer compressed bytes.
write("truncate.zip", [("t", BIG, D)])
cen = find("truncate.zip", CEN)
csize = struct.unpack("<I", open(path("truncate.zip"), "rb").read()[cen + 20:cen + 24])[0]
patch("truncate.zip", cen + 20, "<I", csize // 2)

# Not an archive at all.
with open(path("notzip.zip"), "wb") as f:
    f.write(b"just some text, no records\n" * 10)
