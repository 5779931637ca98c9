/*
 * jsdatetest_fixture.cpp: the fixture of the Date and Math tests.
 */
#include "jsdatetest.h"

#include <math.h>
#include <stdlib.h>
#include <time.h>

#include <basert16/prhost.h>

#include "classes/jsnumclass.h"
#include "classes/jsdate.h"
#include "jsfun.h"
#include "jsinterp.h"
#include "classes/jsmath.h"

// Supplies calendar arithmetic and a thin calling layer for the Date and Math tests. DaysFromCivil
// and CivilFromDays convert between a Gregorian date and a day count from 1970-01-01 without
// calling the engine. SetUp installs the host's time formatting; Zone has to follow before math,
// proto or ctor is used, since it sets them. New, Num, Text and CallMethod leave the outcome of
// the call in ok, and a failed call gives null, NAN or "<failed>".
long long DaysFromCivil(long long year, int month, int day)
{
    // Years run from March here, so January and February count to the year before and a leap day
    // comes last in its year.
    year -= month <= 2;
    // Division truncates toward zero, so negative years are shifted to round down: -1 gives (-1 -
    // 399) / 400 = -1, which leaves yoe at 399, not negative.
    long long era = (year >= 0 ? year : year - 399) / 400;
    long long yoe = year - era * 400;
    // Days since 1 March: for 1 April the month term is (153 * 1 + 2) / 5 = 31.
    long long doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(long long days, long long *year, int *month, int *day)
{
    days += 719468;
    long long era = (days >= 0 ? days : days - 146096) / 146097;
    long long doe = days - era * 146097;
    // The terms take the leap days out before dividing. On an era's last day, 146096, this is
    // (146096 - 100 + 4 - 1) / 365 = 399; without the final term it would be 400.
    long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    long long mp = (5 * doy + 2) / 153;
    *day = (int)(doy - (153 * mp + 2) / 5 + 1);
    *month = (int)(mp < 10 ? mp + 3 : mp - 9);
    *year = yoe + era * 400 + (*month <= 2);
}

static uint16 host_strftime(char *buffer, uint16 size, const char *format, const struct tm *time)
{
    return (uint16)strftime(buffer, size, format, time);
}

void DateTest::SetUp()
{
    JSTest::SetUp();
    ASSERT_NE(js_InitNumberClass(cx, global), nullptr);
    static PRHostServices host;
    host = PRHostServices{};
    host.formatTime = host_strftime;
    PR_MDInit(&host);
}

void DateTest::TearDown()
{
    PR_MDInit(nullptr);
    JSTest::TearDown();
}

void DateTest::Zone(const char *tz)
{
    pinZone(tz);
    math = js_InitMathClass(cx, global);
    ASSERT_NE(math, nullptr);
    proto = js_InitDateClass(cx, global);
    ASSERT_NE(proto, nullptr);
    ctor = JS_GetConstructor(cx, proto);
    ASSERT_NE(ctor, nullptr);
}

jsval DateTest::N(jsdouble d)
{
    jsval v;
    EXPECT_TRUE(JS_NewNumberValue(cx, d, &v));
    return Keep(v);
}

jsdouble DateTest::ToNum(jsval v)
{
    if (JSVAL_IS_INT(v))
        return JSVAL_TO_INT(v);
    if (JSVAL_IS_DOUBLE(v))
        return *JSVAL_TO_DOUBLE(v);
    ADD_FAILURE() << "not a number: " << js_test_text(cx, v);
    return NAN;
}

JSObject *DateTest::New(std::vector<jsval> args)
{
    JSObject *obj = JS_NewObject(cx, &js_DateClass, nullptr, nullptr);
    Keep(OBJECT_TO_JSVAL(obj));
    jsval fval;
    EXPECT_TRUE(JS_GetProperty(cx, global, "Date", &fval));
    // The call block [callee, this, arguments...] of a `new` expression.
    std::vector<jsval> block = {fval, OBJECT_TO_JSVAL(obj)};
    block.insert(block.end(), args.begin(), args.end());
    JSStackFrame frame = {};
    // sp points just past the last argument; js_Invoke gets the argument count and so finds callee
    // and this below them.
    frame.sp = block.data() + block.size();
    cx->fp = &frame;
    ok = js_Invoke(cx, (uintn)args.size(), JS_TRUE);
    // frame and block are locals, so the context must not point at them after the return.
    cx->fp = nullptr;
    return ok ? obj : nullptr;
}

jsdouble DateTest::Value(JSObject *obj)
{
    jsval v = OBJ_GET_SLOT(obj, JSSLOT_PRIVATE);
    EXPECT_TRUE(JSVAL_IS_DOUBLE(v));
    return JSVAL_IS_DOUBLE(v) ? *JSVAL_TO_DOUBLE(v) : NAN;
}

jsdouble DateTest::Num(JSObject *obj, const char *method, std::vector<jsval> args)
{
    jsval rval = JSVAL_VOID;
    ok = Call(obj, method, args, &rval);
    return ok ? ToNum(rval) : NAN;
}

std::string DateTest::Text(JSObject *obj, const char *method, std::vector<jsval> args)
{
    jsval rval = JSVAL_VOID;
    ok = Call(obj, method, args, &rval);
    if (!ok)
        return "<failed>";
    EXPECT_TRUE(JSVAL_IS_STRING(rval));
    return js_test_text(cx, rval);
}

jsdouble DateTest::Parse(const char *text)
{
    return Num(ctor, "parse", {Str(text)});
}

jsdouble DateTest::UTC(std::vector<jsval> args)
{
    return Num(ctor, "UTC", args);
}

DateTest::Method DateTest::GetMethod(const char *name)
{
    Method m = {JSVAL_VOID, nullptr};
    EXPECT_TRUE(JS_GetProperty(cx, proto, name, &m.fval));
    JSFunction *fun = js_ConvertToFunction(cx, &m.fval, JS_FALSE);
    if (fun)
        m.native = fun->call;
    return m;
}

jsdouble DateTest::CallMethod(const Method &method, JSObject *obj)
{
    // The native gets frame + 2 as its arguments, which puts the callee at index -2 and this at
    // -1, as in a call block.
    jsval frame[3] = {method.fval, OBJECT_TO_JSVAL(obj), JSVAL_VOID};
    jsval rval = JSVAL_VOID;
    ok = method.native(cx, obj, 0, frame + 2, &rval);
    return ok ? ToNum(rval) : NAN;
}
