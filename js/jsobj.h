/*
 * jsobj.h: objects, maps, slots and the native object operations.
 *
 * An object is an 8-byte collected thing: a map and a slot vector from the
 * C heap.  Slot 0 is the prototype, 1 the parent, 2 the class (low bit
 * set), 3 the private pointer (low bit set) for classes with a private
 * slot, the first property slot otherwise.  The map says how properties are
 * found: native objects carry a scope (jsscope.h) and the operations of
 * js_ObjectOps; a class may supply its own table.  An object without own
 * properties shares its prototype's map until its first write or define.
 */
#ifndef ECMAVM16_JSOBJ_H
#define ECMAVM16_JSOBJ_H

#include "jsprvtd.h"

struct JSObjectMap {
    int32 nrefs;        /* objects holding this map */
    JSObjectOps *ops;
    uint32 nslots;      /* entries in the owner's slot vector */
    uint32 freeslot;    /* next free slot */
};

struct JSObject {
    JSObjectMap *map;
    jsval *slots;
};
static_assert(sizeof(JSObject) == 8, "an object is one 8-byte collected thing");

#define JSSLOT_PROTO 0
#define JSSLOT_PARENT 1
#define JSSLOT_CLASS 2
#define JSSLOT_PRIVATE 3
#define JSSLOT_START(clasp) (((clasp)->flags & JSCLASS_HAS_PRIVATE) ? JSSLOT_PRIVATE + 1 \
                                                                    : JSSLOT_PRIVATE)
#define JS_INITIAL_NSLOTS 5
/* Slot vectors of more entries are refused ("out of memory"): their size
 * in bytes would pass what a 32-bit size holds. */
#define JS_MAX_SLOTS (0x7FFFFFFFu / sizeof(jsval))

#define OBJ_GET_SLOT(obj, slot) ((obj)->slots[slot])
#define OBJ_SET_SLOT(obj, slot, v) ((obj)->slots[slot] = (v))
#define OBJ_GET_PROTO(obj) JSVAL_TO_OBJECT(OBJ_GET_SLOT(obj, JSSLOT_PROTO))
#define OBJ_GET_PARENT(obj) JSVAL_TO_OBJECT(OBJ_GET_SLOT(obj, JSSLOT_PARENT))
#define OBJ_GET_CLASS(obj) ((JSClass *)JSVAL_TO_PRIVATE(OBJ_GET_SLOT(obj, JSSLOT_CLASS)))
/* The private data JS_SetPrivate stored, null when there is none. */
static inline void *OBJ_GET_PRIVATE(JSObject *obj)
{
    jsval v = OBJ_GET_SLOT(obj, JSSLOT_PRIVATE);
    return JSVAL_IS_INT(v) ? JSVAL_TO_PRIVATE(v) : NULL;
}
#define MAP_IS_NATIVE(map) ((map)->ops == &js_ObjectOps)
/* The map is a scope (jsscope.h), also under a class's own operations
 * table that keeps the native map (the With class). */
#define MAP_IS_SCOPE(map) ((map)->ops->destroyObjectMap == js_DestroyObjectMap)
#define OBJ_IS_NATIVE(obj) MAP_IS_NATIVE((obj)->map)

/* Operations through the object's own table. */
#define OBJ_LOOKUP_PROPERTY(cx, obj, id, objp, propp) \
    (obj)->map->ops->lookupProperty(cx, obj, id, objp, propp)
#define OBJ_DEFINE_PROPERTY(cx, obj, id, value, getter, setter, attrs, propp) \
    (obj)->map->ops->defineProperty(cx, obj, id, value, getter, setter, attrs, propp)
#define OBJ_GET_PROPERTY(cx, obj, id, vp) (obj)->map->ops->getProperty(cx, obj, id, vp)
#define OBJ_SET_PROPERTY(cx, obj, id, vp) (obj)->map->ops->setProperty(cx, obj, id, vp)
#define OBJ_GET_ATTRIBUTES(cx, obj, id, prop, attrsp) \
    (obj)->map->ops->getAttributes(cx, obj, id, prop, attrsp)
#define OBJ_SET_ATTRIBUTES(cx, obj, id, prop, attrsp) \
    (obj)->map->ops->setAttributes(cx, obj, id, prop, attrsp)
#define OBJ_DELETE_PROPERTY(cx, obj, id, rval) (obj)->map->ops->deleteProperty(cx, obj, id, rval)
#define OBJ_DEFAULT_VALUE(cx, obj, hint, vp) (obj)->map->ops->defaultValue(cx, obj, hint, vp)
#define OBJ_ENUMERATE(cx, obj, op, statep, idp) \
    (obj)->map->ops->enumerate(cx, obj, op, statep, idp)
