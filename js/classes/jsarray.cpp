/*
 * jsarray.cpp: the Array class, its length rules and its methods.
 */
#include "classes/jsarray.h"

#include <string.h>

#include <basert16/prhost.h>

#include "jsatom.h"
#include "jscntxt.h"
#include "jsfun.h"
#include "jsgc.h"
#include "jsinterp.h"
#include "jsnum.h"
#include "jsobj.h"
#include "jsobjclass.h"
#include "jspcache.h"
#include "jsqsort.h"
#include "jsscope.h"
#include "jsstr.h"

#define ATOM_ID(cx, name) ATOM_TO_JSID((cx)->runtime->atomState.name)

JSClass js_ArrayClass = {
    "Array", 0, js_ArrayAddProperty, JS_PropertyStub, JS_PropertyStub, JS_PropertyStub,
    JS_EnumerateStub, JS_ResolveStub, js_ArrayConvert, JS_FinalizeStub,
    NULL, NULL, NULL, NULL, NULL, NULL,
};

/* Elements by index.  An index past the integer ids is the atom of its
 * text, which nothing marks while C code holds it: the collector keeps
 * every atom for the length of the operation. */

typedef enum ArrayElementOp { ARRAY_GET, ARRAY_SET, ARRAY_DEFINE, ARRAY_DELETE } ArrayElementOp;

static JSBool array_element(JSContext *cx, JSObject *obj, jsuint index, ArrayElementOp op,
                            jsval *vp)
{
    jsid id;
    if (!js_ArrayIndexToId(cx, index, &id))
        return JS_FALSE;
    JSRuntime *rt = cx->runtime;
    JSBool atomized = JSID_IS_ATOM(id);
    if (atomized)
        rt->gcKeepAtoms++;
    JSBool ok;
    jsval junk;
    switch (op) {
    case ARRAY_GET:
        ok = OBJ_GET_PROPERTY(cx, obj, id, vp);
        break;
    case ARRAY_SET:
        ok = OBJ_SET_PROPERTY(cx, obj, id, vp);
        break;
    case ARRAY_DEFINE:
        ok = OBJ_DEFINE_PROPERTY(cx, obj, id, *vp, JS_PropertyStub, JS_PropertyStub,
                                 JSPROP_ENUMERATE, NULL);
        break;
    default:
        ok = OBJ_DELETE_PROPERTY(cx, obj, id, &junk);
        break;
    }
    if (atomized)
        rt->gcKeepAtoms--;
    return ok;
}

static JSBool array_get(JSContext *cx, JSObject *obj, jsuint index, jsval *vp)
{
    return array_element(cx, obj, index, ARRAY_GET, vp);
}

/* A setter may change the value it is given: v is the caller's copy. */
static JSBool array_set(JSContext *cx, JSObject *obj, jsuint index, jsval v)
{
    return array_element(cx, obj, index, ARRAY_SET, &v);
}

static JSBool array_define(JSContext *cx, JSObject *obj, jsuint index, jsval v)
{
    return array_element(cx, obj, index, ARRAY_DEFINE, &v);
}

static JSBool array_delete(JSContext *cx, JSObject *obj, jsuint index)
{
    return array_element(cx, obj, index, ARRAY_DELETE, NULL);
}

/*
 * Value slots the collector marks while a native runs: reserved on the
 * context's stack past the running frame's sp, which covers them until they
 * are released.  Values read from elements live here, since a getter may
 * have made them and a nested call may collect.
 */
typedef struct ArrayTemps {
    jsval *vp;
    jsval *oldsp;
    void *mark;
} ArrayTemps;

/* Slots a native can hold at once (the stack counts slots in 16 bits). */
#define ARRAY_TEMPS_MAX 0xFFF0u

static jsval *array_hold_temps(JSContext *cx, uint32 n, ArrayTemps *temps)
{
    JSStackFrame *fp = cx->fp;
    temps->vp = NULL;
    temps->oldsp = fp->sp;
    if (n > ARRAY_TEMPS_MAX) {
        JS_ReportOutOfMemory(cx);
        return NULL;
    }
    temps->vp = js_AllocStack(cx, (uintn)n, &temps->mark);
    if (!temps->vp)
        return NULL;
    for (uint32 i = 0; i < n; i++)
        temps->vp[i] = JSVAL_VOID;
    fp->sp = temps->vp + n;
    return temps->vp;
}

static void array_drop_temps(JSContext *cx, ArrayTemps *temps)
{
    if (!temps->vp)
        return;
    cx->fp->sp = temps->oldsp;
    js_FreeStack(cx, temps->mark);
}

/* Copies element from of obj to element to (of obj or another object) by
 * get then set, through a held slot. */
static JSBool array_move(JSContext *cx, JSObject *obj, jsuint from, JSObject *dest, jsuint to,
                         jsval *tvp, JSBool define)
{
    if (!array_get(cx, obj, from, tvp))
        return JS_FALSE;
    return define ? array_define(cx, dest, to, *tvp) : array_set(cx, dest, to, *tvp);
}

/* Length rules. */

static int array_compare_indexes(const void *a, const void *b, void *)
{
    jsuint x = *(const jsuint *)a, y = *(const jsuint *)b;
    return x < y ? -1 : x > y;
}

/* Appends to the growing C vector *vecp the indexes in [lo, hi) of ids. */
static JSBool array_collect_index(JSContext *cx, jsid id, jsuint lo, jsuint hi, jsuint **vecp,
                                  size_t *np, size_t *capp)
{
    jsuint index;
    if (!js_ArrayIndexOfId(id, &index) || index < lo || index >= hi)
        return JS_TRUE;
    if (*np == *capp) {
        size_t cap = *capp ? *capp * 2 : 16;
        size_t nbytes = cap * sizeof(jsuint);
        jsuint *vec = (jsuint *)(*vecp ? rt_realloc(*vecp, nbytes) : rt_malloc(nbytes));
        if (!vec) {
            JS_ReportOutOfMemory(cx);
            return JS_FALSE;
        }
        *vecp = vec;
        *capp = cap;
    }
    (*vecp)[(*np)++] = index;
    return JS_TRUE;
}

/*
 * The own elements of obj with indexes in [lo, hi), in increasing order:
 * every id of a native object's own scope, or the ids that another object's
 * enumeration gives.  Only existing elements are visited, so cutting a
 * sparse array's length costs what the array holds, not the span cut.
 */
/* Appends the indexes in [lo, hi) of a native object's own scope. */
static JSBool array_collect_scope(JSContext *cx, JSObject *obj, jsuint lo, jsuint hi,
                                  jsuint **vecp, size_t *np, size_t *capp)
{
    JSScope *scope = OBJ_SCOPE(obj);
    if (scope->object != obj)
        return JS_TRUE;
    JSBool ok = JS_TRUE;
    JSElementRun *run = scope->run;
    for (jsuint i = lo; ok && run && i < hi && i < run->length; i++) {
        if (run->elements[i] != JSVAL_HOLE)
            ok = array_collect_index(cx, INT_TO_JSVAL((jsint)i), lo, hi, vecp, np, capp);
    }
    for (JSScopeProperty *sprop = scope->props; ok && sprop; sprop = sprop->next) {
        for (JSSymbol *sym = sprop->symbols; ok && sym; sym = sym->next)
            ok = array_collect_index(cx, sym_id(sym), lo, hi, vecp, np, capp);
    }
    return ok;
}

