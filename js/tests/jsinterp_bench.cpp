// The interpreter on hand-made bytecode: a counting loop over local
// variables, property reads through the property cache, and calls of a
// scripted function.
#include <benchmark/benchmark.h>

#include <string.h>

#include <vector>

#include <basert16/prhost.h>
#include <ecmavm16/jsapi.h>

#include "jsatom.h"
#include "jscntxt.h"
#include "jsfun.h"
#include "jsinterp.h"
#include "jsscript.h"

// Times the interpreter on bytecode assembled by hand, so no source text is parsed. Each benchmark
// builds its own Engine, appends opcodes through Loop, wraps the bytes with Script and Function,
// then times repeated runs of Call with 1000 as the argument. Loop's Begin has to precede the body
// and End has to follow it, because End uses offsets that Begin stored. Setup stays outside the
// timed loop, and the items reported are passes of the bytecode loop, not calls.
static JSClass bench_global = {
    "global", 0, JS_PropertyStub, JS_PropertyStub, JS_PropertyStub, JS_PropertyStub,
    JS_EnumerateStub, JS_ResolveStub, JS_ConvertStub, JS_FinalizeStub, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr,
};

struct Engine {
    Engine()
    {
        rt = JS_Init(0xFFFFFFFFu);
        cx = JS_NewContext(rt, 8192);
        global = JS_NewObject(cx, &bench_global, nullptr, nullptr);
        JS_SetGlobalObject(cx, global);
        js_InitFunctionClass(cx, global);
        js_InitCallClasses(cx, global, nullptr);
    }
    ~Engine()
    {
        // The context belongs to the runtime, so it goes first.
        JS_DestroyContext(cx);
        JS_Finish(rt);
    }
    /* A script of the bytes, with the named atoms as its map. */
    JSScript *Script(std::vector<jsbytecode> code, std::vector<const char *> atoms, uint16 depth)
    {
        JSScript *script = js_NewScript(cx, (uint32)code.size());
        memcpy(script->code, code.data(), code.size());
        script->depth = depth;
        if (!atoms.empty()) {
            script->atomMap.vector = (JSAtom **)rt_malloc((uint16)(atoms.size() * sizeof(JSAtom *)));
            for (size_t i = 0; i < atoms.size(); i++) {
                // The position in atoms is the index that JSOP_GETPROP and JSOP_NAME carry as
                // their operand, so the order of the list must match the bytecode.
                script->atomMap.vector[i] =
                    js_Atomize(cx, atoms[i], (uint16)strlen(atoms[i]), ATOM_PINNED);
            }
            script->atomMap.length = (uint32)atoms.size();
        }
        return script;
    }
    /* A scripted function f on the global object running the bytes. */
    JSFunction *Function(const char *name, uintn nargs, uint16 nvars, JSScript *script)
    {
        JSAtom *atom = js_Atomize(cx, name, (uint16)strlen(name), ATOM_PINNED);
        // Defined with no native; the script and variable count are filled in below. Being a
        // property of the global is what lets JSOP_NAME find id in BM_ScriptedCalls.
        JSFunction *fun = js_DefineFunctionProperty(cx, global, atom, nullptr, (uint8)nargs, 0);
        fun->script = script;
        fun->nvars = nvars;
        return fun;
    }
    jsval Call(JSFunction *fun, uintn argc, jsval *argv)
    {
        jsval rval = JSVAL_VOID;
        js_CallFunctionValue(cx, global, OBJECT_TO_JSVAL(fun->object), argc, argv, &rval);
        return rval;
    }
    JSRuntime *rt;
    JSContext *cx;
    JSObject *global;
};

/* Bytes of a loop `for (i = 0; i < arg0; i++) <body>; return <result>`
 * with i in variable 0. */
