/*
 * jsiter.cpp: the for-in step and its iterator class, sharp variables,
 * export and import.
 */
#include "jsiter.h"

#include "jscntxt.h"
#include "jsfun.h"
#include "jsinterp.h"
#include "jsnum.h"
#include "jsobj.h"
#include "jsscope.h"
#include "jsstdinit.h"
#include "jsstr.h"

// Carries out one for-in step at a time, records and reads sharp variables, and marks or copies
// exported properties. js_ForInStep makes the iterator on a loop's first step and stores it in the
// caller's state slot; NextId then advances it, and StartEnumeration moves it to the next
// prototype. The finalizer below ends an enumeration that a loop left unfinished. Export and
// import meet in the JSPROP_EXPORTED attribute: MarkExported sets it, and js_ImportProperties
// requires it before ImportProperty copies a value. Functions returning JSBool answer false on
// failure, while running out of ids is success with *foundp false.
void js_FinalizePropertyIterator(JSContext *cx, JSObject *obj)
{
    // Balances the increment js_ForInStep makes for a new iterator, so it must come before the
    // early return, which finished iterators take too.
    cx->runtime->gcIterators--;
    jsval state = OBJ_GET_SLOT(obj, JSSLOT_ITER_STATE);
    JSObject *parent = OBJ_GET_PARENT(obj);
    // A null state means the walk ended or never began, so there is no enumeration to destroy.
    if (state == JSVAL_NULL || JSVAL_IS_VOID(state) || !parent)
        return;
    /* A loop left early leaves its state to here; the collector finalizes
     * iterators before anything else, so the parent is still whole even
     * when it dies in the same collection. */
    OBJ_ENUMERATE(cx, parent, JSENUMERATE_DESTROY, &state, NULL);
    OBJ_SET_SLOT(obj, JSSLOT_ITER_STATE, JSVAL_NULL);
}

JSClass js_PropertyIteratorClass = {
    "PropertyIterator", 0, JS_PropertyStub, JS_PropertyStub, JS_PropertyStub, JS_PropertyStub,
    JS_EnumerateStub, JS_ResolveStub, JS_ConvertStub, js_FinalizePropertyIterator, NULL, NULL,
    NULL, NULL, NULL, NULL,
};

/* Starts the enumeration of obj for the iterator. */
static JSBool StartEnumeration(JSContext *cx, JSObject *iter, JSObject *obj)
{
    jsval state = JSVAL_NULL;
    JSBool ok = OBJ_ENUMERATE(cx, obj, JSENUMERATE_INIT, &state, NULL);
    // The state is stored even on failure, but the parent changes only on success; state and
    // parent together say where the walk stands, and NextId rereads both each time round.
    OBJ_SET_SLOT(iter, JSSLOT_ITER_STATE, state);
    if (ok)
        OBJ_SET_SLOT(iter, JSSLOT_PARENT, OBJECT_TO_JSVAL(obj));
    return ok;
}

/* The next id of the walk from iterobj down its prototypes, skipping ids a
 * nearer object shadows; false in *foundp at the end. */
