/*
 * jsprvtd.h: the engine's internal types, shared by every module of the
 * core and of the standard classes.
 *
 * Internal functions have C++ linkage and stay inside the library, except
 * the js_ functions marked JS_FRIEND_API (ecmavm16/jsfriend.h): those are
 * the internals that the script-Java bridge, the debugger and the engine's
 * own tests reach.
 */
#ifndef ECMAVM16_JSPRVTD_H
#define ECMAVM16_JSPRVTD_H

#include <basert16/prclist.h>
#include <ecmavm16/jsapi.h>
#include <ecmavm16/jsfriend.h>

typedef struct JSAtom JSAtom;
typedef struct JSAtomState JSAtomState;
typedef struct JSAtomList JSAtomList;
typedef struct JSAtomVector JSAtomVector;
typedef struct JSAtomChunk JSAtomChunk;
typedef struct JSAtomListEntry JSAtomListEntry;
typedef struct JSAtomMap JSAtomMap;
typedef struct JSScope JSScope;
typedef struct JSScopeOps JSScopeOps;
typedef struct JSElementRun JSElementRun;
typedef struct JSLayoutLinks JSLayoutLinks;
typedef struct JSSymbol JSSymbol;
typedef struct JSRegExpStatics JSRegExpStatics;
typedef struct JSRegExpMemo JSRegExpMemo;
typedef struct JSSharpObjectMap JSSharpObjectMap;
typedef struct JSResolving JSResolving;
typedef struct JSCompiling JSCompiling;
typedef struct JSPropertyCache JSPropertyCache;
typedef struct JSValueVector JSValueVector;

#endif
