/*
 * jsdbgapi.cpp: the debugger interface: traps, the interrupt hook, watch
 * points, lines, frames, script hooks, evaluation in a frame and property
 * descriptions.
 */
#include "jsdbgapi.h"

#include "jsatom.h"
#include "jscntxt.h"
#include "jsfun.h"
#include "jsgc.h"
#include "jsinterp.h"
#include "jsobj.h"
#include "jsscope.h"
#include "jsscript.h"
#include "jsstr.h"

/* Traps. */

static JSTrap *dbg_find_trap(JSRuntime *rt, JSScript *script, jsbytecode *pc)
{
    for (PRCList *link = rt->trapList.next; link != &rt->trapList; link = link->next) {
        JSTrap *trap = (JSTrap *)link;
        if (trap->script == script && trap->pc == pc)
            return trap;
    }
    return NULL;
}

static void dbg_destroy_trap(JSContext *cx, JSTrap *trap)
{
    PR_REMOVE_AND_INIT_LINK(&trap->links);
    *trap->pc = (jsbytecode)trap->op;
    js_RemoveRoot(cx, &trap->closure);
    JS_free(cx, trap);
}

JSBool JS_SetTrap(JSContext *cx, JSScript *script, jsbytecode *pc, JSTrapHandler handler,
                  void *closure)
{
    JSRuntime *rt = cx->runtime;
    /* Past the code's end only its closing byte lies inside the script. */
    if (pc < script->code || pc > script->code + script->length) {
        JS_ReportError(cx, "trap set outside the script's code");
        return JS_FALSE;
    }
    JSTrap *trap = dbg_find_trap(rt, script, pc);
    if (!trap) {
        trap = (JSTrap *)JS_malloc(cx, sizeof *trap);
        if (!trap)
            return JS_FALSE;
        trap->closure = JSVAL_NULL;
        if (!js_AddRoot(cx, &trap->closure, "trap->closure")) {
            JS_free(cx, trap);
            return JS_FALSE;
        }
        PR_APPEND_LINK(&trap->links, &rt->trapList);
        trap->script = script;
        trap->pc = pc;
        trap->op = *pc;
        *pc = JSOP_TRAP;
    }
    trap->handler = handler;
    trap->closure = (jsval)(prword)closure;
    return JS_TRUE;
}

JSOp JS_GetTrapOpcode(JSContext *cx, JSScript *script, jsbytecode *pc)
{
    JSTrap *trap = dbg_find_trap(cx->runtime, script, pc);
    return trap ? (JSOp)trap->op : JSOP_LIMIT;
}

void JS_ClearTrap(JSContext *cx, JSScript *script, jsbytecode *pc, JSTrapHandler *handlerp,
                  void **closurep)
{
    JSTrap *trap = dbg_find_trap(cx->runtime, script, pc);
    if (handlerp)
        *handlerp = trap ? trap->handler : NULL;
    if (closurep)
        *closurep = trap ? (void *)(prword)trap->closure : NULL;
    if (trap)
        dbg_destroy_trap(cx, trap);
}

void JS_ClearScriptTraps(JSContext *cx, JSScript *script)
{
    JSRuntime *rt = cx->runtime;
    for (PRCList *link = rt->trapList.next, *next; link != &rt->trapList; link = next) {
        next = link->next;
        if (((JSTrap *)link)->script == script)
            dbg_destroy_trap(cx, (JSTrap *)link);
    }
}

void JS_ClearAllTraps(JSContext *cx)
{
    JSRuntime *rt = cx->runtime;
    while (!PR_CLIST_IS_EMPTY(&rt->trapList))
        dbg_destroy_trap(cx, (JSTrap *)rt->trapList.next);
}

intn JS_HandleTrap(JSContext *cx, JSScript *script, jsbytecode *pc, jsval *rval)
{
    JSTrap *trap = dbg_find_trap(cx->runtime, script, pc);
    if (!trap)
        return JSTRAP_ERROR;
    intn status = trap->handler(cx, script, pc, rval, (void *)(prword)trap->closure);
    if (status == JSTRAP_ERROR || status == JSTRAP_RETURN)
        return status;
    /* Any other answer runs the covered instruction: resuming after the
     * trap byte would run the instruction's operands as opcodes. */
    *rval = INT_TO_JSVAL(trap->op);
    return JSTRAP_CONTINUE;
}

