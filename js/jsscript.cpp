/*
 * jsscript.cpp: scripts, the pc-to-line mapping and the Script class.
 */
#include "jsscript.h"

#include <string.h>

#include <basert16/prprf.h>

#include "jscntxt.h"
#include "jsdbgapi.h"
#include "jsdecomp.h"
#include "jsfun.h"
#include "jsinterp.h"
#include "jsnum.h"
#include "jsobj.h"
#include "jssrcnote.h"
#include "jsstr.h"

// Builds and frees compiled scripts, maps their code to source lines, and offers them to programs
// as Script objects. js_NewScriptFromCG moves a finished generator's output into a block from
// js_NewScript, and js_DestroyScript takes it apart again. The line functions replay the source
// notes from the start, adding up deltas and line effects. A Script object keeps its JSScript in
// its private slot: compile replaces it and exec runs it. A replaced script that still runs is
// left to exec to destroy.
JSScript *js_NewScript(JSContext *cx, uint32 length)
{
    static_assert(JS_SCRIPT_SENTINEL >= JSOP_LIMIT, "the sentinel is no opcode");
    JSScript *script = (JSScript *)js_malloc(cx, sizeof(JSScript) + length + 1);
    if (!script)
        return NULL;
    // Only the record is cleared; the caller fills the code bytes. The null fields let
    // js_DestroyScript take a script that was only partly set up.
    memset(script, 0, sizeof *script);
    // The code starts just past the record, so freeing the script frees its code too.
    script->code = (jsbytecode *)(script + 1);
    script->length = length;
    script->code[length] = JS_SCRIPT_SENTINEL;
    return script;
}

// Takes the notes out of cg but copies the code, file name and try notes. Until the script exists
// a failure frees the pieces one by one; afterwards they belong to the script and js_DestroyScript
// frees them.
JSScript *js_NewScriptFromCG(JSContext *cx, JSCodeGenerator *cg, JSFunction *fun)
{
    JSTryNote *trynotes;
    if (!js_FinishTakingTryNotes(cx, cg, &trynotes))
        return NULL;
    // A null here is a failure, but it is tested only further down, when there is a script whose
    // destruction frees the rest.
    jssrcnote *notes = js_FinishTakingSrcNotes(cx, cg);
    uint32 length = CG_OFFSET(cg);
    JSScript *script = js_NewScript(cx, length);
    if (!script) {
        JS_free(cx, notes);
        JS_free(cx, trynotes);
        return NULL;
    }
    memcpy(script->code, cg->base, length);
    script->notes = notes;
    script->trynotes = trynotes;
    if (cg->filename) {
        script->filename = JS_strdup(cx, cg->filename);
        if (!script->filename) {
            js_DestroyScript(cx, script);
            return NULL;
        }
    }
    script->lineno = cg->firstLine;
    script->depth = cg->maxStackDepth;
    // Field and count change together, since js_DestroyScript drops one reference whenever the
    // field is set. When the file name copy above fails, the field is still null and no count is
    // dropped.
    if (cg->principals) {
        script->principals = cg->principals;
        cg->principals->refcount++;
    }
    if (!notes || !js_InitAtomMap(cx, &script->atomMap, &cg->atomList)) {
        js_DestroyScript(cx, script);
        return NULL;
    }
    JSRuntime *rt = cx->runtime;
    // The hook comes last, so it sees a script with its code, notes and atoms in place.
    if (rt->newScriptHook) {
        rt->newScriptHook(cx, script->filename, script->lineno, script, fun,
                          rt->newScriptHookData);
    }
    return script;
}

// The hook goes first, while the fields can still be read, then what the script owns, and the
// block last. No frame may still run the script, because its code goes with the block.
void js_DestroyScript(JSContext *cx, JSScript *script)
{
    JSRuntime *rt = cx->runtime;
    if (rt->destroyScriptHook)
        rt->destroyScriptHook(cx, script, rt->destroyScriptHookData);
    JS_ClearScriptTraps(cx, script);
    /* Its name instructions' memos must not serve code later put where
     * its code was. */
    js_PropertyCacheForgetMemos(&rt->propertyCache);
    js_FreeAtomMap(cx, &script->atomMap);
    if (js_InterpreterHooks && js_InterpreterHooks->destroyScript)
        js_InterpreterHooks->destroyScript(cx, script);
    JS_free(cx, script->filename);
    JS_free(cx, script->notes);
    JS_free(cx, script->trynotes);
    // Principals are shared: a count of 2 drops to 1 and they stay, a count of 1 drops to 0 and
    // their destroy function, if set, is called.
    JSPrincipals *principals = script->principals;
    if (principals && --principals->refcount == 0 && principals->destroy)
        principals->destroy(cx, principals);
    JS_free(cx, script);
}

