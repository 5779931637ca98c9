#!/usr/bin/env python3
"""verifycases.py OUTDIR: the bytecode verifier's fixtures, one class per
case, written as OUTDIR/gen/vf/<Case>.class for the tests' class path.
Each case is hand-assembled code that the verifier must refuse with one
message (jvverify_test.cpp names the message of each), or accept.  Most
put the code in a public static method m of the signature given.
"""
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tools"))
from classwriter import ClassFile, u1, u2, u4  # noqa: E402

OP = dict(
    nop=0x00, aconst_null=0x01, iconst_m1=0x02, iconst_0=0x03, iconst_1=0x04, iconst_2=0x05,
    lconst_0=0x09, fconst_0=0x0B, dconst_0=0x0E, bipush=0x10, sipush=0x11, ldc=0x12,
    iload=0x15, lload=0x16, fload=0x17, dload=0x18, aload=0x19, iload_0=0x1A, iload_1=0x1B,
    iload_3=0x1D, lload_0=0x1E, fload_0=0x22, fload_3=0x25, aload_0=0x2A, aload_1=0x2B,
    aload_2=0x2C, iaload=0x2E, laload=0x2F, faload=0x30, daload=0x31, aaload=0x32, baload=0x33,
    caload=0x34, saload=0x35, istore=0x36, astore=0x3A, istore_0=0x3B, istore_1=0x3C,
    istore_3=0x3E, lstore_0=0x3F, fstore_1=0x44, fstore_3=0x46, astore_0=0x4B, astore_1=0x4C,
    astore_2=0x4D, astore_3=0x4E, aastore=0x53, pop=0x57, pop2=0x58, dup=0x59, dup2=0x5C,
    iinc=0x84, iadd=0x60, ladd=0x61, fadd=0x62, dadd=0x63, i2f=0x86, ifeq=0x99, ifne=0x9A, goto=0xA7,
    jsr=0xA8, ret=0xA9, tableswitch=0xAA, lookupswitch=0xAB, ireturn=0xAC, lreturn=0xAD,
    freturn=0xAE, areturn=0xB0, return_=0xB1, getstatic=0xB2, putstatic=0xB3, getfield=0xB4,
    putfield=0xB5, invokevirtual=0xB6, invokespecial=0xB7, invokestatic=0xB8,
    invokeinterface=0xB9, new=0xBB, newarray=0xBC, anewarray=0xBD, arraylength=0xBE,
    athrow=0xBF, checkcast=0xC0, wide=0xC4, multianewarray=0xC5, goto_w=0xC8)


def s2(v):
    return struct.pack(">h", v)


def s4(v):
    return struct.pack(">i", v)


class Asm:
    """Code from a list of opcodes (names), raw bytes, and branches to
    labels: ("b", label) and ("w", label) are the 16-bit and 32-bit
    displacements from the branch's opcode."""

    def __init__(self, *items):
        self.items = items

    def bytes(self):
        labels, out, fixups = {}, bytearray(), []
        last_op = 0
        for item in self.items:
            if isinstance(item, str) and item.endswith(":"):
                labels[item[:-1]] = len(out)
            elif isinstance(item, str):
                last_op = len(out)
                out.append(OP[item])
            elif isinstance(item, tuple):
                wide = item[0] == "w"
                fixups.append((len(out), last_op, item[1], wide))
                out += bytes(4 if wide else 2)
            else:
                out += bytes(item)
        for at, op, label, wide in fixups:
            out[at:at + (4 if wide else 2)] = (s4 if wide else s2)(labels[label] - op)
        return bytes(out)


CASES = {}


def case(fn):
    CASES[fn.__name__] = fn
    return fn


def klass(name, super_name="java/lang/Object", package="vf"):
    cf = ClassFile(package + "/" + name, super_name=super_name)
    cf.full_name = package + "/" + name
    return cf


