/*
 * jscntxt.cpp: runtime contexts, the context list and error reporting.
 */
#include "jscntxt.h"

#include <string.h>

#include <basert16/prgc.h>
#include <basert16/prhost.h>
#include <basert16/prprf.h>
#include <basert16/prthread.h>

#include "jsdbgapi.h"
#include "jsdecomp.h"
#include "jsgc.h"
#include "jsinterp.h"
#include "jsscope.h"
#include "jsobj.h"
#include "jsscan.h"
#include "jsscript.h"
#include "jsstdinit.h"

JSInterpreterHooks *js_InterpreterHooks;

JSContext *js_NewContext(JSRuntime *rt, uint16 stackChunkSize)
{
    JSContext *cx = (JSContext *)rt_malloc(sizeof(JSContext));
    if (!cx)
        return NULL;
    memset(cx, 0, sizeof *cx);
    cx->runtime = rt;
    cx->version = JSVERSION_DEFAULT;
    cx->jsop_eq = JSOP_EQ;
    cx->jsop_ne = JSOP_NE;
    /* The pools come first: a collection run while the atoms are made
     * keeps its records in the temp pool. */
    PR_InitArenaPool(&cx->stackPool, "stack", stackChunkSize, sizeof(jsval));
    PR_InitArenaPool(&cx->codePool, "code", 1024, 1);
    PR_InitArenaPool(&cx->tempPool, "temp", 1024, 8);

    if (PR_CLIST_IS_EMPTY(&rt->contextList)) {
        if (!js_InitAtomState(cx, &rt->atomState) ||
            !js_InitScanner(cx)) {
            if (rt->atomState.table)
                js_DestroyAtomState(cx, &rt->atomState);
            PR_FinishArenaPool(&cx->tempPool);
            rt_free(cx);
            return NULL;
        }
    }
    PR_APPEND_LINK(&cx->links, &rt->contextList);

    if (!js_InitRegExpStatics(cx, &cx->regExpStatics)) {
        js_DestroyContext(cx);
        return NULL;
    }
    return cx;
}

void js_DestroyContext(JSContext *cx)
{
    JSRuntime *rt = cx->runtime;

    PR_REMOVE_AND_INIT_LINK(&cx->links);
    JSBool last = PR_CLIST_IS_EMPTY(&rt->contextList);

    if (js_InterpreterHooks && js_InterpreterHooks->destroyContext)
        js_InterpreterHooks->destroyContext(cx);

    if (last) {
        js_UnpinAllAtoms(&rt->atomState);
        js_UnlockGCThing(cx, rt->jsNaN);
        js_UnlockGCThing(cx, rt->jsNegativeInfinity);
        js_UnlockGCThing(cx, rt->jsPositiveInfinity);
        js_UnlockGCThing(cx, rt->emptyString);
        rt->jsNaN = rt->jsNegativeInfinity = rt->jsPositiveInfinity = NULL;
        rt->emptyString = NULL;
        JS_ClearAllTraps(cx);
        JS_ClearAllWatchPoints(cx);
        js_DropArrayLayouts(cx);
        js_DropPlainLayouts(cx);
    }

    js_FreeRegExpStatics(cx, &cx->regExpStatics);
    js_FreeRegExpMemo(cx);

    /* Finalizers unlock things (a RegExp its source string) that only a
     * later collection can take; with the last context there is none, so
     * its collection repeats for as long as it frees anything. */
    uint32 heldBytes;
    do {
        heldBytes = rt->gcBytes;
        js_ForceGC(cx);
    } while (last && rt->gcBytes < heldBytes);

    if (last)
        js_DestroyAtomState(cx, &rt->atomState);

    PR_FinishArenaPool(&cx->stackPool);
    PR_FinishArenaPool(&cx->codePool);
    PR_FinishArenaPool(&cx->tempPool);
    rt_free(cx->lastMessage);
    rt_free(cx);
}

JSContext *js_ContextIterator(JSRuntime *rt, JSContext **iterp)
{
    PRCList *link = *iterp ? (*iterp)->links.next : rt->contextList.next;
    if (link == &rt->contextList)
        return NULL;
    /* The list links are the context's first field. */
    JSContext *cx = (JSContext *)link;
    *iterp = cx;
    return cx;
}

/* The place of a report: the innermost of the compile under way and the
 * scripted frames.  A native reporting (concat, join, a regexp compile)
 * runs in a frame of its own without a script, so its place is the script
 * that called it.  False when no script runs and none is being compiled. */
static JSBool cx_report_place(JSContext *cx, JSErrorReport *report)
{
    JSCompiling *compiling = cx->compiling;
    for (JSStackFrame *fp = cx->fp;; fp = fp->down) {
        if (compiling && fp == compiling->fp) {
            report->filename = compiling->ts->filename;
            report->lineno = compiling->ts->lineno;
            return JS_TRUE;
        }
        if (!fp)
            return JS_FALSE;
        if (fp->script && fp->pc) {
            report->filename = fp->script->filename;
            report->lineno = js_PCToLineNumber(fp->script, fp->pc);
            return JS_TRUE;
        }
    }
}

void js_ReportErrorWithArgs(JSContext *cx, const char *format, va_list ap)
{
    JSErrorReport report;
    memset(&report, 0, sizeof report);
    JSErrorReport *reportp = cx_report_place(cx, &report) ? &report : NULL;

    char *message = PR_vsmprintf(format, ap);
    if (!message) {
        /* The heap is exhausted: that is the error to report. */
        js_ReportErrorAgain(cx, "out of memory", reportp);
        return;
    }
    js_ReportErrorAgain(cx, message, reportp);
    rt_free(message);
}

void js_ReportErrorAgain(JSContext *cx, const char *message, JSErrorReport *report)
{
    if (!message)
        return;
    rt_free(cx->lastMessage);
    /*
     * The copy is made without JS_strdup: a failure there would report
     * "out of memory" through this very function and recurse.  When no copy
     * can be made (the heap is exhausted) the message is reported as it is
     * and not kept.
     */
    cx->lastMessage = rt_strdup(message);
    if (cx->lastMessage)
        message = cx->lastMessage;
    if (cx->errorReporter)
        cx->errorReporter(cx, message, report);
}

void js_ReportIsNotDefined(JSContext *cx, const char *name)
{
    JS_ReportError(cx, "%s is not defined", name);
}

void js_ReportOverRecursed(JSContext *cx)
{
    cx->overRecursed = JS_TRUE;
    JS_ReportError(cx, "too much recursion");
}

void js_SetInterpreterHooks(JSInterpreterHooks *hooks)
{
    js_InterpreterHooks = hooks;
}

void **js_GetJavaErrorList(JSContext *cx)
{
    return &cx->javaErrors;
}

void js_ReportValueError(JSContext *cx, const char *format, jsval v)
{
    JSString *text = js_DecompileValueGenerator(cx, v, NULL);
    if (text)
        JS_ReportError(cx, format, JS_GetStringBytes(text));
}

prword js_StackLimit(prword here, uint32 budget)
{
    if (PR_Initialized()) {
        PRThread *thread = PR_CurrentThread();
        int32 left = thread ? PR_StackSpaceLeft(thread) - (int32)JS_STACK_RESERVE : (int32)budget;
        if (left < (int32)budget)
            budget = left > 0 ? (uint32)left : 0;
    }
    return here > budget ? here - budget : 1;
}
