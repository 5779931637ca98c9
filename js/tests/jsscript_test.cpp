// Scripts: making them from a code generator, destroying them with their
// hooks and principals, the line mapping, and traps on their bytecode.
#include "jsasm.h"

#include "jscntxt.h"
#include "jsdbgapi.h"
#include "jsscript.h"
#include "jssrcnote.h"

namespace {

// Makes scripts either directly with js_NewScript or by assembling bytecode with JSAsm and calling
// Finish, then reads the record that comes back. The hook functions append text to the shared
// events vector, so a single comparison checks both what happened and in which order. The line
// tests map bytecode addresses to lines and back through the script's notes, and the trap test
// patches an opcode in place and restores it. Scripts are destroyed in the test that made them,
// since some checks look at what destruction does.
class Scripts : public JSTest {};

TEST_F(Scripts, NewScriptIsZeroFilledWithItsCodeAfterTheRecord)
{
    JSScript *script = js_NewScript(cx, 5);
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->code, (jsbytecode *)(script + 1));
    EXPECT_EQ(script->length, 5u);
    EXPECT_EQ(script->notes, nullptr);
    EXPECT_EQ(script->atomMap.length, 0u);
    EXPECT_EQ(script->filename, nullptr);
    EXPECT_EQ(script->object, nullptr);
    js_DestroyScript(cx, script);

    // Code past 64 KB is one huge block, the code still right after the record.
    script = js_NewScript(cx, 200000);
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->code, (jsbytecode *)(script + 1));
    EXPECT_EQ(script->length, 200000u);
    // Touches all 200000 bytes, so a block shorter than the recorded length would be overrun here
    // instead of passing on the pointer check alone.
    memset(script->code, JSOP_NOP, script->length);
    js_DestroyScript(cx, script);
}

/* Hooks and principals record what happens to a script. */
static std::vector<std::string> events;
static void destroy_principals(JSContext *, JSPrincipals *)
{
    events.push_back("principals destroyed");
}
// Writes name, line and length, with "-" for a null filename. The closure suffix appears only if
// the pointer registered with the hook comes back unchanged.
static void new_script_hook(JSContext *, const char *filename, uintn lineno, JSScript *script,
                            JSFunction *fun, void *closure)
{
    events.push_back("new " + std::string(filename ? filename : "-") + ":" + std::to_string(lineno) + " " +
                     std::to_string(script->length) + (fun ? " fun" : "") +
                     (closure == &events ? " closure" : ""));
}
static void destroy_script_hook(JSContext *, JSScript *script, void *)
{
    // Reads script->notes during destruction, so "with notes" also shows that the hook runs while
    // the script still has them.
    events.push_back(std::string("destroy ") + (script->notes ? "with notes" : "bare"));
}
static void interp_destroy_script(JSContext *, JSScript *)
{
    events.push_back("interpreter hook");
}

TEST_F(Scripts, LifecycleHooksAndPrincipals)
{
    events.clear();
    // The count starts at 1 for the host's own reference. Finish raises it to 2, and destroying
    // the script brings it back to 1.
    JSPrincipals principals = {nullptr, nullptr, nullptr, 1, destroy_principals};
    JS_SetNewScriptHookProc(rt, new_script_hook, &events);
    JS_SetDestroyScriptHookProc(rt, destroy_script_hook, nullptr);
    static JSInterpreterHooks hooks = {nullptr, interp_destroy_script, nullptr};
    js_SetInterpreterHooks(&hooks);

    std::string name = "page.js";
    JSAsm a(cx, 12, name.c_str(), &principals);
    a.String("s").Op(JSOP_POPV);
    JSScript *script = a.Finish();
    ASSERT_NE(script, nullptr);
    // Changes the buffer whose c_str() went to JSAsm; a script holding only that pointer would now
    // read "Xage.js".
    name[0] = 'X';  // the script keeps a copy
    EXPECT_STREQ(script->filename, "page.js");
    EXPECT_EQ(script->lineno, 12);
    EXPECT_EQ(script->principals, &principals);
    EXPECT_EQ(principals.refcount, 2);
    EXPECT_EQ(script->trynotes, nullptr);
    ASSERT_EQ(script->atomMap.length, 1u);
    EXPECT_STREQ(JS_GetStringBytes(ATOM_TO_STRING(script->atomMap.vector[0])), "s");
    // The length of 4 is three bytes for the string instruction and one for JSOP_POPV.
    EXPECT_EQ(events, (std::vector<std::string>{"new page.js:12 4 closure"}));

    js_DestroyScript(cx, script);
    EXPECT_EQ(principals.refcount, 1);
    JSAsm b(cx, 1, nullptr, &principals);
    b.Op(JSOP_NOP);
    JSScript *other = b.Finish();
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->filename, nullptr);
    // Drops the count from 2 to 1, so destroying the second script takes it to 0 and runs
    // destroy_principals.
    principals.refcount--;  // the host lets go of its own reference
    js_DestroyScript(cx, other);
    // The setter takes no runtime, so the table is not tied to rt and would stay installed for
    // later tests.
    js_SetInterpreterHooks(nullptr);
    EXPECT_EQ(events, (std::vector<std::string>{
                          "new page.js:12 4 closure", "destroy with notes", "interpreter hook",
                          "new -:1 1 closure", "destroy with notes", "interpreter hook",
                          "principals destroyed"}));
}

