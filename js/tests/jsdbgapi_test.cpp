/*
 * jsdbgapi_test.cpp: the debugger interface as an embedding's debugger
 * uses it: traps and their answers, the interrupt hook, frames seen from a
 * host native, evaluation inside a frame, watch points and descriptions of
 * properties.
 */
#include "jstest.h"

#include <string.h>

#include <map>

#include "jsdbgapi.h"
#include "jsfun.h"
#include "jsinterp.h"
#include "jsobjclass.h"
#include "jsopcode.h"
#include "jsscript.h"

namespace {

class Debugger : public StdTest {
protected:
    /* A script of the source kept alive by a locked Script object. */
    JSScript *Compile(const char *source, JSPrincipals *principals = nullptr)
    {
        JSScript *script = JS_CompileScriptForPrincipals(cx, global, principals, source,
                                                         (uint16)strlen(source), "dbg.js", 1);
        EXPECT_NE(script, nullptr) << source;
        if (script) {
            JSObject *holder = JS_NewScriptObject(cx, script);
            EXPECT_TRUE(holder && JS_LockGCThing(cx, holder));
        }
        return script;
    }

    /* Runs source on the global object: its value as text, or "error". */
    std::string Run(const char *source)
    {
        jsval v;
        if (!JS_EvaluateScript(cx, global, source, (uintn)strlen(source), "dbg.js", 1, &v))
            return "error";
        return js_test_text(cx, v);
    }

    std::string Global(const char *name)
    {
        jsval v;
        EXPECT_TRUE(JS_GetProperty(cx, global, name, &v));
        return js_test_text(cx, v);
    }

