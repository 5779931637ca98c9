// Booleans: the value-to-boolean conversion by version.
#include "jsprimtest.h"

#include <math.h>

#include "jsinterp.h"

TEST_F(BoolTest, ValuesToBooleans)
{
    jsval nan, negzero, half;
    ASSERT_TRUE(JS_NewDoubleValue(cx, NAN, &nan));
    Keep(nan);
    ASSERT_TRUE(JS_NewDoubleValue(cx, -0.0, &negzero));
    Keep(negzero);
    ASSERT_TRUE(JS_NewDoubleValue(cx, 0.5, &half));
    Keep(half);
    // A string counts by its length, not by its numeric value, so "0" is true although the number
    // 0 is false. NaN and both zeros are false, while 0.5 and -1 are true.
    const std::pair<jsval, bool> rows[] = {
        {Str(""), false},     {Str("0"), true},    {nan, false},         {negzero, false},
        {half, true},         {JSVAL_ZERO, false}, {INT_TO_JSVAL(-1), true},
        {JSVAL_NULL, false},  {JSVAL_VOID, false}, {JSVAL_TRUE, true},   {JSVAL_FALSE, false},
    };
    for (auto [v, b] : rows)
        EXPECT_EQ(ToBool(v), b) << js_test_text(cx, v);
    // The result pointer may be null; the call then only answers whether the conversion succeeded.
    EXPECT_TRUE(JS_ValueToBoolean(cx, JSVAL_TRUE, nullptr));
}

TEST_F(BoolTest, ObjectsAreTrueExceptByValueInVersion12)
{
    JSObject *falseObj = js_BooleanToObject(cx, JS_FALSE);
    ASSERT_NE(falseObj, nullptr);
    EXPECT_EQ(JS_GetPrototype(cx, falseObj), proto);
    EXPECT_TRUE(ToBool(OBJECT_TO_JSVAL(falseObj)));
    // The version changes on the same context and object, so the opposite answers for falseObj
    // come from the version alone.
    JS_SetVersion(cx, JSVERSION_1_2);
    EXPECT_FALSE(ToBool(OBJECT_TO_JSVAL(falseObj)));       // its valueOf answers false
    EXPECT_TRUE(ToBool(OBJECT_TO_JSVAL(js_BooleanToObject(cx, JS_TRUE))));
    EXPECT_TRUE(ToBool(OBJECT_TO_JSVAL(global)));         // no boolean: true
}
