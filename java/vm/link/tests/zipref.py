#!/usr/bin/env python3
"""The zip tests' reference: Python's zlib over the bytes of stdin.

zipref.py crc32|adler32            the checksum in hex
zipref.py compress LEVEL WBITS [DICTFILE]
zipref.py decompress WBITS [DICTFILE]
zipref.py gzip|gunzip              one gzip member (no name, time 0)
A failed decompression prints "error: MESSAGE" and exits 1.
"""
import gzip
import sys
import zlib


def dictionary(args):
    if not args:
        return {}
    with open(args[0], "rb") as f:
        return {"zdict": f.read()}


def main():
    data = sys.stdin.buffer.read()
    op, args = sys.argv[1], sys.argv[2:]
    out = sys.stdout.buffer
    if op in ("crc32", "adler32"):
        out.write(b"%x" % getattr(zlib, op)(data))
    elif op == "compress":
        c = zlib.compressobj(int(args[0]), zlib.DEFLATED, int(args[1]), **dictionary(args[2:]))
        out.write(c.compress(data) + c.flush())
    elif op == "gzip":
        out.write(gzip.compress(data, mtime=0))
    elif op == "gunzip":
        try:
            out.write(gzip.decompress(data))
        except (OSError, EOFError, zlib.error) as e:
            print("error: %s" % e)
            sys.exit(1)
    elif op == "decompress":
        d = zlib.decompressobj(int(args[0]), **dictionary(args[1:]))
        try:
            result = d.decompress(data) + d.flush()
        except zlib.error as e:
            print("error: %s" % e)
            sys.exit(1)
        if not d.eof:
            print("error: unfinished")
            sys.exit(1)
        out.write(result)
    else:
        sys.exit("zipref.py: no operation %s" % op)


if __name__ == "__main__":
    main()