def method(cf, code, signature="()V", stack=4, locals_=4, catches=(), name="m", access=0x0009):
    body = code.bytes() if isinstance(code, Asm) else code
    cf.method(access, name, signature, [cf.code(stack, locals_, body, catches)])
    return cf


def one(name, code, **kw):
    return method(klass(name), code, **kw)


def init_method(cf, super_name="java/lang/Object"):
    ref = cf.ref(10, super_name, "<init>", "()V")
    method(cf, Asm("aload_0", "invokespecial", u2(ref), "return_"), name="<init>", access=0x0001)


RET = ["return_"]

# ---- Set-up: boundaries, operands, the exception table ----


@case
def FieldBits():
    cf = klass("FieldBits")
    cf.field(0x0003, "both", "I")
    return method(cf, Asm(*RET))


@case
def MethodBits():
    return one("MethodBits", Asm(*RET), access=0x000B)


@case
def Long65535():
    return one("Long65535", bytes(65534) + bytes([OP["return_"]]))


@case
def Long65536():
    return one("Long65536", bytes(65535) + bytes([OP["return_"]]))


@case
def Unused186():
    return one("Unused186", bytes([0x00, 0xBA, 0xB1]))


@case
def Undefined240():
    return one("Undefined240", bytes([0xF0]))


@case
def WideNop():
    return one("WideNop", bytes([OP["wide"], 0x00, 0x00, 0x00, 0xB1]))


@case
def WideAtEnd():
    return one("WideAtEnd", bytes([0x00, OP["wide"]]))


@case
def WideIincCut():
    return one("WideIincCut", bytes([OP["wide"], 0x84, 0x00, 0x00, 0x00]))


@case
def SipushCut():
    return one("SipushCut", bytes([0x00, 0x00, OP["sipush"], 0x01]))


def tableswitch(low, high, targets, default):
    # at offset 1 after iconst_0: padding of 2 to reach offset 4
    return bytes([0, 0]) + s4(default) + s4(low) + s4(high) + b"".join(s4(t) for t in targets)


@case
def TableHeaderCut():
    return one("TableHeaderCut", bytes([OP["iconst_0"], OP["tableswitch"], 0, 0]) + s4(0) + s4(0))


@case
def TableCasesCut():
    code = bytes([OP["iconst_0"], OP["tableswitch"]]) + tableswitch(0, 3, [19, 19], 19)
    return one("TableCasesCut", code)


@case
def TableHighBelowLow():
    return one("TableHighBelowLow", bytes([OP["iconst_0"], OP["tableswitch"]]) + tableswitch(5, 4, [], 16) + RETB)


RETB = bytes([0xB1])


@case
def TableExtremeBounds():
    # high - low wraps to -1 in 32 bits: one entry short of nothing
    code = bytes([OP["iconst_0"], OP["tableswitch"]]) + tableswitch(-2**31, 2**31 - 1, [], 16) + RETB
    return one("TableExtremeBounds", code)


@case
def TableTooWide():
    code = bytes([OP["iconst_0"], OP["tableswitch"]]) + tableswitch(0, 65536, [], 16) + RETB
    return one("TableTooWide", code)


def lookupswitch(pairs, target):
    return bytes([0, 0]) + s4(target) + s4(pairs) + b"".join(s4(k) + s4(target) for k in range(pairs))


@case
def Lookup999():
    end = 12 + 8 * 999 - 1
    return one("Lookup999", bytes([OP["iconst_0"], OP["lookupswitch"]]) + lookupswitch(999, end) + RETB)


@case
def Lookup1000():
    end = 12 + 8 * 1000 - 1
    return one("Lookup1000", bytes([OP["iconst_0"], OP["lookupswitch"]]) + lookupswitch(1000, end) + RETB)


@case
def LookupNegative():
    return one("LookupNegative", bytes([OP["iconst_0"], OP["lookupswitch"], 0, 0]) + s4(11) + s4(-1) + RETB)


@case
def EmptyCode():
    return one("EmptyCode", b"")