JSBool JS_SetInterrupt(JSRuntime *rt, JSTrapHandler handler, void *closure)
{
    rt->interruptHandler = handler;
    rt->interruptHandlerData = closure;
    js_InterpDispatchChanged(rt);
    return JS_TRUE;
}

JSBool JS_ClearInterrupt(JSRuntime *rt, JSTrapHandler *handlerp, void **closurep)
{
    if (handlerp)
        *handlerp = rt->interruptHandler;
    if (closurep)
        *closurep = rt->interruptHandlerData;
    rt->interruptHandler = NULL;
    rt->interruptHandlerData = NULL;
    js_InterpDispatchChanged(rt);
    return JS_TRUE;
}


/* Watch points. */

/* Ids as the callers give them: the same integer, or strings of the same
 * text (an embedding's fresh string names the property its atom does). */
static JSBool dbg_same_id(jsval a, jsval b)
{
    if (a == b)
        return JS_TRUE;
    return JSVAL_IS_STRING(a) && JSVAL_IS_STRING(b) &&
           js_CompareStrings(JSVAL_TO_STRING(a), JSVAL_TO_STRING(b)) == 0;
}

/* The searches go newest first: a script watches a property and then sets
 * it, so a long list is seldom walked far. */
static JSWatchPoint *dbg_find_watch_point(JSRuntime *rt, JSObject *obj, jsval id)
{
    for (PRCList *link = rt->watchPointList.prev; link != &rt->watchPointList;
         link = link->prev) {
        JSWatchPoint *wp = (JSWatchPoint *)link;
        if (wp->object == obj && dbg_same_id(wp->id, id))
            return wp;
    }
    return NULL;
}

/* The watch point holding sprop, or null. */
static JSWatchPoint *dbg_watch_point_of(JSRuntime *rt, JSScopeProperty *sprop)
{
    for (PRCList *link = rt->watchPointList.prev; link != &rt->watchPointList;
         link = link->prev) {
        if (((JSWatchPoint *)link)->sprop == sprop)
            return (JSWatchPoint *)link;
    }
    return NULL;
}

/* Takes a watch point out of the runtime's list, its saved setter back in
 * the property; once out, no setter finds it and no clear drops it again. */
static void dbg_unlink_watch_point(JSWatchPoint *wp)
{
    if (PR_CLIST_IS_EMPTY(&wp->links))
        return;
    wp->sprop->setter = wp->setter;
    PR_REMOVE_AND_INIT_LINK(&wp->links);
}

/* Lets go of one reference; the last unlinks the record, releases the
 * property and frees the record. */
static void dbg_drop_watch_point(JSContext *cx, JSWatchPoint *wp)
{
    if (--wp->nrefs != 0)
        return;
    dbg_unlink_watch_point(wp);
    js_DropScopeProperty(cx, OBJ_SCOPE(wp->object), wp->sprop);
    JS_free(cx, wp);
}

/* Clearing: unlinked at once, so a handler that clears its own watch point
 * and assigns again reaches the property's own setter, and a second clear
 * finds nothing; the record goes when the running setter lets it go. */
static void dbg_clear_watch_point(JSContext *cx, JSWatchPoint *wp)
{
    dbg_unlink_watch_point(wp);
    dbg_drop_watch_point(cx, wp);
}

/* An id value as a property id: integers stay, anything else is interned
 * as a string atom. */
static JSBool dbg_make_id(JSContext *cx, jsval idval, jsid *idp)
{
    if (JSVAL_IS_INT(idval)) {
        *idp = (jsid)idval;
        return JS_TRUE;
    }
    JSAtom *atom = js_StringAtomOfValue(cx, idval);
    if (!atom)
        return JS_FALSE;
    *idp = ATOM_TO_JSID(atom);
    return JS_TRUE;
}

JS_FRIEND_API(JSPropertyOp) js_UnwatchedSetter(JSRuntime *rt, JSScopeProperty *sprop)
{
    if (sprop->setter != js_WatchPointSetter)
        return sprop->setter;
    JSWatchPoint *wp = dbg_watch_point_of(rt, sprop);
    return wp ? wp->setter : sprop->setter;
}

