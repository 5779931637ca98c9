/*
 * jsstdclass_fixture.cpp: the String and Array tests' fixture.
 */
#include "jsstdclass.h"

#include "classes/jsboolclass.h"
#include "classes/jsnumclass.h"
#include "classes/jsarray.h"
#include "jsfun.h"
#include "classes/jsstrclass.h"

// Builds the classes the String and Array tests need on the base fixture's context and global
// object, then makes values and calls methods there. The base SetUp runs first because the later
// steps use cx and global, and the array prototype must exist before js_InitCallClasses takes it.
// Strings, arrays, wrapper objects and results go through Keep, so a collection in a later call
// cannot free them.
void StdClassTest::SetUp()
{
    JSTest::SetUp();
    ASSERT_NE(js_InitFunctionClass(cx, global), nullptr);
    ASSERT_NE(js_InitNumberClass(cx, global), nullptr);
    ASSERT_NE(js_InitBooleanClass(cx, global), nullptr);
    stringProto = js_InitStringClass(cx, global);
    ASSERT_NE(stringProto, nullptr);
    arrayProto = js_InitArrayClass(cx, global);
    ASSERT_NE(arrayProto, nullptr);
    ASSERT_TRUE(js_InitCallClasses(cx, global, arrayProto));
}

jsval StdClassTest::UStr(const std::u16string &text)
{
    // The length is passed as uint16, so text may hold at most 65535 units.
    return Keep(STRING_TO_JSVAL(
        JS_NewUCStringCopyN(cx, (const jschar *)text.data(), (uint16)text.size())));
}

std::u16string StdClassTest::Text(jsval v)
{
    JSString *str = JSVAL_TO_STRING(v);
    // Copying by length keeps any zero units inside the string.
    return std::u16string((const char16_t *)str->chars, str->length);
}

JSObject *StdClassTest::NewArray(std::vector<jsval> values)
{
    JSObject *obj = js_NewArrayObject(cx, (jsuint)values.size(), values.data());
    EXPECT_NE(obj, nullptr);
    Keep(OBJECT_TO_JSVAL(obj));
    return obj;
}

std::string StdClassTest::Elements(JSObject *obj)
{
    jsuint length = 0;
    EXPECT_TRUE(js_GetLengthProperty(cx, obj, &length));
    std::string text;
    for (jsuint i = 0; i < length; i++) {
        jsval v;
        EXPECT_TRUE(JS_GetElement(cx, obj, (jsint)i, &v));
        // The separator goes before each element but the first: 1, 2 gives "1|2", and an empty
        // array gives "".
        text += (i ? "|" : "") + js_test_text(cx, v);
    }
    return text;
}

jsval StdClassTest::Native(const char *name, JSNative call, uintn nargs)
{
    JSFunction *fun = JS_DefineFunction(cx, global, name, call, nargs, 0);
    EXPECT_NE(fun, nullptr);
    return OBJECT_TO_JSVAL(fun->object);
}

jsval StdClassTest::Method(jsval v, const char *name, std::vector<jsval> args, bool *ok)
{
    JSObject *obj = nullptr;
    jsval rval = JSVAL_VOID;
    // A conversion that succeeds but leaves obj null also counts as failure.
    bool done = js_ValueToObject(cx, v, &obj) && obj;
    if (done) {
        Keep(OBJECT_TO_JSVAL(obj));
        done = Call(obj, name, args, &rval);
    }
    if (ok)
        *ok = done;
    // A method may itself return JSVAL_VOID, so only ok tells that from a failed call.
    return done ? Keep(rval) : JSVAL_VOID;
}