#define OBJ_CHECK_ACCESS(cx, obj, id, mode, vp, attrsp) \
    (obj)->map->ops->checkAccess(cx, obj, id, mode, vp, attrsp)
#define OBJ_DROP_PROPERTY(cx, obj, prop) \
    ((obj)->map->ops->dropProperty ? (obj)->map->ops->dropProperty(cx, obj, prop) : (void)0)

JS_FRIEND_DATA(JSObjectOps) js_ObjectOps;

void js_InitObjectMap(JSObjectMap *map, int32 nrefs, JSObjectOps *ops, JSClass *clasp);
JSObjectMap *js_HoldObjectMap(JSContext *cx, JSObjectMap *map);
JSObjectMap *js_DropObjectMap(JSContext *cx, JSObjectMap *map, JSObject *obj);
JSObjectMap *js_NewObjectMap(JSContext *cx, int32 nrefs, JSObjectOps *ops, JSClass *clasp,
                             JSObject *obj);
void js_DestroyObjectMap(JSContext *cx, JSObjectMap *map);

/* The parent js_NewObject gives an object made on proto, sharing its map,
 * without one: the parent of the prototype's constructor, else null. */
JSBool js_ConstructorParent(JSContext *cx, JSObject *proto, JSObject **parentp);
JS_FRIEND_API(JSObject *) js_NewObject(JSContext *cx, JSClass *clasp, JSObject *proto,
                                       JSObject *parent);
/* As js_NewObject, with at least minSlots slots (the new ones void), for a
 * caller that gives the object a map of that many at once. */
JSObject *js_NewObjectWithSlots(JSContext *cx, JSClass *clasp, JSObject *proto, JSObject *parent,
                                uint32 minSlots);
void js_FinalizeObject(JSContext *cx, JSObject *obj);
JS_FRIEND_API(JSObject *) js_ConstructObject(JSContext *cx, JSClass *clasp, JSObject *proto,
                                             JSObject *parent);
JS_FRIEND_API(JSBool) js_FindConstructor(JSContext *cx, const char *name, jsval *vp);
JS_FRIEND_API(JSBool) js_GetClassPrototype(JSContext *cx, const char *name, JSObject **protop);
/* The value of ctor's prototype property (the get operation's answer). */
JSBool js_GetConstructorPrototype(JSContext *cx, JSObject *ctor, jsval *vp);
/* Forgets every class's memo of where its prototype was found that holds
 * sprop, a property being destroyed. */
void js_ForgetPrototypeMemos(JSContext *cx, JSScopeProperty *sprop);
/* The prototype js_NewObject gives an object of clasp made without one:
 * its class's prototype, else the Object class's (either may be null). */
JS_FRIEND_API(JSBool) js_GetNewObjectPrototype(JSContext *cx, JSClass *clasp,
                                               JSObject **protop);
/* The same prototype when the memo or the property cache holds where it
 * is found, read without a lookup (so without running any script); false,
 * with *protop unset, when neither does. */
JSBool js_CachedNewObjectPrototype(JSContext *cx, JSClass *clasp, JSObject **protop);
JS_FRIEND_API(JSBool) js_SetClassPrototype(JSContext *cx, JSObject *ctor, JSObject *proto,
                                           uintn attrs);
/* Room for count more slots of obj, which owns its map, in one step. */
JS_FRIEND_API(JSBool) js_ReserveSlots(JSContext *cx, JSObject *obj, uint32 count);
JS_FRIEND_API(JSBool) js_AllocSlot(JSContext *cx, JSObject *obj, uint32 *slotp);
/* Frees the slot vectors kept for reuse (the runtime is going). */
void js_FinishSlotVectors(JSRuntime *rt);
JS_FRIEND_API(void) js_FreeSlot(JSContext *cx, JSObject *obj, uint32 slot);

/* Turns an atom id whose string is a canonical index into an integer id. */
JS_FRIEND_API(jsid) js_CheckForStringIndex(jsid id);

JS_FRIEND_API(JSBool) js_LookupProperty(JSContext *cx, JSObject *obj, jsid id,
                                        JSObject **objp, JSProperty **propp);
JS_FRIEND_API(JSBool) js_DefineProperty(JSContext *cx, JSObject *obj, jsid id, jsval value,
                                        JSPropertyOp getter, JSPropertyOp setter, uintn attrs,
                                        JSProperty **propp);
