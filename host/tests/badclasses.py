#!/usr/bin/env python3
"""badclasses.py OUTDIR: class files a user may meet on the class path
that the VM must refuse with a Java error and a message, never a signal.

Each case is a folder OUTDIR/<case>/ holding Bad.class (or an archive
holding it) for `corvane java -classpath OUTDIR/<case> Bad`; CASES.txt
lists each case with the error and message the run must print.  The
classes come from classwriter, as the format checker's fuzz seeds do:
bad bytecode (for the verifier), a class of another name, bad modified
UTF-8, repeated members, another version, an archive member whose CRC-32
does not match its bytes.  OUTDIR/library-named/basis40.jar is the one
class the default verify mode trusts.
"""
import os
import struct
import sys
import zipfile
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "java", "tools"))
from classwriter import ClassFile, u1, u2, u4  # noqa: E402

MAIN = "([Ljava/lang/String;)V"
PUBLIC_STATIC = 0x0009


def s2(v):
    return struct.pack(">h", v)


def with_main(code, max_stack=4, max_locals=2, catches=(), name="Bad", prepare=None):
    c = ClassFile(name)
    if prepare:
        prepare(c)
    c.method(PUBLIC_STATIC, "main", MAIN, [c.code(max_stack, max_locals, code, catches)])
    return c.bytes()


def int_array_aaload():
    # iconst_1 newarray int iconst_0 aaload pop return
    return with_main(b"\x04\xbc\x0a\x03\x32\x57\xb1")


def string_field(c):
    c.field(PUBLIC_STATIC, "text", "Ljava/lang/String;")


def int_as_reference():
    # iconst_1 athrow
    return with_main(b"\x04\xbf")


def int_as_string():
    def code(c):
        string_field(c)
        code.ref = c.ref(9, "Bad", "text", "Ljava/lang/String;")
    c = ClassFile("Bad")
    code(c)
    # iconst_1 putstatic Bad.text return
    c.method(PUBLIC_STATIC, "main", MAIN, [c.code(2, 1, b"\x04\xb3" + u2(code.ref) + b"\xb1")])
    return c.bytes()


def wrong_return():
    # iconst_1 ireturn in a void method
    return with_main(b"\x04\xac")


def ret_on_int():
    # iconst_1 istore_1 ret 1
    return with_main(b"\x04\x3c\xa9\x01")


def jump_outside():
    # goto +100 (past the code's end)
    return with_main(b"\xa7" + s2(100) + b"\xb1")


def handler_outside():
    # nop return, a handler at 40
    return with_main(b"\x00\xb1", catches=[(0, 1, 40, 0)])


def other_name():
    return with_main(b"\xb1", name="Other")


def bad_utf8(raw):
    def add(c):
        c.raw_entry(u1(1) + u2(len(raw)) + raw)
    return with_main(b"\xb1", prepare=add)


def repeated_field():
    def add(c):
        c.field(PUBLIC_STATIC, "twice", "I")
        c.field(PUBLIC_STATIC, "twice", "I")
    return with_main(b"\xb1", prepare=add)


def repeated_method():
    c = ClassFile("Bad")
    for _ in range(2):
        c.method(PUBLIC_STATIC, "main", MAIN, [c.code(1, 1, b"\xb1")])
    return c.bytes()


def version_46():
    c = ClassFile("Bad", minor=0, major=46)
    c.method(PUBLIC_STATIC, "main", MAIN, [c.code(1, 1, b"\xb1")])
    return c.bytes()


def good():
    return with_main(b"\xb1")


def unused_bad_method():
    # main returns; never() holds code the verifier refuses (iconst_1
    # athrow) and is never called, so trusted the class runs.
    c = ClassFile("Bad")
    c.method(PUBLIC_STATIC, "main", MAIN, [c.code(1, 1, b"\xb1")])
    c.method(PUBLIC_STATIC, "never", "()V", [c.code(1, 0, b"\x04\xbf")])
    return c.bytes()


VERIFY = "java.lang.VerifyError"
FORMAT = "java.lang.ClassFormatError"