/* Sorts the collected indexes; on any failure frees them. */
static JSBool array_sort_indexes(JSContext *cx, JSBool ok, jsuint **vecp, size_t n)
{
    if (ok && !js_QuickSort(*vecp, n, sizeof(jsuint), array_compare_indexes, NULL)) {
        JS_ReportOutOfMemory(cx);
        ok = JS_FALSE;
    }
    if (!ok) {
        if (*vecp)
            rt_free(*vecp);
        *vecp = NULL;
    }
    return ok;
}

static JSBool array_own_indexes(JSContext *cx, JSObject *obj, jsuint lo, jsuint hi,
                                jsuint **vecp, size_t *np)
{
    size_t cap = 0;
    *vecp = NULL;
    *np = 0;
    JSBool ok = JS_TRUE;
    if (OBJ_IS_NATIVE(obj)) {
        ok = array_collect_scope(cx, obj, lo, hi, vecp, np, &cap);
    } else {
        JSIdArray *ida = JS_Enumerate(cx, obj);
        ok = ida != NULL;
        for (jsint i = 0; ok && i < ida->length; i++)
            ok = array_collect_index(cx, ida->vector[i], lo, hi, vecp, np, &cap);
        if (ida)
            JS_DestroyIdArray(cx, ida);
    }
    return array_sort_indexes(cx, ok, vecp, *np);
}

/*
 * The indexes in [lo, hi) of the elements every object of obj's chain
 * holds, increasing (an index held twice comes twice), for a walk over the
 * elements alone.  *sparsep is false, and nothing collected, when reading
 * every index is the walk to take: when the chain cannot tell what a read
 * of a missing element would give (an object that is not native, of a
 * class with a get or resolve hook, an element with a getter of its own),
 * or when it holds an element for one index in four or more.
 */
static JSBool array_chain_indexes(JSContext *cx, JSObject *obj, jsuint lo, jsuint hi,
                                  JSBool *sparsep, jsuint **vecp, size_t *np)
{
    size_t cap = 0;
    *vecp = NULL;
    *np = 0;
    *sparsep = JS_FALSE;
    jsuint held = 0;
    for (JSObject *o = obj; o; o = OBJ_GET_PROTO(o)) {
        JSClass *clasp = OBJ_GET_CLASS(o);
        if (!OBJ_IS_NATIVE(o) || !MAP_IS_SCOPE(o->map) ||
            clasp->getProperty != JS_PropertyStub || clasp->resolve != JS_ResolveStub)
            return JS_TRUE;
        JSScope *scope = OBJ_SCOPE(o);
        JSElementRun *run = scope->object == o ? scope->run : NULL;
        for (jsuint i = lo; run && i < hi && i < run->length; i++) {
            if (run->elements[i] != JSVAL_HOLE && ++held > (hi - lo) / 4)
                return JS_TRUE;
        }
        for (JSScopeProperty *sprop = scope->object == o ? scope->props : NULL; sprop;
             sprop = sprop->next) {
            jsuint index;
            for (JSSymbol *sym = sprop->symbols; sym; sym = sym->next) {
                if (!js_ArrayIndexOfId(sym_id(sym), &index) || index < lo || index >= hi)
                    continue;
                if (sprop->getter != JS_PropertyStub || ++held > (hi - lo) / 4)
                    return JS_TRUE;
            }
        }
    }
    JSBool ok = JS_TRUE;
    for (JSObject *o = obj; ok && o; o = OBJ_GET_PROTO(o))
        ok = array_collect_scope(cx, o, lo, hi, vecp, np, &cap);
    *sparsep = ok;
    return array_sort_indexes(cx, ok, vecp, *np);
}

/* Deletes the elements of obj from lo up to hi - 1, in increasing order. */
static JSBool array_delete_range(JSContext *cx, JSObject *obj, jsuint lo, jsuint hi)
{
    jsuint *indexes;
    size_t n;
    if (!array_own_indexes(cx, obj, lo, hi, &indexes, &n))
        return JS_FALSE;
    JSBool ok = JS_TRUE;
    for (size_t i = 0; ok && i < n; i++)
        ok = array_delete(cx, obj, indexes[i]);
    if (indexes)
        rt_free(indexes);
    return ok;
}

/* The slot of obj's length when it is the class's own: the first property
 * of obj's own scope, writable, with the class's accessors, which read and
 * write no more than the slot; else null. */
static inline __attribute__((always_inline)) jsval *array_length_slot(JSContext *cx, JSObject *obj)
{
    JSScope *scope = OBJ_SCOPE(obj);
    if (!OBJ_IS_NATIVE(obj) || scope->object != obj || scope->ops == &js_layout_scope_ops)
        return NULL;
    JSScopeProperty *length = scope->props;
    if (!length || length->getter != js_ArrayLengthGetter ||
        length->setter != js_ArrayLengthSetter || (length->attrs & JSPROP_READONLY) ||
        !length->symbols || sym_id(length->symbols) != ATOM_ID(cx, lengthAtom))
        return NULL;
    return &obj->slots[length->slot];
}

/* The class's own length, an integer in its slot, raised past index as
 * its setter would raise it; *donep false, with nothing done, when the
 * length is not such a slot.  False after a report. */
static inline __attribute__((always_inline)) JSBool array_raise_length_slot(JSContext *cx,
                                                                           JSObject *obj,
                                                                           jsuint index,
                                                                           JSBool *donep)
{
    jsval *slot = array_length_slot(cx, obj);
    *donep = slot && JSVAL_IS_INT(*slot);
    if (!*donep || index < (jsuint)JSVAL_TO_INT(*slot))
        return JS_TRUE;
    return js_ArrayIndexToValue(cx, index + 1, slot);
}

JSBool js_ArrayAddProperty(JSContext *cx, JSObject *obj, jsval id, jsval *)
{
    jsuint index, length;
    if (!js_ArrayIndexOfValue(id, &index))
        return JS_TRUE;
    JSBool done;
    if (!array_raise_length_slot(cx, obj, index, &done))
        return JS_FALSE;
    if (done)
        return JS_TRUE;
    if (!js_GetLengthProperty(cx, obj, &length))
        return JS_FALSE;
    return index < length || js_SetLengthProperty(cx, obj, index + 1);
}

/* The set operation's own steps for such a write (js_SetProperty, through
 * its run element write): the add hook, which here only raises the length,
 * then the element joins the run. */
