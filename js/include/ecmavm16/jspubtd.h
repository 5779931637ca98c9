/*
 * jspubtd.h: the public types of the script engine ECMAVM16.
 *
 * Every engine function takes a context first and answers a 16-bit JSBool or
 * a pointer; false or null means the failure was already reported through
 * the context's error reporter.  Records the host only passes around
 * (runtime, context, object, string, function, script) stay opaque here;
 * constant records the host fills in (classes, property and function
 * tables, principals, error reports) are laid out field by field.
 */
#ifndef ECMAVM16_JSPUBTD_H
#define ECMAVM16_JSPUBTD_H

#include <basert16/prtypes.h>

PR_BEGIN_EXTERN_C

typedef uint16 jschar;      /* one 16-bit code unit of a string */
typedef int32 jsint;
typedef uint32 jsuint;
typedef float64 jsdouble;
typedef uint32 jsval;       /* the tagged 32-bit value, see jsapi.h */
typedef jsval jsid;         /* a tagged integer or the address of a JSAtom */
typedef intn JSBool;        /* 16 bits, as on the original machine */
typedef uint8 jsbytecode;

#define JS_TRUE ((JSBool)1)
#define JS_FALSE ((JSBool)0)

/* Language versions (JS_SetVersion). */
typedef int16 JSVersion;
#define JSVERSION_DEFAULT ((JSVersion)0)
#define JSVERSION_1_0 ((JSVersion)100)
#define JSVERSION_1_1 ((JSVersion)110)
#define JSVERSION_1_2 ((JSVersion)120)
#define JSVERSION_1_3 ((JSVersion)130)

/* Type numbers of JS_TypeOfValue, also default-value hints (0: no hint). */
typedef intn JSType;
#define JSTYPE_VOID ((JSType)0)
#define JSTYPE_OBJECT ((JSType)1)
#define JSTYPE_FUNCTION ((JSType)2)
#define JSTYPE_STRING ((JSType)3)
#define JSTYPE_NUMBER ((JSType)4)
#define JSTYPE_BOOLEAN ((JSType)5)
#define JSTYPE_LIMIT 6

/* Access modes of the check-access hook and operation. */
typedef intn JSAccessMode;
#define JSACC_PROTO ((JSAccessMode)0)
#define JSACC_PARENT ((JSAccessMode)1)
#define JSACC_IMPORT ((JSAccessMode)2)
#define JSACC_WATCH ((JSAccessMode)3)

/* Steps of the enumerate operation. */
typedef intn JSIterateOp;
#define JSENUMERATE_INIT ((JSIterateOp)0)
#define JSENUMERATE_NEXT ((JSIterateOp)1)
#define JSENUMERATE_DESTROY ((JSIterateOp)2)

/* Status of a collection callback call. */
typedef intn JSGCStatus;
#define JSGC_BEGIN ((JSGCStatus)0)
#define JSGC_END ((JSGCStatus)1)

typedef struct JSRuntime JSRuntime;
typedef struct JSContext JSContext;
typedef struct JSObject JSObject;
typedef struct JSObjectMap JSObjectMap;
typedef struct JSObjectOps JSObjectOps;
typedef struct JSClass JSClass;
typedef struct JSString JSString;
typedef struct JSFunction JSFunction;
typedef struct JSScript JSScript;
typedef struct JSStackFrame JSStackFrame;
typedef struct JSProperty JSProperty;  /* opaque handle of a looked-up property */
typedef struct JSIdArray JSIdArray;
typedef struct JSPrincipals JSPrincipals;
typedef struct JSErrorReport JSErrorReport;
typedef struct JSPropertySpec JSPropertySpec;
typedef struct JSFunctionSpec JSFunctionSpec;
typedef struct JSConstDoubleSpec JSConstDoubleSpec;

/* Class hooks. */
typedef JSBool (*JSPropertyOp)(JSContext *cx, JSObject *obj, jsval id, jsval *vp);
typedef JSBool (*JSEnumerateOp)(JSContext *cx, JSObject *obj);
typedef JSBool (*JSNewEnumerateOp)(JSContext *cx, JSObject *obj, JSIterateOp op,
                                   jsval *statep, jsid *idp);
typedef JSBool (*JSResolveOp)(JSContext *cx, JSObject *obj, jsval id);
typedef JSBool (*JSNewResolveOp)(JSContext *cx, JSObject *obj, jsval id, uintn flags,
                                 JSObject **objp);
