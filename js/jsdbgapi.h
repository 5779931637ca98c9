/*
 * jsdbgapi.h: the debugger's traps, interrupt hook and script hooks.
 *
 * A trap replaces one instruction of a script by the trap opcode and keeps
 * the opcode it covered; the interpreter asks JS_HandleTrap what to do when
 * it meets one.  Traps live on the runtime's list until cleared, until
 * their script is destroyed or until the runtime's last context goes.  The
 * interrupt hook is called before every instruction.  Handler answers:
 * JSTRAP_ERROR stops with an error, JSTRAP_CONTINUE runs the instruction,
 * JSTRAP_RETURN returns from the script with the handler's value.
 */
#ifndef ECMAVM16_JSDBGAPI_H
#define ECMAVM16_JSDBGAPI_H

#include "jsopcode.h"
#include "jsprvtd.h"

#define JSTRAP_ERROR 0
#define JSTRAP_CONTINUE 1
#define JSTRAP_RETURN 2

/* One trap (JS_malloc), on the runtime's trap list. */
typedef struct JSTrap {
    PRCList links;
    JSScript *script;
    jsbytecode *pc;
    uint16 op;              /* the opcode the trap covers */
    JSTrapHandler handler;
    jsval closure;          /* the handler's closure; a root "trap->closure" */
} JSTrap;

JS_PUBLIC_API(JSBool) JS_SetTrap(JSContext *cx, JSScript *script, jsbytecode *pc,
                                 JSTrapHandler handler, void *closure);
/* The opcode under the trap at pc, or JSOP_LIMIT (113) without a trap. */
JS_PUBLIC_API(JSOp) JS_GetTrapOpcode(JSContext *cx, JSScript *script, jsbytecode *pc);
JS_PUBLIC_API(void) JS_ClearTrap(JSContext *cx, JSScript *script, jsbytecode *pc,
                                 JSTrapHandler *handlerp, void **closurep);
JS_PUBLIC_API(void) JS_ClearScriptTraps(JSContext *cx, JSScript *script);
JS_PUBLIC_API(void) JS_ClearAllTraps(JSContext *cx);
/* The interpreter's question at a trap: the handler's status; on
 * JSTRAP_CONTINUE *rval holds the covered opcode as an integer value. */
JS_PUBLIC_API(intn) JS_HandleTrap(JSContext *cx, JSScript *script, jsbytecode *pc, jsval *rval);

JS_PUBLIC_API(JSBool) JS_SetInterrupt(JSRuntime *rt, JSTrapHandler handler, void *closure);
JS_PUBLIC_API(JSBool) JS_ClearInterrupt(JSRuntime *rt, JSTrapHandler *handlerp,
                                        void **closurep);

JS_PUBLIC_API(void) JS_SetNewScriptHookProc(JSRuntime *rt, JSNewScriptHook hook,
                                            void *callerdata);
JS_PUBLIC_API(void) JS_SetDestroyScriptHookProc(JSRuntime *rt, JSDestroyScriptHook hook,
                                                void *callerdata);

#endif
