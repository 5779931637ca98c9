/*
 * jsscript.h: compiled scripts, their line mapping and the Script class.
 *
 * The record and its bytecode are one block from js_malloc, the bytecode
 * right after the record and followed by one byte JS_SCRIPT_SENTINEL, which
 * is no opcode and no part of the script (length leaves it out): the
 * interpreter's step to the next opcode finds the code's end by it.  A script owns its file name, notes, try notes,
 * atom map and one reference to its principals; it belongs to its function,
 * to the Script object in its `object` field, or to the embedding that
 * compiled it.  Lines are found by walking the source notes: setline notes
 * set the line, newline notes add one.
 */
#ifndef ECMAVM16_JSSCRIPT_H
#define ECMAVM16_JSSCRIPT_H

#include "jsatom.h"
#include "jsemit.h"

struct JSScript {
    jsbytecode *code;        /* first bytecode byte, inside the same block */
    uint32 length;           /* bytecode length in bytes */
    JSAtomMap atomMap;       /* literals, by the 16-bit instruction operands */
    char *filename;          /* own copy, or null */
    uint16 lineno;           /* first source line */
    uint16 depth;            /* maximum operand stack depth */
    jssrcnote *notes;        /* source notes ending with a 0 byte, or null */
    JSTryNote *trynotes;     /* try notes ending with a zero entry, or null */
    JSPrincipals *principals;
    JSObject *object;        /* the Script object that owns it, or null */
    void *bridgeSlot;        /* the script-Java bridge's (jsfriend.h); null when
                                made, never read by the engine */
};

JS_FRIEND_DATA(JSClass) js_ScriptClass;

/* The byte after every script's code. */
#define JS_SCRIPT_SENTINEL 255

/* A zero-filled script with room for length bytes of code, the sentinel
 * after them. */
JS_FRIEND_API(JSScript *) js_NewScript(JSContext *cx, uint32 length);
JS_FRIEND_API(JSScript *) js_NewScriptFromCG(JSContext *cx, JSCodeGenerator *cg,
                                             JSFunction *fun);
JS_FRIEND_API(void) js_DestroyScript(JSContext *cx, JSScript *script);

/* The note that annotates exactly the instruction at pc (not a line or
 * xdelta note), or null. */
JS_FRIEND_API(jssrcnote *) js_GetSrcNote(JSScript *script, jsbytecode *pc);
JS_FRIEND_API(uintn) js_PCToLineNumber(JSScript *script, jsbytecode *pc);

/* Where code that a running script has compiled (by eval, the Function
 * constructor or a Script object) comes from: that script's file, the line
 * of the frame's pc and the script's principals; null, 0 and null when
 * the frame is missing or runs no script. */
typedef struct JSSourceOrigin {
    const char *filename;
    uintn lineno;
    JSPrincipals *principals;
} JSSourceOrigin;

JS_FRIEND_API(JSSourceOrigin) js_FrameSourceOrigin(JSStackFrame *fp);
/* The first instruction at or after a line; null without notes. */
JS_FRIEND_API(jsbytecode *) js_LineNumberToPC(JSScript *script, uintn lineno);
JS_FRIEND_API(uintn) js_GetScriptLineExtent(JSScript *script);

JS_FRIEND_API(JSObject *) js_InitScriptClass(JSContext *cx, JSObject *obj);

#endif