JSBool js_ArrayAppendRunElement(JSContext *cx, JSObject *obj, jsid id, jsval v, JSBool *donep)
{
    *donep = JS_FALSE;
    if (!OBJ_IS_NATIVE(obj) || obj->map->ops->setProperty != js_SetProperty)
        return JS_TRUE;
    JSScope *scope = OBJ_SCOPE(obj);
    if (!js_ElementRunTakes(cx, obj, scope, id))
        return JS_TRUE;
    /* The prototypes the set operation would search for a shadowing
     * property: it passes those that cannot hold an element. */
    for (JSObject *proto = OBJ_GET_PROTO(obj); proto && OBJ_IS_NATIVE(proto);
         proto = OBJ_GET_PROTO(proto)) {
        if (js_ScopeMayHoldElement(OBJ_SCOPE(proto)))
            return JS_TRUE;
    }
    JSBool raised;
    if (!array_raise_length_slot(cx, obj, (jsuint)JSVAL_TO_INT(id), &raised))
        return JS_FALSE;
    if (!raised)
        return JS_TRUE;
    if (!js_AppendRunElement(cx, scope, id, v))
        return JS_FALSE;
    cx->runtime->gcPoke = JS_TRUE;
    *donep = JS_TRUE;
    return JS_TRUE;
}

JSBool js_ArrayLengthGetter(JSContext *cx, JSObject *obj, jsval id, jsval *vp)
{
    return OBJ_GET_CLASS(obj)->getProperty(cx, obj, id, vp);
}

JSBool js_ArrayLengthSetter(JSContext *cx, JSObject *obj, jsval, jsval *vp)
{
    jsuint newlen, oldlen;
    if (!js_ValueToArrayLength(cx, *vp, &newlen) || !js_GetLengthProperty(cx, obj, &oldlen))
        return JS_FALSE;
    if (newlen < oldlen) {
        /* The run's elements go at once: their delete hook is the class's
         * stub, which could do nothing. */
        JSScope *scope = OBJ_SCOPE(obj);
        if (OBJ_IS_NATIVE(obj) && scope->object == obj &&
            OBJ_GET_CLASS(obj)->delProperty == JS_PropertyStub)
            js_TruncateElementRun(scope, newlen);
        if (!array_delete_range(cx, obj, newlen, oldlen))
            return JS_FALSE;
    }
    return js_ArrayIndexToValue(cx, newlen, vp);
}

JSBool js_ArrayConvert(JSContext *cx, JSObject *obj, JSType type, jsval *vp)
{
    if (cx->version != JSVERSION_1_2) {
        js_CallValueOfQuietly(cx, obj, type, vp);
        return JS_TRUE;
    }
    if (type != JSTYPE_NUMBER && type != JSTYPE_BOOLEAN)
        return JS_TRUE;
    jsuint length;
    if (!js_GetLengthProperty(cx, obj, &length))
        return JS_FALSE;
    if (type == JSTYPE_BOOLEAN) {
        *vp = BOOLEAN_TO_JSVAL(length != 0);
        return JS_TRUE;
    }
    return js_ArrayIndexToValue(cx, length, vp);
}

/* Gives obj its length and the elements of vector.  A fresh array (new
 * from js_NewObject, so native and lacking every own property) has its
 * length added straight to its own scope: the add hook ignores the name. */
static JSBool array_fill(JSContext *cx, JSObject *obj, jsuint length, jsval *vector, JSBool fresh)
{
    jsval v;
    if (!js_ArrayIndexToValue(cx, length, &v))
        return JS_FALSE;
    jsid id = ATOM_ID(cx, lengthAtom);
    JSScope *scope = fresh ? js_MakeScopeOwn(cx, obj) : NULL;
    JSBool ok = fresh ? scope && js_AddFreshProperty(cx, obj, scope, id, v, js_ArrayLengthGetter,
                                                     js_ArrayLengthSetter, JSPROP_PERMANENT)
                      : OBJ_DEFINE_PROPERTY(cx, obj, id, v, js_ArrayLengthGetter,
                                            js_ArrayLengthSetter, JSPROP_PERMANENT, NULL);
    if (!ok)
        return JS_FALSE;
    for (jsuint i = 0; vector && i < length; i++) {
        if (!array_define(cx, obj, i, vector[i]))
            return JS_FALSE;
    }
    return JS_TRUE;
}

JSBool js_FillArrayObject(JSContext *cx, JSObject *obj, jsuint length, jsval *vector)
{
    return array_fill(cx, obj, length, vector, JS_FALSE);
}

JSObject *js_NewArrayObject(JSContext *cx, jsuint length, jsval *vector)
{
    JSObject *obj = js_NewObject(cx, &js_ArrayClass, NULL, NULL);
    if (!obj)
        return NULL;
    if (!array_fill(cx, obj, length, vector, JS_TRUE)) {
        cx->newborn[GCX_OBJECT] = NULL;
        return NULL;
    }
    return obj;
}

JSScope *js_NewArrayLayout(JSContext *cx, jsuint length, const jsid *names, uintn nnames)
{
    JSScope *layout = js_NewScopeLayout(cx, &js_ArrayClass);
    JSBool ok = layout && js_AddLayoutProperty(cx, layout, ATOM_ID(cx, lengthAtom),
                                               js_ArrayLengthGetter, js_ArrayLengthSetter,
                                               JSPROP_PERMANENT);
    for (jsuint i = 0; ok && i < length + nnames; i++) {
        jsid id = i < length ? INT_TO_JSVAL((jsint)i) : names[i - length];
        ok = js_AddLayoutProperty(cx, layout, id, JS_PropertyStub, JS_PropertyStub,
                                  JSPROP_ENUMERATE);
    }
    if (!ok && layout) {
        js_DestroyScope(cx, layout);
        layout = NULL;
    }
    return layout;
}

JSObject *js_NewLayoutArray(JSContext *cx, JSScope *layout, jsuint length)
{
    JSObject *obj = js_NewLayoutObject(cx, &js_ArrayClass, layout);
    jsval v;
    if (!obj || !js_ArrayIndexToValue(cx, length, &v))
        return NULL;
    /* "length" comes first, in the slot before element 0's. */
    OBJ_SET_SLOT(obj, ARRAY_LAYOUT_SLOT(0) - 1, v);
    return obj;
}

JSBool js_IsPlainEmptyArray(JSContext *cx, JSObject *obj)
{
    if (!OBJ_IS_NATIVE(obj) || OBJ_GET_CLASS(obj) != &js_ArrayClass ||
        obj->map->ops->setProperty != js_SetProperty) {
        return JS_FALSE;
    }
    JSScope *scope = OBJ_SCOPE(obj);
    JSScopeProperty *length = scope->props;
    JSSymbol *sym = (JSSymbol *)scope->data;
    return scope->object == obj && scope->ops == &js_list_scope_ops && sym &&
           !sym->entry.next && sym_id(sym) == ATOM_ID(cx, lengthAtom) &&
           sym_property(sym) == length && !length->next &&
           length->getter == js_ArrayLengthGetter && length->setter == js_ArrayLengthSetter &&
           OBJ_GET_SLOT(obj, length->slot) == JSVAL_ZERO;
}

/* Whether proto or a native prototype of it, up to the first other one,
 * holds id: where setting it on an object made on proto takes that
 * property's attributes and hooks. */