struct Loop {
    std::vector<jsbytecode> code;
    // Offsets of the loop test and of the IFEQ that leaves the loop; Begin sets both for End.
    size_t top = 0, exit = 0;
    void Op(JSOp op) { code.push_back((jsbytecode)op); }
    void U16(JSOp op, uint16 n)
    {
        Op(op);
        // Operands are stored high byte first; End patches its jump in the same order.
        code.push_back((jsbytecode)(n >> 8));
        code.push_back((jsbytecode)n);
    }
    void Jump(JSOp op, size_t target)
    {
        // Offsets count from the jump's own opcode, so the size is read before anything is pushed.
        // In BM_PropertyReads the GOTO sits at 24 and top is 5, giving -19, stored as FF ED.
        int16 off = (int16)((ptrdiff_t)target - (ptrdiff_t)code.size());
        U16(op, (uint16)off);
    }
    void Begin()
    {
        // SETVAR leaves its value on the stack, hence the POP.
        Op(JSOP_ZERO), U16(JSOP_SETVAR, 0), Op(JSOP_POP);
        top = code.size();
        U16(JSOP_GETVAR, 0), U16(JSOP_GETARG, 0), Op(JSOP_LT);
        exit = code.size();
        // The target is not known yet; the zero holds two bytes for End to fill.
        U16(JSOP_IFEQ, 0);
    }
    void End()
    {
        U16(JSOP_INCVAR, 0), Op(JSOP_POP);
        Jump(JSOP_GOTO, top);
        // Taken after the GOTO, so the exit lands on the first byte the caller appends next. In
        // BM_PropertyReads that is 27 - 12 = 15.
        int16 off = (int16)(code.size() - exit);
        code[exit + 1] = (jsbytecode)((uint16)off >> 8);
        code[exit + 2] = (jsbytecode)off;
    }
};

static const jsint kIterations = 1000;

/* s += i over local variables. */
static void BM_CountingLoop(benchmark::State &state)
{
    Engine e;
    Loop l;
    // Variable 1 is the sum. Clearing it before Begin keeps it out of the loop, since the GOTO
    // returns only to top.
    l.Op(JSOP_ZERO), l.U16(JSOP_SETVAR, 1), l.Op(JSOP_POP);
    l.Begin();
    l.U16(JSOP_GETVAR, 1), l.U16(JSOP_GETVAR, 0), l.Op(JSOP_ADD), l.U16(JSOP_SETVAR, 1);
    l.Op(JSOP_POP);
    l.End();
    l.U16(JSOP_GETVAR, 1), l.Op(JSOP_RETURN);
    JSFunction *fun = e.Function("sum", 1, 2, e.Script(l.code, {}, 4));
    jsval n = INT_TO_JSVAL(kIterations);
    // An untimed run checks the bytecode first: 1000 * 999 / 2 = 499500. After SkipWithError the
    // timed loop does not run.
    if (e.Call(fun, 1, &n) != INT_TO_JSVAL(kIterations * (kIterations - 1) / 2))
        state.SkipWithError("wrong sum");
    for (auto _ : state)
        benchmark::DoNotOptimize(e.Call(fun, 1, &n));
    state.SetItemsProcessed(state.iterations() * kIterations);
}
BENCHMARK(BM_CountingLoop);

/* this.p through the property cache. */
static void BM_PropertyReads(benchmark::State &state)
{
    Engine e;
    jsval one = INT_TO_JSVAL(1);
    // Set on the global because Call passes that object, which the script reads through JSOP_THIS.
    JS_SetProperty(e.cx, e.global, "p", &one);
    Loop l;
    l.Begin();
    l.Op(JSOP_THIS), l.U16(JSOP_GETPROP, 0), l.Op(JSOP_POP);
    l.End();
    l.Op(JSOP_ZERO), l.Op(JSOP_RETURN);
    JSFunction *fun = e.Function("reads", 1, 1, e.Script(l.code, {"p"}, 4));
    jsval n = INT_TO_JSVAL(kIterations);
    for (auto _ : state)
        benchmark::DoNotOptimize(e.Call(fun, 1, &n));
    state.SetItemsProcessed(state.iterations() * kIterations);
}
BENCHMARK(BM_PropertyReads);

/* id(i), a scripted function found by name. */
static void BM_ScriptedCalls(benchmark::State &state)
{
    Engine e;
    Loop body;
    body.U16(JSOP_GETARG, 0), body.Op(JSOP_RETURN);
    // Must be defined in the same Engine as the caller, which looks it up by name on every pass.
    e.Function("id", 1, 0, e.Script(body.code, {}, 1));
    Loop l;
    l.Begin();
    // Pushes the callee, its object and one argument, the count CALL carries. These three slots
    // fit within the depth of 5 given below.
    l.U16(JSOP_NAME, 0), l.Op(JSOP_PUSHOBJ), l.U16(JSOP_GETVAR, 0), l.U16(JSOP_CALL, 1);
    l.Op(JSOP_POP);
    l.End();
    l.Op(JSOP_ZERO), l.Op(JSOP_RETURN);
    JSFunction *fun = e.Function("calls", 1, 1, e.Script(l.code, {"id"}, 5));
    jsval n = INT_TO_JSVAL(kIterations);
    for (auto _ : state)
        benchmark::DoNotOptimize(e.Call(fun, 1, &n));
    state.SetItemsProcessed(state.iterations() * kIterations);
}
BENCHMARK(BM_ScriptedCalls);
