/*
 * jsregexpclass.h: the RegExp class, regular-expression literals and the
 * static properties of the RegExp constructor that show the context's
 * statics of the last match.
 *
 * A RegExp object owns its compiled JSRegExp through its private slot (the
 * prototype has none) and destroys it when finalized or recompiled.  The
 * instance properties source, global, ignoreCase and lastIndex live on the
 * prototype and are served by the class hooks from the compiled regexp of
 * the object read, so every instance sees its own.  Methods that may run
 * script code (conversions of their arguments) read the private pointer
 * only afterwards: a conversion may recompile the object.
 */
#ifndef ECMAVM16_JSREGEXPCLASS_H
#define ECMAVM16_JSREGEXPCLASS_H

#include "jsprvtd.h"
#include "jsstdinit.h"

typedef struct JSRegExp JSRegExp;

JS_FRIEND_DATA(JSClass) js_RegExpClass;

/* The RegExp class and its constructor's static properties on obj.  The
 * prototype, or null, with "RegExp" deleted from obj again when the
 * aliases could not be made. */
JS_FRIEND_API(JSObject *) js_InitRegExpClass(JSContext *cx, JSObject *obj);

/* The compiled regexp of v when v is a RegExp object that has one. */
JS_FRIEND_API(JSRegExp *) js_ValueToCompiledRegExp(JSContext *cx, jsval v);

/* Class hooks: source (tiny id -1), global (-2), ignoreCase (-3) and
 * lastIndex (-4) of the object's regexp; calling an object is exec. */
JS_FRIEND_API(JSBool) js_RegExpGetProperty(JSContext *cx, JSObject *obj, jsval id, jsval *vp);
JS_FRIEND_API(JSBool) js_RegExpSetProperty(JSContext *cx, JSObject *obj, jsval id, jsval *vp);
JS_FRIEND_API(void) js_RegExpFinalize(JSContext *cx, JSObject *obj);
JS_FRIEND_API(JSBool) js_RegExpCall(JSContext *cx, JSObject *obj, uintn argc, jsval *argv,
                                    jsval *rval);

/* Accessors of the constructor's statics: input (-1), multiline (-2),
 * lastMatch (-3), lastParen (-4), leftContext (-5), rightContext (-6) and
 * $1 to $9 (tiny ids 0 to 8). */
JS_FRIEND_API(JSBool) js_RegExpStaticGetter(JSContext *cx, JSObject *obj, jsval id, jsval *vp);
JS_FRIEND_API(JSBool) js_RegExpStaticSetter(JSContext *cx, JSObject *obj, jsval id, jsval *vp);

#endif