JS_FRIEND_API(JSBool) js_WatchPointSetter(JSContext *cx, JSObject *obj, jsval id, jsval *vp)
{
    JSRuntime *rt = cx->runtime;
    JSWatchPoint *wp = NULL;
    for (PRCList *link = rt->watchPointList.prev; link != &rt->watchPointList;
         link = link->prev) {
        JSWatchPoint *w = (JSWatchPoint *)link;
        if (w->object == obj && w->sprop->id == id) {
            wp = w;
            break;
        }
    }
    if (!wp)
        return JS_FALSE;

    JSScopeProperty *sprop = wp->sprop;
    if (!sprop->symbols) {
        /* Deleted from the object since it was watched: it comes back. */
        jsid propid;
        JSScope *scope = OBJ_SCOPE(obj);
        if (!dbg_make_id(cx, wp->id, &propid) ||
            !OBJ_GET_CLASS(obj)->addProperty(cx, obj, sprop->id, vp) ||
            !scope->ops->add(cx, scope, propid, sprop))
            return JS_FALSE;
    }

    wp->nrefs++;
    jsval name = js_IdToValue(sym_id(sprop->symbols));
    /* The old value is what a read gives: a getter (__proto__, a class's
     * length, RegExp.input) keeps it elsewhere than the slot. */
    jsval old = OBJ_GET_SLOT(obj, sprop->slot);
    JSBool ok = !sprop->getter || sprop->getter == JS_PropertyStub ||
                sprop->getter(cx, obj, sprop->id, &old);
    if (ok)
        ok = wp->handler(cx, obj, name, old, vp, (void *)(prword)wp->closure);
    if (ok)
        ok = wp->setter(cx, obj, id, vp);
    dbg_drop_watch_point(cx, wp);
    return ok;
}

/* The property for id on obj itself, moved there from a prototype or made
 * undefined when it is nowhere; null after a reported failure. */
static JSScopeProperty *dbg_own_property(JSContext *cx, JSObject *obj, jsid id, jsval idval)
{
    JSObject *holder;
    JSProperty *prop;
    if (!js_LookupProperty(cx, obj, id, &holder, &prop))
        return NULL;
    if (prop && holder == obj)
        return js_UnshareScopeProperty(cx, OBJ_SCOPE(obj), (JSScopeProperty *)prop);

    jsval value = JSVAL_VOID;
    JSPropertyOp getter = NULL, setter = NULL;
    uintn attrs = 0;
    jsval shortid = JSVAL_VOID;
    if (prop) {
        JSBool ok = JS_TRUE;
        if (OBJ_IS_NATIVE(holder)) {
            JSScopeProperty *protoprop = (JSScopeProperty *)prop;
            value = OBJ_GET_SLOT(holder, protoprop->slot);
            getter = protoprop->getter;
            setter = js_UnwatchedSetter(cx->runtime, protoprop);
            attrs = protoprop->attrs;
            shortid = protoprop->id;
            /* A getter keeps the value elsewhere (__proto__ in the object's
             * own slot): the copy's slot starts with what obj reads now, so
             * the handler's old value is the property's. */
            if (getter && getter != JS_PropertyStub)
                ok = getter(cx, obj, shortid, &value);
        } else {
            ok = OBJ_GET_PROPERTY(cx, holder, id, &value) &&
                 OBJ_GET_ATTRIBUTES(cx, holder, id, prop, &attrs);
            attrs &= ~JSPROP_TINYID;
        }
        OBJ_DROP_PROPERTY(cx, holder, prop);
        if (!ok)
            return NULL;
    } else {
        JSWatchPoint *wp = dbg_find_watch_point(cx->runtime, obj, idval);
        if (wp)
            return wp->sprop;
    }
    if (!js_DefineProperty(cx, obj, id, value, getter, setter, attrs, &prop))
        return NULL;
    /* The copy keeps the tiny id its getter and setter take for the slot
     * or field they serve, as an assignment's copy does. */
    JSScopeProperty *sprop = (JSScopeProperty *)prop;
    if (attrs & JSPROP_TINYID)
        sprop->id = shortid;
    return sprop;
}

