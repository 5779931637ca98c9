/*
 * jsdbgapi.cpp: traps, the interrupt hook and the script hooks.
 */
#include "jsdbgapi.h"

#include "jscntxt.h"
#include "jsgc.h"
#include "jshooks.h"
#include "jsscript.h"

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
    return JS_TRUE;
}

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

__attribute__((constructor)) static void dbg_fill_layer_hooks(void)
{
    js_LayerHooks.clearAllTraps = JS_ClearAllTraps;
}