static JSBool NextId(JSContext *cx, JSObject *iter, JSObject *iterobj, jsid *idp, JSBool *foundp)
{
    for (;;) {
        JSObject *obj = OBJ_GET_PARENT(iter);
        jsval state = OBJ_GET_SLOT(iter, JSSLOT_ITER_STATE);
        jsid id = JSVAL_VOID;
        if (!js_NextNativeId(obj, state, &id)) {
            OBJ_ENUMERATE(cx, obj, JSENUMERATE_NEXT, &state, &id);
            // Only this general path rewrites the slot, because the enumerate hook gets the state
            // by address and may replace it, with null at the end of the object.
            OBJ_SET_SLOT(iter, JSSLOT_ITER_STATE, state);
        }
        if (state == JSVAL_NULL) {
            JSObject *proto = OBJ_GET_PROTO(obj);
            if (!proto) {
                *foundp = JS_FALSE;
                return JS_TRUE;
            }
            // Moves the iterator itself on to the prototype; the next round then reads its new
            // parent and state.
            if (!StartEnumeration(cx, iter, proto))
                return JS_FALSE;
            continue;
        }
        // Ids of the first object cannot be shadowed and skip this lookup. For an object with x
        // whose prototype has x and y, the prototype's x is looked up from iterobj, found on the
        // nearer object and passed over; y is found on the prototype itself and comes out.
        if (obj != iterobj) {
            JSObject *pobj;
            JSProperty *prop;
            if (!OBJ_LOOKUP_PROPERTY(cx, iterobj, id, &pobj, &prop))
                return JS_FALSE;
            if (prop) {
                // The property is released before the holder is compared, so both outcomes leave
                // nothing held.
                OBJ_DROP_PROPERTY(cx, pobj, prop);
                if (pobj != obj)
                    continue;
            }
        }
        *idp = id;
        *foundp = JS_TRUE;
        return JS_TRUE;
    }
}

JSBool js_ForInStep(JSContext *cx, jsval *statep, jsval iterval, JSBool convert, jsval base,
                    JSObject **objp, jsval *vp, JSBool *foundp)
{
    *objp = NULL;
    *foundp = JS_FALSE;
    JSObject *iterobj;
    if (convert) {
        if (!js_ValueToObject(cx, iterval, &iterobj))
            return JS_FALSE;
    } else {
        iterobj = JSVAL_IS_OBJECT(iterval) ? JSVAL_TO_OBJECT(iterval) : NULL;
    }
    // Looping over null is no error: it ends at once and makes no iterator.
    if (!iterobj)
        return JS_TRUE;

    JSObject *iter;
    if (JSVAL_IS_VOID(*statep)) {
        iter = js_NewObject(cx, &js_PropertyIteratorClass, NULL, NULL);
        if (!iter)
            return JS_FALSE;
        cx->runtime->gcIterators++;
        // Null tells the finalizer there is nothing to destroy until StartEnumeration stores a
        // real state.
        OBJ_SET_SLOT(iter, JSSLOT_ITER_STATE, JSVAL_NULL);
        *statep = OBJECT_TO_JSVAL(iter);
        // The iterator is already in *statep here, so the loop's operand slot keeps it reachable
        // while the enumeration starts.
        if (!StartEnumeration(cx, iter, iterobj))
            return JS_FALSE;
    } else {
        iter = JSVAL_TO_OBJECT(*statep);
    }

    jsid nextid;
    JSBool found;
    if (!NextId(cx, iter, iterobj, &nextid, &found))
        return JS_FALSE;
    if (!found)
        return JS_TRUE;

    // The base is converted only once an id is in hand, so a loop that yields nothing never fails
    // over its base.
    JSObject *target = JSVAL_IS_PRIMITIVE(base) ? js_ValueToNonNullObject(cx, base)
                                                : JSVAL_TO_OBJECT(base);
    if (!target)
        return JS_FALSE;
    if (JSID_IS_ATOM(nextid)) {
        /* The loop's body most likely reads o[p] with it next. */
        JSAtom *atom = JSID_TO_ATOM(nextid);
        *vp = ATOM_KEY(atom);
        if (JSVAL_IS_STRING(*vp))
            cx->runtime->atomState.lastAtomized = atom;
    } else if (cx->version >= JSVERSION_1_2) {
        *vp = nextid;
    } else {
        // Versions before 1.2 give the script an index as a string: id 3 arrives as "3", where
        // later ones pass the integer 3.
        JSString *str = js_NumberToString(cx, (jsdouble)JSVAL_TO_INT(nextid));
        if (!str)
            return JS_FALSE;
        *vp = STRING_TO_JSVAL(str);
    }
    *objp = target;
    *foundp = JS_TRUE;
    return JS_TRUE;
}

/* Sharp variables. */