/* Line mapping. */

/* The line after applying a note's line effect. */
static uintn script_note_line(const jssrcnote *sn, uintn lineno)
{
    JSSrcNoteType type = SN_TYPE(sn);
    if (type == SRC_SETLINE)
        return (uintn)js_GetSrcNoteOffset(sn, 0);
    if (type == SRC_NEWLINE)
        return lineno + 1;
    return lineno;
}

// Several notes can share an offset, as a note may have delta 0, so line notes and xdeltas at pc
// are stepped over and the first note of another kind is returned. A pc outside the code, the
// sentinel's included, gives null.
jssrcnote *js_GetSrcNote(JSScript *script, jsbytecode *pc)
{
    jssrcnote *sn = script->notes;
    if (!sn || pc < script->code || pc >= script->code + script->length)
        return NULL;
    uint32 target = (uint32)(pc - script->code);
    uint32 offset = 0;
    for (; !SN_IS_TERMINATOR(sn); sn = SN_NEXT(sn)) {
        offset += SN_DELTA(sn);
        // Relies on the order of the kind table: newline, setline and xdelta come last, so a kind
        // added after them would not be found here.
        if (offset == target && SN_TYPE(sn) < SRC_NEWLINE)
            return sn;
        if (offset > target)
            break;
    }
    return NULL;
}

// The file name and principals are the script's own pointers, with no copy or added reference, so
// the result must not outlive the script.
JSSourceOrigin js_FrameSourceOrigin(JSStackFrame *fp)
{
    JSSourceOrigin origin = {NULL, 0, NULL};
    if (fp && fp->script) {
        origin.filename = fp->script->filename;
        origin.lineno = js_PCToLineNumber(fp->script, fp->pc);
        origin.principals = fp->script->principals;
    }
    return origin;
}

uintn js_PCToLineNumber(JSScript *script, jsbytecode *pc)
{
    uintn lineno = script->lineno;
    jssrcnote *sn = script->notes;
    if (!sn || !pc)
        return lineno;
    uint32 target = (uint32)(pc - script->code);
    uint32 offset = 0;
    for (; !SN_IS_TERMINATOR(sn); sn = SN_NEXT(sn)) {
        offset += SN_DELTA(sn);
        if (offset > target)
            break;
        lineno = script_note_line(sn, lineno);
    }
    return lineno;
}

jsbytecode *js_LineNumberToPC(JSScript *script, uintn target)
{
    jssrcnote *sn = script->notes;
    if (!sn)
        return NULL;
    uintn lineno = script->lineno;
    uint32 offset = 0;
    for (; !SN_IS_TERMINATOR(sn) && lineno < target; sn = SN_NEXT(sn)) {
        lineno = script_note_line(sn, lineno);
        offset += SN_DELTA(sn);
    }
    return script->code + offset;
}

uintn js_GetScriptLineExtent(JSScript *script)
{
    jssrcnote *sn = script->notes;
    if (!sn)
        return 0;
    uintn lineno = script->lineno;
    for (; !SN_IS_TERMINATOR(sn); sn = SN_NEXT(sn))
        lineno = script_note_line(sn, lineno);
    return (uintn)(lineno - script->lineno + 1);
}

/* The Script class. */

/* The frame that called the running native, or null. */
static JSStackFrame *script_caller(JSContext *cx)
{
    // cx->fp is the native's own frame, so its caller is one down.
    return cx->fp ? cx->fp->down : NULL;
}

/* The scope a method runs on without a scope argument: the caller's scope
 * chain, else (called straight from the embedding) the global object. */
static JSBool script_default_scope(JSContext *cx, JSObject **scopep)
{
    JSStackFrame *caller = script_caller(cx);
    if (!caller || !caller->scopeChain) {
        *scopep = cx->globalObject;
        return JS_TRUE;
    }
    *scopep = js_FrameScopeChain(cx, caller);
    js_ExposeCallObjects(cx, *scopep);
    return *scopep != NULL;
}

/* The scope argument argv[i] converted to an object and kept in its slot. */
static JSBool script_scope_argument(JSContext *cx, uintn argc, jsval *argv, uintn i,
                                    JSObject **scopep)
{
    if (argc <= i)
        return script_default_scope(cx, scopep);
    JSObject *scope;
    if (!js_ValueToObject(cx, argv[i], &scope))
        return JS_FALSE;
    argv[i] = OBJECT_TO_JSVAL(scope);
    // The conversion can succeed with a null object, which is then treated like a missing
    // argument.
    if (scope) {
        *scopep = scope;
        return JS_TRUE;
    }
    return script_default_scope(cx, scopep);
}