@case
def QuickLdc():
    cf = klass("QuickLdc")
    i = cf.integer(7)
    return method(cf, bytes([203, i, OP["pop"], 0xB1]))


@case
def LdcIndexZero():
    return one("LdcIndexZero", Asm("ldc", [0], "pop", *RET))


@case
def LdcPastPool():
    return one("LdcPastPool", Asm("ldc", [250], "pop", *RET))


@case
def LdcOfClass():
    cf = klass("LdcOfClass")
    c = cf.klass("java/lang/String")
    return method(cf, Asm("ldc", [c], "pop", *RET))


@case
def LocalPastMax():
    return one("LocalPastMax", Asm("iload", [4], "pop", *RET), locals_=4)


@case
def LongLocalAtMax():
    return one("LongLocalAtMax", Asm("lload", [3], "pop2", *RET), locals_=4)


@case
def BranchBack4():
    return one("BranchBack4", Asm("goto", s2(-4), *RET))


@case
def BranchPastEnd():
    return one("BranchPastEnd", Asm("goto", s2(4), *RET))


@case
def BranchToMiddle():
    return one("BranchToMiddle", Asm("goto", s2(4), "sipush", [0, 0], "pop", *RET))


@case
def GotoWFar():
    return one("GotoWFar", Asm("goto_w", s4(2**31 - 1), *RET))


@case
def SwitchDefaultOut():
    return one("SwitchDefaultOut", bytes([OP["iconst_0"], OP["tableswitch"]]) + tableswitch(0, 0, [19], -100) + RETB)


@case
def SwitchCaseOut():
    return one("SwitchCaseOut", bytes([OP["iconst_0"], OP["tableswitch"]]) + tableswitch(0, 1, [23, 24], 23) + RETB)


@case
def LookupCaseOut():
    code = bytes([OP["iconst_0"], OP["lookupswitch"], 0, 0]) + s4(19) + s4(1) + s4(5) + s4(-2) + RETB
    return one("LookupCaseOut", code)


@case
def InitByVirtual():
    cf = klass("InitByVirtual")
    ref = cf.ref(10, "java/lang/Object", "<init>", "()V")
    return method(cf, Asm("aload_0", "invokevirtual", u2(ref), *RET), signature="(Ljava/lang/Object;)V")


@case
def CallClinit():
    cf = klass("CallClinit")
    ref = cf.ref(10, "vf/CallClinit", "<clinit>", "()V")
    return method(cf, Asm("invokestatic", u2(ref), *RET))


@case
def InterfaceCount():
    cf = klass("InterfaceCount")
    ref = cf.ref(11, "java/lang/Runnable", "run", "()V")
    return method(cf, Asm("aload_0", "invokeinterface", u2(ref), [2, 0], *RET), signature="(Ljava/lang/Runnable;)V")


@case
def InterfaceFourth():
    cf = klass("InterfaceFourth")
    ref = cf.ref(11, "java/lang/Runnable", "run", "()V")
    return method(cf, Asm("aload_0", "invokeinterface", u2(ref), [1, 1], *RET), signature="(Ljava/lang/Runnable;)V")


@case
def InvokeOfField():
    cf = klass("InvokeOfField")
    ref = cf.ref(9, "vf/InvokeOfField", "x", "I")
    return method(cf, Asm("invokestatic", u2(ref), *RET))


@case
def NewArrayClass():
    cf = klass("NewArrayClass")
    c = cf.klass("[I")
    return method(cf, Asm("new", u2(c), "pop", *RET))


@case
def Anewarray255():
    cf = klass("Anewarray255")
    c = cf.klass("[" * 255 + "I")
    return method(cf, Asm("iconst_1", "anewarray", u2(c), "pop", *RET))


@case
def Anewarray254():
    cf = klass("Anewarray254")
    c = cf.klass("[" * 254 + "I")
    return method(cf, Asm("iconst_1", "anewarray", u2(c), "pop", *RET))