TEST_F(Scripts, LinesFromNotes)
{
    // Line 10: two instructions; line 12: a statement two lines below;
    // then one more line.
    JSAsm a(cx, 10);
    a.Op(JSOP_ZERO).Op(JSOP_POPV).SetLine(12).Op(JSOP_ONE).Op(JSOP_POPV).NewLine().Op(JSOP_NOP);
    JSScript *script = a.Finish();
    ASSERT_NE(script, nullptr);
    jsbytecode *code = script->code;
    EXPECT_EQ(js_PCToLineNumber(script, code), 10);
    EXPECT_EQ(js_PCToLineNumber(script, code + 1), 10);
    EXPECT_EQ(js_PCToLineNumber(script, code + 2), 12);
    EXPECT_EQ(js_PCToLineNumber(script, code + 3), 12);
    EXPECT_EQ(js_PCToLineNumber(script, code + 4), 13);
    EXPECT_EQ(js_GetScriptLineExtent(script), 4);

    EXPECT_EQ(js_LineNumberToPC(script, 10), code);
    EXPECT_EQ(js_LineNumberToPC(script, 11), code + 2);
    EXPECT_EQ(js_LineNumberToPC(script, 12), code + 2);
    EXPECT_EQ(js_LineNumberToPC(script, 13), code + 4);
    EXPECT_EQ(js_LineNumberToPC(script, 40), code + 4);  // the last note's instruction

    // The note at an instruction: line notes do not count.
    EXPECT_EQ(js_GetSrcNote(script, code + 2), nullptr);
    EXPECT_EQ(js_GetSrcNote(script, code + 99), nullptr);
    js_DestroyScript(cx, script);

    JSScript *bare = js_NewScript(cx, 2);
    // With no notes, lineno is the only line information: an address maps to 7, but there is no
    // note to lead from a line back to an address.
    bare->lineno = 7;
    EXPECT_EQ(js_PCToLineNumber(bare, bare->code + 1), 7);
    EXPECT_EQ(js_LineNumberToPC(bare, 7), nullptr);
    EXPECT_EQ(js_GetScriptLineExtent(bare), 0);
    js_DestroyScript(cx, bare);
}

TEST_F(Scripts, SrcNoteAtAnInstruction)
{
    JSAsm a(cx);
    a.Op(JSOP_NOP);
    JSCodeGenerator &cg = a.Generator();
    a.Op(JSOP_ZERO);
    // A new note takes its position from cg.next, so this ties the SRC_PAREN note to offset 1,
    // where the lookup below expects it.
    cg.next = cg.base + 1;
    intn paren = js_NewSrcNote(cx, &cg, SRC_PAREN);
    ASSERT_GE(paren, 0);
    a.Op(JSOP_POP);
    JSScript *script = a.Finish();
    ASSERT_NE(script, nullptr);
    jssrcnote *sn = js_GetSrcNote(script, script->code + 1);
    ASSERT_NE(sn, nullptr);
    EXPECT_EQ(SN_TYPE(sn), SRC_PAREN);
    EXPECT_EQ(js_GetSrcNote(script, script->code), nullptr);
    js_DestroyScript(cx, script);
}

static intn count_trap(JSContext *, JSScript *, jsbytecode *, jsval *, void *closure)
{
    // The closure is the counter to raise, so each registration can be told apart by its own int.
    ++*(int *)closure;
    return JSTRAP_CONTINUE;
}

TEST_F(Scripts, TrapsCoverAnInstructionUntilCleared)
{
    JSAsm a(cx);
    a.Op(JSOP_ZERO).Op(JSOP_POPV);
    JSScript *script = a.Finish();
    jsbytecode *pc = script->code + 1;
    // JSOP_LIMIT is the answer for an instruction without a trap.
    EXPECT_EQ(JS_GetTrapOpcode(cx, script, pc), JSOP_LIMIT);

    int first = 0, second = 0;
    ASSERT_TRUE(JS_SetTrap(cx, script, pc, count_trap, &first));
    // Setting a trap again at the same address replaces handler and closure. The saved opcode must
    // remain JSOP_POPV; saving the byte now in the code would record JSOP_TRAP instead.
    ASSERT_TRUE(JS_SetTrap(cx, script, pc, count_trap, &second));
    EXPECT_EQ(*pc, JSOP_TRAP);
    EXPECT_EQ(JS_GetTrapOpcode(cx, script, pc), JSOP_POPV);
    jsval v;
    EXPECT_EQ(JS_HandleTrap(cx, script, pc, &v), JSTRAP_CONTINUE);
    // On JSTRAP_CONTINUE the value carries the displaced opcode, since the code byte itself still
    // holds JSOP_TRAP.
    EXPECT_EQ(v, INT_TO_JSVAL(JSOP_POPV));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(JS_HandleTrap(cx, script, script->code, &v), JSTRAP_ERROR);  // no trap there

    JSTrapHandler handler;
    void *closure;
    JS_ClearTrap(cx, script, pc, &handler, &closure);
    EXPECT_EQ(handler, count_trap);
    EXPECT_EQ(closure, &second);
    EXPECT_EQ(*pc, JSOP_POPV);
    // Clearing where no trap is left is allowed and reports a null handler.
    JS_ClearTrap(cx, script, pc, &handler, &closure);
    EXPECT_EQ(handler, nullptr);

    // Destroying the script takes its traps with it.
    ASSERT_TRUE(JS_SetTrap(cx, script, script->code, count_trap, &first));
    js_DestroyScript(cx, script);
    // The list belongs to the runtime, not the script, so an entry left behind would point into
    // freed bytecode.
    EXPECT_TRUE(PR_CLIST_IS_EMPTY(&rt->trapList));
}

}  // namespace