# (case, bytes of Bad.class, error, message); an archive case packs it.
CASES = [
    ("int-array-aaload", int_array_aaload(), VERIFY, "Bad"),
    ("int-as-reference", int_as_reference(), VERIFY, "Bad"),
    ("int-as-string", int_as_string(), VERIFY, "Bad"),
    ("wrong-return-type", wrong_return(), VERIFY, "Bad"),
    ("ret-on-int", ret_on_int(), VERIFY, "Bad"),
    ("jump-outside-code", jump_outside(), VERIFY, "Bad"),
    ("handler-outside-code", handler_outside(), VERIFY, "Bad"),
    ("other-class-inside", other_name(), FORMAT, "Wrong class name inside class file (C:\\CP1\\Bad.class)"),
    ("utf8-byte-ff", bad_utf8(b"ab\xffcd"), FORMAT, "Illegal UTF8 string in constant pool (C:\\CP1\\Bad.class)"),
    ("utf8-cut-two-byte-form", bad_utf8(b"ab\xc3"), FORMAT,
     "Illegal UTF8 string in constant pool (C:\\CP1\\Bad.class)"),
    ("utf8-cut-three-byte-form", bad_utf8(b"\xe2\x82"), FORMAT,
     "Illegal UTF8 string in constant pool (C:\\CP1\\Bad.class)"),
    ("utf8-raw-nul", bad_utf8(b"Bad\x00Other"), FORMAT,
     "Illegal UTF8 string in constant pool (C:\\CP1\\Bad.class)"),
    ("repeated-field", repeated_field(), FORMAT, "Duplicate field name and signature (C:\\CP1\\Bad.class)"),
    ("repeated-method", repeated_method(), FORMAT, "Duplicate method name and signature (C:\\CP1\\Bad.class)"),
    ("version-46", version_46(), FORMAT, "Bad major version number (C:\\CP1\\Bad.class)"),
]
# Archives: the member's CRC-32 in both headers made wrong; a stored and a
# deflated member.
ARCHIVE_CASES = [
    ("crc-stored", zipfile.ZIP_STORED, FORMAT, "CRC-32 does not match the member's data (Bad.class in C:\\CP1\\bad-crc.jar)"),
    ("crc-deflated", zipfile.ZIP_DEFLATED, FORMAT,
     "CRC-32 does not match the member's data (Bad.class in C:\\CP1\\bad-crc.jar)"),
]


def spoil_crc(path, member):
    """Makes the CRC-32 of `member` in the local and central headers wrong."""
    data = bytearray(open(path, "rb").read())
    with zipfile.ZipFile(path) as z:
        info = z.getinfo(member)
    wrong = struct.pack("<I", info.CRC ^ 0x5A5A5A5A)
    data[info.header_offset + 14:info.header_offset + 18] = wrong
    central = data.rfind(b"PK\x01\x02")
    while central >= 0:
        name_length = struct.unpack("<H", data[central + 28:central + 30])[0]
        if data[central + 46:central + 46 + name_length] == member.encode():
            data[central + 16:central + 20] = wrong
        central = data.rfind(b"PK\x01\x02", 0, central)
    open(path, "wb").write(bytes(data))


def main():
    out = sys.argv[1]
    lines = []
    for case, data, error, message in CASES:
        os.makedirs(os.path.join(out, case), exist_ok=True)
        with open(os.path.join(out, case, "Bad.class"), "wb") as f:
            f.write(data)
        lines.append("%s\t%s\t%s\t%s" % (case, "", error, message))
    for case, method, error, message in ARCHIVE_CASES:
        os.makedirs(os.path.join(out, case), exist_ok=True)
        jar = os.path.join(out, case, "bad-crc.jar")
        with zipfile.ZipFile(jar, "w", method) as z:
            z.writestr("Bad.class", good())
        spoil_crc(jar, "Bad.class")
        lines.append("%s\t%s\t%s\t%s" % (case, "bad-crc.jar", error, message))
    # Not a refusal: an archive under the class library's own name, whose
    # classes the default mode trusts and -verify does not.
    os.makedirs(os.path.join(out, "library-named"), exist_ok=True)
    with zipfile.ZipFile(os.path.join(out, "library-named", "basis40.jar"), "w") as z:
        z.writestr("Bad.class", unused_bad_method())
    with open(os.path.join(out, "CASES.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