static JSBool array_chain_holds(JSContext *cx, JSObject *proto, jsid id)
{
    PRHashNumber hash = js_HashId(id);
    for (; proto && OBJ_IS_NATIVE(proto); proto = OBJ_GET_PROTO(proto)) {
        JSScope *scope = OBJ_SCOPE(proto);
        if (JSID_IS_INT(id) && !js_ScopeMayHoldElement(scope))
            continue;
        JSSymbol *sym = scope->ops->lookup(cx, scope, id, hash);
        if ((sym && sym_property(sym)) || js_RunElement(scope, id))
            return JS_TRUE;
    }
    return JS_FALSE;
}

JSBool js_AppendArrayElement(JSContext *cx, JSObject *obj, jsuint index, jsval v,
                             JSBool *plainp)
{
    jsid id = INT_TO_JSVAL((jsint)index);
    if (*plainp && index < (jsuint)JSVAL_INT_MAX && !array_chain_holds(cx, OBJ_GET_PROTO(obj), id)) {
        /* A set would add the element with the class's stub hooks (to the
         * run when it takes it), and the add hook would raise the length. */
        JSScope *scope = OBJ_SCOPE(obj);
        if (js_ElementRunTakes(cx, obj, scope, id)
                ? !js_AppendRunElement(cx, scope, id, v)
                : !js_DefineFreshProperty(cx, obj, id, v, JSPROP_ENUMERATE))
            return JS_FALSE;
        OBJ_SET_SLOT(obj, OBJ_SCOPE(obj)->props->slot, INT_TO_JSVAL((jsint)index + 1));
        cx->runtime->gcPoke = JS_TRUE;
        return JS_TRUE;
    }
    *plainp = JS_FALSE;
    return array_set(cx, obj, index, v);
}

JSBool js_ArrayChainHoldsIndex(JSContext *cx, JSObject *proto, jsuint index)
{
    return index >= (jsuint)JSVAL_INT_MAX || array_chain_holds(cx, proto, INT_TO_JSVAL((jsint)index));
}

JSObject *js_NewElementsArray(JSContext *cx, jsuint n)
{
    JSScope **layoutp = &cx->runtime->elementLayouts[n];
    if (!*layoutp)
        *layoutp = js_NewArrayLayout(cx, n, NULL, 0);
    JSObject *obj = *layoutp ? js_NewLayoutArray(cx, *layoutp, n) : NULL;
    /* The elements are new: what was cached of their absence is not. */
    for (jsuint i = 0; obj && i < n; i++)
        js_PropertyCacheIdAdded(cx, INT_TO_JSVAL((jsint)i));
    return obj;
}

static void array_drop_layouts(JSContext *cx, JSScope **table, uintn size)
{
    for (uintn i = 0; i < size; i++) {
        if (table[i])
            js_DropObjectMap(cx, &table[i]->map, NULL);
        table[i] = NULL;
    }
}

void js_DropArrayLayouts(JSContext *cx)
{
    array_drop_layouts(cx, cx->runtime->matchLayouts, JS_MATCH_LAYOUTS);
    array_drop_layouts(cx, cx->runtime->elementLayouts, JS_ELEMENT_LAYOUTS);
}

/* A new empty array as the native's result, where it stays rooted. */
static JSObject *array_new_result(JSContext *cx, jsval *rval)
{
    JSObject *obj = js_NewArrayObject(cx, 0, NULL);
    if (obj)
        *rval = OBJECT_TO_JSVAL(obj);
    return obj;
}

/* Join and the source form. */

/* Separators: constant spans. */
static const jschar array_comma[] = {',', 0};
static const jschar array_comma_space[] = {',', ' ', 0};

/* A text being built on the C heap; past the string limit it is refused. */
/* A text being built, its buffer grown by half at least each time so that
 * a join of n elements copies its text a constant number of times. */
typedef struct ArrayText {
    jschar *chars;
    size_t length;
    size_t capacity;  /* code units the buffer holds, its 0 included */
} ArrayText;

static JSBool array_append(JSContext *cx, ArrayText *text, const jschar *s, size_t n)
{
    size_t length = text->length + n;
    if (length > JSSTRING_MAX) {
        JS_ReportOutOfMemory(cx);
        return JS_FALSE;
    }
    if (length + 1 > text->capacity) {
        size_t capacity = text->capacity + text->capacity / 2;
        if (capacity < length + 1)
            capacity = length + 1;
        if (capacity > JSSTRING_MAX + 1)
            capacity = JSSTRING_MAX + 1;
        jschar *chars = (jschar *)js_realloc(cx, text->chars, capacity * sizeof(jschar));
        if (!chars)
            return JS_FALSE;
        text->chars = chars;
        text->capacity = capacity;
    }
    js_strncpy(text->chars + text->length, s, n);
    text->length = length;
    return JS_TRUE;
}

static JSBool array_finish_text(JSContext *cx, ArrayText *text, jsval *rval)
{
    if (!text->chars && !array_append(cx, text, NULL, 0))
        return JS_FALSE;
    /* The string keeps the buffer: one much larger than its text is cut. */
    if (text->capacity > text->length + text->length / 4 + 16) {
        jschar *chars = (jschar *)js_realloc(cx, text->chars, (text->length + 1) * sizeof(jschar));
        if (!chars)
            return JS_FALSE;
        text->chars = chars;
        text->capacity = text->length + 1;
    }
    text->chars[text->length] = 0;
    JSString *str = js_NewString(cx, text->chars, text->length, 0);
    if (!str)
        return JS_FALSE;
    text->chars = NULL;
    *rval = STRING_TO_JSVAL(str);
    return JS_TRUE;
}

/*
 * Arrays being joined, innermost first.  An array met again inside its own
 * join (it holds itself, directly or not) joins there as the empty string;
 * without this a cyclic array's toString would recurse until the machine
 * stack runs out.  The source form finds cycles through the sharp table.
 */
typedef struct ArrayJoining {
    JSObject *obj;
    struct ArrayJoining *down;
    uint32 depth;  /* joins open, this one included */
} ArrayJoining;

static ArrayJoining *array_joining;

static JSBool array_is_joining(JSObject *obj)
{
    for (ArrayJoining *j = array_joining; j; j = j->down) {
        if (j->obj == obj)
            return JS_TRUE;
    }
    return JS_FALSE;
}

static JSBool array_append_char(JSContext *cx, ArrayText *text, jschar c)
{
    return array_append(cx, text, &c, 1);
}

/* Arrays longer than this, joined without a separator, are read element by
 * element only where fewer than one in four of their indexes hold one. */
#define ARRAY_SPARSE_JOIN_MIN 1024

/* Appends one element's string (or source text, with its sharp text) to
 * text: undefined and null as nothing. */
static JSBool array_append_element(JSContext *cx, jsval v, JSBool source, ArrayText *text)
{
    if (JSVAL_IS_VOID(v) || JSVAL_IS_NULL(v))
        return JS_TRUE;
    if (!source) {
        JSString *str = js_ValueToString(cx, v);
        return str && array_append(cx, text, str->chars, str->length);
    }
    JSString *str;
    jschar *sharp;
    if (!js_MemberToSource(cx, v, &str, &sharp))
        return JS_FALSE;
    JSBool ok = (!sharp || array_append(cx, text, sharp, js_strlen(sharp))) &&
                (!str || array_append(cx, text, str->chars, str->length));
    JS_free(cx, sharp);
    return ok;
}

