#!/usr/bin/env python3
"""jrigen.py refuses slot lists that would put a slot out of place, writes
the families in their kind order, and fills only the slots of built
owners.

jrigen_test.py SOURCE_DIR
"""
import os
import subprocess
import sys
import tempfile

source = sys.argv[1]
gen = os.path.join(source, "java/vm/gen/jrigen.py")
rows = open(os.path.join(source, "java/vm/gen/jrislots.tbl")).read()
interfaces = open(os.path.join(source, "java/vm/gen/jriinterfaces.tbl")).read()


def run(text, built="ref", others=None):
    with tempfile.TemporaryDirectory() as d:
        slots = os.path.join(d, "slots.tbl")
        with open(slots, "w") as f:
            f.write(text)
        header, table = os.path.join(d, "jri.h"), os.path.join(d, "table.cpp")
        extra = []
        if others is not None:
            extra = ["--interfaces", os.path.join(d, "interfaces.tbl")]
            with open(extra[1], "w") as f:
                f.write(others)
        p = subprocess.run([sys.executable, gen, slots, header, table, "--built", built] + extra,
                           capture_output=True, text=True)
        if p.returncode != 0:
            return p.returncode, p.stderr, "", ""
        return p.returncode, p.stderr, open(header).read(), open(table).read()


failures = []


def expect(cond, what):
    if not cond:
        failures.append(what)


code, err, header, table = run(rows, "ref,field")
expect(code == 0, "the slot list is refused: " + err)
members = [l.strip() for l in header.split("struct JRIEnvInterface {")[1].split("};")[0].splitlines() if l.strip()]
expect(len(members) == 133, "the header has %d slots, not 133" % len(members))
order = [("jref (*CallMethod)(", 21), ("jref (*CallMethodV)(", 22), ("jbool (*CallMethodBoolean)(", 24),
         ("jdouble (*CallMethodDoubleA)(", 47), ("jref (*GetField)(", 49), ("void (*SetFieldDouble)(", 66),
         ("JRIMethodID (*GetStaticMethodID)(", 68), ("jdouble (*CallStaticMethodDoubleA)(", 95),
         ("void (*SetStaticFieldDouble)(", 114), ("const jbyte * (*GetStringPlatformChars)(", 132)]
for text, slot in order:
    expect(members[slot].startswith(text), "slot %d is %s" % (slot, members[slot]))
expect("void * (*QueryInterface)(JRIEnv *env, const JRIInterfaceID *id);" in members[1],
       "QueryInterface takes an operation number")
expect("    jri_NewGlobalRef,\n" in table and "    jri_SetFieldShort,\n" in table, "a built slot is not filled")
expect("jri_FindClass" not in table, "a slot of an owner not built is filled")

bad = {
    "a missing row": rows.replace("4   | FindClass", "#4   | FindClass", 1),
    "a row at a wrong slot": rows.replace("48  | GetFieldID", "49  | GetFieldID", 1),
    "an unknown form": rows.replace("| plain    | ref\n", "| plane    | ref\n", 1),
    "a variadic slot without its V form": rows.replace("16  | NewObjectV ", "16  | NewObjectW ", 1),
}
for what, text in bad.items():
    code, err, _, _ = run(text)
    expect(code != 0 and err.strip() != "", what + " is not refused with a message")
code, err, _, _ = run(rows, "ref,nosuch")
expect(code != 0 and "nosuch" in err, "an unknown owner is not refused")

# The other interfaces: each table in slot order, the shared and the
# unimplemented operations in the forms of their interface.
code, err, header, table = run(rows, "ref,runtime,debug", interfaces)
expect(code == 0, "the interface list is refused: " + err)
debugger = [l.strip() for l in header.split("struct JRIDebuggerInterface {")[1].split("};")[0].splitlines() if l.strip()]
expect(len(debugger) == 31, "the debugger interface has %d slots, not 31" % len(debugger))
expect(debugger[3] == "void *reserved3;", "slot 3 of the debugger interface is " + debugger[3])
expect(debugger[7] == "jint (*notImplemented7)(JRIDebuggerEnv *dbg);", "slot 7 is " + debugger[7])
expect(debugger[8].startswith("jint (*GetVarValue)(JRIDebuggerEnv *dbg, jint frame"), "slot 8 is " + debugger[8])
expect("jri_DebuggerNotImplemented(JRIDebuggerEnv *dbg) { return jri_NotImplemented(dbg, 3); }" in table,
       "the debugger's unimplemented form finds no environment 3 slots below")
expect("    jri_RuntimeAddRef,\n" in table and "    jri_NewEnv,\n" in table, "a built runtime slot is not filled")
expect("jri_GetClassAt" not in table, "a reflection slot is filled though its owner is not built")
bad_interfaces = {
    "a section out of order": interfaces.replace("@ Runtime | 1 |", "@ Runtime | 6 |", 1),
    "a section with a wrong count": interfaces.replace("JRIInterface5Env *self | 5", "JRIInterface5Env *self | 6", 1),
    "an unknown interface form": interfaces.replace("| shared        | runtime", "| common        | runtime", 1),
}
for what, text in bad_interfaces.items():
    code, err, _, _ = run(rows, "ref", text)
    expect(code != 0 and err.strip() != "", what + " is not refused with a message")

for f in failures:
    print("FAIL:", f)
sys.exit(1 if failures else 0)
