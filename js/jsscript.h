/*
 * jsscript.h: the compiled script record.
 *
 * The record and its bytecode are one block from JS_malloc, the bytecode
 * right after the record.  A script owns its file name, notes, try notes,
 * atom map and one reference to its principals.  The collector marks the
 * atoms of its map; errors take their file name from it.
 */
#ifndef ECMAVM16_JSSCRIPT_H
#define ECMAVM16_JSSCRIPT_H

#include "jsatom.h"

typedef struct JSTryNote JSTryNote;

struct JSScript {
    jsbytecode *code;        /* first bytecode byte, inside the same block */
    uint32 length;           /* bytecode length in bytes */
    JSAtomMap atomMap;       /* literals, by the 16-bit instruction operands */
    char *filename;          /* own copy, or null */
    uint16 lineno;           /* first source line */
    uint16 depth;            /* maximum operand stack depth */
    uint8 *notes;            /* source notes ending with a 0 byte, or null */
    JSTryNote *trynotes;     /* try notes ending with a zero entry, or null */
    JSPrincipals *principals;
    JSObject *object;        /* the Script object that owns it, or null */
};

#endif