@case
def CheckcastDims256():
    cf = klass("CheckcastDims256")
    c = cf.klass("[" * 256 + "I")
    return method(cf, Asm("aconst_null", "checkcast", u2(c), "pop", *RET))


@case
def MultiTooDeep():
    cf = klass("MultiTooDeep")
    c = cf.klass("[[I")
    return method(cf, Asm("iconst_1", "iconst_1", "iconst_1", "multianewarray", u2(c), [3], "pop", *RET))


@case
def MultiZero():
    cf = klass("MultiZero")
    c = cf.klass("[[I")
    return method(cf, Asm("multianewarray", u2(c), [0], "pop", *RET))


@case
def NewarrayCode3():
    return one("NewarrayCode3", Asm("iconst_1", "newarray", [3], "pop", *RET))


@case
def IllegalTypeEntry():
    # A Class entry no field type reads: only VerifyClassCodes alone sees
    # it (the format checker refuses the name first).
    cf = klass("IllegalTypeEntry")
    c = cf.klass("[V")
    return method(cf, Asm("aconst_null", "checkcast", u2(c), "pop", *RET))


@case
def RangeEmpty():
    return one("RangeEmpty", Asm("nop", "nop", *RET), catches=[(1, 1, 2, 0)])


@case
def RangePastEnd():
    return one("RangePastEnd", Asm("nop", "nop", *RET), catches=[(0, 4, 2, 0)])


@case
def RangeMidInstruction():
    return one("RangeMidInstruction", Asm("sipush", [0, 0], "pop", *RET), catches=[(1, 4, 4, 0)])


@case
def HandlerAtZero():
    return one("HandlerAtZero", Asm("nop", "nop", *RET), catches=[(1, 2, 0, 0)])


@case
def HandlerPastEnd():
    return one("HandlerPastEnd", Asm("nop", "nop", *RET), catches=[(0, 2, 0xFFFF, 0)])


@case
def CatchNotClass():
    cf = klass("CatchNotClass")
    i = cf.integer(3)
    return method(cf, Asm("nop", "return_", "pop", *RET), catches=[(0, 1, 2, i)])


@case
def CatchPastPool():
    return one("CatchPastPool", Asm("nop", "return_", "pop", *RET), catches=[(0, 1, 2, 300)])


@case
def MissingClass():
    cf = klass("MissingClass")
    c = cf.klass("vf/NoSuchClass")
    ref = cf.ref(10, "java/lang/String", "valueOf", "(Ljava/lang/Object;)Ljava/lang/String;")
    length = cf.ref(10, "java/lang/String", "length", "()I")
    return method(cf, Asm("aconst_null", "checkcast", u2(c), "invokevirtual", u2(length), "pop", *RET))


@case
def FarIllegal():
    # offsets above 32,767 print as themselves
    return one("FarIllegal", bytes(40000) + bytes([0xBA]))


@case
def FarRegister():
    # register 40,000 by wide iload
    return one("FarRegister", Asm("wide", [OP["iload"]], u2(40000), "pop", *RET), locals_=40001)


@case
def BigFlow():
    # 59 KB of code: 4,500 blocks, each a branch over a store into one of
    # 200 registers, a handler around everything and a loop back to the
    # start
    cf = klass("BigFlow")
    items = []
    for r in range(1, 202):
        items += ["iconst_0", "istore", [r]]
    items.append("TOP:")
    for i in range(4500):
        r = 2 + i % 200
        items += ["iload_0", "ifeq", ("b", "L%d" % i), "iload_1", "istore", [r], "iinc", [1, 1],
                  "L%d:" % i, "iload", [r], "pop"]
    items += ["iload_1", "ifeq", ("b", "END"), "goto_w", ("w", "TOP"), "END:", *RET, "H:", "pop", *RET]
    code = Asm(*items).bytes()
    handler = len(code) - 2
    return method(cf, code, signature="(I)V", locals_=202, catches=[(0, handler, handler, 0)])


