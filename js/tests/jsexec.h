/*
 * jsexec.h: the fixture of the execution tests: a context with the
 * function layer and the classes the interpreter uses, running code made
 * by the test assembler (jsasm.h).
 */
#ifndef JS_TESTS_JSEXEC_H
#define JS_TESTS_JSEXEC_H

#include <string>
#include <vector>

#include "jsasm.h"
#include "jsfun.h"
#include "jsinterp.h"
#include "jsscript.h"

/* A fixture with the engine's function layer and the classes the
 * interpreter needs, and helpers to run assembled code. */
class ExecTest : public JSTest {
protected:
    void SetUp() override;
    void TearDown() override;

    /* Runs a script as global code; the script is destroyed at teardown. */
    JSBool Run(JSScript *script, jsval *result);
    /* The same, then the result's text ("error" when it failed). */
    std::string RunText(JSScript *script);
    /* A scripted function named name on obj with parameters and variables
     * defined as the compiler defines them; it owns the script. */
    JSFunction *DefineScripted(JSObject *obj, const char *name,
                               std::vector<const char *> params,
                               std::vector<const char *> vars, JSScript *script);
    /* Pushes v with the constant opcode of its type. */
    void Push(JSAsm &a, jsval v);
    /* Runs `l op r` (or `op r` for a unary op with l undefined); the result
     * value, or JSVAL_FALSE with ok cleared on a failure. */
    jsval Eval(jsval l, JSOp op, jsval r, bool *ok = nullptr);
    /* A new object whose valueOf answers the number n and counts calls in
     * *count. */
    JSObject *Counted(jsdouble n, int *count);
    /* Keeps a script for destruction at teardown. */
    JSScript *Own(JSScript *script);

    std::vector<JSScript *> scripts;
};


#endif
