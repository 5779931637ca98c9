/*
 * jsfun.h: the function record.
 *
 * A function object is an object of class "Function" whose private data is
 * a JSFunction; clones share the record and each counts in its reference
 * count.  The collector marks the name atom and the script's atoms through
 * it.
 */
#ifndef ECMAVM16_JSFUN_H
#define ECMAVM16_JSFUN_H

#include "jsprvtd.h"

struct JSFunction {
    int32 nrefs;        /* function objects whose private data this is */
    JSObject *object;   /* the first function object linked to it */
    JSNative call;      /* native implementation, or null when scripted */
    uint8 nargs;        /* declared parameters */
    uint8 flags;        /* only 0x40 and 0x80 survive creation */
    uint16 extra;       /* extra argument slots a native wants */
    uint16 nvars;       /* local variables */
    uint16 spare;
    JSAtom *atom;       /* name, or null ("anonymous") */
    JSScript *script;   /* compiled body, or null */
};

#endif