# ---- The data-flow pass ----


@case
def RegisterUnset():
    return one("RegisterUnset", Asm("iload_1", "pop", *RET), signature="(I)V")


@case
def PairUnset():
    return one("PairUnset", Asm("lload_0", "pop2", *RET), signature="(I)V")


@case
def PairWrong():
    return one("PairWrong", Asm("lload_0", "pop2", *RET), signature="(II)V")


@case
def LoadAddress():
    return one("LoadAddress", Asm("jsr", ("b", "S"), *RET, "S:", "astore_1", "aload_1", "pop", "ret", [1]))


@case
def RegisterWrong():
    return one("RegisterWrong", Asm("fload_0", "pop", *RET), signature="(I)V")


@case
def LoopBogus():
    # a float in register 3 before the loop, an int stored in its body
    return one("LoopBogus", Asm("fconst_0", "fstore_3", "L:", "iconst_0", "istore_3", "iload_0",
                                "ifne", ("b", "L"), "fload_3", "pop", *RET), signature="(I)V")


@case
def RetOfInt():
    return one("RetOfInt", Asm("ret", [0], *RET), signature="(I)V")


@case
def NoSuper():
    cf = klass("NoSuper")
    ref = cf.ref(10, "java/lang/Object", "<init>", "()V")
    code = Asm("iload_1", "ifeq", ("b", "R"), "aload_0", "invokespecial", u2(ref), "R:", *RET)
    return method(cf, code, signature="(I)V", name="<init>", access=0x0001)


@case
def NoSuperThroughFinally():
    # the path through the subroutine returns without super()
    cf = klass("NoSuperThroughFinally")
    code = Asm("jsr", ("b", "S"), *RET, "S:", "astore_1", "ret", [1])
    return method(cf, code, name="<init>", access=0x0001)


@case
def HandlerAroundSuper():
    cf = klass("HandlerAroundSuper")
    ref = cf.ref(10, "java/lang/Object", "<init>", "()V")
    code = Asm("aload_0", "invokespecial", u2(ref), "return_", "pop", *RET)
    return method(cf, code, name="<init>", access=0x0001, catches=[(0, 4, 5, 0)])


@case
def HandlerAroundSuperIreturn():
    cf = klass("HandlerAroundSuperIreturn")
    ref = cf.ref(10, "java/lang/Object", "<init>", "()V")
    code = Asm("aload_0", "invokespecial", u2(ref), "return_", "pop", "iconst_0", "ireturn")
    return method(cf, code, name="<init>", access=0x0001, catches=[(0, 4, 5, 0)])


@case
def HandlerAroundSuperFinally():
    # the handler reaches its return through a subroutine
    cf = klass("HandlerAroundSuperFinally")
    ref = cf.ref(10, "java/lang/Object", "<init>", "()V")
    code = Asm("aload_0", "invokespecial", u2(ref), "return_", "H:", "pop", "jsr", ("b", "S"), *RET,
               "S:", "astore_1", "ret", [1])
    return method(cf, code, name="<init>", access=0x0001, catches=[(0, 4, 5, 0)])


@case
def TooManyArguments():
    cf = klass("TooManyArguments")
    ref = cf.ref(10, "vf/Elsewhere", "many", "(" + "I" * 256 + ")V")
    return method(cf, Asm("invokestatic", u2(ref), *RET))


@case
def EmptyPop():
    return one("EmptyPop", Asm("pop", *RET))


def expecting(name, push, consume):
    return one(name, Asm(*push, *consume, *RET))


@case
def WantInt():
    return expecting("WantInt", ["fconst_0"], ["ifeq", s2(3)])


@case
def WantFloat():
    return expecting("WantFloat", ["iconst_0", "iconst_0"], ["fadd", "pop"])


@case
def WantDouble():
    return expecting("WantDouble", ["lconst_0", "lconst_0"], ["dadd", "pop2"])


