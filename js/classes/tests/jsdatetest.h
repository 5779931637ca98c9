/*
 * jsdatetest.h: the fixture of the Date and Math tests.
 *
 * DateTest adds to JSTest the Number class, a
 * host services table whose time formatting is the C library's strftime
 * (so "%Z" and "%c" answer under the pinned zone), and helpers that
 * construct Date objects, call their methods and read the numbers and
 * texts they give.  Zones are pinned as POSIX rule strings, never zone
 * file names, and must be pinned (Zone) before the Date class is made,
 * since the class reads the zone's offset when it is set up.
 */
#ifndef JS_CLASSES_TESTS_JSDATETEST_H
#define JS_CLASSES_TESTS_JSDATETEST_H

#include <string>
#include <vector>

#include "cvtest/zones.h"
#include "jstest.h"

/* Days from 1 January 1970 to a proleptic Gregorian date (month 1 to 12),
 * and back: an independent calendar to check the class against. */
long long DaysFromCivil(long long year, int month, int day);
void CivilFromDays(long long days, long long *year, int *month, int *day);

class DateTest : public JSTest {
protected:
    void SetUp() override;
    void TearDown() override;

    /* Pins tz and makes the Math and Date classes on the global object. */
    void Zone(const char *tz);
    /* A number value, kept for the test's life. */
    jsval N(jsdouble d);
    /* A value as a number (NaN when it is none). */
    jsdouble ToNum(jsval v);
    /* new Date(args...), kept for the test's life; null when it failed. */
    JSObject *New(std::vector<jsval> args);
    JSObject *At(jsdouble t) { return New({N(t)}); }
    /* A date whose private double the test then writes directly, to walk
     * many times (or times no constructor makes) through one object. */
    jsdouble *Writable(JSObject **obj)
    {
        *obj = At(0);
        return JSVAL_TO_DOUBLE(OBJ_GET_SLOT(*obj, JSSLOT_PRIVATE));
    }
    /* The time value in the object's private double. */
    jsdouble Value(JSObject *obj);
    /* A method's number result (NaN when the call failed: see ok). */
    jsdouble Num(JSObject *obj, const char *method, std::vector<jsval> args = {});
    /* A method's text result ("<failed>" when the call failed). */
    std::string Text(JSObject *obj, const char *method, std::vector<jsval> args = {});
    /* Date.parse(text) and Date.UTC(args...). */
    jsdouble Parse(const char *text);
    jsdouble UTC(std::vector<jsval> args);
    /* A method of Date.prototype, for calls in loops. */
    struct Method {
        jsval fval;
        JSNative native;
    };
    Method GetMethod(const char *name);
    /* Calls a method with `this` obj and no arguments; its number result. */
    jsdouble CallMethod(const Method &method, JSObject *obj);

    JSObject *proto = nullptr;   /* Date.prototype */
    JSObject *ctor = nullptr;    /* Date */
    JSObject *math = nullptr;    /* Math */
    bool ok = true;              /* whether the last helper call succeeded */
};

#endif