JSBool JS_SetWatchPoint(JSContext *cx, JSObject *obj, jsval id, JSWatchPointHandler handler,
                        void *closure)
{
    if (!OBJ_IS_NATIVE(obj)) {
        JS_ReportError(cx, "can't watch non-native objects of class %s",
                       OBJ_GET_CLASS(obj)->name);
        return JS_FALSE;
    }
    jsid propid;
    if (!dbg_make_id(cx, id, &propid))
        return JS_FALSE;
    JSScopeProperty *sprop = dbg_own_property(cx, obj, propid, id);
    if (!sprop)
        return JS_FALSE;

    /* A property whose setter is not the watch setter has no watch point. */
    JSRuntime *rt = cx->runtime;
    JSWatchPoint *wp =
        sprop->setter == js_WatchPointSetter ? dbg_find_watch_point(rt, obj, id) : NULL;
    if (!wp) {
        wp = (JSWatchPoint *)JS_malloc(cx, sizeof *wp);
        if (!wp)
            return JS_FALSE;
        wp->id = id;
        wp->closure = JSVAL_NULL;
        wp->object = obj;
        PR_APPEND_LINK(&wp->links, &rt->watchPointList);
        wp->sprop = js_HoldScopeProperty(cx, OBJ_SCOPE(obj), sprop);
        wp->setter = sprop->setter;
        js_ScopePropertyChanging(sprop);
        sprop->setter = js_WatchPointSetter;
        wp->nrefs = 1;
    }
    wp->handler = handler;
    wp->closure = (jsval)(prword)closure;
    return JS_TRUE;
}

void JS_ClearWatchPoint(JSContext *cx, JSObject *obj, jsval id, JSWatchPointHandler *handlerp,
                        void **closurep)
{
    JSWatchPoint *wp = dbg_find_watch_point(cx->runtime, obj, id);
    if (handlerp)
        *handlerp = wp ? wp->handler : NULL;
    if (closurep)
        *closurep = wp ? (void *)(prword)wp->closure : NULL;
    if (wp)
        dbg_clear_watch_point(cx, wp);
}

/* Lets go of every watch point that drop answers true for. */
template <typename Drop>
static void dbg_drop_watch_points_if(JSContext *cx, Drop drop)
{
    JSRuntime *rt = cx->runtime;
    for (PRCList *link = rt->watchPointList.next, *next; link != &rt->watchPointList;
         link = next) {
        next = link->next;
        if (drop((JSWatchPoint *)link))
            dbg_clear_watch_point(cx, (JSWatchPoint *)link);
    }
}

void JS_ClearWatchPointsForObject(JSContext *cx, JSObject *obj)
{
    dbg_drop_watch_points_if(cx, [obj](JSWatchPoint *wp) { return wp->object == obj; });
}

void JS_ClearAllWatchPoints(JSContext *cx)
{
    dbg_drop_watch_points_if(cx, [](JSWatchPoint *) { return true; });
}

void js_SweepWatchPoints(JSContext *cx)
{
    JSRuntime *rt = cx->runtime;
    dbg_drop_watch_points_if(cx, [rt](JSWatchPoint *wp) {
        uint8 *flagp = js_GetGCThingFlags(rt, wp->object);
        return flagp && !(*flagp & GCF_MARK);
    });
}

JS_FRIEND_API(JSScopeProperty *) js_FindWatchPoint(JSRuntime *rt, JSObject *obj, jsid id)
{
    JSWatchPoint *wp = dbg_find_watch_point(rt, obj, js_IdToValue(id));
    return wp ? wp->sprop : NULL;
}

/* Lines and scripts. */

uintn JS_PCToLineNumber(JSContext *, JSScript *script, jsbytecode *pc)
{
    return js_PCToLineNumber(script, pc);
}

jsbytecode *JS_LineNumberToPC(JSContext *, JSScript *script, uintn lineno)
{
    return js_LineNumberToPC(script, lineno);
}

uintn JS_GetScriptLineExtent(JSContext *, JSScript *script)
{
    return js_GetScriptLineExtent(script);
}

JSScript *JS_GetFunctionScript(JSContext *, JSFunction *fun)
{
    return fun->script;
}