JSBool js_DefineSharp(JSContext *cx, JSStackFrame *fp, uintn n, jsval v)
{
    // The array is made at the frame's first definition and shared by the later ones, with n as
    // the index.
    if (!fp->sharpArray) {
        JSObject *array = js_NewArrayObject(cx, 0, NULL);
        if (!array)
            return JS_FALSE;
        fp->sharpArray = array;
    }
    if (JSVAL_IS_PRIMITIVE(v)) {
        JS_ReportError(cx, "invalid sharp variable definition #%u=", (unsigned)n);
        return JS_FALSE;
    }
    return OBJ_SET_PROPERTY(cx, fp->sharpArray, INT_TO_JSVAL(n), &v);
}

JSBool js_UseSharp(JSContext *cx, JSStackFrame *fp, uintn n, jsval *vp)
{
    // Starting from undefined lets a frame without an array and a number never defined end in the
    // same report.
    jsval v = JSVAL_VOID;
    if (fp->sharpArray && !OBJ_GET_PROPERTY(cx, fp->sharpArray, INT_TO_JSVAL(n), &v))
        return JS_FALSE;
    if (!JSVAL_IS_OBJECT(v)) {
        JS_ReportError(cx, "invalid sharp variable use #%u#", (unsigned)n);
        return JS_FALSE;
    }
    *vp = v;
    return JS_TRUE;
}

/* Export. */

/* Adds the exported bit to a property found on obj. */
static JSBool MarkExported(JSContext *cx, jsid id, JSObject *pobj, JSProperty *prop)
{
    // Takes over the property the caller's lookup returned and drops it whether or not the change
    // succeeds, so callers must not use prop afterwards. The attributes are read first so that the
    // other bits survive.
    uintn attrs;
    JSBool ok = OBJ_GET_ATTRIBUTES(cx, pobj, id, prop, &attrs);
    if (ok) {
        attrs |= JSPROP_EXPORTED;
        ok = OBJ_SET_ATTRIBUTES(cx, pobj, id, prop, &attrs);
    }
    OBJ_DROP_PROPERTY(cx, pobj, prop);
    return ok;
}

/* The variables object of the running code (there is one whenever a
 * frame runs). */
static JSObject *VariablesObject(JSContext *cx)
{
    JSFunction *fun;
    return js_FindVariableScope(cx, &fun);
}

JSBool js_ExportName(JSContext *cx, JSAtom *atom, JSObject **objp)
{
    JSObject *obj = VariablesObject(cx);
    if (!obj)
        return JS_FALSE;
    *objp = obj;
    jsid id = ATOM_TO_JSID(atom);
    JSObject *pobj;
    JSProperty *prop;
    if (!OBJ_LOOKUP_PROPERTY(cx, obj, id, &pobj, &prop))
        return JS_FALSE;
    // A missing name is defined as undefined and already exported. A name found on a prototype is
    // marked there, on its holder, not on obj.
    if (!prop)
        return OBJ_DEFINE_PROPERTY(cx, obj, id, JSVAL_VOID, NULL, NULL, JSPROP_EXPORTED, NULL);
    return MarkExported(cx, id, pobj, prop);
}

JSBool js_ExportAll(JSContext *cx, JSObject **objp)
{
    JSObject *obj = VariablesObject(cx);
    if (!obj)
        return JS_FALSE;
    *objp = obj;
    JSIdArray *ida = JS_Enumerate(cx, obj);
    if (!ida)
        return JS_FALSE;
    JSBool ok = JS_TRUE;
    // The ids were collected beforehand, so one that no longer resolves is skipped. A failure
    // stops the loop, with earlier properties staying marked, and the id array is still destroyed.
    for (jsint i = 0; ok && i < ida->length; i++) {
        jsid id = ida->vector[i];
        JSObject *pobj;
        JSProperty *prop;
        ok = OBJ_LOOKUP_PROPERTY(cx, obj, id, &pobj, &prop);
        if (ok && prop)
            ok = MarkExported(cx, id, pobj, prop);
    }
    JS_DestroyIdArray(cx, ida);
    return ok;
}

/* Import. */

