/*
 * jsstdclass.h: the fixture of the String and Array tests run from C++:
 * a context with the Function, Number, Boolean,
 * String and Array classes, with helpers to make strings and arrays and to
 * call methods.
 */
#ifndef JS_CLASSES_TESTS_JSSTDCLASS_H
#define JS_CLASSES_TESTS_JSSTDCLASS_H

#include <string>
#include <vector>

#include "jstest.h"

class StdClassTest : public JSTest {
protected:
    void SetUp() override;

    /* A new string of 16-bit text, locked for the test's life. */
    jsval UStr(const std::u16string &text);
    /* The 16-bit text of a string value. */
    static std::u16string Text(jsval v);
    /* A new array of the values, locked for the test's life. */
    JSObject *NewArray(std::vector<jsval> values);
    /* The elements 0 .. length - 1 of obj as text, joined by "|". */
    std::string Elements(JSObject *obj);
    /* A native function object on the global object. */
    jsval Native(const char *name, JSNative call, uintn nargs);
    /* Calls the method name of the value v (a string becomes a String
     * object); the result, locked, or JSVAL_VOID with ok cleared. */
    jsval Method(jsval v, const char *name, std::vector<jsval> args, bool *ok = nullptr);

    JSObject *stringProto = nullptr;
    JSObject *arrayProto = nullptr;
};

#endif