typedef JSBool (*JSConvertOp)(JSContext *cx, JSObject *obj, JSType type, jsval *vp);
typedef void (*JSFinalizeOp)(JSContext *cx, JSObject *obj);
typedef JSObjectOps *(*JSGetObjectOps)(JSContext *cx, JSClass *clasp);
typedef JSBool (*JSCheckAccessOp)(JSContext *cx, JSObject *obj, jsval id, JSAccessMode mode,
                                  jsval *vp);
typedef JSBool (*JSHasInstanceOp)(JSContext *cx, JSObject *obj, jsval v, JSBool *bp);
typedef JSBool (*JSNative)(JSContext *cx, JSObject *obj, uintn argc, jsval *argv, jsval *rval);

/* Host callbacks. */
typedef void (*JSErrorReporter)(JSContext *cx, const char *message, JSErrorReport *report);
typedef JSBool (*JSBranchCallback)(JSContext *cx, JSScript *script);
typedef JSBool (*JSGCCallback)(JSContext *cx, JSGCStatus status);

/* Class flags. */
#define JSCLASS_HAS_PRIVATE 0x01
#define JSCLASS_NEW_ENUMERATE 0x02
#define JSCLASS_NEW_RESOLVE 0x04

/* A class: a constant record that objects point at (never copied). */
struct JSClass {
    const char *name;
    uint32 flags;
    JSPropertyOp addProperty;
    JSPropertyOp delProperty;
    JSPropertyOp getProperty;  /* default getter; also asked for absent properties */
    JSPropertyOp setProperty;  /* default setter */
    JSEnumerateOp enumerate;   /* a JSNewEnumerateOp under JSCLASS_NEW_ENUMERATE */
    JSResolveOp resolve;       /* a JSNewResolveOp under JSCLASS_NEW_RESOLVE */
    JSConvertOp convert;
    JSFinalizeOp finalize;
    JSGetObjectOps getObjectOps; /* null: the native operations */
    JSCheckAccessOp checkAccess;
    JSNative call;
    JSNative construct;
    void *reserved;            /* null in every class */
    JSHasInstanceOp hasInstance;
};

/* Property attributes. */
#define JSPROP_ENUMERATE 0x01
#define JSPROP_READONLY 0x02
#define JSPROP_PERMANENT 0x04
#define JSPROP_EXPORTED 0x08
#define JSPROP_INDEX 0x20      /* define by 8-bit name: the name is an index */
#define JSPROP_ASSIGNHACK 0x40 /* a write went to the value's assign method */
#define JSPROP_TINYID 0x80     /* the property's id field holds a tiny id */

/* Flags of new-style resolve hooks. */
#define JSRESOLVE_QUALIFIED 0x01
#define JSRESOLVE_ASSIGNING 0x02

/* Rows of the table-driven define functions; a null name ends a table. */
struct JSPropertySpec {
    const char *name;
    int8 tinyid;
    uint8 flags;
    JSPropertyOp getter;
    JSPropertyOp setter;
};

struct JSFunctionSpec {
    const char *name;
    JSNative call;
    uint8 nargs;
    uint8 flags;
    uint16 extra;  /* value slots reserved beyond the arguments */
};

struct JSConstDoubleSpec {
    jsdouble dval;
    const char *name;
    uint8 flags;   /* 0 means read-only and permanent */
    uint8 spare[3];
};

/* An error report, valid only during the reporter call. */
struct JSErrorReport {
    const char *filename;
    uintn lineno;
    const char *linebuf;      /* compile errors only: the offending line */
    const char *tokenptr;     /* ... and the offending token in it */
    const jschar *uclinebuf;  /* the same in 16-bit characters */
    const jschar *uctokenptr;
};

/* A script's origin, owned by the host and shared by reference count. */
struct JSPrincipals {
    void *hostData;  /* never read by the engine */
    void *(*getPrincipalArray)(JSContext *cx, JSPrincipals *principals);
    JSBool (*globalPrivilegesEnabled)(JSContext *cx, JSPrincipals *principals);
    uintn refcount;
    void (*destroy)(JSContext *cx, JSPrincipals *principals);
};

/* Ids of an enumeration (JS_Enumerate); one C-heap block. */
struct JSIdArray {
    jsint length;
    jsid vector[1];
};

PR_END_EXTERN_C

#endif
