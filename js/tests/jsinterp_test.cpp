// The interpreter loop: stack and control opcodes, the switches, the
// branch callback, the interrupt hook, traps, the recursion limit and the
// operand stack's reservation.
#include "jsexec.h"

#include "jscntxt.h"
#include "jsdbgapi.h"
#include <ecmavm16/jsfriend.h>
#include "jsnum.h"

namespace {

class Interp : public ExecTest {};

TEST_F(Interp, EmptyScriptAndReturnInGlobalCode)
{
    jsval result = JSVAL_NULL;
    JSAsm empty(cx);
    EXPECT_TRUE(Run(empty.Finish(), &result));
    EXPECT_EQ(result, JSVAL_VOID);

    // return ends the script; the result stays the last popv value.
    JSAsm a(cx);
    a.Op(JSOP_ONE).Op(JSOP_POPV).Op(JSOP_ZERO).Op(JSOP_RETURN).String("late").Op(JSOP_POPV);
    EXPECT_EQ(RunText(a.Finish()), "1");
}

TEST_F(Interp, StackOpcodes)
{
    const struct {
        std::vector<JSOp> ops;
        std::string expected;
    } cases[] = {
        // zero one dup2 -> 0 1 0 1; add -> 0 1 1; add -> 0 2; sub -> -2
        {{JSOP_ZERO, JSOP_ONE, JSOP_DUP2, JSOP_ADD, JSOP_ADD, JSOP_SUB, JSOP_POPV}, "-2"},
        {{JSOP_ONE, JSOP_DUP, JSOP_ADD, JSOP_POPV}, "2"},
        {{JSOP_ONE, JSOP_TRUE, JSOP_NULL, JSOP_POP2, JSOP_POPV}, "1"},
        {{JSOP_ONE, JSOP_TRUE, JSOP_POP, JSOP_POPV}, "1"},
        {{JSOP_ONE, JSOP_VOID, JSOP_POPV}, "undefined"},
        {{JSOP_PUSH, JSOP_TYPEOF, JSOP_POPV}, "undefined"},
        {{JSOP_NULL, JSOP_TYPEOF, JSOP_POPV}, "object"},
        {{JSOP_ZERO, JSOP_NOT, JSOP_POPV}, "true"},
        {{JSOP_THIS, JSOP_TYPEOF, JSOP_POPV}, "object"},
        {{JSOP_FALSE, JSOP_NOP, JSOP_POPV}, "false"},
    };
    for (const auto &c : cases) {
        JSAsm a(cx);
        for (JSOp op : c.ops)
            a.Op(op);
        EXPECT_EQ(RunText(a.Finish()), c.expected) << js_OpcodeInfoTable[c.ops[0]].name;
    }
    JSAsm u(cx);
    u.U16(JSOP_UINT16, 65535).Op(JSOP_POPV);
    EXPECT_EQ(RunText(u.Finish()), "65535");
}

TEST_F(Interp, AProductCopiedOnTheStackKeepsItsValue)
{
    // An operator may write its result over a double the operator before
    // made, unless something copied that double meanwhile: here dup and
    // dup2 copy a product, and the next operator must leave both copies.
    JSAsm d(cx);
    // 1.5 * 2.5 -> p; dup -> p p; p * 2 -> p 7.5; add -> 11.25
    d.Number(1.5).Number(2.5).Op(JSOP_MUL).Op(JSOP_DUP).U16(JSOP_UINT16, 2).Op(JSOP_MUL);
    d.Op(JSOP_ADD).Op(JSOP_POPV);
    EXPECT_EQ(RunText(d.Finish()), "11.25");
    JSAsm d2(cx);
    // 0.5 * 1.5 -> p; one dup2 -> p 1 p 1; add pop pop -> p
    d2.Number(0.5).Number(1.5).Op(JSOP_MUL).Op(JSOP_ONE).Op(JSOP_DUP2).Op(JSOP_ADD);
    d2.Op(JSOP_POP).Op(JSOP_POP).Op(JSOP_POPV);
    EXPECT_EQ(RunText(d2.Finish()), "0.75");
    JSAsm chain(cx);
    // The same double through a chain: (1.5 * 2.5 - 0.25) / 0.5 + 0.125
    chain.Number(1.5).Number(2.5).Op(JSOP_MUL).Number(0.25).Op(JSOP_SUB).Number(0.5);
    chain.Op(JSOP_DIV).Number(0.125).Op(JSOP_ADD).Op(JSOP_POPV);
    EXPECT_EQ(RunText(chain.Finish()), "7.125");
}

/* A loop counting down from n in a variable of global code:
 *   n; top: dup ifeq out; one sub; goto top; out: popv */
static JSScript *countdown(JSContext *cx, jsint n)
{
    JSAsm a(cx);
    JSAsm::Label top, out;
    a.Atom(JSOP_NUMBER, INT_TO_JSVAL(n)).Bind(top).Op(JSOP_DUP).Jump(JSOP_IFEQ, out);
    a.Op(JSOP_ONE).Op(JSOP_SUB).Jump(JSOP_GOTO, top).Bind(out).Op(JSOP_POPV);
    return a.Finish();
}

static int branches;
static int branch_budget;
static JSBool count_branch(JSContext *, JSScript *)
{
    return ++branches <= branch_budget;
}

TEST_F(Interp, BranchCallbackOnBackwardJumpsAndReturn)
{
    cx->branchCallback = count_branch;
    branches = 0;
    branch_budget = 1000;
    EXPECT_EQ(RunText(countdown(cx, 5)), "0");
    EXPECT_EQ(branches, 5);  // one per backward goto; the forward ifeq does not count

    // A runaway loop ends when the callback says so, without a message.
    branches = 0;
    branch_budget = 50;
    JSAsm a(cx);
    JSAsm::Label top;
    a.Bind(top).Op(JSOP_NOP).Jump(JSOP_GOTO, top);
    EXPECT_EQ(RunText(a.Finish()), "error");
    EXPECT_EQ(branches, 51);
    EXPECT_TRUE(js_test_errors.empty());
    EXPECT_EQ(cx->interpLevel, 0);

    // return asks too.
    branches = 0;
    branch_budget = 0;
    JSAsm r(cx);
    r.Op(JSOP_ONE).Op(JSOP_RETURN);
    EXPECT_EQ(RunText(r.Finish()), "error");
    EXPECT_EQ(branches, 1);
    cx->branchCallback = nullptr;
}

TEST_F(Interp, ConditionalJumps)
{
    // or and and leave the deciding value; ifne jumps on true.
    const struct {
        JSOp op;
        jsval v;
        std::string expected;
    } cases[] = {
        {JSOP_OR, INT_TO_JSVAL(7), "7"},  {JSOP_OR, JSVAL_ZERO, "right"},
        {JSOP_AND, JSVAL_NULL, "null"},   {JSOP_AND, JSVAL_TRUE, "right"},
        {JSOP_IFNE, JSVAL_TRUE, "jumped"}, {JSOP_IFNE, JSVAL_ZERO, "right"},
        {JSOP_IFEQ, JSVAL_VOID, "jumped"}, {JSOP_IFEQ, Str("x"), "right"},
    };
    for (const auto &c : cases) {
        JSAsm a(cx);
        JSAsm::Label out;
        Push(a, c.v);
        a.Jump(c.op, out);
        if (c.op == JSOP_IFNE || c.op == JSOP_IFEQ) {
            a.String("right");
            JSAsm::Label end;
            a.Jump(JSOP_GOTO, end).Bind(out).String("jumped").Bind(end);
        } else {
            a.String("right").Bind(out);
        }
        a.Op(JSOP_POPV);
        EXPECT_EQ(RunText(a.Finish()), c.expected) << js_OpcodeInfoTable[c.op].name;
    }
}

TEST_F(Interp, TableSwitchConvertsToAnInteger)
{
    auto run = [&](jsval v, int16 low, int16 high, bool withHole) {
        JSAsm a(cx);
        JSAsm::Label dflt, c0, c1, c2, end;
        Push(a, v);
        std::vector<JSAsm::Label *> cases;
        if (high >= low)
            cases = {&c0, withHole ? nullptr : &c1, &c2};
        a.TableSwitch(dflt, low, high, cases);
        const char *names[] = {"first", "second", "third"};
        JSAsm::Label *labels[] = {&c0, &c1, &c2};
        for (int i = 0; i < 3; i++)
            a.Bind(*labels[i]).String(names[i]).Jump(JSOP_GOTO, end);
        a.Bind(dflt).String("default").Bind(end).Op(JSOP_POPV);
        return RunText(a.Finish());
    };
    jsval d27, big;
    ASSERT_TRUE(JS_NewNumberValue(cx, 2.7, &d27));
    ASSERT_TRUE(JS_NewNumberValue(cx, 2147483647.0, &big));
    Keep(d27);
    Keep(big);
    EXPECT_EQ(run(INT_TO_JSVAL(1), 1, 3, false), "first");
    EXPECT_EQ(run(Str("2"), 1, 3, false), "second");
    EXPECT_EQ(run(d27, 1, 3, false), "second");
    EXPECT_EQ(run(INT_TO_JSVAL(3), 1, 3, false), "third");
    EXPECT_EQ(run(INT_TO_JSVAL(2), 1, 3, true), "default");  // offset 0: no case
    EXPECT_EQ(run(INT_TO_JSVAL(0), 1, 3, false), "default");
    EXPECT_EQ(run(INT_TO_JSVAL(4), 1, 3, false), "default");
    EXPECT_EQ(run(JSVAL_VOID, 0, 2, false), "first");         // NaN converts to 0
    EXPECT_EQ(run(INT_TO_JSVAL(-3), -4, -2, false), "second");
    EXPECT_EQ(run(INT_TO_JSVAL(1), 5, 4, false), "default");  // no case table at all
    // value - low beyond 32 bits signed: still out of the table.
    EXPECT_EQ(run(big, -1, 1, false), "default");
    EXPECT_EQ(run(INT_TO_JSVAL(-1), INT16_MAX - 2, INT16_MAX, false), "default");
}

TEST_F(Interp, LookupSwitchMatchesConstantsByKind)
{
    jsval half, nan;
    ASSERT_TRUE(JS_NewNumberValue(cx, 0.5, &half));
    ASSERT_TRUE(JS_NewDoubleValue(cx, js_NaN, &nan));
    Keep(half);
    Keep(nan);
    auto run = [&](jsval v) {
        JSAsm a(cx);
        JSAsm::Label dflt, s, d, i, b, n, end;
        Push(a, v);
        a.LookupSwitch(dflt, {{Str("key"), &s}, {half, &d}, {INT_TO_JSVAL(3), &i},
                              {JSVAL_TRUE, &b}, {nan, &n}});
        std::pair<JSAsm::Label *, const char *> bodies[] = {
            {&s, "string"}, {&d, "double"}, {&i, "int"}, {&b, "bool"}, {&n, "nan"}};
        for (auto [label, text] : bodies)
            a.Bind(*label).String(text).Jump(JSOP_GOTO, end);
        a.Bind(dflt).String("default").Bind(end).Op(JSOP_POPV);
        return RunText(a.Finish());
    };
    jsval other_half;
    ASSERT_TRUE(JS_NewDoubleValue(cx, 0.5, &other_half));
    Keep(other_half);
    EXPECT_EQ(run(Str("key")), "string");  // equal characters, another string
    EXPECT_EQ(run(other_half), "double");
    EXPECT_EQ(run(INT_TO_JSVAL(3)), "int");
    EXPECT_EQ(run(JSVAL_TRUE), "bool");
    EXPECT_EQ(run(nan), "default");
    EXPECT_EQ(run(Str("3")), "default");
    EXPECT_EQ(run(JSVAL_ONE), "default");  // true is no integer
    EXPECT_EQ(run(JSVAL_NULL), "default");
    EXPECT_EQ(run(JSVAL_VOID), "default");
    EXPECT_EQ(run(OBJECT_TO_JSVAL(global)), "default");
}

TEST_F(Interp, UnimplementedBytecodes)
{
    for (jsbytecode op : {(jsbytecode)JSOP_THROW, (jsbytecode)JSOP_INSTANCEOF, (jsbytecode)200,
                          (jsbytecode)255}) {
        JSScript *script = js_NewScript(cx, 2);
        script->code[0] = JSOP_ZERO;
        script->code[1] = op;
        script->depth = 2;
        EXPECT_EQ(RunText(script), "error");
        EXPECT_EQ(js_test_errors.back(), "unimplemented JavaScript bytecode " + std::to_string(op));
    }
}

static std::vector<std::string> visits;
static intn interrupt_log(JSContext *, JSScript *, jsbytecode *pc, jsval *rval, void *closure)
{
    visits.push_back(js_OpcodeInfoTable[*pc].name);
    if (closure && *pc == JSOP_POPV) {
        *rval = INT_TO_JSVAL(42);
        return *(intn *)closure;
    }
    return JSTRAP_CONTINUE;
}

TEST_F(Interp, InterruptHookSeesEveryInstruction)
{
    visits.clear();
    JS_SetInterrupt(rt, interrupt_log, nullptr);
    JSAsm a(cx);
    a.Op(JSOP_ONE).Op(JSOP_ZERO).Op(JSOP_ADD).Op(JSOP_POPV);
    EXPECT_EQ(RunText(a.Finish()), "1");
    EXPECT_EQ(visits, (std::vector<std::string>{"one", "zero", "add", "popv"}));

    // Answering "return" ends the script; the value goes to the frame.
    intn answer = JSTRAP_RETURN;
    JS_SetInterrupt(rt, interrupt_log, &answer);
    JSAsm r(cx);
    r.Op(JSOP_ONE).Op(JSOP_POPV).Op(JSOP_TRUE).Op(JSOP_POPV);
    EXPECT_EQ(RunText(r.Finish()), "undefined");
    answer = JSTRAP_ERROR;
    JSAsm e(cx);
    e.Op(JSOP_ONE).Op(JSOP_POPV);
    EXPECT_EQ(RunText(e.Finish()), "error");
    EXPECT_TRUE(js_test_errors.empty());

    JSTrapHandler handler;
    void *closure;
    JS_ClearInterrupt(rt, &handler, &closure);
    EXPECT_EQ(handler, interrupt_log);
    EXPECT_EQ(closure, &answer);
    EXPECT_EQ(rt->interruptHandler, nullptr);
}

/* Runs one + zero with a context of another runtime: its result's text. */
static std::string run_on_own_runtime(JSContext *ocx)
{
    JSObject *oglobal = JS_NewObject(ocx, &js_test_global_class, nullptr, nullptr);
    JS_SetGlobalObject(ocx, oglobal);
    JSAsm a(ocx);
    a.Op(JSOP_ONE).Op(JSOP_ZERO).Op(JSOP_ADD).Op(JSOP_POPV);
    JSScript *script = a.Finish();
    jsval result = JSVAL_VOID;
    JSBool ok = js_Execute(ocx, oglobal, script, nullptr, nullptr, 0, &result);
    js_DestroyScript(ocx, script);
    return ok ? std::to_string(JSVAL_TO_INT(result)) : "error";
}

TEST_F(Interp, EachRuntimeStepsByTheTableItsOwnHandlerAsks)
{
    // The first script of the process publishes the dispatch tables; a
    // runtime made afterwards starts with no table of its own, whether its
    // handler was set before its first script or never.
    JSAsm first(cx);
    first.Op(JSOP_ONE).Op(JSOP_POPV);
    EXPECT_EQ(RunText(first.Finish()), "1");
    for (bool hooked : {true, false}) {
        JSRuntime *other = JS_Init(0xFFFFFFFFu);
        ASSERT_NE(other, nullptr);
        JSContext *ocx = JS_NewContext(other, 8192);
        ASSERT_NE(ocx, nullptr);
        visits.clear();
        if (hooked)
            JS_SetInterrupt(other, interrupt_log, nullptr);
        EXPECT_EQ(run_on_own_runtime(ocx), "1") << hooked;
        EXPECT_EQ(visits.size(), hooked ? 4u : 0u) << hooked;
        // Cleared, it steps plainly; the first runtime's table is its own.
        JS_ClearInterrupt(other, nullptr, nullptr);
        visits.clear();
        EXPECT_EQ(run_on_own_runtime(ocx), "1");
        EXPECT_TRUE(visits.empty());
        JSAsm again(cx);
        again.Op(JSOP_ONE).Op(JSOP_POPV);
        EXPECT_EQ(RunText(again.Finish()), "1");
        EXPECT_TRUE(visits.empty());
        JS_DestroyContext(ocx);
        JS_Finish(other);
    }
}

/* Logs each instruction until zero, and clears itself there. */
static intn interrupt_until_zero(JSContext *cx, JSScript *, jsbytecode *pc, jsval *, void *)
{
    visits.push_back(js_OpcodeInfoTable[*pc].name);
    if (*pc == JSOP_ZERO)
        JS_ClearInterrupt(cx->runtime, nullptr, nullptr);
    return JSTRAP_CONTINUE;
}

static JSBool set_interrupt(JSContext *cx, JSObject *, uintn, jsval *, jsval *)
{
    JS_SetInterrupt(cx->runtime, interrupt_until_zero, nullptr);
    return JS_TRUE;
}

TEST_F(Interp, InterruptHookSetOrClearedMidScriptActsFromTheNextInstruction)
{
    // hookon() sets the hook from a native, in global code or in a function
    // the script calls; the hook clears itself at zero: every instruction
    // from the call's pop to zero is seen, none after.
    ASSERT_NE(JS_DefineFunction(cx, global, "hookon", set_interrupt, 0, 0), nullptr);
    JSAsm body(cx);
    body.Name(JSOP_NAME, "hookon").Op(JSOP_PUSHOBJ).U16(JSOP_CALL, 0).Op(JSOP_POP);
    ASSERT_NE(DefineScripted(global, "g", {}, {}, body.Finish()), nullptr);
    const struct {
        const char *callee;
        std::vector<std::string> visits;
    } cases[] = {
        {"hookon", {"pop", "one", "zero"}},
        {"g", {"pop", "pop", "one", "zero"}},
    };
    for (const auto &c : cases) {
        visits.clear();
        JSAsm a(cx);
        a.Name(JSOP_NAME, c.callee).Op(JSOP_PUSHOBJ).U16(JSOP_CALL, 0).Op(JSOP_POP);
        a.Op(JSOP_ONE).Op(JSOP_ZERO).Op(JSOP_ADD).Op(JSOP_POPV);
        EXPECT_EQ(RunText(a.Finish()), "1") << c.callee;
        EXPECT_EQ(visits, c.visits) << c.callee;
        EXPECT_EQ(rt->interruptHandler, nullptr);
    }
}

/* The offset of the pc each annotated scripted frame ended at. */
static std::vector<int> ended_at;
static void record_end_pc(JSContext *cx, JSStackFrame *fp)
{
    ended_at.push_back((int)(JS_GetFramePC(cx, fp) - JS_GetFrameScript(cx, fp)->code));
}

/* Annotates its caller's frame, so the call-ended hook sees it end. */
static JSBool annotate_caller(JSContext *cx, JSObject *, uintn, jsval *, jsval *)
{
    JSStackFrame *iterator = nullptr;
    JS_FrameIterator(cx, &iterator);
    JS_SetFrameAnnotation(cx, JS_FrameIterator(cx, &iterator), &ended_at);
    return JS_TRUE;
}

static intn trap_continue(JSContext *, JSScript *, jsbytecode *, jsval *, void *)
{
    visits.push_back("trap");
    return JSTRAP_CONTINUE;
}

TEST_F(Interp, AFrameEndsAtTheLastInstructionRunHoweverTheEndIsReached)
{
    // g: mark() pop, then a tail; the frame's pc when g ends is the last
    // instruction run: a 1- or 3-byte one falling onto the end, a jump onto
    // it, a trap over the last instruction; a trap set on the end itself is
    // never reached, and the interrupt hook sees no instruction there.
    static JSInterpreterHooks hooks = {nullptr, nullptr, record_end_pc};
    js_SetInterpreterHooks(&hooks);
    ASSERT_NE(JS_DefineFunction(cx, global, "mark", annotate_caller, 0, 0), nullptr);
    enum Tail { kPop, kUint16, kGoto, kTrapLast, kTrapEnd };
    const struct {
        Tail tail;
        int end;
        std::vector<std::string> visits;
    } cases[] = {
        // name mark (0) pushobj (3) call (4), then the tail from 7
        {kPop, 7, {"pop"}},
        {kUint16, 7, {"uint16"}},
        {kGoto, 7, {"goto"}},  // goto (7) one pop, to the end
        {kTrapLast, 7, {"trap", "trap", "trap"}},  // over the pop
        {kTrapEnd, 7, {"pop"}},
    };
    const std::vector<std::string> call = {"name", "pushobj", "call"};
    for (const auto &c : cases) {
        JSAsm body(cx);
        body.Name(JSOP_NAME, "mark").Op(JSOP_PUSHOBJ).U16(JSOP_CALL, 0);
        JSAsm::Label end;
        switch (c.tail) {
        case kUint16: body.U16(JSOP_UINT16, 5); break;
        case kGoto: body.Jump(JSOP_GOTO, end).Op(JSOP_ONE).Op(JSOP_POP).Bind(end); break;
        default: body.Op(JSOP_POP); break;
        }
        JSScript *script = body.Finish();
        JSFunction *g = DefineScripted(global, "g", {}, {}, script);
        ASSERT_NE(g, nullptr);
        if (c.tail == kTrapLast || c.tail == kTrapEnd) {
            jsbytecode *at = c.tail == kTrapLast ? script->code + 7 : script->code + script->length;
            ASSERT_TRUE(JS_SetTrap(cx, script, at, trap_continue, nullptr));
        }
        JSAsm a(cx);
        a.Name(JSOP_NAME, "g").Op(JSOP_PUSHOBJ).U16(JSOP_CALL, 0).Op(JSOP_POPV);
        JSScript *outer = a.Finish();
        std::vector<std::string> expected = call;
        expected.insert(expected.end(), call.begin(), call.end());
        expected.insert(expected.end(), c.visits.begin(), c.visits.end());
        expected.push_back("popv");
        ended_at.clear();
        visits.clear();
        JS_SetInterrupt(rt, interrupt_log, nullptr);
        EXPECT_EQ(RunText(outer), "undefined") << c.tail;
        JS_ClearInterrupt(rt, nullptr, nullptr);
        EXPECT_EQ(ended_at, std::vector<int>{c.end}) << c.tail;
        EXPECT_EQ(visits, expected) << c.tail;
        JS_ClearAllTraps(cx);
    }
    js_SetInterpreterHooks(nullptr);
}

static intn trap_answer;
static intn trap_handler(JSContext *, JSScript *, jsbytecode *, jsval *rval, void *)
{
    visits.push_back("trap");
    *rval = INT_TO_JSVAL(9);
    return trap_answer;
}

TEST_F(Interp, TrapAnswers)
{
    // one one [zero] add popv, the trap over zero.  The interrupt hook is
    // asked at the trap and again before the instruction it covers runs.
    const struct {
        intn answer;
        std::string result;
        std::vector<std::string> visits;
    } cases[] = {
        {JSTRAP_CONTINUE, "1", {"one", "one", "trap", "trap", "trap", "add", "popv"}},
        {JSTRAP_RETURN, "undefined", {"one", "one", "trap", "trap"}},
        {JSTRAP_ERROR, "error", {"one", "one", "trap", "trap"}},
        // Any other answer runs the covered instruction too.
        {7, "1", {"one", "one", "trap", "trap", "trap", "add", "popv"}},
    };
    for (const auto &c : cases) {
        JSAsm a(cx);
        a.Op(JSOP_ONE).Op(JSOP_ONE).Op(JSOP_ZERO).Op(JSOP_ADD).Op(JSOP_POPV);
        JSScript *script = Own(a.Finish());
        ASSERT_TRUE(JS_SetTrap(cx, script, script->code + 2, trap_handler, nullptr));
        trap_answer = c.answer;
        visits.clear();
        JS_SetInterrupt(rt, interrupt_log, nullptr);
        jsval result = JSVAL_VOID;
        JSBool ok = js_Execute(cx, global, script, nullptr, nullptr, 0, &result);
        JS_ClearInterrupt(rt, nullptr, nullptr);
        EXPECT_EQ(ok ? js_test_text(cx, result) : "error", c.result) << c.answer;
        EXPECT_EQ(visits, c.visits) << c.answer;
        JS_ClearTrap(cx, script, script->code + 2, nullptr, nullptr);
        EXPECT_EQ(script->code[2], JSOP_ZERO);
    }
}

TEST_F(Interp, RecursionStopsAtThirtyActivations)
{
    // function f() { f(); }
    JSAsm body(cx);
    body.Name(JSOP_NAME, "f").Op(JSOP_PUSHOBJ).U16(JSOP_CALL, 0).Op(JSOP_POP);
    ASSERT_NE(DefineScripted(global, "f", {}, {}, body.Finish()), nullptr);
    JSAsm a(cx);
    a.Name(JSOP_NAME, "f").Op(JSOP_PUSHOBJ).U16(JSOP_CALL, 0).Op(JSOP_POPV);
    EXPECT_EQ(RunText(a.Finish()), "error");
    EXPECT_EQ(js_test_errors, (std::vector<std::string>{"too much recursion"}));
    EXPECT_EQ(cx->interpLevel, 0);
    EXPECT_EQ(cx->fp, nullptr);
}

TEST_F(Interp, OperandStackThatCannotBeReserved)
{
    JSAsm a(cx);
    a.Op(JSOP_ONE).Op(JSOP_POPV);
    EXPECT_EQ(RunText(a.Finish(20000)), "error");  // 2 x 20000 slots: over 64K bytes
    EXPECT_EQ(js_test_errors.back(), "stack overflow in script");
    EXPECT_EQ(cx->interpLevel, 0);
}

}  // namespace
