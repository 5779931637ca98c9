/*
 * jsinterp.h: the stack frame of a running script or function.
 *
 * Frames are built on the machine stack by the routine that starts code and
 * linked by `down` from the context's frame field (the innermost).  Their
 * values live on the context's "stack" arena pool.  The collector walks the
 * frames and the stack pool; the object operations read the frame's scope
 * chain and, for resolve flags and error lines, its script and pc.
 */
#ifndef ECMAVM16_JSINTERP_H
#define ECMAVM16_JSINTERP_H

#include "jsprvtd.h"

struct JSStackFrame {
    JSObject *callObject;   /* the frame's Call object, null until made */
    JSObject *argsObject;   /* the frame's Arguments object, null until made */
    JSScript *script;       /* the script being run; null for a native call */
    JSFunction *fun;        /* the function being run, or null (global code) */
    JSObject *thisp;        /* the `this` object */
    uint16 argc;            /* actual arguments */
    jsval *argv;            /* arguments; argv[-2] callee, argv[-1] this */
    jsval rval;             /* return value */
    uint16 nvars;           /* local variables */
    jsval *vars;
    JSStackFrame *down;     /* the calling frame, or null */
    void *annotation;       /* the host's annotation, null when none */
    JSObject *scopeChain;   /* first object of the scope chain */
    jsbytecode *pc;         /* instruction being executed, null before the first */
    jsval *sp;              /* first free operand slot */
    int16 sharpDepth;       /* nesting of object and array initialisers */
    JSObject *sharpArray;   /* array of sharp variables, or null */
    uint8 constructing;     /* 1 when the function was called by `new` */
    uint8 overrideBits;     /* reflected properties assigned by the script */
    uint8 debuggerEval;     /* 1 for a frame made by a debugger evaluation */
    uint8 spare;
};

#endif