@case
def WantLong():
    return expecting("WantLong", ["dconst_0", "dconst_0"], ["ladd", "pop2"])


@case
def WantReference():
    return expecting("WantReference", ["iconst_0"], ["areturn"])


@case
def WantObject():
    return expecting("WantObject", ["iconst_0"], ["athrow"])


@case
def WantUninitialised():
    cf = klass("WantUninitialised")
    ref = cf.ref(10, "java/lang/Object", "<init>", "()V")
    return method(cf, Asm("aconst_null", "invokespecial", u2(ref), *RET))


@case
def WantArray():
    return expecting("WantArray", ["aconst_null", "iconst_0"], ["arraylength", "pop", "pop"])


def array_case(name, newarray_code, load):
    return one(name, Asm("iconst_1", "newarray", [newarray_code], "iconst_0", load, "pop", *RET))


@case
def WantObjectArray():
    return array_case("WantObjectArray", 10, "aaload")


@case
def WantBytes():
    return array_case("WantBytes", 10, "baload")


@case
def WantChars():
    return array_case("WantChars", 10, "caload")


@case
def WantDoubles():
    return array_case("WantDoubles", 10, "daload")


@case
def WantFloats():
    return array_case("WantFloats", 10, "faload")


@case
def WantInts():
    return array_case("WantInts", 8, "iaload")


@case
def WantLongs():
    return array_case("WantLongs", 10, "laload")


@case
def WantShorts():
    return array_case("WantShorts", 10, "saload")


@case
def DupLong():
    return one("DupLong", Asm("lconst_0", "dup", "pop2", "pop2", *RET))


@case
def Dup2Long():
    return one("Dup2Long", Asm("lconst_0", "dup2", "ladd", "pop2", *RET))


@case
def IntsIntoStringArrays():
    cf = klass("IntsIntoStringArrays")
    c = cf.klass("[Ljava/lang/String;")
    return method(cf, Asm("iconst_1", "anewarray", u2(c), "iconst_0", "iconst_1", "newarray", [10],
                          "aastore", *RET))


@case
def StringIntoObjects():
    cf = klass("StringIntoObjects")
    o = cf.klass("java/lang/Object")
    s = cf.string("text")
    return method(cf, Asm("iconst_1", "anewarray", u2(o), "iconst_0", "ldc", [s], "aastore", *RET))


@case
def WrongReturn():
    return one("WrongReturn", Asm("iconst_0", "ireturn"), signature="()J")


@case
def ReturnInNonVoid():
    return one("ReturnInNonVoid", Asm(*RET), signature="()I")


def with_field(name):
    cf = klass(name)
    cf.field(0x0001, "x", "I")
    cf.field(0x0009, "s", "Ljava/lang/String;")
    return cf


@case
def FieldOfOther():
    cf = with_field("FieldOfOther")
    ref = cf.ref(9, "vf/FieldOfOther", "x", "I")
    return method(cf, Asm("aload_0", "getfield", u2(ref), "pop", *RET), signature="(Ljava/lang/String;)V")


@case
def PutWrongType():
    cf = with_field("PutWrongType")
    ref = cf.ref(9, "vf/PutWrongType", "s", "Ljava/lang/String;")
    return method(cf, Asm("aload_0", "putstatic", u2(ref), *RET), signature="(Ljava/lang/Object;)V")


@case
def ThrowString():
    return one("ThrowString", Asm("aload_0", "athrow"), signature="(Ljava/lang/String;)V")


@case
def WrongInit():
    cf = klass("WrongInit")
    o = cf.klass("java/lang/Object")
    ref = cf.ref(10, "java/lang/String", "<init>", "()V")
    return method(cf, Asm("new", u2(o), "invokespecial", u2(ref), *RET))


@case
def ThisCallsOtherInit():
    cf = klass("ThisCallsOtherInit")
    ref = cf.ref(10, "java/lang/String", "<init>", "()V")
    return method(cf, Asm("aload_0", "invokespecial", u2(ref), *RET), name="<init>", access=0x0001)


