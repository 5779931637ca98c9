/*
 * jsobjectnatives.h: the natives of corvane.javascript.JSObject, a script
 * object as Java sees it (their table is gen/jsobject.tbl).
 *
 * Each native first asks the bridge whether its wrapper is the one the
 * bridge's table pairs with a script object (js_GetWrappedJSObject): a
 * wrapper the bridge forgot or whose field was forged is refused with a
 * corvane.javascript.JSException and no script runs.  The script context
 * is that of the nearest marker frame (Java called from a script), else
 * the one the shell runs scripts in on this thread.  Scripts run with
 * js_JavaErrorReporter installed; a script that fails throws its error
 * into Java (js_JSErrorToJException).  Values cross as the bridge
 * converts them: Java arguments to script values, script results to
 * java.lang.Object.
 */
#ifndef CORVANE_JSOBJECTNATIVES_H
#define CORVANE_JSOBJECTNATIVES_H

#include "beanvm16/jvtypes.h"

extern "C" {
HObject *jso_getMember(HObject *self, HObject *name);
HObject *jso_getSlot(HObject *self, int32 index);
void jso_setMember(HObject *self, HObject *name, HObject *value);
void jso_setSlot(HObject *self, int32 index, HObject *value);
void jso_removeMember(HObject *self, HObject *name);
HObject *jso_call(HObject *self, HObject *name, HObject *args);
HObject *jso_eval(HObject *self, HObject *text);
HObject *jso_toString(HObject *self);
void jso_finalize(HObject *self);
}

/* The static table, for PR_LoadStaticLibrary. */
struct PRStaticSymbol;
extern const PRStaticSymbol jsobjectNatives[];

#endif