/* Whether a frame of any context of the runtime runs the script. */
static JSBool script_is_running(JSContext *cx, JSScript *script)
{
    JSContext *acx, *iter = NULL;
    while ((acx = js_ContextIterator(cx->runtime, &iter)) != NULL) {
        for (JSStackFrame *fp = acx->fp; fp; fp = fp->down) {
            if (fp->script == script)
                return JS_TRUE;
        }
    }
    return JS_FALSE;
}

/* Destroys a script that left its Script object, unless it still runs:
 * then the exec that runs it destroys it when it ends. */
static void script_release(JSContext *cx, JSScript *script)
{
    // When runs of one script nest, each exec that finds it replaced asks again on its way out,
    // and only the one that leaves no frame running it destroys it.
    if (!script_is_running(cx, script))
        js_DestroyScript(cx, script);
}

// Returns the object itself, even without arguments, when a script already there is kept. A failed
// compile also leaves the old script in place.
static JSBool script_compile(JSContext *cx, JSObject *obj, uintn argc, jsval *argv, jsval *rval)
{
    if (!JS_InstanceOf(cx, obj, &js_ScriptClass, argv))
        return JS_FALSE;
    *rval = OBJECT_TO_JSVAL(obj);
    if (argc == 0)
        return JS_TRUE;
    JSString *str = js_ValueToString(cx, argv[0]);
    if (!str)
        return JS_FALSE;
    // Back in its argument slot, the converted string stays reachable while its characters are
    // compiled.
    argv[0] = STRING_TO_JSVAL(str);
    JSObject *scope;
    if (!script_scope_argument(cx, argc, argv, 1, &scope))
        return JS_FALSE;

    JSSourceOrigin origin = js_FrameSourceOrigin(script_caller(cx));
    JSScript *script = JS_CompileUCScriptForPrincipals(cx, scope, origin.principals, str->chars,
                                                       str->length, origin.filename,
                                                       origin.lineno);
    if (!script)
        return JS_FALSE;
    JSScript *old = (JSScript *)JS_GetPrivate(cx, obj);
    // The slot must change before the old script is released: an exec still running the old one
    // compares the slot on return to learn that the release falls to it.
    if (!JS_SetPrivate(cx, obj, script)) {
        js_DestroyScript(cx, script);
        return JS_FALSE;
    }
    if (old)
        script_release(cx, old);
    script->object = obj;
    return JS_TRUE;
}

static JSBool script_exec(JSContext *cx, JSObject *obj, uintn argc, jsval *argv, jsval *rval)
{
    if (!JS_InstanceOf(cx, obj, &js_ScriptClass, argv))
        return JS_FALSE;
    JSScript *script = (JSScript *)JS_GetPrivate(cx, obj);
    if (!script) {
        *rval = JSVAL_VOID;
        return JS_TRUE;
    }
    JSObject *scope;
    if (!script_scope_argument(cx, argc, argv, 0, &scope))
        return JS_FALSE;
    JSStackFrame *fp = cx->fp;
    JSStackFrame *caller = script_caller(cx);
    // js_Execute is handed this native's frame, so the caller's thisp and sharpArray are put there
    // first. Without a caller nothing is copied, and fp itself may be null.
    if (caller) {
        fp->thisp = caller->thisp;
        fp->sharpArray = caller->sharpArray;
    }
    // The result is held in ok so that a replaced script is released whether the run succeeded or
    // failed.
    JSBool ok = js_Execute(cx, scope, script, NULL, fp, 0, rval);
    /* A compile run by the script itself may have replaced it. */
    if (JS_GetPrivate(cx, obj) != script)
        script_release(cx, script);
    return ok;
}

// Makes a Script object callable, s(scope) acting as s.exec(scope). The called object is taken
// from argv[-2], not from the object parameter.
static JSBool script_call(JSContext *cx, JSObject *, uintn argc, jsval *argv, jsval *rval)
{
    return script_exec(cx, JSVAL_TO_OBJECT(argv[-2]), argc, argv, rval);
}

// A call without new has no fresh object to fill, so one is made here. Otherwise obj is used as
// passed.
static JSBool Script(JSContext *cx, JSObject *obj, uintn argc, jsval *argv, jsval *rval)
{
    if (cx->fp && !cx->fp->constructing) {
        obj = js_NewObject(cx, &js_ScriptClass, NULL, NULL);
        if (!obj)
            return JS_FALSE;
    }
    return script_compile(cx, obj, argc, argv, rval);
}