@case
def WrongReceiver():
    cf = klass("WrongReceiver")
    ref = cf.ref(10, "java/lang/String", "length", "()I")
    return method(cf, Asm("aload_0", "invokevirtual", u2(ref), "pop", *RET), signature="(Ljava/lang/Object;)V")


@case
def WrongArgument():
    cf = klass("WrongArgument")
    ref = cf.ref(10, "java/lang/String", "concat", "(Ljava/lang/String;)Ljava/lang/String;")
    return method(cf, Asm("aload_0", "aload_1", "invokevirtual", u2(ref), "pop", *RET),
                  signature="(Ljava/lang/String;Ljava/lang/Object;)V")


@case
def NewObjectUsed():
    # a new object used before its constructor ran
    cf = klass("NewObjectUsed")
    o = cf.klass("java/lang/Object")
    hash_ = cf.ref(10, "java/lang/Object", "hashCode", "()I")
    return method(cf, Asm("new", u2(o), "invokevirtual", u2(hash_), "pop", *RET))


@case
def NewObjectLoop():
    # a loop around new and its constructor, the new object kept in a
    # register the join forgets
    cf = klass("NewObjectLoop")
    o = cf.klass("java/lang/Object")
    ref = cf.ref(10, "java/lang/Object", "<init>", "()V")
    return method(cf, Asm("aconst_null", "astore_1", "L:", "new", u2(o), "astore_1", "aload_1",
                          "invokespecial", u2(ref), "iload_0", "ifne", ("b", "L"), "aload_1", "pop", *RET),
                  signature="(I)V")


@case
def StackTooLarge():
    return one("StackTooLarge", Asm("iconst_0", "iconst_0", "pop", "pop", *RET), stack=1)


@case
def FallOff():
    return one("FallOff", Asm("nop"))


@case
def JsrAtEnd():
    # the subroutine returns behind the last instruction
    return one("JsrAtEnd", Asm("goto", ("b", "M"), "S:", "astore_1", "ret", [1], "M:", "jsr", ("b", "S")))


@case
def HeightDiffers():
    return one("HeightDiffers", Asm("iload_0", "ifeq", ("b", "J"), "iconst_0", "J:", *RET), signature="(I)V")


@case
def TwoRets():
    # the subroutine returns on two paths
    return one("TwoRets", Asm("jsr", ("b", "S"), *RET, "S:", "astore_1", "iload_0", "ifeq", ("b", "T"),
                              "ret", [1], "T:", "ret", [1]), signature="(I)V")


@case
def ReturnFromExited():
    # the inner subroutine returns from the outer one; its own return
    # address is then used where neither is active
    return one("ReturnFromExited", Asm("jsr", ("b", "S1"), "ret", [2], "S1:", "astore_1", "jsr", ("b", "S2"),
                                       *RET, "S2:", "astore_2", "ret", [1]))


@case
def RecursiveJsr():
    return one("RecursiveJsr", Asm("jsr", ("b", "S"), *RET, "S:", "astore_1", "jsr", ("b", "S"), "ret", [1]))


@case
def TwoCallers():
    # register 3 holds an int at one call and a float at the other; the
    # subroutine touches only register 1, so each caller keeps its own
    return one("TwoCallers", Asm("iconst_0", "istore_3", "jsr", ("b", "S"), "iload_3", "pop",
                                 "fconst_0", "fstore_3", "jsr", ("b", "S"), "fload_3", "pop", *RET,
                                 "S:", "astore_1", "ret", [1]))


@case
def SubroutineStores():
    # a register the subroutine writes comes back from the subroutine
    return one("SubroutineStores", Asm("fconst_0", "fstore_3", "jsr", ("b", "S"), "fload_3", "pop", *RET,
                                       "S:", "astore_1", "iconst_0", "istore_3", "ret", [1]))


# ---- Protected members and nonvirtual calls ----