/*
 * Joins without a separator the elements at the indexes held in obj's chain
 * (the others read as undefined, which adds nothing): a length of
 * 4294967295 with one element costs what the chain holds.  Only an object
 * element's conversion can run code that changes what is held; the indexes
 * past it are collected again after it.  *sparsep is false, with nothing
 * done, when the walk over every index is the one to take.
 */
static JSBool array_join_sparse(JSContext *cx, JSObject *obj, jsuint length, jsval *tvp,
                                ArrayText *text, JSBool *sparsep)
{
    jsuint *vec;
    size_t n;
    JSBool ok = array_chain_indexes(cx, obj, 0, length, sparsep, &vec, &n);
    if (!ok || !*sparsep)
        return ok;
    for (size_t k = 0; ok && k < n;) {
        jsuint index = vec[k];
        ok = array_get(cx, obj, index, tvp) && array_append_element(cx, *tvp, JS_FALSE, text);
        if (ok && !JSVAL_IS_PRIMITIVE(*tvp) && index + 1 < length) {
            JSBool sparse;
            rt_free(vec);
            ok = array_chain_indexes(cx, obj, index + 1, length, &sparse, &vec, &n);
            k = 0;
            /* What is left is to be read index by index. */
            for (jsuint i = index + 1; ok && !sparse && i < length; i++)
                ok = array_get(cx, obj, i, tvp) && array_append_element(cx, *tvp, JS_FALSE, text);
        } else {
            while (k < n && vec[k] == index)
                k++;
        }
    }
    if (vec)
        rt_free(vec);
    return ok;
}

/* Appends the elements of obj to text, sep between them: undefined and null
 * as nothing, others by their string or (in the source form) source text.
 * *lastVoidp tells whether the last one was undefined.  A text that the
 * separators alone would take past the string limit fails before the walk. */
static JSBool array_join_elements(JSContext *cx, JSObject *obj, jsuint length,
                                  const jschar *sep, size_t seplen, JSBool source,
                                  JSBool *lastVoidp, ArrayText *text)
{
    if (length > 1 && (uint64)(length - 1) * seplen + text->length > JSSTRING_MAX) {
        JS_ReportOutOfMemory(cx);
        return JS_FALSE;
    }
    ArrayTemps temps;
    jsval *tvp = array_hold_temps(cx, 1, &temps);
    JSBool ok = tvp != NULL;
    JSBool sparse = JS_FALSE;
    if (ok && seplen == 0 && !source && length > ARRAY_SPARSE_JOIN_MIN)
        ok = array_join_sparse(cx, obj, length, tvp, text, &sparse);
    for (jsuint i = 0; ok && !sparse && i < length; i++) {
        ok = (i == 0 || array_append(cx, text, sep, seplen)) && array_get(cx, obj, i, tvp) &&
             array_append_element(cx, *tvp, source, text);
    }
    *lastVoidp = ok && !sparse && length > 0 && JSVAL_IS_VOID(*tvp);
    array_drop_temps(cx, &temps);
    return ok;
}

/* The source form: "[" and the elements' source texts, with the sharp
 * definition in front when the object is met more than once, or its sharp
 * reference alone when it is being written already (a cycle or a second
 * meeting).  Only a numbered array is marked written: the mark on one met
 * once would make the object holding it write a reference never defined. */
static JSBool array_source_text(JSContext *cx, JSObject *obj, jsuint length, ArrayText *text)
{
    jschar *sharp;
    PRHashEntry *he = js_EnterSharpObject(cx, obj, NULL, &sharp);
    if (!he)
        return JS_FALSE;
    JSBool ok = !sharp || array_append(cx, text, sharp, js_strlen(sharp));
    if (ok && !IS_SHARP(he)) {
        if (sharp)
            MAKE_SHARP(he);
        JSBool lastVoid = JS_FALSE;
        ok = array_append_char(cx, text, '[') &&
             array_join_elements(cx, obj, length, array_comma_space, 2, JS_TRUE, &lastVoid,
                                 text) &&
             (!lastVoid || array_append(cx, text, array_comma_space, 2)) &&
             array_append_char(cx, text, ']');
    }
    JS_free(cx, sharp);
    js_LeaveSharpObject(cx, NULL);
    return ok;
}

/* Join nesting past this is "too much recursion": each level holds a few
 * C frames. */
#define ARRAY_JOIN_DEPTH_LIMIT 400

static JSBool array_join_text(JSContext *cx, JSObject *obj, const jschar *sep, size_t seplen,
                              JSBool source, jsval *rval)
{
    jsuint length;
    if (!js_GetLengthProperty(cx, obj, &length))
        return JS_FALSE;
    ArrayText text = {NULL, 0};
    JSBool ok;
    if (source) {
        ok = array_source_text(cx, obj, length, &text);
    } else {
        if (length == 0 || array_is_joining(obj)) {
            *rval = STRING_TO_JSVAL(cx->runtime->emptyString);
            return JS_TRUE;
        }
        ArrayJoining joining = {obj, array_joining,
                                array_joining ? array_joining->depth + 1 : 1};
        if (joining.depth > ARRAY_JOIN_DEPTH_LIMIT) {
            js_ReportOverRecursed(cx);
            return JS_FALSE;
        }
        array_joining = &joining;
        JSBool lastVoid;
        ok = array_join_elements(cx, obj, length, sep, seplen, JS_FALSE, &lastVoid, &text);
        array_joining = joining.down;
    }
    ok = ok && array_finish_text(cx, &text, rval);
    JS_free(cx, text.chars);
    return ok;
}

/* Natives.  The this object is used as it is; positions are integers with
 * NaN as 0. */

static JSBool array_position(JSContext *cx, jsval v, jsdouble *dp)
{
    if (!js_ValueToNumber(cx, v, dp))
        return JS_FALSE;
    *dp = js_DoubleToInteger(*dp);
    return JS_TRUE;
}

/* A position counted from the end when negative, then within [0, length]. */
static JSBool array_relative(JSContext *cx, jsval v, jsuint length, jsuint *indexp)
{
    jsdouble d;
    if (!array_position(cx, v, &d))
        return JS_FALSE;
    if (d < 0) {
        d += length;
        if (d < 0)
            d = 0;
    } else if (d > length) {
        d = length;
    }
    *indexp = (jsuint)d;
    return JS_TRUE;
}

static JSBool Array(JSContext *cx, JSObject *obj, uintn argc, jsval *argv, jsval *rval)
{
    if (!(cx->fp && cx->fp->constructing)) {
        obj = js_NewObject(cx, &js_ArrayClass, NULL, NULL);
        if (!obj)
            return JS_FALSE;
        *rval = OBJECT_TO_JSVAL(obj);
    }
    jsuint length = 0;
    jsval *vector = NULL;
    if (argc == 1 && cx->version != JSVERSION_1_2 && js_LengthOfValue(cx, argv[0], &length))
        return js_FillArrayObject(cx, obj, length, NULL);
    if (argc > 0) {
        length = argc;
        vector = argv;
    }
    return js_FillArrayObject(cx, obj, length, vector);
}