    JSObject *GlobalObject(const char *name)
    {
        jsval v;
        EXPECT_TRUE(JS_GetProperty(cx, global, name, &v));
        EXPECT_TRUE(JSVAL_IS_OBJECT(v) && !JSVAL_IS_NULL(v)) << name;
        return JSVAL_IS_OBJECT(v) ? JSVAL_TO_OBJECT(v) : nullptr;
    }
};

/* The first instruction of op in the script. */
jsbytecode *FindOp(JSScript *script, JSOp op)
{
    for (jsbytecode *pc = script->code; pc < script->code + script->length;
         pc += js_InstructionLength((JSOp)*pc, pc)) {
        if (*pc == op)
            return pc;
    }
    return nullptr;
}

struct TrapLog {
    intn answer;
    int calls = 0;
    jsbytecode *pc = nullptr;
};

intn LoggingTrap(JSContext *, JSScript *, jsbytecode *pc, jsval *rval, void *closure)
{
    TrapLog *log = (TrapLog *)closure;
    log->calls++;
    log->pc = pc;
    *rval = INT_TO_JSVAL(9);
    return log->answer;
}

/* A trap over an instruction with operands, with each answer: continuing
 * (and any answer outside 0 to 2) runs the covered instruction whole. */
TEST_F(Debugger, ATrapWithEachAnswer)
{
    const struct {
        intn answer;
        bool ok;
        const char *a, *b;
    } cases[] = {
        {JSTRAP_CONTINUE, true, "300", "301"},
        {JSTRAP_RETURN, true, "undefined", "undefined"},
        {JSTRAP_ERROR, false, "undefined", "undefined"},
        {3, true, "300", "301"},
        {7, true, "300", "301"},
        {-1, true, "300", "301"},
    };
    JSScript *script = Compile("a = 300; b = a + 1;");
    ASSERT_NE(script, nullptr);
    jsbytecode *pc = FindOp(script, JSOP_UINT16);
    ASSERT_NE(pc, nullptr);
    ASSERT_GT(js_InstructionLength(JSOP_UINT16, pc), 1u);
    for (const auto &c : cases) {
        TrapLog log{c.answer};
        ASSERT_TRUE(JS_SetTrap(cx, script, pc, LoggingTrap, &log));
        EXPECT_EQ(JS_GetTrapOpcode(cx, script, pc), JSOP_UINT16);
        Run("delete a; delete b");
        js_test_errors.clear();
        jsval v;
        EXPECT_EQ(JS_ExecuteScript(cx, global, script, &v), c.ok) << c.answer;
        EXPECT_TRUE(js_test_errors.empty()) << c.answer;
        EXPECT_EQ(log.calls, 1) << c.answer;
        EXPECT_EQ(log.pc, pc);
        EXPECT_EQ(Global("a"), c.a) << c.answer;
        EXPECT_EQ(Global("b"), c.b) << c.answer;
        JSTrapHandler handler;
        void *closure;
        JS_ClearTrap(cx, script, pc, &handler, &closure);
        EXPECT_EQ(handler, LoggingTrap);
        EXPECT_EQ(closure, &log);
        EXPECT_EQ(*pc, JSOP_UINT16);
        EXPECT_EQ(JS_GetTrapOpcode(cx, script, pc), JSOP_LIMIT);
    }
}

/* A trap is set only on the script's code (or the byte closing it): a pc
 * before or past it is refused with a report, and nothing is written. */
TEST_F(Debugger, ATrapOutsideTheCodeIsRefused)
{
    JSScript *script = Compile("a = 1;");
    ASSERT_NE(script, nullptr);
    TrapLog log{JSTRAP_CONTINUE};
    jsbytecode *outside[] = {script->code - 1, script->code + script->length + 1};
    for (jsbytecode *pc : outside) {
        js_test_errors.clear();
        EXPECT_FALSE(JS_SetTrap(cx, script, pc, LoggingTrap, &log));
        ASSERT_EQ(js_test_errors.size(), 1u);
        EXPECT_EQ(js_test_errors.back(), "trap set outside the script's code");
        EXPECT_EQ(JS_GetTrapOpcode(cx, script, pc), JSOP_LIMIT);
    }
    jsbytecode *end = script->code + script->length;
    EXPECT_TRUE(JS_SetTrap(cx, script, end, LoggingTrap, &log));
    jsval v;
    EXPECT_TRUE(JS_ExecuteScript(cx, global, script, &v));
    EXPECT_EQ(log.calls, 0);
    JSTrapHandler handler;
    void *closure;
    JS_ClearTrap(cx, script, end, &handler, &closure);
    EXPECT_EQ(handler, LoggingTrap);
}

std::map<jsbytecode *, int> visits;
int interrupts_left;

intn CountingInterrupt(JSContext *, JSScript *, jsbytecode *pc, jsval *, void *)
{
    visits[pc]++;
    return --interrupts_left == 0 ? JSTRAP_ERROR : JSTRAP_CONTINUE;
}

/* The interrupt hook sees every instruction each time it runs, and an
 * error answer stops the script before the instruction it was asked on. */
TEST_F(Debugger, TheInterruptHookCountsInstructions)
{
    JSScript *script = Compile("var s = 0;\n"
                               "for (var i = 0; i < 10; i++)\n"
                               "    s += i;\n"
                               "t = s;\n");
    ASSERT_NE(script, nullptr);
    visits.clear();
    interrupts_left = -1;
    JS_SetInterrupt(rt, CountingInterrupt, nullptr);
    jsval v;
    ASSERT_TRUE(JS_ExecuteScript(cx, global, script, &v));
    EXPECT_EQ(Global("t"), "45");
    int body = 0, last = 0, total = 0;
    for (jsbytecode *pc = script->code; pc < script->code + script->length;
         pc += js_InstructionLength((JSOp)*pc, pc)) {
        uintn line = JS_PCToLineNumber(cx, script, pc);
        if (line == 1 || line == 4) {
            EXPECT_EQ(visits[pc], 1) << "line " << line;
        }
        if (line == 4)
            last++;
        if (line == 3) {
            EXPECT_EQ(visits[pc], 10);
            body++;
        }
        total += visits[pc];
    }
    EXPECT_GT(body, 0);

    // An error answer before the first instruction of line 4 leaves t
    // unset, and reports nothing.
    Run("delete t");
    visits.clear();
    interrupts_left = total - last + 1;
    js_test_errors.clear();
    EXPECT_FALSE(JS_ExecuteScript(cx, global, script, &v));
    EXPECT_TRUE(js_test_errors.empty());
    EXPECT_EQ(Global("t"), "undefined");
    EXPECT_EQ(visits[JS_LineNumberToPC(cx, script, 4)], 1);
    JS_ClearInterrupt(rt, nullptr, nullptr);
}

/* What the frame walk sees from inside a host native. */
std::vector<std::string> frame_log;

JSBool LogFrames(JSContext *cx, JSObject *, uintn, jsval *, jsval *)
{
    JSStackFrame *iter = nullptr;
    while (JSStackFrame *fp = JS_FrameIterator(cx, &iter)) {
        EXPECT_EQ(iter, fp);
        JSFunction *fun = JS_GetFrameFunction(cx, fp);
        JSScript *script = JS_GetFrameScript(cx, fp);
        std::string s = JS_IsNativeFrame(cx, fp) ? "native " : "script ";
        s += fun ? (fun->atom ? JS_GetFunctionName(fun) : "anonymous") : "global";
        if (script) {
            s += std::string(" ") + JS_GetScriptFilename(cx, script) + ":" +
                 std::to_string(JS_PCToLineNumber(cx, script, JS_GetFramePC(cx, fp)));
        }
        JSObject *thisp = JS_GetFrameThis(cx, fp);
        jsval name;
        if (thisp && JS_GetProperty(cx, thisp, "name", &name) && JSVAL_IS_STRING(name))
            s += std::string(" this=") + JS_GetStringBytes(JSVAL_TO_STRING(name));
        frame_log.push_back(s);
    }
    EXPECT_EQ(JS_FrameIterator(cx, &iter), cx->fp);  // a null iterator starts again
    return JS_TRUE;
}

TEST_F(Debugger, TheFrameIteratorFromInsideANative)
{
    ASSERT_TRUE(JS_DefineFunction(cx, global, "frames", LogFrames, 0, 0));
    frame_log.clear();
    EXPECT_EQ(Run("name = 'global';\n"
                  "var o = {name: 'o', m: function () {\n"
                  "    return frames();\n"
                  "}};\n"
                  "o.m();\n"
                  "1"),
              "1");
    EXPECT_EQ(frame_log, (std::vector<std::string>{
                             "native frames this=global",
                             "script anonymous dbg.js:3 this=o",
                             "script global dbg.js:5 this=global",
                         }));
}

/* The frame's scope chain: the function object for a function's frame. */
JSObject *scope_seen;

JSBool RecordCallerScope(JSContext *cx, JSObject *, uintn, jsval *, jsval *)
{
    JSStackFrame *iter = nullptr;
    JS_FrameIterator(cx, &iter);
    scope_seen = JS_GetFrameObject(cx, JS_FrameIterator(cx, &iter));
    return JS_TRUE;
}

TEST_F(Debugger, AFunctionFrameRunsOnItsFunctionObject)
{
    ASSERT_TRUE(JS_DefineFunction(cx, global, "scope", RecordCallerScope, 0, 0));
    Run("function f() { scope() } f()");
    jsval f;
    ASSERT_TRUE(JS_GetProperty(cx, global, "f", &f));
    EXPECT_EQ(OBJECT_TO_JSVAL(scope_seen), f);
}

/* A closure's frame runs on its own Call object.  Whoever takes the frame's
 * scope while it runs, the debugger from the frame or a native from its
 * context, still reads the frame's values through it after the return. */
JSBool RecordContextScope(JSContext *cx, JSObject *, uintn, jsval *, jsval *)
{
    scope_seen = JS_GetScopeChain(cx);
    return JS_TRUE;
}

TEST_F(Debugger, AClosureFrameScopeTakenWhileItRunsKeepsItsValues)
{
    struct Case {
        const char *how;
        JSNative record;
    };
    for (const Case &c : {Case{"debugger frame", RecordCallerScope},
                          Case{"native's scope chain", RecordContextScope}}) {
        ASSERT_TRUE(JS_DefineFunction(cx, global, "scope", c.record, 0, 0));
        scope_seen = nullptr;
        ASSERT_TRUE(JS_AddRoot(cx, &scope_seen));
        EXPECT_EQ(Run("function mk() { return function (p) { var q = p * 2; scope(); q++; return q } }"
                      " mk()(5, 6)"),
                  "11")
            << c.how;
        ASSERT_NE(scope_seen, nullptr) << c.how;
        EXPECT_EQ(JS_GetClass(scope_seen), &js_CallClass) << c.how;
        JS_GC(cx);
        for (const auto &[name, value] : std::map<std::string, jsval>{
                 {"p", INT_TO_JSVAL(5)}, {"q", INT_TO_JSVAL(11)}}) {
            jsval v;
            ASSERT_TRUE(JS_GetProperty(cx, scope_seen, name.c_str(), &v));
            EXPECT_EQ(v, value) << c.how << ": " << name;
        }
        jsval args, second;
        ASSERT_TRUE(JS_GetProperty(cx, scope_seen, "arguments", &args));
        ASSERT_FALSE(JSVAL_IS_PRIMITIVE(args)) << c.how;
        ASSERT_TRUE(JS_GetElement(cx, JSVAL_TO_OBJECT(args), 1, &second));
        EXPECT_EQ(second, INT_TO_JSVAL(6)) << c.how;
        JS_RemoveRoot(cx, &scope_seen);
    }
}

/* Annotations are handed out only under principals with global
 * privileges; the principal array comes from the script's principals. */
bool privileged;
int principal_array;

JSBool Privileged(JSContext *, JSPrincipals *)
{
    return privileged;
}

void *PrincipalArray(JSContext *, JSPrincipals *)
{
    return &principal_array;
}

struct Annotations {
    void *got = nullptr;
    void *array = nullptr;
};
Annotations annotations;
int annotation_mark;

JSBool Annotate(JSContext *cx, JSObject *, uintn, jsval *, jsval *)
{
    JSStackFrame *caller = cx->fp->down;
    JS_SetFrameAnnotation(cx, caller, &annotation_mark);
    annotations.got = JS_GetFrameAnnotation(cx, caller);
    annotations.array = JS_GetFramePrincipalArray(cx, caller);
    return JS_TRUE;
}

TEST_F(Debugger, FrameAnnotationsNeedGlobalPrivileges)
{
    ASSERT_TRUE(JS_DefineFunction(cx, global, "annotate", Annotate, 0, 0));
    // The locked scripts hold the principals till the runtime ends, after
    // this body has returned: they may not live on its stack.
    static JSPrincipals principals = {nullptr, PrincipalArray, Privileged, 1, nullptr};
    const struct {
        JSPrincipals *principals;
        bool privileged;
        void *got, *array;
    } cases[] = {
        {nullptr, true, nullptr, nullptr},
        {&principals, false, nullptr, &principal_array},
        {&principals, true, &annotation_mark, &principal_array},
    };
    for (const auto &c : cases) {
        privileged = c.privileged;
        annotations = Annotations();
        JSScript *script = Compile("annotate()", c.principals);
        ASSERT_NE(script, nullptr);
        jsval v;
        ASSERT_TRUE(JS_ExecuteScript(cx, global, script, &v));
        EXPECT_EQ(annotations.got, c.got);
        EXPECT_EQ(annotations.array, c.array);
    }
}

/* A native evaluating text in its caller's frame. */
JSBool Peek(JSContext *cx, JSObject *, uintn, jsval *argv, jsval *rval)
{
    JSString *text = JS_ValueToString(cx, argv[0]);
    if (!text)
        return JS_FALSE;
    argv[0] = STRING_TO_JSVAL(text);
    return JS_EvaluateInStackFrame(cx, cx->fp->down, JS_GetStringBytes(text),
                                   (uint16)JS_GetStringLength(text), "peek", 1, rval);
}

TEST_F(Debugger, EvaluatingInAFrameSeesItsLocals)
{
    ASSERT_TRUE(JS_DefineFunction(cx, global, "peek", Peek, 1, 0));
    const struct {
        const char *source, *value;
    } cases[] = {
        {"function f(a) { var b = a * 2; return peek('a + b') } f(5)", "15"},
        {"function f(a) { var b = 1; peek('b = a + 40'); return b } f(2)", "42"},
        {"function f() { return peek('this.k') } var o = {k: 'k', f: f}; o.f()", "k"},
        {"function f(a) { return peek('arguments.length + \":\" + a') } f(7, 8)", "2:7"},
        {"x = 3; peek('x * 2')", "6"},
        {"function f(a) { return peek('a +') } f(1)", "error"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Run(c.source), c.value) << c.source;
}

/* Watch points set by the embedding. */
struct WatchLog {
    std::vector<std::string> calls;
    JSBool answer = JS_TRUE;
    jsval replace = JSVAL_VOID;  /* a new value to store instead, or void */
    JSBool clearInside = JS_FALSE;
};

JSBool LoggingWatch(JSContext *cx, JSObject *obj, jsval id, jsval old, jsval *newp,
                    void *closure)
{
    WatchLog *log = (WatchLog *)closure;
    log->calls.push_back(js_test_text(cx, id) + " " + js_test_text(cx, old) + "->" +
                         js_test_text(cx, *newp));
    if (!JSVAL_IS_VOID(log->replace))
        *newp = log->replace;
    if (log->clearInside) {
        JSWatchPointHandler handler = nullptr;
        JS_ClearWatchPoint(cx, obj, id, &handler, nullptr);
        EXPECT_EQ(handler, LoggingWatch);
    }
    return log->answer;
}

TEST_F(Debugger, WatchPointsFromTheEmbedding)
{
    Run("var o = {p: 1}");
    JSObject *o = GlobalObject("o");
    WatchLog log;
    jsval id = Str("p");
    ASSERT_TRUE(JS_SetWatchPoint(cx, o, id, LoggingWatch, &log));

    EXPECT_EQ(Run("o.p = 2; o.p"), "2");
    log.answer = JS_FALSE;  // a veto fails the assignment quietly
    js_test_errors.clear();
    EXPECT_EQ(Run("o.p = 3"), "error");
    EXPECT_TRUE(js_test_errors.empty());
    EXPECT_EQ(Run("o.p"), "2");
    log.answer = JS_TRUE;
    log.replace = INT_TO_JSVAL(40);
    EXPECT_EQ(Run("o.p = 4; o.p"), "40");
    log.replace = JSVAL_VOID;
    EXPECT_EQ(log.calls, (std::vector<std::string>{"p 1->2", "p 2->3", "p 2->4"}));

    // Cleared inside its handler: the assignment completes, then the
    // watch point is gone.
    log.clearInside = JS_TRUE;
    EXPECT_EQ(Run("o.p = 5; o.p = 6; o.p"), "6");
    EXPECT_EQ(log.calls.size(), 4u);
    EXPECT_TRUE(PR_CLIST_IS_EMPTY(&rt->watchPointList));
    EXPECT_EQ(Run("o.p = 7; o.p"), "7");
}

/* The id is the caller's value and lives as long as the watched object
 * (no root of its own): after a collection a fresh string of the same
 * text still finds the watch point. */
TEST_F(Debugger, TheWatchPointIdLivesWithItsObjectAndIsMatchedByText)
{
    Run("var o = {p: 1}");
    JSObject *o = GlobalObject("o");
    WatchLog log;
    JSString *fresh = JS_NewStringCopyZ(cx, "p");
    ASSERT_NE(fresh, nullptr);
    ASSERT_TRUE(JS_SetWatchPoint(cx, o, STRING_TO_JSVAL(fresh), LoggingWatch, &log));
    JSWatchPoint *wp = (JSWatchPoint *)rt->watchPointList.next;
    EXPECT_EQ(PR_HashTableLookup(rt->gcRootsHash, &wp->id), nullptr);
    EXPECT_EQ(PR_HashTableLookup(rt->gcRootsHash, &wp->closure), nullptr);
    cx->newborn[GCX_STRING] = nullptr;
    JS_GC(cx);
    EXPECT_NE(*js_GetGCThingFlags(rt, fresh), GCF_FINAL);
    EXPECT_EQ(wp->id, STRING_TO_JSVAL(fresh));
    EXPECT_STREQ(JS_GetStringBytes(fresh), "p");
    EXPECT_EQ(Run("o.p = 2; o.p"), "2");
    EXPECT_EQ(log.calls, (std::vector<std::string>{"p 1->2"}));

    void *closure = nullptr;
    JS_ClearWatchPoint(cx, o, Str("p"), nullptr, &closure);
    EXPECT_EQ(closure, &log);
    EXPECT_TRUE(PR_CLIST_IS_EMPTY(&rt->watchPointList));
}

/* An integer id, a watched object that is finalized, and an object whose
 * operations are not the native ones. */
TEST_F(Debugger, WatchPointsEndWithTheirObject)
{
    Run("var a = [1, 2]");
    JSObject *a = GlobalObject("a");
    WatchLog log;
    ASSERT_TRUE(JS_SetWatchPoint(cx, a, INT_TO_JSVAL(1), LoggingWatch, &log));
    EXPECT_EQ(Run("a[1] = 5; a[1]"), "5");
    EXPECT_EQ(log.calls, (std::vector<std::string>{"1 2->5"}));

    JSObject *lost = JS_NewObject(cx, &js_ObjectClass, nullptr, nullptr);
    ASSERT_NE(lost, nullptr);
    ASSERT_TRUE(JS_SetWatchPoint(cx, lost, Str("q"), LoggingWatch, &log));
    cx->newborn[GCX_OBJECT] = nullptr;
    JS_GC(cx);
    EXPECT_EQ(rt->watchPointList.next->next, &rt->watchPointList);  // only a's is left
    JS_ClearAllWatchPoints(cx);
    EXPECT_TRUE(PR_CLIST_IS_EMPTY(&rt->watchPointList));
    EXPECT_EQ(Run("a[1] = 6; a[1]"), "6");
    EXPECT_EQ(log.calls.size(), 1u);

    JSObject *with = js_NewObject(cx, &js_WithClass, nullptr, nullptr);
    ASSERT_NE(with, nullptr);
    js_test_errors.clear();
    EXPECT_FALSE(JS_SetWatchPoint(cx, with, Str("p"), LoggingWatch, &log));
    EXPECT_EQ(js_test_errors, (std::vector<std::string>{
                                  "can't watch non-native objects of class With"}));
}

/* Descriptions of an object's own properties, of a function's arguments
 * and variables, and of nothing for an object sharing its prototype's
 * map. */
std::string Describe(JSContext *cx, const JSPropertyDescArray &pda)
{
    std::string s;
    for (uint32 i = 0; i < pda.length; i++) {
        const JSPropertyDesc &pd = pda.array[i];
        s += js_test_text(cx, pd.id) + "=" + js_test_text(cx, pd.value) + " f" +
             std::to_string(pd.flags) + " s" + std::to_string(pd.slot);
        if (pd.flags & JSPD_ALIAS)
            s += " alias " + js_test_text(cx, pd.alias);
        s += "; ";
    }
    return s;
}

TEST_F(Debugger, PropertyDescriptions)
{
    Run("var o = {a: 1, b: 'x'}; function f(p, q) { var v; var w; }");
    JSObject *o = GlobalObject("o");
    ASSERT_TRUE(JS_DefineProperty(cx, o, "k", INT_TO_JSVAL(3), nullptr, nullptr,
                                  JSPROP_READONLY | JSPROP_PERMANENT));
    ASSERT_TRUE(JS_AliasProperty(cx, o, "a", "alpha"));
    JSPropertyDescArray pda;
    ASSERT_TRUE(JS_GetPropertyDescArray(cx, o, &pda));
    EXPECT_EQ(Describe(cx, pda), "a=1 f9 s0 alias alpha; b=x f1 s0; k=3 f6 s0; ");
    JS_PutPropertyDescArray(cx, &pda);

    ASSERT_TRUE(JS_GetPropertyDescArray(cx, GlobalObject("f"), &pda));
    std::string text = Describe(cx, pda);
    for (const char *part : {"p=undefined f21 s0; ", "q=undefined f21 s1; ",
                             "v=undefined f37 s0; ", "w=undefined f37 s1; "})
        EXPECT_NE(text.find(part), std::string::npos) << part << " in " << text;
    JS_PutPropertyDescArray(cx, &pda);

    // The iterator walks the same own properties, in creation order.
    std::string names;
    JSScopeProperty *iter = nullptr;
    while (JSScopeProperty *sprop = JS_PropertyIterator(cx, o, &iter)) {
        JSPropertyDesc pd;
        ASSERT_TRUE(JS_GetPropertyDesc(cx, o, sprop, &pd));
        names += js_test_text(cx, pd.id) + " ";
    }
    EXPECT_EQ(names, "a b k ");
}

TEST_F(Debugger, AnObjectSharingItsPrototypesMapDescribesNothing)
{
    Run("function C() {} C.prototype = {a: 1, b: 2, c: 3, d: 4, e: 5, f: 6}; var c = new C()");
    JSObject *c = GlobalObject("c");
    ASSERT_EQ(c->map, OBJ_GET_PROTO(c)->map);
    JSScopeProperty *iter = nullptr;
    EXPECT_EQ(JS_PropertyIterator(cx, c, &iter), nullptr);
    JSPropertyDescArray pda;
    ASSERT_TRUE(JS_GetPropertyDescArray(cx, c, &pda));
    EXPECT_EQ(pda.length, 0u);
    EXPECT_EQ(pda.array, nullptr);
    EXPECT_EQ(Run("c.own = 1; c.own"), "1");
    ASSERT_TRUE(JS_GetPropertyDescArray(cx, c, &pda));
    EXPECT_EQ(Describe(cx, pda), "own=1 f1 s0; ");
    JS_PutPropertyDescArray(cx, &pda);
}

/* The values of a description array stay alive until it is put back,
 * even when the object lets go of them. */
TEST_F(Debugger, DescribedValuesStayRooted)
{
    Run("var o = {s: 'a' + Math.PI}");
    JSObject *o = GlobalObject("o");
    JSPropertyDescArray pda;
    ASSERT_TRUE(JS_GetPropertyDescArray(cx, o, &pda));
    ASSERT_EQ(pda.length, 1u);
    std::string before = js_test_text(cx, pda.array[0].value);
    Run("o.s = null; delete o.s");
    JS_GC(cx);
    Run("var junk = []; for (var i = 0; i < 200; i++) junk[i] = 'b' + i * Math.E");
    EXPECT_EQ(js_test_text(cx, pda.array[0].value), before);
    JS_PutPropertyDescArray(cx, &pda);
    EXPECT_EQ(pda.length, 0u);
}

}  // namespace
