/*
 * jsstrpat.h: the String methods that search with regular expressions:
 * match, search, replace and split (rows of the String class's method
 * table).
 *
 * A pattern argument that is a RegExp object with a compiled regexp is
 * used as it is; any other value is converted to a string and compiled for
 * the call, with the flags argument where the method has one.  A method
 * runs on a private copy of an object's regexp, so a script that the call
 * runs (a replacement function, a conversion) may recompile or drop the
 * object without pulling the program from under the search.  For the same
 * reason every result is built from the driver's own record of the last
 * match, taken right after each match, never from the context's statics,
 * which such a script may change; the statics hold whatever matched last,
 * the method's own match or one that the script ran.
 */
#ifndef ECMAVM16_JSSTRPAT_H
#define ECMAVM16_JSSTRPAT_H

#include "jsprvtd.h"

/* The string a String method's this converts to (argv[-1] the this slot),
 * stored back in that slot so that it stays rooted; a primitive string
 * the interpreter left there for the context's stand-in this is read as
 * the String object made for the call would read, which is then made when
 * its toString is not the class's own.  Null after a report.  The String
 * class defines it. */
JSString *js_StringThis(JSContext *cx, JSObject *obj, jsval *argv);

JS_FRIEND_API(JSBool) js_StringMatch(JSContext *cx, JSObject *obj, uintn argc, jsval *argv,
                                     jsval *rval);
JS_FRIEND_API(JSBool) js_StringSearch(JSContext *cx, JSObject *obj, uintn argc, jsval *argv,
                                      jsval *rval);
JS_FRIEND_API(JSBool) js_StringReplace(JSContext *cx, JSObject *obj, uintn argc, jsval *argv,
                                       jsval *rval);
JS_FRIEND_API(JSBool) js_StringSplit(JSContext *cx, JSObject *obj, uintn argc, jsval *argv,
                                     jsval *rval);

#endif
