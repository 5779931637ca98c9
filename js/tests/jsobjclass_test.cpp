/*
 * jsobjclass_test.cpp: the sharp walk's bookkeeping, the limits of source
 * forms, and the With object's operations.
 */
#include "jstest.h"

#include <string.h>

#include "jsobjclass.h"

namespace {

// Sharp() returns the context's own map by reference, so a test sees its live state right after an
// Eval. Script globals outlast an Eval, and later texts use variables set by earlier ones.
class ObjectClassTest : public StdTest {
protected:
    JSSharpObjectMap &Sharp() { return cx->sharpObjectMap; }
};

TEST_F(ObjectClassTest, EveryEnterOfTheSharpWalkIsLeftOnce)
{
    /* Objects met again once written: the walk must end where it began. */
    for (const char *text : {"var e = {}; ({p: e, q: e, r: {s: e}}).toSource()",
                             "var c = {}; c.me = c; c.toSource()",
                             "var a = {}; var b = {a: a}; a.b = b; ({x: a, y: b}).toSource()"}) {
        Eval(text);
        EXPECT_EQ(Sharp().depth, 0) << text;
        EXPECT_EQ(Sharp().table, nullptr) << text;
        EXPECT_EQ(Sharp().sharpgen, 0) << text;
    }
    // x holds a, which b reaches again, so a gets #1; b is reached again through y, so it gets #2.
    // The first writing carries the "#n=" mark, later meetings only "#1#" or "#2#".
    EXPECT_EQ(Eval("var a = {}; var b = {a: a}; a.b = b; ({x: a, y: b}).toSource()"),
              "{x:#1={b:#2={a:#1#}}, y:#2#}");

    /* Entering a written object succeeds and counts like any other. */
    JSObject *obj = JS_NewObject(cx, &js_test_global_class, NULL, NULL);
    Keep(OBJECT_TO_JSVAL(obj));
    // The self reference makes the walk meet obj twice, which is why the first entry hands out a
    // mark in text.
    ASSERT_TRUE(JS_DefineProperty(cx, obj, "self", OBJECT_TO_JSVAL(obj), NULL, NULL,
                                  JSPROP_ENUMERATE));
    JSIdArray *ida;
    jschar *text;
    PRHashEntry *he = js_EnterSharpObject(cx, obj, &ida, &text);
    ASSERT_NE(he, nullptr);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::u16string((const char16_t *)text), u"#1=");
    JS_free(cx, text);
    // Records that the defining "#1=" has been used, so the next entry for the same object answers
    // with the reference "#1#" instead.
    MAKE_SHARP(he);
    EXPECT_EQ(Sharp().depth, 1);
    PRHashEntry *again = js_EnterSharpObject(cx, obj, NULL, &text);
    ASSERT_EQ(again, he);
    EXPECT_EQ(std::u16string((const char16_t *)text), u"#1#");
    JS_free(cx, text);
    EXPECT_EQ(Sharp().depth, 2);
    // Leaves pair with enters in reverse: the inner enter took no id array, so its leave passes
    // NULL, while the outer one hands back ida and has it cleared.
    js_LeaveSharpObject(cx, NULL);
    js_LeaveSharpObject(cx, &ida);
    EXPECT_EQ(ida, nullptr);
    EXPECT_EQ(Sharp().depth, 0);
    EXPECT_EQ(Sharp().table, nullptr);
}

TEST_F(ObjectClassTest, DeepGraphsAreTooMuchRecursion)
{
    EXPECT_EQ(Eval("var b = {}; for (var i = 0; i < 100; i++) b = {x: b}; "
                   "typeof b.toSource()"),
              "string");
    EXPECT_EQ(Eval("var a = {}; for (var i = 0; i < 3000; i++) a = {x: a}; a.toSource()"),
              "error: too much recursion");
    // The error comes up from deep inside the walk, so each level entered on the way down must
    // still be left.
    EXPECT_EQ(Sharp().depth, 0);
    EXPECT_EQ(Sharp().table, nullptr);
    /* A shallow graph still prints afterwards. */
    EXPECT_EQ(Eval("({x: {y: 1}}).toSource()"), "{x:{y:1}}");
}

TEST_F(ObjectClassTest, SlotPropertiesRefuseCycles)
{
    EXPECT_EQ(Eval("var a = {}, b = {}; b.__parent__ = a; a.__parent__ = b"),
              "error: cyclic __parent__ value");
    EXPECT_EQ(Eval("var o = {}; o.__proto__ = o"), "error: cyclic __proto__ value");
    EXPECT_EQ(Eval("var o = {}; o.__proto__ = null; typeof o.toString"), "undefined");
    EXPECT_EQ(Eval("var p = {}; var o = {}; o.__parent__ = p; o.__parent__ == p"), "true");
}

TEST_F(ObjectClassTest, AWithObjectForwardsToItsPrototype)
{
    // The write to w.b lands on o, so the sum is 2 + 1.
    EXPECT_EQ(Eval("var o = {a: 1}; var w = new With(o); w.b = 2; o.b + w.a"), "3");
    EXPECT_EQ(Eval("var n = 0; for (var k in w) n++; n"), "2");
    EXPECT_EQ(Eval("delete w.b; typeof o.b"), "undefined");
    /* A With object without a prototype works on itself. */
    EXPECT_EQ(Eval("var v = new With(); v.__proto__ = null; v.z = 4; v.z"), "4");
    /* Its this-object is its prototype's (through nested With objects). */
    JSObject *target = JS_NewObject(cx, &js_test_global_class, NULL, NULL);
    Keep(OBJECT_TO_JSVAL(target));
    JSObject *inner = js_NewObject(cx, &js_WithClass, target, NULL);
    Keep(OBJECT_TO_JSVAL(inner));
    JSObject *withobj = js_NewObject(cx, &js_WithClass, inner, NULL);
    ASSERT_NE(withobj, nullptr);
    Keep(OBJECT_TO_JSVAL(withobj));
    EXPECT_EQ(withobj->map->ops->thisObject(cx, withobj), target);
    // Writing the slot directly cuts the chain without the __proto__ setter; with no prototype
    // left, the With object answers itself.
    OBJ_SET_SLOT(withobj, JSSLOT_PROTO, JSVAL_NULL);
    EXPECT_EQ(withobj->map->ops->thisObject(cx, withobj), withobj);
}

TEST_F(ObjectClassTest, ToStringByVersion)
{
    EXPECT_EQ(Eval("({a: 'x'}).toString()"), "[object Object]");
    // Version 1.2 makes toString print the source form; the switch to 1.3 must bring the plain one
    // back.
    JS_SetVersion(cx, JSVERSION_1_2);
    EXPECT_EQ(Eval("({a: 'x'}).toString()"), "{a:\"x\"}");
    JS_SetVersion(cx, JSVERSION_1_3);
    EXPECT_EQ(Eval("({a: 'x'}).toString()"), "[object Object]");
}

}  // namespace