JSBool js_ArrayConstructorIsOwn(JSContext *cx, JSBool *ownp)
{
    *ownp = JS_FALSE;
    jsval cval;
    if (!js_FindConstructor(cx, js_ArrayClass.name, &cval))
        return JS_FALSE;
    if (!JSVAL_IS_PRIMITIVE(cval) && OBJ_GET_CLASS(JSVAL_TO_OBJECT(cval)) == &js_FunctionClass) {
        JSFunction *fun = (JSFunction *)JS_GetPrivate(cx, JSVAL_TO_OBJECT(cval));
        *ownp = fun && fun->call == Array;
    }
    return JS_TRUE;
}

JSObject *js_ConstructArrayObject(JSContext *cx)
{
    JSBool own;
    if (!js_ArrayConstructorIsOwn(cx, &own))
        return NULL;
    return own ? js_NewArrayObject(cx, 0, NULL) : js_ConstructObject(cx, &js_ArrayClass, NULL, NULL);
}

static JSBool array_join(JSContext *cx, JSObject *obj, uintn argc, jsval *argv, jsval *rval)
{
    if (argc == 0)
        return array_join_text(cx, obj, array_comma, 1, JS_FALSE, rval);
    JSString *sep = js_ValueToString(cx, argv[0]);
    if (!sep)
        return JS_FALSE;
    argv[0] = STRING_TO_JSVAL(sep);
    return array_join_text(cx, obj, sep->chars, sep->length, JS_FALSE, rval);
}

static JSBool array_toString(JSContext *cx, JSObject *obj, uintn, jsval *, jsval *rval)
{
    return array_join_text(cx, obj, array_comma, 1, cx->version == JSVERSION_1_2, rval);
}

static JSBool array_toSource(JSContext *cx, JSObject *obj, uintn, jsval *, jsval *rval)
{
    return array_join_text(cx, obj, array_comma_space, 2, JS_TRUE, rval);
}

static JSBool array_reverse(JSContext *cx, JSObject *obj, uintn, jsval *, jsval *rval)
{
    jsuint length;
    if (!js_GetLengthProperty(cx, obj, &length))
        return JS_FALSE;
    ArrayTemps temps;
    jsval *tvp = array_hold_temps(cx, 2, &temps);
    JSBool ok = tvp != NULL;
    for (jsuint i = 0; ok && i < length / 2; i++) {
        jsuint j = length - 1 - i;
        ok = array_get(cx, obj, i, &tvp[0]) && array_get(cx, obj, j, &tvp[1]) &&
             array_set(cx, obj, i, tvp[1]) && array_set(cx, obj, j, tvp[0]);
    }
    array_drop_temps(cx, &temps);
    if (ok)
        *rval = OBJECT_TO_JSVAL(obj);
    return ok;
}

/* The sort's comparison state; roots holds the two values being compared
 * and their strings, since the pivot lives only in the sort's scratch
 * element while the comparison may collect. */
typedef struct ArraySortState {
    JSContext *cx;
    jsval fval;      /* the comparison function, or null for the default order */
    JSBool status;   /* false once a comparison failed */
    jsval *roots;
    JSRepeatedCall call;  /* of the comparison function */
} ArraySortState;

/* The default order: undefined last, else by string. */
static int array_default_compare(ArraySortState *ss, jsval a, jsval b)
{
    if (a == b)
        return 0;
    if (JSVAL_IS_VOID(a))
        return 1;
    if (JSVAL_IS_VOID(b))
        return -1;
    JSString *sa = js_ValueToString(ss->cx, a);
    if (sa)
        ss->roots[2] = STRING_TO_JSVAL(sa);
    JSString *sb = sa ? js_ValueToString(ss->cx, b) : NULL;
    if (!sb) {
        ss->status = JS_FALSE;
        return -1;
    }
    return js_CompareStrings(sa, sb);
}

static int array_call_compare(ArraySortState *ss, jsval a, jsval b)
{
    JSContext *cx = ss->cx;
    jsval *argv = js_RepeatedCallArguments(cx, &ss->call);
    if (argv) {
        argv[0] = a;
        argv[1] = b;
    }
    jsdouble cmp = -1;
    if (!argv || !js_RepeatCall(cx, &ss->call, &ss->roots[3])) {
        ss->status = JS_FALSE;
        return -1;
    }
    jsval result = ss->roots[3];
    if (JSVAL_IS_INT(result))
        return JSVAL_TO_INT(result) > 0 ? 1 : JSVAL_TO_INT(result) < 0 ? -1 : 0;
    if (!js_ValueToNumber(cx, result, &cmp)) {
        ss->status = JS_FALSE;
        return -1;
    }
    if (JSDOUBLE_IS_NaN(cmp))
        return 0;
    return cmp > 0 ? 1 : cmp < 0 ? -1 : 0;
}

/* Once a comparison has failed (and reported), the sort runs out without
 * calling anything more: its result is thrown away. */
static int array_sort_compare(const void *a, const void *b, void *arg)
{
    ArraySortState *ss = (ArraySortState *)arg;
    if (!ss->status)
        return 0;
    ss->roots[0] = *(const jsval *)a;
    ss->roots[1] = *(const jsval *)b;
    return JSVAL_IS_NULL(ss->fval) ? array_default_compare(ss, ss->roots[0], ss->roots[1])
                                   : array_call_compare(ss, ss->roots[0], ss->roots[1]);
}

#define ARRAY_SORT_ROOTS 4

/* An element of the default order's sort: its string form (null for void)
 * and that form's first characters packed high to low, absent ones as
 * zero, so that most comparisons end without reading the characters: eight
 * of a byte each when every key's first eight fit a byte, else four. */
typedef struct ArraySortKey {
    uint64 prefix;
    JSString *str;
    jsval element;
} ArraySortKey;

static uint64 array_key_prefix(const JSString *str, uintn bits)
{
    uint64 prefix = 0;
    for (size_t i = 0; i < 64 / bits; i++)
        prefix = prefix << bits | (i < str->length ? str->chars[i] : 0);
    return prefix;
}

/* 8 when the first eight characters of every key fit a byte, else 16. */
static uintn array_key_prefix_bits(const ArraySortKey *keys, jsuint length)
{
    for (jsuint i = 0; i < length; i++) {
        const JSString *str = keys[i].str;
        for (size_t k = 0; str && k < 8 && k < str->length; k++) {
            if (str->chars[k] > 0xFF)
                return 16;
        }
    }
    return 8;
}

/* Orders keys as the default order orders their elements: unequal
 * prefixes differ as the strings first do (a shorter string's absent
 * character, zero, is below any other); equal ones fall back to the
 * strings, since a character zero and an absent one pack alike. */
