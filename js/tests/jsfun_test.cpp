// Functions: the Function class's reflected properties, call and apply,
// Arguments and Call objects, closures, the Closure class and the Function
// constructor (its parameter lists and compiled bodies).
#include "jsexec.h"

#include <string.h>

#include "jscntxt.h"
#include "jsobj.h"
#include "jsscan.h"
#include "jsscope.h"
#include "jsstr.h"

namespace {

class Functions : public ExecTest {
protected:
    jsval Get(JSObject *obj, const char *name)
    {
        jsval v;
        EXPECT_TRUE(JS_GetProperty(cx, obj, name, &v));
        return v;
    }
    /* Global code calling global function `name` with the arguments. */
    std::string CallText(const char *name, std::vector<jsval> args)
    {
        JSAsm a(cx);
        a.Name(JSOP_NAME, name).Op(JSOP_PUSHOBJ);
        for (jsval v : args)
            Push(a, v);
        a.U16(JSOP_CALL, (uint16)args.size()).Op(JSOP_POPV);
        return RunText(a.Finish());
    }
    /* function name(a, b, c) { return <expr built by body> } */
    JSFunction *Define(const char *name, std::vector<const char *> params,
                       void (*body)(JSAsm &))
    {
        JSAsm a(cx);
        body(a);
        return DefineScripted(global, name, params, {}, a.Finish());
    }
};

TEST_F(Functions, ReflectedPropertiesByVersion)
{
    // function f(a, b) { return f.length } called with three arguments.
    Define("f", {"a", "b"}, [](JSAsm &a) {
        a.Name(JSOP_NAME, "f").Name(JSOP_GETPROP, "length").Op(JSOP_RETURN);
    });
    std::vector<jsval> three = {JSVAL_ONE, JSVAL_ONE, JSVAL_ONE};
    const struct {
        JSVersion version;
        std::string length;
    } versions[] = {{JSVERSION_DEFAULT, "2"}, {JSVERSION_1_2, "3"}, {JSVERSION_1_0, "3"},
                    {JSVERSION_1_3, "2"}};
    for (auto v : versions) {
        JS_SetVersion(cx, v.version);
        EXPECT_EQ(CallText("f", three), v.length) << v.version;
    }
    JSObject *f = JSVAL_TO_OBJECT(Get(global, "f"));
    EXPECT_EQ(Get(f, "length"), INT_TO_JSVAL(2));  // no frame: the declared count
    EXPECT_EQ(Get(f, "arity"), INT_TO_JSVAL(2));
    EXPECT_EQ(Get(f, "__arity__"), INT_TO_JSVAL(2));
    EXPECT_EQ(js_test_text(cx, Get(f, "name")), "f");
    EXPECT_EQ(js_test_text(cx, Get(f, "__name__")), "f");
    EXPECT_EQ(Get(f, "arguments"), JSVAL_NULL);
    EXPECT_EQ(Get(f, "caller"), JSVAL_NULL);

    // Deleting length answers false and leaves it.
    JSAsm d(cx);
    d.Name(JSOP_NAME, "f").Name(JSOP_DELPROP, "length").Op(JSOP_POPV);
    JS_SetVersion(cx, JSVERSION_DEFAULT);
    EXPECT_EQ(RunText(d.Finish()), "false");
    EXPECT_EQ(Get(f, "length"), INT_TO_JSVAL(2));
}

TEST_F(Functions, CallerAndArgumentsDuringACall)
{
    // function g() { return g.caller } ; function h() { return g() }
    Define("g", {}, [](JSAsm &a) {
        a.Name(JSOP_NAME, "g").Name(JSOP_GETPROP, "caller").Op(JSOP_RETURN);
    });
    Define("h", {}, [](JSAsm &a) {
        a.Name(JSOP_NAME, "g").Op(JSOP_PUSHOBJ).U16(JSOP_CALL, 0).Op(JSOP_RETURN);
    });
    jsval h = Get(global, "h");
    JSAsm a(cx);
    a.Name(JSOP_NAME, "h").Op(JSOP_PUSHOBJ).U16(JSOP_CALL, 0).Op(JSOP_POPV);
    jsval result;
    ASSERT_TRUE(Run(a.Finish(), &result));
    EXPECT_EQ(result, h);
    EXPECT_EQ(CallText("g", {}), "null");  // called from global code
}

TEST_F(Functions, ArgumentsObjectDuringAndAfterTheCall)
{
    // function f(a, b, c) { arguments.length = 1; return arguments; }
    // with f.arguments read as `arguments`.
    Define("f", {"a", "b", "c"}, [](JSAsm &a) {
        a.Name(JSOP_NAME, "f").Name(JSOP_GETPROP, "arguments").Op(JSOP_DUP);
        a.Op(JSOP_ONE).Name(JSOP_SETPROP, "length").Op(JSOP_POP);
        a.Op(JSOP_DUP).Atom(JSOP_NUMBER, INT_TO_JSVAL(2)).Op(JSOP_GETELEM);
        a.Name(JSOP_SETNAME, "third").Op(JSOP_POP).Op(JSOP_RETURN);
    });
    JSAsm a(cx);
    a.Name(JSOP_NAME, "f").Op(JSOP_PUSHOBJ).Atom(JSOP_NUMBER, INT_TO_JSVAL(10));
    a.Atom(JSOP_NUMBER, INT_TO_JSVAL(20)).Atom(JSOP_NUMBER, INT_TO_JSVAL(30));
    a.U16(JSOP_CALL, 3).Op(JSOP_POPV);
    jsval result;
    ASSERT_TRUE(Run(a.Finish(), &result));
    ASSERT_FALSE(JSVAL_IS_PRIMITIVE(result));
    JSObject *args = JSVAL_TO_OBJECT(result);
    EXPECT_EQ(JS_GetClass(args), &js_ArgumentsClass);
    // The third argument is gone with the shorter length.
    EXPECT_TRUE(JSVAL_IS_VOID(Get(global, "third")));
    // After the return the object answers from copies of what it reflected.
    EXPECT_EQ(JS_GetPrivate(cx, args), nullptr);
    EXPECT_EQ(Get(args, "length"), INT_TO_JSVAL(1));
    EXPECT_EQ(Get(args, "0"), INT_TO_JSVAL(10));
    EXPECT_TRUE(JSVAL_IS_VOID(Get(args, "2")));
    EXPECT_EQ(Get(args, "callee"), Get(global, "f"));
    EXPECT_EQ(Get(args, "caller"), JSVAL_NULL);
}

TEST_F(Functions, CallAndApply)
{
    // function f(a, b) { return this.tag + a + b }
    Define("f", {"a", "b"}, [](JSAsm &a) {
        a.Op(JSOP_THIS).Name(JSOP_GETPROP, "tag").U16(JSOP_GETARG, 0).Op(JSOP_ADD);
        a.U16(JSOP_GETARG, 1).Op(JSOP_ADD).Op(JSOP_RETURN);
    });
    JSObject *o = JS_NewObject(cx, &js_test_global_class, nullptr, nullptr);
    Keep(OBJECT_TO_JSVAL(o));
    jsval tag = Str("o:");
    ASSERT_TRUE(JS_SetProperty(cx, o, "tag", &tag));
    jsval gtag = Str("g:");
    ASSERT_TRUE(JS_SetProperty(cx, global, "tag", &gtag));
    JSObject *arr = JS_NewObject(cx, &js_test_global_class, nullptr, nullptr);
    Keep(OBJECT_TO_JSVAL(arr));
    jsval len = INT_TO_JSVAL(2), x = Str("x"), y = Str("y");
    ASSERT_TRUE(JS_SetProperty(cx, arr, "length", &len));
    ASSERT_TRUE(JS_SetElement(cx, arr, 0, &x));
    ASSERT_TRUE(JS_SetElement(cx, arr, 1, &y));

    auto method = [&](const char *name, std::vector<jsval> args) {
        JSAsm a(cx);
        a.Name(JSOP_NAME, "f").Name(JSOP_GETPROP, name).Op(JSOP_PUSHOBJ);
        for (jsval v : args)
            Push(a, v);
        a.U16(JSOP_CALL, (uint16)args.size()).Op(JSOP_POPV);
        return RunText(a.Finish());
    };
    jsval ov = OBJECT_TO_JSVAL(o);
    EXPECT_EQ(method("call", {ov, Str("1"), Str("2")}), "o:12");
    EXPECT_EQ(method("call", {}), "g:undefinedundefined");  // this: f's parent
    EXPECT_EQ(method("apply", {ov, OBJECT_TO_JSVAL(arr)}), "o:xy");
    EXPECT_EQ(method("apply", {ov, INT_TO_JSVAL(5)}), "o:5undefined");  // as call
    EXPECT_EQ(method("apply", {ov}), "o:undefinedundefined");

    // A length beyond what a call's 16-bit counts hold, or than the stack
    // gives, is refused.
    for (jsint n : {100000, 20000}) {
        len = INT_TO_JSVAL(n);
        ASSERT_TRUE(JS_SetProperty(cx, arr, "length", &len));
        EXPECT_EQ(method("apply", {ov, OBJECT_TO_JSVAL(arr)}), "error");
        EXPECT_EQ(js_test_errors.back(), "stack overflow in apply");
    }
}

TEST_F(Functions, ClosuresKeepTheirCallObject)
{
    // function outer(a) { var v = a + 1; function inner() { return a + v } return inner }
    JSAsm ibody(cx);
    ibody.Name(JSOP_NAME, "a").Name(JSOP_NAME, "v").Op(JSOP_ADD).Op(JSOP_RETURN);
    JSObject *scratch = JS_NewObject(cx, &js_test_global_class, nullptr, global);
    Keep(OBJECT_TO_JSVAL(scratch));
    JSFunction *inner = DefineScripted(scratch, "inner", {}, {}, ibody.Finish());
    ASSERT_NE(inner, nullptr);
    JSAsm obody(cx);
    obody.U16(JSOP_GETARG, 0).Op(JSOP_ONE).Op(JSOP_ADD).U16(JSOP_SETVAR, 0).Op(JSOP_POP);
    obody.Atom(JSOP_CLOSURE, OBJECT_TO_JSVAL(inner->object)).Op(JSOP_RETURN);
    ASSERT_NE(DefineScripted(global, "outer", {"a"}, {"v"}, obody.Finish()), nullptr);

    JSAsm a(cx);
    a.Name(JSOP_NAME, "outer").Op(JSOP_PUSHOBJ).Atom(JSOP_NUMBER, INT_TO_JSVAL(20));
    a.U16(JSOP_CALL, 1).Name(JSOP_SETNAME, "c1").Op(JSOP_POP);
    a.Name(JSOP_NAME, "outer").Op(JSOP_PUSHOBJ).Atom(JSOP_NUMBER, INT_TO_JSVAL(1));
    a.U16(JSOP_CALL, 1).Name(JSOP_SETNAME, "c2").Op(JSOP_POP);
    a.Name(JSOP_NAME, "c1").Op(JSOP_PUSHOBJ).U16(JSOP_CALL, 0);
    a.Name(JSOP_NAME, "c2").Op(JSOP_PUSHOBJ).U16(JSOP_CALL, 0).Op(JSOP_ADD).Op(JSOP_POPV);
    EXPECT_EQ(RunText(a.Finish()), "44");  // (20 + 21) + (1 + 2)

    // The closure's scope is the returned frame's Call object, which kept
    // copies of the parameter and the variable.
    JSObject *c1 = JSVAL_TO_OBJECT(Get(global, "c1"));
    JSObject *call = JS_GetParent(cx, c1);
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(JS_GetClass(call), &js_CallClass);
    EXPECT_TRUE(js_CallObjectReleased(call));
    EXPECT_EQ(Get(call, "a"), INT_TO_JSVAL(20));
    EXPECT_EQ(Get(call, "v"), INT_TO_JSVAL(21));
    EXPECT_EQ(Get(call, "inner"), OBJECT_TO_JSVAL(c1));
    // and the arguments as the frame had them, the record of them gone
    jsval args = Get(call, "arguments");
    ASSERT_FALSE(JSVAL_IS_PRIMITIVE(args));
    EXPECT_EQ(JS_GetPrivate(cx, call), nullptr);
    EXPECT_EQ(Get(JSVAL_TO_OBJECT(args), "length"), INT_TO_JSVAL(1));
    EXPECT_EQ(Get(JSVAL_TO_OBJECT(args), "callee"), Get(global, "outer"));
}

TEST_F(Functions, ClosureClassBindsAFunctionToAScope)
{
    // new Closure(f, o)() runs f with a scope whose parent is o.
    Define("f", {}, [](JSAsm &a) { a.Name(JSOP_NAME, "secret").Op(JSOP_RETURN); });
    JSObject *o = JS_NewObject(cx, &js_test_global_class, nullptr, nullptr);
    Keep(OBJECT_TO_JSVAL(o));
    jsval secret = Str("inside o");
    ASSERT_TRUE(JS_SetProperty(cx, o, "secret", &secret));
    JSAsm a(cx);
    a.Name(JSOP_NAME, "Closure").Op(JSOP_PUSHOBJ).Name(JSOP_NAME, "f");
    Push(a, OBJECT_TO_JSVAL(o));
    a.U16(JSOP_NEW, 2).Op(JSOP_PUSHOBJ).U16(JSOP_CALL, 0).Op(JSOP_POPV);
    EXPECT_EQ(RunText(a.Finish()), "inside o");

    // Called from the embedding there is no calling scope to bind.
    jsval closure;
    ASSERT_TRUE(js_CallFunctionValue(cx, global, Get(global, "Closure"), 0, nullptr, &closure));
    ASSERT_FALSE(JSVAL_IS_PRIMITIVE(closure));
    EXPECT_EQ(JS_GetClass(JSVAL_TO_OBJECT(closure)), &js_ClosureClass);
    JSObject *holder;
    JSProperty *prop;
    ASSERT_TRUE(js_LookupProperty(cx, JSVAL_TO_OBJECT(closure), Id("constructor"), &holder, &prop));
    EXPECT_NE(holder, JSVAL_TO_OBJECT(closure));  // only Closure.prototype's
}

static JSBool plain_text(JSContext *cx, JSObject *, uintn, jsval *, jsval *rval)
{
    *rval = STRING_TO_JSVAL(JS_NewStringCopyZ(cx, "plain"));
    return JS_TRUE;
}

TEST_F(Functions, ToStringIsTheDecompiledFunction)
{
    Define("f", {}, [](JSAsm &a) { a.Op(JSOP_ZERO).Op(JSOP_RETURN); });
    auto text = [&](jsval thisv, std::vector<jsval> args = {}) {
        // f.toString.call(thisv, args...)
        JSAsm a(cx);
        a.Name(JSOP_NAME, "f").Name(JSOP_GETPROP, "toString").Name(JSOP_GETPROP, "call");
        a.Op(JSOP_PUSHOBJ);
        Push(a, thisv);
        for (jsval v : args)
            Push(a, v);
        a.U16(JSOP_CALL, (uint16)(1 + args.size())).Op(JSOP_POPV);
        return RunText(a.Finish());
    };
    jsval f = Get(global, "f");
    EXPECT_EQ(text(f), "\nfunction f() {\n    return 0;\n}\n");
    // The argument is the indent, taken modulo 2^16.
    const char *indented = "\n  function f() {\n      return 0;\n  }\n";
    EXPECT_EQ(text(f, {INT_TO_JSVAL(2)}), indented);
    EXPECT_EQ(text(f, {INT_TO_JSVAL(0x10002)}), indented);
    // Something else goes to Object's text, once its default value is made.
    JSObject *obj = JS_NewObject(cx, &js_test_global_class, nullptr, nullptr);
    Keep(OBJECT_TO_JSVAL(obj));
    EXPECT_EQ(text(OBJECT_TO_JSVAL(obj)), "error");  // no default value
    ASSERT_TRUE(JS_DefineFunction(cx, obj, "toString", plain_text, 0, 0));
    EXPECT_EQ(text(OBJECT_TO_JSVAL(obj)), "[object global]");
}

TEST_F(Functions, ValuesThatAreNoFunctions)
{
    jsval v = INT_TO_JSVAL(3);
    EXPECT_EQ(js_ConvertToFunction(cx, &v, JS_FALSE), nullptr);
    EXPECT_EQ(js_test_errors.back(), "3 is not a function");
    // An object converts by its default value: to a string here.
    JSObject *obj = JS_NewObject(cx, &js_test_global_class, nullptr, nullptr);
    Keep(OBJECT_TO_JSVAL(obj));
    ASSERT_TRUE(JS_DefineFunction(cx, obj, "toString", plain_text, 0, 0));
    v = OBJECT_TO_JSVAL(obj);
    EXPECT_EQ(js_ConvertToFunction(cx, &v, JS_TRUE), nullptr);
    EXPECT_EQ(js_test_errors.back(), "plain is not a constructor");
    EXPECT_EQ(v, OBJECT_TO_JSVAL(obj));  // the slot keeps the value
    jsval f = Get(global, "Function");
    EXPECT_EQ(js_ConvertToFunction(cx, &f, JS_FALSE),
              (JSFunction *)JS_GetPrivate(cx, JSVAL_TO_OBJECT(f)));
}

TEST_F(Functions, SharedRecordsLiveWhileAnObjectHoldsThem)
{
    JSAsm body(cx);
    body.Op(JSOP_ONE).Op(JSOP_RETURN);
    JSFunction *fun = js_NewFunction(cx, nullptr, nullptr, 0, JSFUN_BOUND_METHOD | 0x07, global,
                                     nullptr);
    ASSERT_NE(fun, nullptr);
    EXPECT_EQ(fun->flags, JSFUN_BOUND_METHOD);  // only the function bits stay
    EXPECT_EQ(fun->nrefs, 1);
    fun->script = body.Finish();
    JSObject *first = fun->object;
    JSObject *clone = js_NewObject(cx, &js_FunctionClass, nullptr, global);
    Keep(OBJECT_TO_JSVAL(clone));
    ASSERT_TRUE(js_AttachFunctionObject(cx, fun, clone));
    EXPECT_EQ(fun->nrefs, 2);
    EXPECT_EQ(fun->object, first);  // the first object stays the record's
    JS_GC(cx);                      // the first object is garbage
    EXPECT_EQ(fun->nrefs, 1);
    EXPECT_EQ(fun->object, nullptr);
    EXPECT_NE(fun->script, nullptr);
    jsval rval;
    ASSERT_TRUE(js_CallFunctionValue(cx, global, OBJECT_TO_JSVAL(clone), 0, nullptr, &rval));
    EXPECT_EQ(rval, JSVAL_ONE);
}

TEST_F(Functions, StringIsIdentifier)
{
    const struct {
        const char *text;
        bool identifier;
    } cases[] = {{"a", true},   {"_x1", true},  {"$", true},     {"", false},
                 {"1a", false}, {"a b", false}, {"a-b", false},  {"\xe9", false}};
    for (auto c : cases) {
        JSString *str = JS_NewStringCopyZ(cx, c.text);
        EXPECT_EQ(js_StringIsIdentifier(str), c.identifier) << c.text;
    }
}

class FunctionConstructor : public Functions {
protected:
    /* new Function(strings...), stored as global `made`. */
    bool Make(std::vector<const char *> strings, bool construct = true)
    {
        JSAsm a(cx);
        a.Name(JSOP_NAME, "Function").Op(JSOP_PUSHOBJ);
        for (const char *s : strings)
            a.String(s);
        a.U16(construct ? JSOP_NEW : JSOP_CALL, (uint16)strings.size());
        a.Name(JSOP_SETNAME, "made").Op(JSOP_POPV);
        jsval result;
        return Run(a.Finish(), &result);
    }
    JSFunction *Made()
    {
        JSObject *obj = JSVAL_TO_OBJECT(Get(global, "made"));
        return (JSFunction *)JS_GetPrivate(cx, obj);
    }
};

TEST_F(FunctionConstructor, ParametersFromStrings)
{
    ASSERT_TRUE(Make({"a", "b", "return a + b"}));
    EXPECT_EQ(Made()->nargs, 2);
    EXPECT_EQ(CallText("made", {INT_TO_JSVAL(1), INT_TO_JSVAL(2)}), "3");

    ASSERT_TRUE(Make({"a b", "return a + b"}, false));  // blanks separate too; no new
    EXPECT_EQ(Made()->nargs, 2);
    EXPECT_EQ(CallText("made", {Str("x"), Str("y")}), "xy");

    ASSERT_TRUE(Make({}));
    EXPECT_EQ(Made()->nargs, 0);
    EXPECT_EQ(CallText("made", {}), "undefined");  // an empty body

    for (auto params : {"a,", "a,,b", "1", "a.b", "if"}) {
        EXPECT_FALSE(Make({params, "return a + b"})) << params;
        EXPECT_EQ(js_test_errors.back(), "missing formal parameter") << params;
    }
}

TEST_F(FunctionConstructor, NamesByVersion)
{
    ASSERT_TRUE(Make({"return a + b"}));
    EXPECT_EQ(js_test_text(cx, Get(JSVAL_TO_OBJECT(Get(global, "made")), "name")), "anonymous");
    JS_SetVersion(cx, JSVERSION_1_2);
    ASSERT_TRUE(Make({"return a + b"}));
    EXPECT_EQ(Made()->atom, nullptr);
}

TEST_F(FunctionConstructor, ANameGivenTwice)
{
    // The later a is argument 1; the earlier moves to the name 0, where
    // its accessor gets the name's atom and reaches nothing.
    ASSERT_TRUE(Make({"a", "a", "return a + b"}));
    JSFunction *fun = Made();
    EXPECT_EQ(fun->nargs, 2);
    JSObject *obj = fun->object;
    JSObject *pobj;
    JSProperty *prop;
    ASSERT_TRUE(js_LookupProperty(cx, obj, INT_TO_JSVAL(0), &pobj, &prop));
    ASSERT_NE(prop, nullptr);
    JSScopeProperty *moved = (JSScopeProperty *)prop;
    EXPECT_EQ(moved->getter, js_GetArgumentProperty);
    EXPECT_TRUE(JSVAL_IS_STRING(moved->id));
    ASSERT_TRUE(js_LookupProperty(cx, obj, Id("a"), &pobj, &prop));
    EXPECT_EQ(((JSScopeProperty *)prop)->id, INT_TO_JSVAL(1));
    jsval v = INT_TO_JSVAL(9);
    EXPECT_TRUE(js_GetArgumentProperty(cx, obj, moved->id, &v));
    EXPECT_EQ(v, INT_TO_JSVAL(9));
}

}  // namespace