/* Imports one exported id of obj into target. */
static JSBool ImportProperty(JSContext *cx, JSObject *obj, jsid id, JSObject *target)
{
    jsval value;
    uintn attrs;
    if (!OBJ_CHECK_ACCESS(cx, obj, id, JSACC_IMPORT, &value, &attrs))
        return JS_FALSE;
    if (!JSVAL_IS_PRIMITIVE(value) &&
        OBJ_GET_CLASS(JSVAL_TO_OBJECT(value)) == &js_FunctionClass) {
        /* A Closure keeps the function bound to the object it came from. */
        JSObject *closure =
            js_ConstructObject(cx, &js_ClosureClass, JSVAL_TO_OBJECT(value), obj);
        if (!closure)
            return JS_FALSE;
        // Set after construction so that the parent is obj whatever the constructor left there.
        OBJ_SET_SLOT(closure, JSSLOT_PARENT, OBJECT_TO_JSVAL(obj));
        value = OBJECT_TO_JSVAL(closure);
    }
    JSObject *pobj = NULL;
    JSProperty *prop = NULL;
    // Only a Call object is searched first. A property it already has itself is assigned, which
    // keeps its definition; for other targets prop stays null and the property is defined anew.
    if (OBJ_GET_CLASS(target) == &js_CallClass &&
        !OBJ_LOOKUP_PROPERTY(cx, target, id, &pobj, &prop))
        return JS_FALSE;
    JSBool ok;
    if (prop && pobj == target)
        ok = OBJ_SET_PROPERTY(cx, target, id, &value);
    else
        ok = OBJ_DEFINE_PROPERTY(cx, target, id, value, NULL, NULL, attrs & ~JSPROP_EXPORTED,
                                 NULL);
    // Needed even when the property was found on another object than target and a new one was
    // defined.
    if (prop)
        OBJ_DROP_PROPERTY(cx, pobj, prop);
    return ok;
}

/* The report text of an id: the decompiled expression or the id itself. */
static JS_COLD void ReportImportError(JSContext *cx, const char *format, jsid id)
{
    js_ReportValueError(cx, format, js_IdToValue(id));
}

JSBool js_ImportProperties(JSContext *cx, JSObject *obj, jsid id)
{
    JSObject *target;
    if (JSVAL_IS_VOID(id)) {
        JSIdArray *ida = JS_Enumerate(cx, obj);
        if (!ida)
            return JS_FALSE;
        JSBool ok = JS_TRUE;
        if (ida->length > 0) {
            // The variables object is sought only when there is something to import; if there is
            // none, ok turns false and the loop never runs.
            target = VariablesObject(cx);
            ok = target != NULL;
            for (jsint i = 0; ok && i < ida->length; i++) {
                uintn attrs;
                ok = OBJ_GET_ATTRIBUTES(cx, obj, ida->vector[i], NULL, &attrs);
                // Importing everything passes over unexported properties silently, while naming
                // one is reported as an error further down.
                if (ok && (attrs & JSPROP_EXPORTED))
                    ok = ImportProperty(cx, obj, ida->vector[i], target);
            }
        }
        JS_DestroyIdArray(cx, ida);
        return ok;
    }

    JSObject *pobj;
    JSProperty *prop;
    if (!OBJ_LOOKUP_PROPERTY(cx, obj, id, &pobj, &prop))
        return JS_FALSE;
    if (!prop) {
        ReportImportError(cx, "%s is not defined", id);
        return JS_FALSE;
    }
    uintn attrs;
    JSBool ok = OBJ_GET_ATTRIBUTES(cx, obj, id, prop, &attrs);
    // Dropped before the result is tested, so a failed attribute read releases it too;
    // ImportProperty works from the id and does not need it.
    OBJ_DROP_PROPERTY(cx, pobj, prop);
    if (!ok)
        return JS_FALSE;
    if (!(attrs & JSPROP_EXPORTED)) {
        ReportImportError(cx, "%s is not exported", id);
        return JS_FALSE;
    }
    target = VariablesObject(cx);
    return target && ImportProperty(cx, obj, id, target);
}