static int array_compare_keyed(const void *a, const void *b, void *)
{
    const ArraySortKey *ka = (const ArraySortKey *)a, *kb = (const ArraySortKey *)b;
    if (ka->str == kb->str)
        return 0;
    if (!ka->str)
        return 1;
    if (!kb->str)
        return -1;
    if (ka->prefix != kb->prefix)
        return ka->prefix < kb->prefix ? -1 : 1;
    return js_CompareStrings(ka->str, kb->str);
}

/*
 * The default order when no element is an object: the string form of a
 * primitive has no side effects, so each is made once (held where the
 * collector marks it) and the keys are sorted by it, the comparisons
 * answering as comparing strings each time would; nothing is made during
 * the sort itself.  False (nothing reported) when an element is an object
 * or the keys cannot be had; else *okp tells whether the sort succeeded.
 */
static JSBool array_sort_primitives(JSContext *cx, jsval *vec, jsuint length, JSBool *okp)
{
    for (jsuint i = 0; i < length; i++) {
        if (!JSVAL_IS_PRIMITIVE(vec[i]) || JSVAL_IS_NULL(vec[i]))
            return JS_FALSE;
    }
    if (length > 0x7FFFFFFFu / sizeof(ArraySortKey))
        return JS_FALSE;
    ArraySortKey *keys = (ArraySortKey *)rt_malloc(length * sizeof(ArraySortKey) + 1);
    if (!keys)
        return JS_FALSE;
    JSValueVector held;
    jsval *strings = js_HoldValueVector(cx, &held, length);
    if (!strings) {
        rt_free(keys);
        return JS_FALSE;
    }
    JSBool ok = JS_TRUE;
    for (jsuint i = 0; ok && i < length; i++) {
        ArraySortKey *key = &keys[i];
        key->element = vec[i];
        key->str = NULL;
        key->prefix = 0;
        if (!JSVAL_IS_VOID(vec[i])) {
            key->str = js_ValueToString(cx, vec[i]);
            ok = key->str != NULL;
            if (ok)
                strings[i] = STRING_TO_JSVAL(key->str);
        }
    }
    uintn bits = ok ? array_key_prefix_bits(keys, length) : 16;
    for (jsuint i = 0; ok && i < length; i++) {
        if (keys[i].str)
            keys[i].prefix = array_key_prefix(keys[i].str, bits);
    }
    if (ok && !js_QuickSort(keys, length, sizeof(ArraySortKey), array_compare_keyed, NULL)) {
        JS_ReportOutOfMemory(cx);
        ok = JS_FALSE;
    }
    for (jsuint i = 0; ok && i < length; i++)
        vec[i] = keys[i].element;
    js_DropValueVector(cx, &held);
    rt_free(keys);
    *okp = ok;
    return JS_TRUE;
}

/* The sorted elements back in obj, which defines its length again and
 * then each element in order: in its element run when it holds its own
 * length alone, which leaves the same. */
static JSBool array_put_sorted(JSContext *cx, JSObject *obj, jsuint length, jsval *vec)
{
    JSBool done = JS_FALSE;
    if (array_length_slot(cx, obj) && OBJ_SCOPE(obj)->props->attrs == JSPROP_PERMANENT &&
        !js_FillElementRun(cx, obj, OBJ_SCOPE(obj), vec, length, &done))
        return JS_FALSE;
    if (!done)
        return js_FillArrayObject(cx, obj, length, vec);
    /* A comparison may have changed the length meanwhile. */
    return js_ArrayIndexToValue(cx, length, array_length_slot(cx, obj));
}

static JSBool array_sort(JSContext *cx, JSObject *obj, uintn argc, jsval *argv, jsval *rval)
{
    jsval fval = JSVAL_NULL;
    if (argc > 0) {
        if (JSVAL_IS_PRIMITIVE(argv[0])) {
            JS_ReportError(cx, "invalid Array.prototype.sort argument");
            return JS_FALSE;
        }
        fval = argv[0];
    }
    jsuint length;
    if (!js_GetLengthProperty(cx, obj, &length))
        return JS_FALSE;
    if (length > 0xFFFFFFFFu - ARRAY_SORT_ROOTS) {
        JS_ReportOutOfMemory(cx);
        return JS_FALSE;
    }
    /* The vector is held where the collector marks it. */
    JSValueVector held;
    jsval *vec = js_HoldValueVector(cx, &held, length + ARRAY_SORT_ROOTS);
    if (!vec)
        return JS_FALSE;
    JSBool ok = JS_TRUE;
    for (jsuint i = 0; ok && i < length; i++)
        ok = array_get(cx, obj, i, &vec[i]);
    ArraySortState ss = {cx, fval, JS_TRUE, vec + length, {}};
    if (ok && JSVAL_IS_NULL(fval) && array_sort_primitives(cx, vec, length, &ok)) {
        /* sorted, or failed with a report */
    } else if (ok) {
        /* The comparison runs with its parent as this. */
        if (!JSVAL_IS_NULL(fval))
            js_BeginRepeatedCall(&ss.call, OBJ_GET_PARENT(JSVAL_TO_OBJECT(fval)), fval, 2);
        if (!js_QuickSort(vec, length, sizeof(jsval), array_sort_compare, &ss)) {
            JS_ReportOutOfMemory(cx);
            ok = JS_FALSE;
        }
        if (!JSVAL_IS_NULL(fval))
            js_EndRepeatedCall(cx, &ss.call);
    }
    ok = ok && ss.status && array_put_sorted(cx, obj, length, vec);
    js_DropValueVector(cx, &held);
    if (ok)
        *rval = OBJECT_TO_JSVAL(obj);
    return ok;
}

static JSBool array_push(JSContext *cx, JSObject *obj, uintn argc, jsval *argv, jsval *rval)
{
    jsuint length;
    if (!js_GetLengthProperty(cx, obj, &length))
        return JS_FALSE;
    for (uintn i = 0; i < argc; i++) {
        if (!array_set(cx, obj, length + i, argv[i]))
            return JS_FALSE;
    }
    if (!js_SetLengthProperty(cx, obj, length + argc))
        return JS_FALSE;
    if (cx->version == JSVERSION_1_2) {
        *rval = argc ? argv[argc - 1] : JSVAL_VOID;
        return JS_TRUE;
    }
    return js_ArrayIndexToValue(cx, length + argc, rval);
}

static JSBool array_pop(JSContext *cx, JSObject *obj, uintn, jsval *, jsval *rval)
{
    jsuint length;
    if (!js_GetLengthProperty(cx, obj, &length))
        return JS_FALSE;
    if (length > 0) {
        length--;
        if (!array_get(cx, obj, length, rval) || !array_delete(cx, obj, length))
            return JS_FALSE;
    }
    return js_SetLengthProperty(cx, obj, length);
}