JSPrincipals *JS_GetScriptPrincipals(JSContext *, JSScript *script)
{
    return script->principals;
}

const char *JS_GetScriptFilename(JSContext *, JSScript *script)
{
    return script->filename;
}

void **js_GetScriptBridgeSlot(JSScript *script)
{
    return &script->bridgeSlot;
}

uintn JS_GetScriptBaseLineNumber(JSContext *, JSScript *script)
{
    return script->lineno;
}

/* Frames. */

JSStackFrame *JS_FrameIterator(JSContext *cx, JSStackFrame **iteratorp)
{
    *iteratorp = *iteratorp ? (*iteratorp)->down : cx->fp;
    return *iteratorp;
}

JSScript *JS_GetFrameScript(JSContext *, JSStackFrame *fp)
{
    return fp->script;
}

jsbytecode *JS_GetFramePC(JSContext *, JSStackFrame *fp)
{
    return fp->pc;
}

JSFunction *JS_GetFrameFunction(JSContext *, JSStackFrame *fp)
{
    return fp->fun;
}

JSObject *JS_GetFrameThis(JSContext *, JSStackFrame *fp)
{
    return fp->thisp;
}

JSObject *JS_GetFrameObject(JSContext *cx, JSStackFrame *fp)
{
    JSObject *chain = js_FrameScopeChain(cx, fp);
    js_ExposeCallObjects(cx, chain);
    return chain;
}

JSBool JS_IsNativeFrame(JSContext *, JSStackFrame *fp)
{
    return fp->fun && fp->fun->call;
}

void *JS_GetFrameAnnotation(JSContext *cx, JSStackFrame *fp)
{
    JSPrincipals *principals = fp->script ? fp->script->principals : NULL;
    if (fp->annotation && principals && principals->globalPrivilegesEnabled &&
        principals->globalPrivilegesEnabled(cx, principals))
        return fp->annotation;
    return NULL;
}

void JS_SetFrameAnnotation(JSContext *, JSStackFrame *fp, void *annotation)
{
    fp->annotation = annotation;
}

void *js_GetRawFrameAnnotation(JSStackFrame *fp)
{
    return fp->annotation;
}

void *JS_GetFramePrincipalArray(JSContext *cx, JSStackFrame *fp)
{
    JSPrincipals *principals = fp->script ? fp->script->principals : NULL;
    if (!principals || !principals->getPrincipalArray)
        return NULL;
    return principals->getPrincipalArray(cx, principals);
}

/* Script hooks. */

void JS_SetNewScriptHookProc(JSRuntime *rt, JSNewScriptHook hook, void *callerdata)
{
    rt->newScriptHook = hook;
    rt->newScriptHookData = callerdata;
}

void JS_SetDestroyScriptHookProc(JSRuntime *rt, JSDestroyScriptHook hook, void *callerdata)
{
    rt->destroyScriptHook = hook;
    rt->destroyScriptHookData = callerdata;
}

/* Evaluation in a frame. */

JSBool JS_EvaluateInStackFrame(JSContext *cx, JSStackFrame *fp, const char *bytes,
                               uint16 length, const char *filename, uintn lineno, jsval *rval)
{
    JSPrincipals *principals = fp->script ? fp->script->principals : NULL;
    if (!js_FrameScopeChain(cx, fp) && fp->scopeChain)
        return JS_FALSE;
    js_ExposeCallObjects(cx, fp->scopeChain);
    JSScript *script = JS_CompileScriptForPrincipals(cx, fp->scopeChain, principals, bytes,
                                                     length, filename, lineno);
    if (!script)
        return JS_FALSE;
    JSBool ok = js_Execute(cx, fp->scopeChain, script, fp->fun, fp, 1, rval);
    JS_DestroyScript(cx, script);
    return ok;
}

/* Property descriptions. */

/* The properties of obj's own map: none while it shares its prototype's,
 * whose properties and slot count belong to the prototype. */
static JSScopeProperty *dbg_first_property(JSObject *obj)
{
    if (!MAP_IS_SCOPE(obj->map) || OBJ_SCOPE(obj)->object != obj)
        return NULL;
    return OBJ_SCOPE(obj)->props;
}