@case
def ProtectedBase():
    cf = klass("ProtectedBase")
    cf.field(0x0004, "x", "I")
    init_method(cf)
    cf.method(0x0004, "touch", "()V", [cf.code(0, 1, RETB)])
    return cf


def peeker(name, code_of, signature):
    cf = klass(name, super_name="vf/ProtectedBase", package="vg")
    init_method(cf, "vf/ProtectedBase")
    return method(cf, code_of(cf), signature=signature)


@case
def ProtectedFieldOfBase():
    return peeker("ProtectedFieldOfBase",
                  lambda cf: Asm("aload_0", "getfield", u2(cf.ref(9, "vf/ProtectedBase", "x", "I")), "pop", *RET),
                  "(Lvf/ProtectedBase;)V")


@case
def ProtectedFieldOfOwn():
    return peeker("ProtectedFieldOfOwn",
                  lambda cf: Asm("aload_0", "getfield", u2(cf.ref(9, "vf/ProtectedBase", "x", "I")), "pop", *RET),
                  "(Lvg/ProtectedFieldOfOwn;)V")


@case
def ProtectedCallOfBase():
    return peeker("ProtectedCallOfBase",
                  lambda cf: Asm("aload_0", "invokevirtual", u2(cf.ref(10, "vf/ProtectedBase", "touch", "()V")),
                                 *RET), "(Lvf/ProtectedBase;)V")


def nonvirtual(cf, owner):
    ref = cf.ref(10, owner, "hashCode", "()I")
    return method(cf, Asm("aload_0", "invokespecial", u2(ref), "pop", *RET), signature="(Ljava/lang/String;)V")


@case
def NonvirtualOutside():
    return nonvirtual(klass("NonvirtualOutside"), "java/lang/String")


# ---- The final rules of the format checker, on linked classes ----


@case
def FinalBase():
    cf = klass("FinalBase")
    cf.access = 0x0031
    init_method(cf)
    return cf


@case
def OfFinal():
    cf = klass("OfFinal", super_name="vf/FinalBase")
    init_method(cf, "vf/FinalBase")
    return cf


@case
def HasFinal():
    cf = klass("HasFinal")
    init_method(cf)
    cf.method(0x0011, "f", "()V", [cf.code(0, 1, RETB)])
    return cf


@case
def BelowFinal():
    cf = klass("BelowFinal", super_name="vf/HasFinal")
    init_method(cf, "vf/HasFinal")
    return cf


@case
def OverridesFinal():
    cf = klass("OverridesFinal", super_name="vf/BelowFinal")
    init_method(cf, "vf/BelowFinal")
    cf.method(0x0001, "f", "()V", [cf.code(0, 1, RETB)])
    return cf


# ---- Accepted ----


@case
def Accepted():
    cf = klass("Accepted")
    init_method(cf)
    arr = cf.klass("[Ljava/lang/Object;")
    # a join of a String and an Integer is an Object, which a call taking
    # Object accepts
    hash_ = cf.ref(10, "java/lang/Object", "hashCode", "()I")
    method(cf, Asm("iload_0", "ifeq", ("b", "E"), "aload_1", "goto", ("b", "J"), "E:", "aload_2", "J:",
                   "invokevirtual", u2(hash_), "ireturn"),
           signature="(ILjava/lang/String;Ljava/lang/Integer;)I", name="join")
    # dup_x1 style shuffles and a wide store
    method(cf, Asm("iconst_1", "iconst_0", [0x5A], "pop", "pop", "wide", [0x36, 0x01, 0x00], *RET),
           locals_=300, name="shuffle")
    method(cf, Asm("iconst_1", "anewarray", u2(arr), "areturn"), signature="()[Ljava/lang/Object;", name="arr")
    return cf


def main():
    out = os.path.join(sys.argv[1], "gen")
    for name, fn in CASES.items():
        cf = fn()
        path = os.path.join(out, cf.full_name + ".class")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(cf.bytes())


if __name__ == "__main__":
    main()
