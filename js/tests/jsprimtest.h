/*
 * jsprimtest.h: the fixtures of the number and boolean tests, shared by
 * the tests of the conversions (the core's) and of the Number and Boolean
 * classes: a global object with the class, and the helpers both use.
 */
#ifndef JS_TESTS_JSPRIMTEST_H
#define JS_TESTS_JSPRIMTEST_H

#include "jstest.h"

#include "classes/jsboolclass.h"  // layers: the conversions' tests run with the class set up
#include "classes/jsnumclass.h"  // layers: the conversions' tests run with the class set up
#include "jsbool.h"

class NumTest : public JSTest {
protected:
    void SetUp() override
    {
        JSTest::SetUp();
        proto = js_InitNumberClass(cx, global);
        ASSERT_NE(proto, nullptr);
    }
    jsval Num(jsdouble d)
    {
        jsval v;
        EXPECT_TRUE(JS_NewNumberValue(cx, d, &v));
        return v;
    }
    jsdouble ToDouble(jsval v)
    {
        jsdouble d;
        EXPECT_TRUE(JS_ValueToNumber(cx, v, &d));
        return d;
    }
    /* The global function's result as a number (NaN when it is NaN). */
    jsdouble Global(const char *name, std::vector<jsval> args)
    {
        jsval rval;
        EXPECT_TRUE(Call(global, name, args, &rval)) << name;
        return ToDouble(rval);
    }
    std::string Method(jsdouble d, const char *name, std::vector<jsval> args, bool ok = true)
    {
        JSObject *obj = js_NumberToObject(cx, d);
        jsval rval = JSVAL_VOID;
        EXPECT_EQ(Call(obj, name, args, &rval), ok) << name;
        return ok ? js_test_text(cx, rval) : "";
    }
    JSObject *proto = nullptr;
};

class BoolTest : public JSTest {
protected:
    void SetUp() override
    {
        JSTest::SetUp();
        proto = js_InitBooleanClass(cx, global);
        ASSERT_NE(proto, nullptr);
    }
    bool ToBool(jsval v)
    {
        JSBool b = 2;
        EXPECT_TRUE(JS_ValueToBoolean(cx, v, &b));
        return b == JS_TRUE;
    }
    JSObject *proto = nullptr;
};

#endif
