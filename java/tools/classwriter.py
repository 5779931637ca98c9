"""classwriter.py: a small writer of class files that no assembler makes.

A ClassFile holds a constant pool built entry by entry (helpers return the
index of each entry, adding it once) and the rest of the file as raw
members, so a fixture can write any byte it likes: a bad pool, an odd
attribute, a short Code form (minor versions 0-2), a truncated file.
"""
import struct


def u1(v):
    return struct.pack(">B", v & 0xFF)


def u2(v):
    return struct.pack(">H", v & 0xFFFF)


def u4(v):
    return struct.pack(">I", v & 0xFFFFFFFF)


class ClassFile:
    def __init__(self, name, super_name="java/lang/Object", minor=3, major=45, access=0x0021):
        self.minor, self.major, self.access = minor, major, access
        self.entries = []  # raw bytes of each pool entry, in order
        self.index = {}
        self.slots = 1  # the next pool index
        self.interfaces, self.fields, self.methods, self.attributes = [], [], [], []
        self.this_index = self.klass(name)
        self.super_index = self.klass(super_name) if super_name else 0
        self.pool_count = None  # None: the real count

    # Constant-pool entries.
    def raw_entry(self, data, wide=False, key=None):
        if key is not None and key in self.index:
            return self.index[key]
        at = self.slots
        self.entries.append(data)
        self.slots += 2 if wide else 1
        if key is not None:
            self.index[key] = at
        return at

    def utf8(self, text):
        data = text.encode("utf-8") if isinstance(text, str) else text
        return self.raw_entry(u1(1) + u2(len(data)) + data, key=("utf8", data))

    def integer(self, v):
        return self.raw_entry(u1(3) + u4(v), key=("int", v))

    def float_bits(self, bits):
        return self.raw_entry(u1(4) + u4(bits), key=("float", bits))

    def long(self, v):
        return self.raw_entry(u1(5) + u4(v >> 32) + u4(v), wide=True, key=("long", v))

    def double_bits(self, bits):
        return self.raw_entry(u1(6) + u4(bits >> 32) + u4(bits), wide=True, key=("double", bits))

    def klass(self, name):
        n = self.utf8(name)
        return self.raw_entry(u1(7) + u2(n), key=("class", n))

    def string(self, text):
        n = self.utf8(text)
        return self.raw_entry(u1(8) + u2(n), key=("string", n))

    def name_and_type(self, name, signature):
        n, s = self.utf8(name), self.utf8(signature)
        return self.raw_entry(u1(12) + u2(n) + u2(s), key=("nat", n, s))

    def ref(self, tag, owner, name, signature):
        c, nt = self.klass(owner), self.name_and_type(name, signature)
        return self.raw_entry(u1(tag) + u2(c) + u2(nt), key=("ref", tag, c, nt))

    # Members and attributes (attribute bodies are raw bytes).
    def attribute(self, name, body, length=None):
        return u2(self.utf8(name)) + u4(len(body) if length is None else length) + body

    def code(self, max_stack, max_locals, code, catches=(), attributes=()):
        if self.minor > 2:
            head = u2(max_stack) + u2(max_locals) + u4(len(code))
        else:
            head = u1(max_stack) + u1(max_locals) + u2(len(code))
        body = head + code + u2(len(catches))
        for start, end, handler, kind in catches:
            body += u2(start) + u2(end) + u2(handler) + u2(kind)
        body += u2(len(attributes)) + b"".join(attributes)
        return self.attribute("Code", body)

    def member(self, access, name, signature, attributes=()):
        return u2(access) + u2(self.utf8(name)) + u2(self.utf8(signature)) + \
            u2(len(attributes)) + b"".join(attributes)

    def field(self, access, name, signature, attributes=()):
        self.fields.append(self.member(access, name, signature, attributes))

    def method(self, access, name, signature, attributes=()):
        self.methods.append(self.member(access, name, signature, attributes))

    def bytes(self):
        count = self.slots if self.pool_count is None else self.pool_count
        out = u4(0xCAFEBABE) + u2(self.minor) + u2(self.major) + u2(count) + b"".join(self.entries)
        out += u2(self.access) + u2(self.this_index) + u2(self.super_index)
        out += u2(len(self.interfaces)) + b"".join(u2(i) for i in self.interfaces)
        out += u2(len(self.fields)) + b"".join(self.fields)
        out += u2(len(self.methods)) + b"".join(self.methods)
        out += u2(len(self.attributes)) + b"".join(self.attributes)
        return out
