// The Boolean class: its constructor and methods.
#include "jsprimtest.h"

#include "jsinterp.h"

TEST_F(BoolTest, ConstructorAndMethods)
{
    jsval rval;
    // Called without new, Boolean converts its argument and gives a plain truth value: the empty
    // string and a missing argument give false, the number 1 gives true.
    ASSERT_TRUE(Call(global, "Boolean", {Str("")}, &rval));
    EXPECT_EQ(rval, JSVAL_FALSE);
    ASSERT_TRUE(Call(global, "Boolean", {}, &rval));
    EXPECT_EQ(rval, JSVAL_FALSE);
    ASSERT_TRUE(Call(global, "Boolean", {INT_TO_JSVAL(1)}, &rval));
    EXPECT_EQ(rval, JSVAL_TRUE);

    JSObject *t = js_BooleanToObject(cx, JS_TRUE);
    ASSERT_TRUE(Call(t, "toString", {}, &rval));
    EXPECT_EQ(js_test_text(cx, rval), "true");
    // This compares string pointers, not text, so toString has to return the runtime's shared atom
    // for true.
    EXPECT_EQ(JSVAL_TO_STRING(rval), ATOM_TO_STRING(rt->atomState.booleanAtoms[1]));
    ASSERT_TRUE(Call(t, "toSource", {}, &rval));
    EXPECT_EQ(js_test_text(cx, rval), "(new Boolean(true))");
    // The prototype is itself a Boolean holding false.
    ASSERT_TRUE(Call(proto, "toSource", {}, &rval));
    EXPECT_EQ(js_test_text(cx, rval), "(new Boolean(false))");
    ASSERT_TRUE(Call(proto, "valueOf", {}, &rval));
    EXPECT_EQ(rval, JSVAL_FALSE);

    jsval fval;
    ASSERT_TRUE(JS_GetProperty(cx, proto, "toString", &fval));
    JSObject *other = JS_NewObject(cx, &js_test_global_class, nullptr, nullptr);
    // The receiver has another class, so the call must fail and name that class.
    EXPECT_FALSE(js_CallFunctionValue(cx, other, fval, 0, nullptr, &rval));
    EXPECT_EQ(js_test_errors.back(), "Boolean.prototype.toString called on incompatible global");
}