/* Defines id, in canonical form, on a native object known to lack it,
 * with the stub getter and setter: js_DefineProperty without the lookups,
 * the property cache and the class's add hook, for a caller that knows the
 * hook would change nothing (a new array's element below the length it
 * was given, a name that is no index). */
JS_FRIEND_API(JSBool) js_DefineFreshProperty(JSContext *cx, JSObject *obj, jsid id, jsval value,
                                             uintn attrs);
/* js_DefineFreshProperty with the getter and setter given, for a caller
 * that holds obj's own scope (from js_MakeScopeOwn) and whose class's add
 * hook would change nothing for id. */
JS_FRIEND_API(JSBool) js_AddFreshProperty(JSContext *cx, JSObject *obj, JSScope *scope, jsid id,
                                          jsval value, JSPropertyOp getter, JSPropertyOp setter,
                                          uintn attrs);
JS_FRIEND_API(JSBool) js_GetProperty(JSContext *cx, JSObject *obj, jsid id, jsval *vp);
JS_FRIEND_API(JSBool) js_SetProperty(JSContext *cx, JSObject *obj, jsid id, jsval *vp);
JS_FRIEND_API(JSBool) js_GetAttributes(JSContext *cx, JSObject *obj, jsid id, JSProperty *prop,
                                       uintn *attrsp);
JS_FRIEND_API(JSBool) js_SetAttributes(JSContext *cx, JSObject *obj, jsid id, JSProperty *prop,
                                       uintn *attrsp);
JS_FRIEND_API(JSBool) js_DeleteProperty(JSContext *cx, JSObject *obj, jsid id, jsval *rval);
JS_FRIEND_API(JSBool) js_DefaultValue(JSContext *cx, JSObject *obj, JSType hint, jsval *vp);
JS_FRIEND_API(JSBool) js_Enumerate(JSContext *cx, JSObject *obj, JSIterateOp op,
                                   jsval *statep, jsid *idp);

/* The state of js_Enumerate's own walk: the ids taken when it began, and
 * how many it has handed out. */
typedef struct JSNativeIteratorState {
    uint32 cursor;
    JSIdArray *ida;
} JSNativeIteratorState;

/* The next id of an enumeration of obj while js_Enumerate walks its taken
 * ids (no class hook of its own enumerates), as its next step hands it out,
 * without the call through obj's operations; false when that step must run
 * (another's enumeration, or no id left, which ends the walk). */
static inline JSBool js_NextNativeId(JSObject *obj, jsval state, jsid *idp)
{
    if (obj->map->ops->enumerate != js_Enumerate ||
        (OBJ_GET_CLASS(obj)->flags & JSCLASS_NEW_ENUMERATE))
        return JS_FALSE;
    JSNativeIteratorState *walk = (JSNativeIteratorState *)JSVAL_TO_PRIVATE(state);
    if (walk->cursor >= (uint32)walk->ida->length)
        return JS_FALSE;
    *idp = walk->ida->vector[walk->cursor++];
    return JS_TRUE;
}
JS_FRIEND_API(JSBool) js_CheckAccess(JSContext *cx, JSObject *obj, jsid id, JSAccessMode mode,
                                     jsval *vp, uintn *attrsp);
JSBool js_Call(JSContext *cx, JSObject *obj, uintn argc, jsval *argv, jsval *rval);
JSBool js_Construct(JSContext *cx, JSObject *obj, uintn argc, jsval *argv, jsval *rval);
JSBool js_HasInstance(JSContext *cx, JSObject *obj, jsval v, JSBool *bp);

JS_FRIEND_API(JSBool) js_FindProperty(JSContext *cx, jsid id, JSObject **objp,
                                      JSObject **pobjp, JSProperty **propp);
JS_FRIEND_API(JSBool) js_FindVariable(JSContext *cx, jsid id, JSObject **objp,
                                      JSObject **pobjp, JSProperty **propp);
JS_FRIEND_API(JSObject *) js_FindVariableScope(JSContext *cx, JSFunction **funp);

JS_FRIEND_API(JSBool) js_ValueToObject(JSContext *cx, jsval v, JSObject **objp);
JS_FRIEND_API(JSObject *) js_ValueToNonNullObject(JSContext *cx, jsval v);
void js_CallValueOfQuietly(JSContext *cx, JSObject *obj, JSType type, jsval *rval);
void js_CallMethodQuietly(JSContext *cx, JSObject *obj, JSAtom *atom, uintn argc,
                          jsval *argv, jsval *rval);

#endif
