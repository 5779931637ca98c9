/*
 * jsdbgapi.h: the records behind the debugger interface (which is public:
 * ecmavm16/jsfriend.h) and the object layer's and the collector's side of
 * watch points.
 *
 * A trap replaces one instruction of a script by the trap opcode and keeps
 * the opcode it covered; the interpreter asks JS_HandleTrap what to do when
 * it meets one.  Traps live on the runtime's list until cleared, until
 * their script is destroyed or until the runtime's last context goes.  The
 * interrupt hook is called before every instruction.
 *
 * A watch point replaces the setter of one property of a native object by
 * the watch setter, which calls the handler before the saved setter; it
 * holds the property, so a watched property that is deleted comes back
 * with its watch point when it is assigned again.  Watch points live until
 * cleared, until their object is finalized or the last context goes.
 */
#ifndef ECMAVM16_JSDBGAPI_H
#define ECMAVM16_JSDBGAPI_H

#include "jsopcode.h"
#include "jsprvtd.h"

/* One trap (JS_malloc), on the runtime's trap list. */
typedef struct JSTrap {
    PRCList links;
    JSScript *script;
    jsbytecode *pc;
    uint16 op;              /* the opcode the trap covers */
    JSTrapHandler handler;
    jsval closure;          /* the handler's closure; a root "trap->closure" */
} JSTrap;

/* One watch point (JS_malloc), on the runtime's watch-point list.  It is no
 * root: the collector marks its id and closure while its object is marked,
 * and the object's finalization clears it. */
typedef struct JSWatchPoint {
    PRCList links;
    JSObject *object;
    jsval id;               /* as the caller gave it; lives with the object */
    JSScopeProperty *sprop; /* held while the watch point lives */
    JSPropertyOp setter;    /* the property's setter before it was watched */
    JSWatchPointHandler handler;
    jsval closure;          /* the handler's closure; lives with the object */
    int32 nrefs;            /* 1 for the list, plus one while the handler runs */
} JSWatchPoint;

/* The object layer's side of watch points.  js_WatchPointSetter is the
 * setter of every watched property; js_FindWatchPoint answers the property
 * record a watch point on (obj, id) holds, or null (a deleted watched
 * property comes back with it); js_UnwatchedSetter answers the setter
 * sprop had before it was watched, the one a copy of it on an inheriting
 * object takes, since the watch setter serves the watched object alone. */
JS_FRIEND_API(JSBool) js_WatchPointSetter(JSContext *cx, JSObject *obj, jsval id, jsval *vp);
JS_FRIEND_API(JSScopeProperty *) js_FindWatchPoint(JSRuntime *rt, JSObject *obj, jsid id);
JS_FRIEND_API(JSPropertyOp) js_UnwatchedSetter(JSRuntime *rt, JSScopeProperty *sprop);

/* The collector's side: once marking is done, the watch points of objects
 * left unmarked are cleared, in one walk, before those objects are
 * finalized. */
void js_SweepWatchPoints(JSContext *cx);

#endif