/* The decompiled text of the object's script (the empty string without a
 * script), indented by argument 0. */
static JSString *script_decompile(JSContext *cx, JSScript *script, const char *name,
                                  uintn argc, jsval *argv)
{
    uint32 indent = 0;
    if (argc && !js_ValueToECMAUint32(cx, argv[0], &indent))
        return NULL;
    if (!script)
        return js_GetEmptyString(cx);
    return JS_DecompileScript(cx, script, name, (uintn)indent);
}

static JSBool script_toString(JSContext *cx, JSObject *obj, uintn argc, jsval *argv,
                              jsval *rval)
{
    if (!JS_InstanceOf(cx, obj, &js_ScriptClass, argv))
        return JS_FALSE;
    JSScript *script = (JSScript *)JS_GetPrivate(cx, obj);
    // Without a script the indent argument is not even converted.
    JSString *str = script ? script_decompile(cx, script, "Script.prototype.toString", argc, argv)
                           : js_GetEmptyString(cx);
    if (!str)
        return JS_FALSE;
    *rval = STRING_TO_JSVAL(str);
    return JS_TRUE;
}

static JSBool script_toSource(JSContext *cx, JSObject *obj, uintn argc, jsval *argv,
                              jsval *rval)
{
    if (!JS_InstanceOf(cx, obj, &js_ScriptClass, argv))
        return JS_FALSE;
    // For the class name Script the head is 12 characters and a zero, which fits in 16; a longer
    // name could be cut short.
    char head[16];
    PR_snprintf(head, sizeof head, "(new %s(", js_ScriptClass.name);
    uint32 headlen = (uint32)strlen(head);
    JSScript *script = (JSScript *)JS_GetPrivate(cx, obj);
    JSString *quoted = NULL;
    if (script) {
        JSString *text = script_decompile(cx, script, "Script.prototype.toSource", argc, argv);
        if (!text)
            return JS_FALSE;
        argv[-1] = STRING_TO_JSVAL(text);  /* keeps it while the quote is made */
        quoted = js_QuoteString(cx, text, '\'');
        if (!quoted)
            return JS_FALSE;
    }
    uint32 bodylen = quoted ? quoted->length : 0;
    // The 2 is for the closing parentheses: a quoted text of 8 characters gives 12 + 8 + 2 = 22.
    // The final zero is left out here and added in the allocation.
    uint32 length = headlen + bodylen + 2;
    if (length > JSSTRING_MAX) {
        JS_ReportOutOfMemory(cx);
        return JS_FALSE;
    }
    jschar *chars = (jschar *)js_malloc(cx, (length + 1) * sizeof(jschar));
    if (!chars)
        return JS_FALSE;
    jschar *cp = chars;
    for (uint32 i = 0; i < headlen; i++)
        *cp++ = (jschar)head[i];
    if (bodylen) {
        memcpy(cp, quoted->chars, bodylen * sizeof(jschar));
        cp += bodylen;
    }
    *cp++ = ')';
    *cp++ = ')';
    *cp = 0;
    JSString *str = js_NewString(cx, chars, length, 0);
    // The buffer passes to the string only on success, so a failure must free it here.
    if (!str) {
        JS_free(cx, chars);
        return JS_FALSE;
    }
    *rval = STRING_TO_JSVAL(str);
    return JS_TRUE;
}

// An object that never compiled anything has no script to destroy.
static void script_finalize(JSContext *cx, JSObject *obj)
{
    JSScript *script = (JSScript *)JS_GetPrivate(cx, obj);
    if (script)
        js_DestroyScript(cx, script);
}

// The private flag gives instances the slot that holds their JSScript, and script_call is what
// makes them callable.
JSClass js_ScriptClass = {
    "Script", JSCLASS_HAS_PRIVATE, JS_PropertyStub, JS_PropertyStub, JS_PropertyStub,
    JS_PropertyStub, JS_EnumerateStub, JS_ResolveStub, JS_ConvertStub, script_finalize,
    NULL, NULL, script_call, NULL, NULL, NULL,
};

static JSFunctionSpec script_methods[] = {
    {"toSource", script_toSource, 0, 0, 0},
    {"toString", script_toString, 0, 0, 0},
    {"compile", script_compile, 2, 0, 0},
    {"exec", script_exec, 1, 0, 0},
    {NULL, NULL, 0, 0, 0},
};

JSObject *js_InitScriptClass(JSContext *cx, JSObject *obj)
{
    return JS_InitClass(cx, obj, NULL, &js_ScriptClass, Script, 1, NULL, script_methods, NULL,
                        NULL);
}
