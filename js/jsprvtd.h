/*
 * jsprvtd.h: the engine's internal types, shared by every module of the
 * core and of the standard classes.
 *
 * Internal functions have C++ linkage and stay inside the library, except
 * the js_ functions marked JS_FRIEND_API: those are the internals that the
 * script-Java bridge, the debugger and the engine's own tests reach.
 */
#ifndef ECMAVM16_JSPRVTD_H
#define ECMAVM16_JSPRVTD_H

#include <basert16/prclist.h>
#include <ecmavm16/jsapi.h>

#define JS_FRIEND_API(t) PR_PUBLIC_API(t)
#define JS_FRIEND_DATA(t) PR_PUBLIC_DATA(t)

typedef struct JSAtom JSAtom;
typedef struct JSAtomState JSAtomState;
typedef struct JSAtomList JSAtomList;
typedef struct JSAtomListEntry JSAtomListEntry;
typedef struct JSAtomMap JSAtomMap;
typedef struct JSScope JSScope;
typedef struct JSScopeOps JSScopeOps;
typedef struct JSScopeProperty JSScopeProperty;
typedef struct JSSymbol JSSymbol;
typedef struct JSRegExpStatics JSRegExpStatics;
typedef struct JSRegExpMemo JSRegExpMemo;
typedef struct JSSharpObjectMap JSSharpObjectMap;
typedef struct JSResolving JSResolving;
typedef struct JSCompiling JSCompiling;
typedef struct JSPropertyCache JSPropertyCache;
typedef struct JSInterpreterHooks JSInterpreterHooks;
typedef struct JSValueVector JSValueVector;

/* Debugger hooks kept in the runtime (installed by the debugger interface). */
typedef intn (*JSTrapHandler)(JSContext *cx, JSScript *script, jsbytecode *pc, jsval *rval,
                              void *closure);
typedef void (*JSNewScriptHook)(JSContext *cx, const char *filename, uintn lineno,
                                JSScript *script, JSFunction *fun, void *closure);
typedef void (*JSDestroyScriptHook)(JSContext *cx, JSScript *script, void *closure);

#endif