/* Gives the elements of obj's own element run their records, so that a
 * walk of its properties sees them; false after a report. */
static JSBool dbg_spread_run(JSContext *cx, JSObject *obj)
{
    JSScope *scope = OBJ_SCOPE(obj);
    return !MAP_IS_SCOPE(obj->map) || scope->object != obj || !scope->run ||
           js_SpreadElementRun(cx, scope);
}

JSScopeProperty *JS_PropertyIterator(JSContext *cx, JSObject *obj, JSScopeProperty **iteratorp)
{
    if (*iteratorp)
        *iteratorp = (*iteratorp)->next;
    else
        *iteratorp = dbg_spread_run(cx, obj) ? dbg_first_property(obj) : NULL;
    return *iteratorp;
}

JSBool JS_GetPropertyDesc(JSContext *, JSObject *obj, JSScopeProperty *sprop,
                          JSPropertyDesc *pd)
{
    JSSymbol *sym = sprop->symbols;
    pd->id = sym ? js_IdToValue(sym_id(sym)) : JSVAL_VOID;
    pd->value = OBJ_GET_SLOT(obj, sprop->slot);
    pd->flags = (uint8)(sprop->attrs & (JSPROP_ENUMERATE | JSPROP_READONLY | JSPROP_PERMANENT));
    if (sprop->getter == js_GetVariableProperty)
        pd->flags |= JSPD_VARIABLE;
    else if (sprop->getter == js_GetArgumentProperty)
        pd->flags |= JSPD_ARGUMENT;
    pd->spare = 0;
    pd->slot = (pd->flags & (JSPD_ARGUMENT | JSPD_VARIABLE)) ? (uint16)JSVAL_TO_INT(sprop->id) : 0;
    pd->alias = JSVAL_VOID;
    if (sym && sym->next && !(pd->flags & (JSPD_ARGUMENT | JSPD_VARIABLE))) {
        pd->alias = js_IdToValue(sym_id(sym->next));
        pd->flags |= JSPD_ALIAS;
    }
    return JS_TRUE;
}

JSBool JS_GetPropertyDescArray(JSContext *cx, JSObject *obj, JSPropertyDescArray *pda)
{
    pda->length = 0;
    pda->array = NULL;
    if (!OBJ_GET_CLASS(obj)->enumerate(cx, obj))
        return JS_FALSE;
    if (!dbg_spread_run(cx, obj))
        return JS_FALSE;
    JSScopeProperty *sprop = dbg_first_property(obj);
    if (!sprop)
        return JS_TRUE;
    uint32 n = obj->map->freeslot;
    JSPropertyDesc *pd = (JSPropertyDesc *)JS_malloc(cx, n * sizeof *pd);
    if (!pd)
        return JS_FALSE;
    pda->array = pd;
    for (uint32 i = 0; sprop && i < n; sprop = sprop->next, i++) {
        pd[i].id = pd[i].value = JSVAL_VOID;
        if (!js_AddRoot(cx, &pd[i].id, NULL) || !js_AddRoot(cx, &pd[i].value, NULL)) {
            js_RemoveRoot(cx, &pd[i].id);
            JS_PutPropertyDescArray(cx, pda);
            return JS_FALSE;
        }
        JS_GetPropertyDesc(cx, obj, sprop, &pd[i]);
        pda->length = i + 1;
        if ((pd[i].flags & JSPD_ALIAS) && !js_AddRoot(cx, &pd[i].alias, NULL)) {
            pd[i].flags &= ~JSPD_ALIAS;
            JS_PutPropertyDescArray(cx, pda);
            return JS_FALSE;
        }
    }
    return JS_TRUE;
}

void JS_PutPropertyDescArray(JSContext *cx, JSPropertyDescArray *pda)
{
    for (uint32 i = 0; i < pda->length; i++) {
        js_RemoveRoot(cx, &pda->array[i].id);
        js_RemoveRoot(cx, &pda->array[i].value);
        if (pda->array[i].flags & JSPD_ALIAS)
            js_RemoveRoot(cx, &pda->array[i].alias);
    }
    JS_free(cx, pda->array);
    pda->length = 0;
    pda->array = NULL;
}

