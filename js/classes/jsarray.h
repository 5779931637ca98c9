/*
 * jsarray.h: the Array class (the element indexes and the length helpers
 * every array-like caller shares are the core's, jsindex.h).
 *
 * An array is a native object of class "Array" whose elements are
 * properties with index ids (0 to 4294967294) and whose own permanent
 * "length" property follows the highest element: adding an element at or
 * past the length raises it, and storing a smaller length deletes the
 * elements past it.  Elements are read and written through the object's own
 * operations, so a getter, a setter or another class's object serves the
 * methods as well.  Indexes up to 2^30 - 1 are integer ids; larger ones are
 * the atoms of their decimal text.
 */
#ifndef ECMAVM16_JSARRAY_H
#define ECMAVM16_JSARRAY_H

#include "jsindex.h"
#include "jsprvtd.h"
#include "jsstdinit.h"

JS_FRIEND_DATA(JSClass) js_ArrayClass;

/* Defines "length" on obj and, with a vector, elements 0 .. length - 1. */
JS_FRIEND_API(JSBool) js_FillArrayObject(JSContext *cx, JSObject *obj, jsuint length,
                                         jsval *vector);
/*
 * Filling an array in index order without the generic set: when obj is a
 * plain empty array (js_IsPlainEmptyArray: an Array with the native
 * operations, owning a scope of nothing but its own "length" of 0), a
 * caller that runs no script in between may append elements 0, 1 ... with
 * js_AppendArrayElement, *plainp true at first.  An element that a
 * prototype holds goes through the set operation, which may run script,
 * and clears *plainp, so every later one does too.
 */
JS_FRIEND_API(JSBool) js_IsPlainEmptyArray(JSContext *cx, JSObject *obj);
JS_FRIEND_API(JSBool) js_AppendArrayElement(JSContext *cx, JSObject *obj, jsuint index, jsval v,
                                            JSBool *plainp);
/*
 * Arrays made alike: a layout (jsscope.h) of "length", elements 0 ..
 * length - 1 and then the names given (atoms that spell no index), the
 * elements and names enumerable with the stub accessors, in the order that
 * defining them one by one gives.  In an array made on it, element i lives
 * in slot ARRAY_LAYOUT_SLOT(i) and the k-th name in
 * ARRAY_LAYOUT_SLOT(length + k).
 */
#define ARRAY_LAYOUT_SLOT(n) (JSSLOT_PRIVATE + 1 + (n))
JS_FRIEND_API(JSScope *) js_NewArrayLayout(JSContext *cx, jsuint length, const jsid *names,
                                           uintn nnames);
/* A new array on layout, of the length the layout was made for, the slots
 * of its elements and names void. */
JS_FRIEND_API(JSObject *) js_NewLayoutArray(JSContext *cx, JSScope *layout, jsuint length);
/* Whether proto or a native prototype of it holds element index (true
 * too for an index that is no integer id): setting it on an array made on
 * proto takes that property's attributes and hooks. */
JS_FRIEND_API(JSBool) js_ArrayChainHoldsIndex(JSContext *cx, JSObject *proto, jsuint index);
/* A new array of n (1 to JS_ELEMENT_LAYOUTS - 1) void elements on the
 * runtime's layout of arrays of n elements, for a caller that found no
 * prototype holds their indexes; null after a report. */
JS_FRIEND_API(JSObject *) js_NewElementsArray(JSContext *cx, jsuint n);
/* Whether "Array" names the class's own constructor, so that making an
 * array as js_ConstructArrayObject does runs no script. */
JS_FRIEND_API(JSBool) js_ArrayConstructorIsOwn(JSContext *cx, JSBool *ownp);
/* A new array as js_ConstructObject makes it, running the constructor that
 * "Array" names; the class's own is not called, its work is done here. */
JS_FRIEND_API(JSObject *) js_ConstructArrayObject(JSContext *cx);
/* The Array class on obj; the prototype, or null. */
JS_FRIEND_API(JSObject *) js_InitArrayClass(JSContext *cx, JSObject *obj);

/* Class hooks (the accessors of "length" are in jsstdinit.h). */
JS_FRIEND_API(JSBool) js_ArrayAddProperty(JSContext *cx, JSObject *obj, jsval id, jsval *vp);
JS_FRIEND_API(JSBool) js_ArrayConvert(JSContext *cx, JSObject *obj, JSType type, jsval *vp);

#endif
