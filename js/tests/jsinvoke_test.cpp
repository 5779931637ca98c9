// Frames and calls: js_Invoke's argument slots and `this`, host natives
// and call hooks, js_CallFunctionValue without a running script,
// js_Execute on a calling frame, and the argument and variable accessors.
#include "jsexec.h"

#include <string.h>

#include "jscntxt.h"
#include "jsobj.h"

namespace {

// Checks how a call lays out callee, `this`, arguments and fill-in values, and which frame running
// code sees. Small natives act as probes inside the calls and share file statics with the tests: a
// test sets seen_slots, eval_script or probe_fun first, the native reads it during the call, and
// the test then inspects seen or probed. Calls start from js_CallFunctionValue, from js_Invoke on
// a hand-built frame, or from bytecode put together with JSAsm. The statics outlive a single test,
// so a test must set the inputs its native reads before it calls.
class Invoke : public ExecTest {};

/* What the last native call saw. */
static struct Seen {
    JSObject *thisp;
    uintn argc;
    std::vector<jsval> argv;  /* argv[-2] .. argv[slots - 1] */
    uintn frameArgc;  /* the native's frame's count */
} seen;
// How many slots from argv[0] on record_call copies. It must not exceed the slots the call really
// has: the larger of passed and declared arguments, plus the function's extra.
static uintn seen_slots;

static JSBool record_call(JSContext *cx, JSObject *obj, uintn argc, jsval *argv, jsval *rval)
{
    seen.thisp = obj;
    seen.argc = argc;
    // The copy starts at the callee, two below argv, so argv[i] lands in seen.argv[i + 2]. The
    // values are copied because the test looks at them after the call has given its stack back.
    seen.argv.assign(argv - 2, argv + seen_slots);
    seen.frameArgc = cx->fp->argc;
    *rval = INT_TO_JSVAL(argc);
    return JS_TRUE;
}

TEST_F(Invoke, MissingArgumentsAreUndefinedAndExtraOnesStay)
{
    JSFunction *fun = JS_DefineFunction(cx, global, "rec", record_call, 3, 0);
    ASSERT_NE(fun, nullptr);
    fun->extra = 2;
    // 3 declared + 2 extra = 5 slots, although just one argument is passed.
    seen_slots = 5;
    jsval args[] = {INT_TO_JSVAL(1)};
    jsval rval;
    ASSERT_TRUE(js_CallFunctionValue(cx, global, OBJECT_TO_JSVAL(fun->object), 1, args, &rval));
    EXPECT_EQ(rval, INT_TO_JSVAL(1));
    EXPECT_EQ(seen.argc, 1u);
    EXPECT_EQ(seen.argv[0], OBJECT_TO_JSVAL(fun->object));  // the callee below argv
    EXPECT_EQ(seen.argv[1], OBJECT_TO_JSVAL(global));
    EXPECT_EQ(seen.argv[2], INT_TO_JSVAL(1));
    // Indexes 3 to 6 are argv[1] to argv[4]: two declared arguments that were not passed, then the
    // two extra slots.
    for (int i = 3; i < 7; i++)
        EXPECT_EQ(seen.argv[i], JSVAL_VOID) << i;
    EXPECT_EQ(seen.frameArgc, 1u);
    EXPECT_EQ(cx->fp, nullptr);  // the temporary frame is gone

    jsval many[] = {INT_TO_JSVAL(1), INT_TO_JSVAL(2), INT_TO_JSVAL(3), INT_TO_JSVAL(4),
                    INT_TO_JSVAL(5), INT_TO_JSVAL(6)};
    // Six passed arguments exceed the three declared, so all six are copied; the last, argv[5], is
    // at index 7.
    seen_slots = 6;
    ASSERT_TRUE(js_CallFunctionValue(cx, global, OBJECT_TO_JSVAL(fun->object), 6, many, &rval));
    EXPECT_EQ(seen.argc, 6u);
    EXPECT_EQ(seen.argv[7], INT_TO_JSVAL(6));
}

TEST_F(Invoke, MissingArgumentsBeyondTheArenaMoveTheWholeBlock)
{
    // 255 + 2000 slots cannot follow the arguments in an 8K stack arena.
    JSFunction *fun = JS_DefineFunction(cx, global, "rec", record_call, 255, 0);
    fun->extra = 2000;
    seen_slots = 2255;
    // A string, not an integer, so that the argument read back after the move is a pointer to
    // something that can be checked by its text.
    jsval args[] = {Str("first")};
    jsval rval;
    ASSERT_TRUE(js_CallFunctionValue(cx, global, OBJECT_TO_JSVAL(fun->object), 1, args, &rval));
    EXPECT_EQ(seen.argv[0], OBJECT_TO_JSVAL(fun->object));
    EXPECT_EQ(seen.argv[1], OBJECT_TO_JSVAL(global));
    EXPECT_EQ(js_test_text(cx, seen.argv[2]), "first");
    // Index 2 + 2254 is the last of the 2255 slots, which shows that the fill reaches the end of
    // the block.
    EXPECT_EQ(seen.argv[2 + 2254], JSVAL_VOID);
}

// Without a flag, the passed object is `this` and null falls back to the function's parent. A
// bound method ignores the passed object and takes its parent. JSFUN_GLOBAL_PARENT changes just
// the null case, going past `parent` to the global at the top of the parent chain.
TEST_F(Invoke, ThisByFunctionFlags)
{
    JSObject *parent = JS_NewObject(cx, &js_test_global_class, nullptr, global);
    JSObject *other = JS_NewObject(cx, &js_test_global_class, nullptr, nullptr);
    Keep(OBJECT_TO_JSVAL(parent));
    Keep(OBJECT_TO_JSVAL(other));
    // The calls pass nothing and declare nothing, so record_call may copy only the callee and
    // `this`.
    seen_slots = 0;
    const struct {
        uintn flags;
        JSObject *thisp;
        JSObject *expected;
    } cases[] = {
        {0, other, other},        {0, nullptr, parent},
        {JSFUN_BOUND_METHOD, other, parent}, {JSFUN_BOUND_METHOD, nullptr, parent},
        {JSFUN_GLOBAL_PARENT, other, other}, {JSFUN_GLOBAL_PARENT, nullptr, global},
    };
    for (const auto &c : cases) {
        JSFunction *fun = JS_DefineFunction(cx, parent, "rec", record_call, 0, c.flags);
        jsval rval;
        ASSERT_TRUE(js_CallFunctionValue(cx, c.thisp, OBJECT_TO_JSVAL(fun->object), 0, nullptr,
                                         &rval));
        EXPECT_EQ(seen.thisp, c.expected) << c.flags;
    }
}

static JSBool host_call(JSContext *, JSObject *, uintn argc, jsval *argv, jsval *rval)
{
    *rval = argc ? argv[0] : JSVAL_NULL;
    return JS_TRUE;
}
// The call entry is filled and the construct entry after it is null.
static JSClass callable_class = {
    "Callable", 0, JS_PropertyStub, JS_PropertyStub, JS_PropertyStub, JS_PropertyStub,
    JS_EnumerateStub, JS_ResolveStub, JS_ConvertStub, JS_FinalizeStub, nullptr, nullptr,
    host_call, nullptr, nullptr, nullptr,
};

static JSBool plain_text(JSContext *cx, JSObject *, uintn, jsval *, jsval *rval)
{
    *rval = STRING_TO_JSVAL(JS_NewStringCopyZ(cx, "plain"));
    return JS_TRUE;
}

TEST_F(Invoke, HostObjectsWithACallHook)
{
    JSObject *callable = JS_NewObject(cx, &callable_class, nullptr, nullptr);
    Keep(OBJECT_TO_JSVAL(callable));
    jsval args[] = {Str("echo")}, rval;
    ASSERT_TRUE(js_CallFunctionValue(cx, global, OBJECT_TO_JSVAL(callable), 1, args, &rval));
    EXPECT_EQ(js_test_text(cx, rval), "echo");

    // Without a call hook: not a function, not a constructor.
    JSObject *plain = JS_NewObject(cx, &js_test_global_class, nullptr, nullptr);
    jsval pv = Keep(OBJECT_TO_JSVAL(plain));
    // The global's name and this toString's answer are both "plain", so the messages expected
    // below fit either way of describing the value.
    ASSERT_TRUE(JS_DefineFunction(cx, plain, "toString", plain_text, 0, 0));
    ASSERT_TRUE(JS_DefineProperty(cx, global, "plain", pv, nullptr, nullptr, 0));
    JSAsm a(cx);
    a.Name(JSOP_NAME, "plain").Op(JSOP_PUSHOBJ).U16(JSOP_CALL, 0).Op(JSOP_POPV);
    EXPECT_EQ(RunText(a.Finish()), "error");
    EXPECT_EQ(js_test_errors.back(), "plain is not a function");
    JSAsm n(cx);
    n.Name(JSOP_NAME, "plain").Op(JSOP_PUSHOBJ).U16(JSOP_NEW, 0).Op(JSOP_POPV);
    EXPECT_EQ(RunText(n.Finish()), "error");
    EXPECT_EQ(js_test_errors.back(), "plain is not a constructor");
}

TEST_F(Invoke, AFailedCallLeavesOneSlot)
{
    JSStackFrame frame = {};
    void *mark;
    jsval *sp = js_AllocStack(cx, 4, &mark);
    sp[0] = INT_TO_JSVAL(5);  // not callable
    sp[1] = JSVAL_NULL;
    sp[2] = sp[3] = JSVAL_ONE;
    // The stack pointer stands just past the last argument; js_Invoke counts back from it over 2
    // arguments, `this` and the callee to reach sp[0].
    frame.sp = sp + 4;
    cx->fp = &frame;
    EXPECT_FALSE(js_Invoke(cx, 2, JS_FALSE));
    // Three of the four slots are popped. The one left is where a result would go, and it still
    // holds the callee.
    EXPECT_EQ(frame.sp, sp + 1);
    EXPECT_EQ(sp[0], INT_TO_JSVAL(5));
    EXPECT_EQ(js_test_errors.back(), "5 is not a function");
    // The frame is a local of this test, so the context must let go of it before the test returns.
    cx->fp = nullptr;
    js_FreeStack(cx, mark);
}

/* A native that runs the script in `eval_script` on its caller's frame,
 * the way eval does. */
static JSScript *eval_script;
// Only compared with null after the run, as the frame it points to has ended by then.
static JSStackFrame *eval_down;
static JSBool evalish(JSContext *cx, JSObject *, uintn, jsval *, jsval *rval)
{
    // The top frame is the native's own, so the script's frame is the one below. There must be
    // one: the tests call this from f's bytecode.
    JSStackFrame *caller = cx->fp->down;
    eval_down = caller;
    return js_Execute(cx, caller->scopeChain, eval_script, caller->fun, caller, 0, rval);
}

// The 142 depends on sharing: with its own copy of the variables, the evaluation would leave v at
// 2 and f would return 42 + 2 = 44.
TEST_F(Invoke, ExecuteOnACallingFrameSharesItsArgumentsAndVariables)
{
    ASSERT_TRUE(JS_DefineFunction(cx, global, "evalish", evalish, 0, 0));
    // The evaluated code: arg0 + var0, then var0 = 100.
    JSAsm e(cx);
    e.U16(JSOP_GETARG, 0).U16(JSOP_GETVAR, 0).Op(JSOP_ADD).Op(JSOP_POPV);
    e.Atom(JSOP_NUMBER, INT_TO_JSVAL(100)).U16(JSOP_SETVAR, 0).Op(JSOP_POP);
    eval_script = Own(e.Finish());
    // function f(a) { var v = 2; var r = evalish(); return r + v; }
    JSAsm body(cx);
    body.Atom(JSOP_NUMBER, INT_TO_JSVAL(2)).U16(JSOP_SETVAR, 0).Op(JSOP_POP);
    // No slot is set aside for r: the call's result stays on the operand stack while v is read
    // after it, so the read sees the evaluation's write.
    body.Name(JSOP_NAME, "evalish").Op(JSOP_PUSHOBJ).U16(JSOP_CALL, 0);
    body.U16(JSOP_GETVAR, 0).Op(JSOP_ADD).Op(JSOP_RETURN);
    JSFunction *f = DefineScripted(global, "f", {"a"}, {"v"}, body.Finish());
    ASSERT_NE(f, nullptr);
    JSAsm a(cx);
    a.Name(JSOP_NAME, "f").Op(JSOP_PUSHOBJ).Atom(JSOP_NUMBER, INT_TO_JSVAL(40));
    a.U16(JSOP_CALL, 1).Op(JSOP_POPV);
    EXPECT_EQ(RunText(a.Finish()), "142");  // (40 + 2) + 100
    EXPECT_NE(eval_down, nullptr);
}

TEST_F(Invoke, ObjectsMadeForAnEvaluationsFrameAreLetGo)
{
    ASSERT_TRUE(JS_DefineFunction(cx, global, "evalish", evalish, 0, 0));
    // function f(a) { return evalish() } where the evaluated code is
    // f.arguments: an Arguments object of the evaluation's frame.
    JSAsm e(cx);
    e.Name(JSOP_NAME, "f").Name(JSOP_GETPROP, "arguments").Op(JSOP_POPV);
    eval_script = Own(e.Finish());
    JSAsm body(cx);
    body.Name(JSOP_NAME, "evalish").Op(JSOP_PUSHOBJ).U16(JSOP_CALL, 0).Op(JSOP_RETURN);
    ASSERT_NE(DefineScripted(global, "f", {"a"}, {}, body.Finish()), nullptr);
    JSAsm a(cx);
    // Two arguments go to a function that declares one, so the length of 2 checked below is the
    // passed count, not the declared one.
    a.Name(JSOP_NAME, "f").Op(JSOP_PUSHOBJ).String("x").Op(JSOP_ONE).U16(JSOP_CALL, 2);
    a.Op(JSOP_POPV);
    jsval args;
    ASSERT_TRUE(Run(a.Finish(), &args));
    ASSERT_FALSE(JSVAL_IS_PRIMITIVE(args));
    JSObject *obj = JSVAL_TO_OBJECT(args);
    EXPECT_EQ(JS_GetClass(obj), &js_ArgumentsClass);
    EXPECT_EQ(JS_GetPrivate(cx, obj), nullptr);  // bound to no frame any more
    jsval v;
    // The length and element are read after f has returned, so they must come from the object
    // itself.
    ASSERT_TRUE(JS_GetProperty(cx, obj, "length", &v));
    EXPECT_EQ(v, INT_TO_JSVAL(2));
    ASSERT_TRUE(JS_GetElement(cx, obj, 0, &v));
    EXPECT_EQ(js_test_text(cx, v), "x");
}

/* The accessors reach the innermost scripted frame of their function. */
static JSFunction *probe_fun;
static std::vector<jsval> probed;
static jsval unchanged;  /* a string the accessors must leave in place */
// Records six values in a fixed order: arguments 0, 1, 2 and a non-index id, then variables 0 and
// 1. It uses EXPECT because ASSERT needs a function returning void.
static JSBool probe(JSContext *cx, JSObject *, uintn, jsval *, jsval *rval)
{
    JSObject *funobj = probe_fun->object;
    jsval v = unchanged;
    probed.clear();
    for (jsval id : {INT_TO_JSVAL(0), INT_TO_JSVAL(1), INT_TO_JSVAL(2), unchanged}) {
        // Each read starts from the marker string. The accessors succeed even when they find
        // nothing, so only a marker left in place shows that no value was written.
        jsval got = v;
        EXPECT_TRUE(js_GetArgumentProperty(cx, funobj, id, &got));
        probed.push_back(got);
    }
    jsval set = INT_TO_JSVAL(77);
    // Argument 1 is declared but was not passed in f(1); its slot still takes the write, and f
    // returns it as b.
    EXPECT_TRUE(js_SetArgumentProperty(cx, funobj, INT_TO_JSVAL(1), &set));
    jsval var = v;
    EXPECT_TRUE(js_GetVariableProperty(cx, funobj, INT_TO_JSVAL(0), &var));
    probed.push_back(var);
    var = v;
    EXPECT_TRUE(js_GetVariableProperty(cx, funobj, INT_TO_JSVAL(1), &var));  // no such variable
    probed.push_back(var);
    *rval = JSVAL_VOID;
    return JS_TRUE;
}

TEST_F(Invoke, ArgumentAndVariableAccessors)
{
    ASSERT_TRUE(JS_DefineFunction(cx, global, "probe", probe, 0, 0));
    unchanged = Str("unchanged");
    // function f(a, b) { var v = "var"; probe(); return b; } called f(1)
    JSAsm body(cx);
    body.String("var").U16(JSOP_SETVAR, 0).Op(JSOP_POP);
    body.Name(JSOP_NAME, "probe").Op(JSOP_PUSHOBJ).U16(JSOP_CALL, 0).Op(JSOP_POP);
    body.U16(JSOP_GETARG, 1).Op(JSOP_RETURN);
    // Must be set before the script runs, since probe reads it from inside f.
    probe_fun = DefineScripted(global, "f", {"a", "b"}, {"v"}, body.Finish());
    JSAsm a(cx);
    a.Name(JSOP_NAME, "f").Op(JSOP_PUSHOBJ).Op(JSOP_ONE).U16(JSOP_CALL, 1).Op(JSOP_POPV);
    EXPECT_EQ(RunText(a.Finish()), "77");  // the setter wrote argument 1
    ASSERT_EQ(probed.size(), 6u);
    EXPECT_EQ(probed[0], JSVAL_ONE);
    EXPECT_EQ(probed[1], JSVAL_VOID);  // declared, not passed: its slot is there
    EXPECT_EQ(js_test_text(cx, probed[2]), "unchanged");  // beyond the declared count
    EXPECT_EQ(js_test_text(cx, probed[3]), "unchanged");  // not an index
    EXPECT_EQ(js_test_text(cx, probed[4]), "var");
    EXPECT_EQ(js_test_text(cx, probed[5]), "unchanged");

    // From global code no frame of f runs: nothing changes.
    jsval got = JSVAL_NULL;
    EXPECT_TRUE(js_GetArgumentProperty(cx, probe_fun->object, INT_TO_JSVAL(0), &got));
    EXPECT_EQ(got, JSVAL_NULL);
}

}  // namespace
