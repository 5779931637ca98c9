// The Script class: compile, exec, the call hook, toString and toSource,
// and a script that recompiles its own object while it runs.
#include "jsexec.h"

#include <string.h>

#include "jscntxt.h"
#include "jsdbgapi.h"

namespace {

/* Destruction of a script that some frame still runs. */
static int destroyed, destroyed_running;
static void count_destroy(JSContext *cx, JSScript *script, void *)
{
    destroyed++;
    for (JSStackFrame *fp = cx->fp; fp; fp = fp->down) {
        if (fp->script == script)
            destroyed_running++;
    }
}

class ScriptClass : public ExecTest {
protected:
    void SetUp() override
    {
        ExecTest::SetUp();
        destroyed = destroyed_running = 0;
        JS_SetDestroyScriptHookProc(rt, count_destroy, nullptr);
    }
    /* The script the Script object named target holds, or null. */
    JSScript *ScriptOf(const char *target)
    {
        jsval v;
        EXPECT_TRUE(JS_GetProperty(cx, global, target, &v));
        return JSVAL_IS_OBJECT(v) && !JSVAL_IS_NULL(v)
                   ? (JSScript *)JS_GetPrivate(cx, JSVAL_TO_OBJECT(v))
                   : nullptr;
    }
    /* Global code: s = new Script(args...) or a method call s.name(args). */
    std::string Do(const char *target, const char *name, std::vector<jsval> args,
                   bool construct = false)
    {
        JSAsm a(cx);
        if (construct) {
            a.Name(JSOP_NAME, "Script").Op(JSOP_PUSHOBJ);
        } else {
            a.Name(JSOP_NAME, target).Name(JSOP_GETPROP, name).Op(JSOP_PUSHOBJ);
        }
        for (jsval v : args)
            Push(a, v);
        a.U16(construct ? JSOP_NEW : JSOP_CALL, (uint16)args.size());
        if (construct)
            a.Name(JSOP_SETNAME, target);
        a.Op(JSOP_POPV);
        return RunText(a.Finish());
    }
};

TEST_F(ScriptClass, AnObjectWithoutScript)
{
    EXPECT_EQ(Do("s", nullptr, {}, true), "");  // the object's text: toString of no script
    EXPECT_EQ(Do("s", "toString", {}), "");
    EXPECT_EQ(Do("s", "toSource", {}), "(new Script())");
    EXPECT_EQ(Do("s", "exec", {}), "undefined");
    EXPECT_EQ(Do("s", "compile", {}), "");  // the object, unchanged: its text is empty
    EXPECT_EQ(ScriptOf("s"), nullptr);
}

TEST_F(ScriptClass, CompileAndExec)
{
    Do("s", nullptr, {Str("'first'")}, true);
    ASSERT_NE(ScriptOf("s"), nullptr);
    EXPECT_EQ(ScriptOf("s")->lineno, 1u);  // compiled at the calling line
    EXPECT_EQ(Do("s", "exec", {}), "first");
    // Calling the object runs it too.
    JSAsm call(cx);
    call.Name(JSOP_NAME, "s").Op(JSOP_PUSHOBJ).U16(JSOP_CALL, 0).Op(JSOP_POPV);
    EXPECT_EQ(RunText(call.Finish()), "first");

    // A second compile replaces the script and destroys the first one.
    int before = destroyed;
    Do("s", "compile", {Str("'second'")});
    EXPECT_EQ(destroyed, before + 1);
    EXPECT_EQ(Do("s", "exec", {}), "second");

    // A failed compile leaves the old script.
    js_test_errors.clear();
    EXPECT_EQ(Do("s", "compile", {Str("'second' +")}), "error");
    ASSERT_FALSE(js_test_errors.empty());
    EXPECT_EQ(js_test_errors.back(), "syntax error");
    EXPECT_EQ(Do("s", "exec", {}), "second");

    // exec runs with the caller's this.
    Do("s", "compile", {Str("this")});
    jsval result;
    JSAsm e(cx);
    e.Name(JSOP_NAME, "s").Name(JSOP_GETPROP, "exec").Op(JSOP_PUSHOBJ).U16(JSOP_CALL, 0);
    e.Op(JSOP_POPV);
    ASSERT_TRUE(Run(e.Finish(), &result));
    EXPECT_EQ(result, OBJECT_TO_JSVAL(global));
    EXPECT_EQ(destroyed_running, 0);
}

TEST_F(ScriptClass, ARunningScriptThatRecompilesItsObjectLivesUntilItEnds)
{
    Do("s", nullptr, {Str("s.compile(\"'one'\"); 'after'")}, true);
    int before = destroyed;
    EXPECT_EQ(Do("s", "exec", {}), "after");  // the old script ran on to its end
    EXPECT_EQ(destroyed_running, 0);
    EXPECT_EQ(destroyed, before + 1);       // and went when it ended
    EXPECT_EQ(Do("s", "exec", {}), "one");  // the new one stays
}

TEST_F(ScriptClass, MethodsCheckTheirThisObject)
{
    JSAsm a(cx);
    a.Name(JSOP_NAME, "Script").Name(JSOP_GETPROP, "prototype").Name(JSOP_GETPROP, "exec");
    a.Name(JSOP_GETPROP, "call").Op(JSOP_PUSHOBJ).Op(JSOP_THIS).U16(JSOP_CALL, 1).Op(JSOP_POPV);
    EXPECT_EQ(RunText(a.Finish()), "error");
    EXPECT_EQ(js_test_errors.back(), "Script.prototype.exec called on incompatible global");
}

TEST_F(ScriptClass, SourceIsTheDecompiledScript)
{
    Do("s", nullptr, {Str("x = \"it's\"")}, true);
    EXPECT_EQ(Do("s", "toString", {}), "x = \"it's\";\n");
    EXPECT_EQ(Do("s", "toString", {INT_TO_JSVAL(4)}), "    x = \"it's\";\n");
    EXPECT_EQ(Do("s", "toSource", {}), "(new Script('x = \"it\\'s\";\\n'))");
}

}  // namespace