static JSBool array_shift(JSContext *cx, JSObject *obj, uintn, jsval *, jsval *rval)
{
    jsuint length;
    if (!js_GetLengthProperty(cx, obj, &length))
        return JS_FALSE;
    if (length == 0)
        return js_SetLengthProperty(cx, obj, 0);
    if (!array_get(cx, obj, 0, rval))
        return JS_FALSE;
    ArrayTemps temps;
    jsval *tvp = array_hold_temps(cx, 1, &temps);
    JSBool ok = tvp != NULL;
    for (jsuint i = 1; ok && i < length; i++)
        ok = array_move(cx, obj, i, obj, i - 1, tvp, JS_FALSE);
    array_drop_temps(cx, &temps);
    return ok && array_delete(cx, obj, length - 1) && js_SetLengthProperty(cx, obj, length - 1);
}

static JSBool array_unshift(JSContext *cx, JSObject *obj, uintn argc, jsval *argv, jsval *rval)
{
    jsuint length;
    if (!js_GetLengthProperty(cx, obj, &length))
        return JS_FALSE;
    if (argc > 0) {
        ArrayTemps temps;
        jsval *tvp = array_hold_temps(cx, 1, &temps);
        JSBool ok = tvp != NULL;
        for (jsuint k = length; ok && k > 0; k--)
            ok = array_move(cx, obj, k - 1, obj, k - 1 + argc, tvp, JS_FALSE);
        array_drop_temps(cx, &temps);
        for (uintn i = 0; ok && i < argc; i++)
            ok = array_set(cx, obj, i, argv[i]);
        length += argc;
        if (!ok || !js_SetLengthProperty(cx, obj, length))
            return JS_FALSE;
    }
    return js_ArrayIndexToValue(cx, length, rval);
}

/* Moves the elements from end on by the difference between the count of
 * items and count: up from the last one down, or down from end upwards. */
static JSBool array_shift_tail(JSContext *cx, JSObject *obj, jsuint end, jsuint length,
                               jsuint count, jsuint nitems, jsval *tvp)
{
    JSBool ok = JS_TRUE;
    if (nitems > count) {
        jsuint delta = nitems - count;
        for (jsuint k = length; ok && k > end; k--)
            ok = array_move(cx, obj, k - 1, obj, k - 1 + delta, tvp, JS_FALSE);
    } else if (nitems < count) {
        jsuint delta = count - nitems;
        for (jsuint k = end; ok && k < length; k++)
            ok = array_move(cx, obj, k, obj, k - delta, tvp, JS_FALSE);
    }
    return ok;
}

static JSBool array_splice(JSContext *cx, JSObject *obj, uintn argc, jsval *argv, jsval *rval)
{
    if (argc == 0)
        return JS_TRUE;
    jsuint length, begin, count;
    if (!js_GetLengthProperty(cx, obj, &length) || !array_relative(cx, argv[0], length, &begin))
        return JS_FALSE;
    count = length - begin;
    if (argc > 1) {
        jsdouble d;
        if (!array_position(cx, argv[1], &d))
            return JS_FALSE;
        if (d < count)
            count = d < 0 ? 0 : (jsuint)d;
    }
    jsuint nitems = argc > 2 ? argc - 2 : 0;

    ArrayTemps temps;
    jsval *tvp = array_hold_temps(cx, 1, &temps);
    JSBool ok = tvp != NULL;
    if (ok && cx->version == JSVERSION_1_2 && count <= 1) {
        if (count == 1)
            ok = array_get(cx, obj, begin, rval);
    } else if (ok) {
        JSObject *removed = array_new_result(cx, rval);
        ok = removed != NULL;
        for (jsuint i = 0; ok && i < count; i++)
            ok = array_move(cx, obj, begin + i, removed, i, tvp, JS_TRUE);
    }
    ok = ok && array_shift_tail(cx, obj, begin + count, length, count, nitems, tvp);
    array_drop_temps(cx, &temps);
    for (jsuint i = 0; ok && i < nitems; i++)
        ok = array_set(cx, obj, begin + i, argv[2 + i]);
    return ok && js_SetLengthProperty(cx, obj, length - count + nitems);
}

/* Appends the elements of obj (or obj itself when it has no length) to
 * result from *np on. */
static JSBool array_spread(JSContext *cx, jsval v, JSObject *result, jsuint *np, jsval *tvp)
{
    jsuint length;
    if (JSVAL_IS_PRIMITIVE(v) || !js_HasLengthProperty(cx, JSVAL_TO_OBJECT(v), &length))
        return array_define(cx, result, (*np)++, v);
    JSObject *obj = JSVAL_TO_OBJECT(v);
    for (jsuint i = 0; i < length; i++) {
        if (!array_move(cx, obj, i, result, (*np)++, tvp, JS_TRUE))
            return JS_FALSE;
    }
    return JS_TRUE;
}

static JSBool array_concat(JSContext *cx, JSObject *obj, uintn argc, jsval *argv, jsval *rval)
{
    JSObject *result = array_new_result(cx, rval);
    if (!result)
        return JS_FALSE;
    ArrayTemps temps;
    jsval *tvp = array_hold_temps(cx, 1, &temps);
    jsuint n = 0;
    JSBool ok = tvp && array_spread(cx, OBJECT_TO_JSVAL(obj), result, &n, tvp);
    for (uintn i = 0; ok && i < argc; i++)
        ok = array_spread(cx, argv[i], result, &n, tvp);
    array_drop_temps(cx, &temps);
    return ok;
}

static JSBool array_slice(JSContext *cx, JSObject *obj, uintn argc, jsval *argv, jsval *rval)
{
    jsuint length, begin = 0, end;
    if (!js_GetLengthProperty(cx, obj, &length))
        return JS_FALSE;
    end = length;
    if ((argc > 0 && !array_relative(cx, argv[0], length, &begin)) ||
        (argc > 1 && !array_relative(cx, argv[1], length, &end)))
        return JS_FALSE;
    JSObject *result = array_new_result(cx, rval);
    if (!result)
        return JS_FALSE;
    ArrayTemps temps;
    jsval *tvp = array_hold_temps(cx, 1, &temps);
    JSBool ok = tvp != NULL;
    for (jsuint i = begin; ok && i < end; i++)
        ok = array_move(cx, obj, i, result, i - begin, tvp, JS_TRUE);
    array_drop_temps(cx, &temps);
    return ok;
}

static JSFunctionSpec array_methods[] = {
    {"toSource", array_toSource, 0, 0, 0},
    {"toString", array_toString, 0, 0, 0},
    {"join", array_join, 1, 0, 0},
    {"reverse", array_reverse, 0, 0, 0},
    {"sort", array_sort, 1, 0, 0},
    {"push", array_push, 1, 0, 0},
    {"pop", array_pop, 0, 0, 0},
    {"shift", array_shift, 0, 0, 0},
    {"unshift", array_unshift, 1, 0, 0},
    {"splice", array_splice, 1, 0, 0},
    {"concat", array_concat, 0, 0, 0},
    {"slice", array_slice, 0, 0, 0},
    {NULL, NULL, 0, 0, 0},
};

JSObject *js_InitArrayClass(JSContext *cx, JSObject *obj)
{
    JSObject *proto = JS_InitClass(cx, obj, NULL, &js_ArrayClass, Array, 1, NULL,
                                   array_methods, NULL, NULL);
    if (!proto || !js_FillArrayObject(cx, proto, 0, NULL))
        return NULL;
    return proto;
}
