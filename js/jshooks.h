/*
 * jshooks.h: the seams between this core and the engine's later layers.
 *
 * The values, collector, atoms, scopes, objects, strings and numbers call
 * into components that sit above them: the function layer, the invoker,
 * the scanner's keyword table, the RegExp statics, the debugger, the
 * decompiler, scripts and the String, Object and Array classes.  Each such
 * call goes through one slot of js_LayerHooks, which the owning layer fills
 * in when it is built.  An empty slot keeps the core working on its own: the
 * fallback of each slot is stated beside it (error texts fall back to the
 * value's string form).
 */
#ifndef ECMAVM16_JSHOOKS_H
#define ECMAVM16_JSHOOKS_H

#include "jsopcode.h"
#include "jsprvtd.h"

typedef struct JSTokenStream JSTokenStream;

typedef struct JSLayerHooks {
    /* Scanner: recompute the keyword index of the keyword atoms for cx's
     * version.  Empty: no atom is a keyword. */
    JSBool (*initScanner)(JSContext *cx);

    /* RegExp statics of a new context and their release.  Empty: the
     * statics stay zero-filled. */
    JSBool (*initRegExpStatics)(JSContext *cx, JSRegExpStatics *res);
    void (*freeRegExpStatics)(JSContext *cx, JSRegExpStatics *res);

    /* Debugger: clear every trap and watch point of cx's runtime, and the
     * watch points on one object.  `watchPointSetter` is the setter of
     * watched properties; `findWatchPoint` answers the property record a
     * watch point on (obj, id) keeps, or null; `unwatchedSetter` answers
     * the setter a property had before it was watched (the one an
     * inheriting object's copy of it takes).  Empty: nothing is watched. */
    void (*clearAllTraps)(JSContext *cx);
    void (*clearAllWatchPoints)(JSContext *cx);
    void (*clearObjectWatchPoints)(JSContext *cx, JSObject *obj);
    JSPropertyOp watchPointSetter;
    JSScopeProperty *(*findWatchPoint)(JSRuntime *rt, JSObject *obj, jsid id);
    JSPropertyOp (*unwatchedSetter)(JSRuntime *rt, JSScopeProperty *sprop);

    /* Scripts: the source line of a bytecode address.  Empty: the
     * script's first line. */
    uintn (*pcToLineNumber)(JSScript *script, jsbytecode *pc);

    /* Bytecode: the format word of an opcode (its access mode under
     * OPFMT_MODEMASK, OPFMT_SET for assignments).  Empty: the resolve flags
     * stay 0. */
    uint32 (*opcodeFormat)(jsbytecode op);

    /* Decompiler: the source text of the expression that produced v, else
     * the fallback, else v as a string; and a string quoted with the quote
     * character.  Empty: the fallback or the value's string form, and the
     * string between two quote characters. */
    JSString *(*decompileValueGenerator)(JSContext *cx, jsval v, JSString *fallback);
    JSString *(*quoteString)(JSContext *cx, JSString *str, jschar quote);

    /* Function layer: the Function class, making a native function defined
     * as a property (js_DefineFunctionProperty), converting a value slot to
     * a function (reports through reportNotAFunction), and the frame's Call
     * object.  Empty: no value is a function, and defining one fails with
     * "%s is not a function". */
    JSClass *functionClass;
    JSFunction *(*defineFunction)(JSContext *cx, JSObject *obj, JSAtom *atom, JSNative call,
                                  uint8 nargs, uintn attrs);
    JSFunction *(*convertToFunction)(JSContext *cx, jsval *vp, JSBool constructing);
    void (*reportNotAFunction)(JSContext *cx, jsval *vp, JSBool constructing);
    JSObject *(*frameCallObject)(JSContext *cx, JSStackFrame *fp, JSObject *parent,
                                 JSObject *withobj);

    /* Invoker: calling a function value from C, reserving stack slots and
     * invoking what ends at the frame's sp.  Empty: no call is made (quiet
     * method calls leave their result alone; other callers report that the
     * value is not a function). */
    JSBool (*callFunctionValue)(JSContext *cx, JSObject *obj, jsval fval, uintn argc,
                                jsval *argv, jsval *rval);
    jsval *(*allocStack)(JSContext *cx, uintn nslots, void **markp);
    void (*freeStack)(JSContext *cx, void *mark);
    JSBool (*invoke)(JSContext *cx, uintn argc, JSBool constructing);

    /* Compiler: a program compiled on an object
     * (JS_CompileUCScriptForPrincipals), and a function body compiled from
     * a token stream into the function's script (js_CompileFunctionBody).
     * Empty: Script.prototype.compile and the Function constructor report
     * "no compiler". */
    JSScript *(*compileScript)(JSContext *cx, JSObject *obj, JSPrincipals *principals,
                               const jschar *chars, uint16 length, const char *filename,
                               uintn lineno);
    JSBool (*compileFunctionBody)(JSContext *cx, JSTokenStream *ts, JSFunction *fun);

    /* Decompiler: the source text of a script (JS_DecompileScript, under
     * the given name for errors) and of a function (JS_DecompileFunction),
     * indented by indent spaces.  Empty: the empty string. */
    JSString *(*decompileScript)(JSContext *cx, JSScript *script, const char *name,
                                 uintn indent);
    JSString *(*decompileFunction)(JSContext *cx, JSFunction *fun, uintn indent);
    /* The statements of a function's body (JS_DecompileFunctionBody), its
     * parameters and variables named.  Empty: decompileScript on the
     * function's script. */
    JSString *(*decompileFunctionBody)(JSContext *cx, JSFunction *fun, uintn indent);

    /* Classes of other layers: With (skipped by js_FindVariableScope) and
     * Script (whose private script the collector marks).  Empty: none. */
    JSClass *withClass;
    JSClass *scriptClass;

    /* String objects for js_ValueToObject.  Empty: converting a string to
     * an object reports "can't convert %s to %s". */
    JSObject *(*stringToObject)(JSContext *cx, JSString *str);

    /* RegExp objects of regular-expression literals, from the source
     * between the slashes and the flags below.  Empty: a literal is the
     * compile error "regular expression literals are not supported". */
    JSObject *(*newRegExpObject)(JSContext *cx, jschar *chars, size_t length, uintn flags);

    /* Object.prototype.toString and toSource, which the Number and Boolean
     * methods hand foreign objects to.  Empty: "[object Class]" for
     * toString and the same text for toSource. */
    JSNative objectToString;
    JSNative objectToSource;

    /* Array class: a new Array object of length elements from vector (the
     * match arrays of regular expressions).  Empty: making one reports
     * "Array is not defined". */
    JSObject *(*newArrayObject)(JSContext *cx, jsint length, jsval *vector);
} JSLayerHooks;

/* Flags of a regular-expression literal. */
#define JS_REGEXP_FOLD 0x01     /* i: ignore case */
#define JS_REGEXP_GLOBAL 0x02   /* g: every match */

JS_FRIEND_DATA(JSLayerHooks) js_LayerHooks;

#endif
