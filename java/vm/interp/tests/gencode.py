#!/usr/bin/env python3
"""gencode.py OUTDIR: the interpreter tests' class files no compiler writes,
as OUTDIR/gen/gen/*.class: far goto_w and jsr_w, breakpoint, undefined
opcodes, a misused wide, duplicate lookupswitch keys, quick forms written
directly, and classes whose fields and methods pass 255 slots."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tools"))
from classwriter import ClassFile, u1, u2, u4  # noqa: E402

NOP, ICONST_0, ICONST_1, ICONST_3, ISTORE_0, ILOAD_0, ALOAD_0, ASTORE_1 = 0x00, 0x03, 0x04, 0x06, 0x3B, 0x1A, 0x2A, 0x4C
IRETURN, IINC, RET, GOTO_W, JSR_W, WIDE, IADD, LOOKUPSWITCH = 0xAC, 0x84, 0xA9, 0xC8, 0xC9, 0xC4, 0x60, 0xAB
FAR = 40000  # beyond the reach of a 16-bit displacement


def s4(v):
    return u4(v & 0xFFFFFFFF)


def far_goto():
    # goto_w over FAR nops to "return 5".
    return bytes([GOTO_W]) + s4(5 + FAR) + bytes([NOP]) * FAR + bytes([0x10, 5, IRETURN])


def far_jsr():
    # local 0 = 0; jsr_w over FAR nops to a subroutine that adds 5; return
    # local 0.
    code = bytes([ICONST_0, ISTORE_0])
    sub_at = 2 + 5 + 2 + FAR
    code += bytes([JSR_W]) + s4(sub_at - 2) + bytes([ILOAD_0, IRETURN]) + bytes([NOP]) * FAR
    return code + bytes([ASTORE_1, IINC, 0, 5, RET, 1])


def far_backward():
    # goto_w far forward to a goto_w far back to "return 1".
    back_at = 2 + 5
    code = bytes([ICONST_0, ISTORE_0])
    end_at = back_at + 2 + FAR
    code += bytes([GOTO_W]) + s4(end_at - 2) + bytes([ICONST_1, IRETURN]) + bytes([NOP]) * FAR
    code += bytes([GOTO_W]) + s4(back_at - end_at)
    return code


def duplicate_keys():
    # lookupswitch at offset 1 (two pad bytes): 1 -> "return 10", 1 again
    # -> "return 20", default "return 30".
    head = bytes([ILOAD_0, LOOKUPSWITCH, 0, 0])
    table_end = len(head) + 4 + 4 + 2 * 8
    cases = [table_end, table_end + 3, table_end + 6]  # bipush n; ireturn
    body = s4(cases[2] - 1) + s4(2) + s4(1) + s4(cases[0] - 1) + s4(1) + s4(cases[1] - 1)
    tail = b"".join(bytes([0x10, n, IRETURN]) for n in (10, 20, 30))
    return head + body + tail


def fold_digits(count):
    # The top `count` stack words d1 .. dn (dn on top) as the int d1 d2 .. dn
    # in decimal: stored into locals n-1 .. 0, then folded from local 0.
    code = b"".join(bytes([0x36, i]) for i in reversed(range(count)))  # istore i
    code += bytes([0x15, 0])  # iload 0
    for i in range(1, count):
        code += bytes([0x10, 10, 0x68, 0x15, i, 0x60])  # bipush 10, imul, iload i, iadd
    return code + bytes([IRETURN])


def code_class():
    cf = ClassFile("gen/Code")
    run = lambda name, sig, stack, locals_, code: cf.method(0x0009, name, sig, [cf.code(stack, locals_, code)])
    run("farGoto", "()I", 1, 0, far_goto())
    run("farJsr", "()I", 1, 2, far_jsr())
    run("farBackward", "()I", 1, 1, far_backward())
    run("breakpoint", "()I", 1, 0, bytes([ICONST_3, 0xCA, IRETURN]))
    run("unused186", "()I", 1, 0, bytes([0xBA, ICONST_0, IRETURN]))
    run("undefined230", "()I", 1, 0, bytes([0xE6, ICONST_0, IRETURN]))
    run("wideAdd", "()I", 2, 0, bytes([ICONST_1, ICONST_1, WIDE, IADD, IRETURN]))
    run("duplicateKeys", "(I)I", 1, 1, duplicate_keys())
    # invokeignored_quick with one argument word, null test on or off.
    run("ignoredChecked", "(Ljava/lang/Object;)I", 1, 1, bytes([ALOAD_0, 0xDC, 1, 1, ICONST_1, IRETURN]))
    run("ignoredUnchecked", "(Ljava/lang/Object;)I", 1, 1, bytes([ALOAD_0, 0xDC, 1, 0, ICONST_1, IRETURN]))
    run("nonnull", "(Ljava/lang/Object;)I", 1, 1, bytes([ALOAD_0, 0xE5, ICONST_1, IRETURN]))
    # 1 2 swap isub: 2 - 1.
    run("swap", "()I", 2, 0, bytes([ICONST_1, 0x05, 0x5F, 0x64, IRETURN]))
    # 1 1 2 3 dup2_x2 over four single words: 2 3 1 1 2 3, read as digits.
    run("dup2x2", "()I", 6, 6, bytes([0x04, 0x04, 0x05, 0x06, 0x5E]) + fold_digits(6))
    return cf


def big_fields():
    # 300 int fields then a long: the last ones lie past slot 255.
    cf = ClassFile("gen/BigFields")
    for i in range(300):
        cf.field(0x0001, "f%d" % i, "I")
    cf.field(0x0001, "wide", "J")
    init = cf.ref(10, "java/lang/Object", "<init>", "()V")
    cf.method(0x0001, "<init>", "()V", [cf.code(1, 1, bytes([ALOAD_0, 0xB7]) + u2(init) + bytes([0xB1]))])
    last, wide = cf.ref(9, "gen/BigFields", "f299", "I"), cf.ref(9, "gen/BigFields", "wide", "J")
    me, make = cf.klass("gen/BigFields"), cf.ref(10, "gen/BigFields", "<init>", "()V")
    # static int roundTrip(int v): o = new BigFields(); o.f299 = v;
    # o.wide = v; return o.f299 + (int) o.wide
    code = bytes([0xBB]) + u2(me) + bytes([0x59, 0xB7]) + u2(make) + bytes([ASTORE_1])
    code += bytes([0x2B, 0x1A, 0xB5]) + u2(last)              # aload_1 iload_0 putfield f299
    code += bytes([0x2B, 0x1A, 0x85, 0xB5]) + u2(wide)        # aload_1 iload_0 i2l putfield wide
    code += bytes([0x2B, 0xB4]) + u2(last)                    # aload_1 getfield f299
    code += bytes([0x2B, 0xB4]) + u2(wide) + bytes([0x88, IADD, IRETURN])  # getfield wide l2i iadd
    cf.method(0x0009, "roundTrip", "(I)I", [cf.code(4, 2, code)])
    # Constants past pool index 255, reached through ldc_w.
    number, text = cf.integer(123456789), cf.string("far text")
    assert number > 255 and text > 255
    cf.method(0x0009, "farConstant", "()I", [cf.code(1, 0, bytes([0x13]) + u2(number) + bytes([IRETURN]))])
    cf.method(0x0009, "farString", "()Ljava/lang/String;", [cf.code(1, 0, bytes([0x13]) + u2(text) + bytes([0xB0]))])
    return cf


def many_methods(name, super_name, count, access, base):
    cf = ClassFile(name, super_name=super_name, access=access)
    init = cf.ref(10, super_name, "<init>", "()V")
    cf.method(0x0001, "<init>", "()V", [cf.code(1, 1, bytes([ALOAD_0, 0xB7]) + u2(init) + bytes([0xB1]))])
    for i in range(count):
        cf.method(0x0001, "m%d" % i, "()I", [cf.code(1, 1, bytes([0x11]) + u2(base + i) + bytes([IRETURN]))])
    return cf


def caller(name, super_name, access):
    # int callSuper(): invokespecial gen/Many.m293; int callVirtual():
    # invokevirtual gen/Many.m293, the method at slot 305 (java/lang/Object's
    # eleven take slots 1 to 11).
    cf = ClassFile(name, super_name=super_name, access=access)
    init = cf.ref(10, super_name, "<init>", "()V")
    cf.method(0x0001, "<init>", "()V", [cf.code(1, 1, bytes([ALOAD_0, 0xB7]) + u2(init) + bytes([0xB1]))])
    m = cf.ref(10, "gen/Many", "m293", "()I")
    cf.method(0x0001, "callSuper", "()I", [cf.code(1, 1, bytes([ALOAD_0, 0xB7]) + u2(m) + bytes([IRETURN]))])
    cf.method(0x0001, "callVirtual", "()I", [cf.code(1, 1, bytes([ALOAD_0, 0xB6]) + u2(m) + bytes([IRETURN]))])
    for method in ("callSuper", "callVirtual"):
        cf.method(0x0009, method + "Of", "()I", [cf.code(2, 0, construct(cf, name) + invoke(cf, 0xB6, name, method))])
    return cf


def construct(cf, name):
    return bytes([0xBB]) + u2(cf.klass(name)) + bytes([0x59, 0xB7]) + u2(cf.ref(10, name, "<init>", "()V"))


def invoke(cf, opcode, owner, method, signature="()I", tag=10):
    return bytes([opcode]) + u2(cf.ref(tag, owner, method, signature)) + bytes([IRETURN])


def oddities():
    # A private method called through invokevirtual; a store to another
    # class's final static; interface calls on classes lacking the
    # interface or its method.
    cf = ClassFile("gen/Odd")
    cf.method(0x0001, "<init>", "()V", [cf.code(1, 1, bytes([ALOAD_0, 0xB7]) + u2(cf.ref(10, "java/lang/Object", "<init>", "()V")) + bytes([0xB1]))])
    cf.method(0x0002, "secret", "()I", [cf.code(1, 1, bytes([0x10, 77, IRETURN]))])
    cf.method(0x0009, "privateVirtual", "()I", [cf.code(2, 0, construct(cf, "gen/Odd") + invoke(cf, 0xB6, "gen/Odd", "secret"))])
    lock = cf.ref(9, "it/Consts", "lock", "Ljava/lang/Object;")
    cf.method(0x0009, "putFinal", "()I", [cf.code(1, 0, bytes([0x01, 0xB3]) + u2(lock) + bytes([ICONST_1, IRETURN]))])
    tally = cf.ref(11, "it/Tally", "tally", "()I")
    for method, cls in (("notImplementing", "java/lang/Object"), ("lacking", "gen/Liar")):
        code = construct(cf, cls) + bytes([0xB9]) + u2(tally) + bytes([1, 0, IRETURN])
        cf.method(0x0009, method, "()I", [cf.code(2, 0, code)])
    liar = ClassFile("gen/Liar")
    liar.interfaces.append(liar.klass("it/Tally"))
    liar.method(0x0001, "<init>", "()V", [liar.code(1, 1, bytes([ALOAD_0, 0xB7]) + u2(liar.ref(10, "java/lang/Object", "<init>", "()V")) + bytes([0xB1]))])
    return cf, liar


def main():
    out = os.path.join(sys.argv[1], "gen", "gen")
    os.makedirs(out, exist_ok=True)
    classes = {
        "Code": code_class(),
        "BigFields": big_fields(),
        # Many declares m0..m299 (returning 1000 + i); Mid overrides them
        # all (2000 + i); Caller (with ACC_SUPER) and OldCaller (without)
        # extend Mid and call Many.m293 through invokespecial.
        "Many": many_methods("gen/Many", "java/lang/Object", 300, 0x0021, 1000),
        "Mid": many_methods("gen/Mid", "gen/Many", 300, 0x0021, 2000),
        "Caller": caller("gen/Caller", "gen/Mid", 0x0021),
        "OldCaller": caller("gen/OldCaller", "gen/Mid", 0x0001),
    }
    classes["Odd"], classes["Liar"] = oddities()
    for name, cf in classes.items():
        with open(os.path.join(out, name + ".class"), "wb") as f:
            f.write(cf.bytes())


if __name__ == "__main__":
    main()
