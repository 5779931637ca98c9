/*
 * exec_fixture.cpp: the execution tests' fixture.
 */
#include "jsexec.h"

#include <string.h>

#include "classes/jsboolclass.h"  // layers: the classes the execution tests run with
#include "classes/jsnumclass.h"  // layers: the classes the execution tests run with
#include "jscntxt.h"
#include "jsscope.h"

// Runs hand-assembled bytecode in a context prepared with the function, number, boolean, call and
// script classes. Run takes ownership of a script through Own, executes it against the global and
// passes the result to Keep; RunText and Eval build on Run, and Eval assembles its one-operator
// script with Push. DefineScripted and Counted supply functions and objects for such scripts to
// call or convert. Scripts stay alive until TearDown, so a function may go on pointing at one
// after its test has run it.
void ExecTest::SetUp()
{
    JSTest::SetUp();
    ASSERT_NE(js_InitFunctionClass(cx, global), nullptr);
    ASSERT_NE(js_InitNumberClass(cx, global), nullptr);
    ASSERT_NE(js_InitBooleanClass(cx, global), nullptr);
    ASSERT_TRUE(js_InitCallClasses(cx, global, nullptr));
    ASSERT_NE(js_InitScriptClass(cx, global), nullptr);
}

void ExecTest::TearDown()
{
    // js_DestroyScript works through cx, so the scripts go before the base class's teardown.
    for (JSScript *script : scripts)
        js_DestroyScript(cx, script);
    scripts.clear();
    JSTest::TearDown();
}

// A null script fails the test but is still returned, and it stays out of the list, so TearDown
// has no null to skip.
JSScript *ExecTest::Own(JSScript *script)
{
    EXPECT_NE(script, nullptr);
    if (script)
        scripts.push_back(script);
    return script;
}

// A null script returns JS_FALSE and leaves *result unwritten; otherwise *result holds a defined
// value even when execution fails.
JSBool ExecTest::Run(JSScript *script, jsval *result)
{
    Own(script);
    if (!script)
        return JS_FALSE;
    *result = JSVAL_VOID;
    JSBool ok = js_Execute(cx, global, script, nullptr, nullptr, 0, result);
    Keep(*result);
    return ok;
}

std::string ExecTest::RunText(JSScript *script)
{
    jsval result;
    if (!Run(script, &result))
        return "error";
    return js_test_text(cx, result);
}

// The function is defined without a native and gets its script afterwards.
JSFunction *ExecTest::DefineScripted(JSObject *obj, const char *name,
                                     std::vector<const char *> params,
                                     std::vector<const char *> vars, JSScript *script)
{
    JSAtom *atom = js_Atomize(cx, name, (uint16)strlen(name), 0);
    JSFunction *fun = atom ? js_DefineFunctionProperty(cx, obj, atom, nullptr,
                                                       (uint8)params.size(), 0)
                           : nullptr;
    EXPECT_NE(fun, nullptr);
    if (!fun)
        return nullptr;
    fun->script = script;
    fun->nvars = (uint16)vars.size();
    /* Parameters and variables as the compiler declares them. */
    struct {
        std::vector<const char *> &names;
        JSPropertyOp getter, setter;
    } kinds[] = {{params, js_GetArgumentProperty, js_SetArgumentProperty},
                 {vars, js_GetVariableProperty, js_SetVariableProperty}};
    for (auto &kind : kinds) {
        for (size_t i = 0; i < kind.names.size(); i++) {
            JSAtom *a = js_Atomize(cx, kind.names[i], (uint16)strlen(kind.names[i]), 0);
            JSProperty *prop = nullptr;
            EXPECT_TRUE(js_DefineProperty(cx, fun->object, ATOM_TO_JSID(a), JSVAL_VOID,
                                          kind.getter, kind.setter,
                                          JSPROP_ENUMERATE | JSPROP_PERMANENT, &prop));
            JSScopeProperty *sprop = (JSScopeProperty *)prop;
            // The id becomes the position within its own list: with params {a, b} and vars {t}, b
            // gets 1 and t gets 0. The getter and setter pair tells the two lists apart.
            sprop->id = INT_TO_JSVAL((jsint)i);
            sprop->attrs |= JSPROP_TINYID;
        }
    }
    return fun;
}

// Null has its own branch ahead of the last one, which would load it as an object. Ints and
// doubles share JSOP_NUMBER.
void ExecTest::Push(JSAsm &a, jsval v)
{
    if (JSVAL_IS_VOID(v))
        a.Op(JSOP_PUSH);
    else if (JSVAL_IS_NULL(v))
        a.Op(JSOP_NULL);
    else if (v == JSVAL_TRUE)
        a.Op(JSOP_TRUE);
    else if (v == JSVAL_FALSE)
        a.Op(JSOP_FALSE);
    else if (JSVAL_IS_NUMBER(v))
        a.Atom(JSOP_NUMBER, v);
    else if (JSVAL_IS_STRING(v))
        a.Atom(JSOP_STRING, v);
    else
        a.Atom(JSOP_OBJECT, v);
}

// For an operator with one use, l is ignored. Failure returns JSVAL_FALSE, so a caller expecting
// false tells the two apart through okp.
jsval ExecTest::Eval(jsval l, JSOp op, jsval r, bool *okp)
{
    JSAsm a(cx);
    if (js_OpcodeInfoTable[op].uses == 2)
        Push(a, l);
    Push(a, r);
    a.Op(op).Op(JSOP_POPV);
    jsval result;
    bool ok = Run(a.Finish(), &result);
    if (okp)
        *okp = ok;
    else
        EXPECT_TRUE(ok) << js_OpcodeInfoTable[op].name;
    return ok ? result : JSVAL_FALSE;
}

static JSBool counted_valueOf(JSContext *cx, JSObject *obj, uintn, jsval *, jsval *rval)
{
    jsval v;
    if (!JS_GetProperty(cx, obj, "count", &v))
        return JS_FALSE;
    ++*(int *)JSVAL_TO_PRIVATE(v);
    return JS_GetProperty(cx, obj, "n", rval);
}

// The object stores the address of count, so that int has to outlive the object's last conversion.
JSObject *ExecTest::Counted(jsdouble n, int *count)
{
    JSObject *obj = JS_NewObject(cx, &js_test_global_class, nullptr, nullptr);
    jsval nv;
    EXPECT_TRUE(JS_NewNumberValue(cx, n, &nv));
    EXPECT_TRUE(JS_DefineProperty(cx, obj, "n", nv, nullptr, nullptr, 0));
    EXPECT_TRUE(JS_DefineProperty(cx, obj, "count", PRIVATE_TO_JSVAL(count), nullptr, nullptr, 0));
    EXPECT_TRUE(JS_DefineFunction(cx, obj, "valueOf", counted_valueOf, 0, 0));
    Keep(OBJECT_TO_JSVAL(obj));
    return obj;
}
