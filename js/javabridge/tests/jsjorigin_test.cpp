// The script's origin on the Java stack: the origin class defined in the
// code base's loader, one record per script, the pseudo-origin, the
// marker frame that Java code finds its script context through, and the
// call-in helpers.
#include <string>

#include "beanvm16/jvcallin.h"  // layers: the tests drive the VM as a shell does
#include "bridge_fixture.h"

namespace {

using ScriptOrigin = BridgeTest;

// What a native of the test's global saw of the origin of the script
// calling it.
struct Seen {
  // takeOrigin gives back its reference before it returns, so this pointer stays valid just as
  // long as the script's own slot holds the record. Read it before the script is destroyed.
  JSJScriptOrigin *origin = nullptr;
  int calls = 0;
};
Seen g_seen;

// Takes a reference and releases it at once, so a call leaves the count as it found it. Without an
// origin it returns JS_FALSE, which stops the calling script.
JSBool takeOrigin(JSContext *cx, JSObject *, uintn, jsval *, jsval *) {
  JSJScriptOrigin *origin = jsj_GetScriptOrigin(cx);
  if (origin == nullptr) return JS_FALSE;
  g_seen.origin = origin;
  ++g_seen.calls;
  jsj_ReleaseScriptOrigin(cx, origin);
  return JS_TRUE;
}

TEST_F(ScriptOrigin, TheOriginClassIsDefinedOnceInTheCodeBasesLoaderAndASecondCallOnlyAddsAReference) {
  ASSERT_NE(JS_DefineFunction(cx, global, "touch", takeOrigin, 0, 0), nullptr);
  // The text has 17 characters and the length given is 16, so the last semicolon is left out; both
  // calls are still compiled.
  JSScript *script = JS_CompileScript(cx, global, "touch(); touch();", 16, "http://pages.example/a.html", 1);
  ASSERT_NE(script, nullptr);
  jsval rval;
  ASSERT_TRUE(JS_ExecuteScript(cx, global, script, &rval)) << Reports().back();
  ASSERT_EQ(g_seen.calls, 2);
  ASSERT_EQ(g_shell.codeBases.size(), 1u) << "one loader for the script";
  EXPECT_EQ(g_shell.codeBases[0], "http://pages.example/a.html");
  JSJScriptOrigin *origin = g_seen.origin;
  // The slot holds the very record the native saw, which is how the second call could find it
  // instead of making another.
  EXPECT_EQ(*js_GetScriptBridgeSlot(script), origin);
  EXPECT_EQ(origin->refCount, 1) << "held by the script alone";
  // The record keeps global references, not handles; they are resolved to handles before the VM's
  // own structures can be read or compared.
  ClassHandle *cls = reinterpret_cast<ClassHandle *>(JSJ_JRI(ThreadEnv(), GetGlobalRef, origin->originClass));
  ASSERT_NE(cls, nullptr);
  EXPECT_STREQ(unhand_class(cls)->name, "corvane/javascript/JavaScript");
  EXPECT_EQ(unhand_class(cls)->loader, jsj_Handle(JSJ_JRI(ThreadEnv(), GetGlobalRef, origin->loader)));
  EXPECT_TRUE(JSJ_IsSafeMethod(origin->method));
  EXPECT_STREQ(origin->method->fb.signature, "(I)V");
  JS_DestroyScript(cx, script);  // the hook lets the record go
}

TEST_F(ScriptOrigin, ScriptsWithoutAFileNameRunUnderThePseudoOrigin) {
  ASSERT_NE(JS_DefineFunction(cx, global, "touch", takeOrigin, 0, 0), nullptr);
  for (const char *file : {static_cast<const char *>(nullptr), "[unknown origin]"}) {
    // Cleared on each pass, so that the size of 1 below counts the loader asked for by this script
    // alone.
    g_shell.codeBases.clear();
    jsval rval;
    ASSERT_TRUE(JS_EvaluateScript(cx, global, "touch()", 7, file, 1, &rval));
    ASSERT_EQ(g_shell.codeBases.size(), 1u);
    EXPECT_EQ(g_shell.codeBases[0], JV_UNKNOWN_ORIGIN_CODEBASE);
    EXPECT_EQ(g_shell.codeBases[0], "http://javascript-of-unknown-origin/");
  }
}

TEST_F(ScriptOrigin, ALoaderTheShellCannotMakeIsReported) {
  ASSERT_NE(JS_DefineFunction(cx, global, "touch", takeOrigin, 0, 0), nullptr);
  // Static because JSJ_Init is given its address; a local copy would be gone once the test body
  // returns.
  static JSJCallbacks noLoader = *ShellCallbacks();
  noLoader.getClassLoader = [](JSContext *, const char *) -> JHandle * { return nullptr; };
  JSJ_Init(&noLoader);
  EXPECT_EQ(Eval("touch()"), "error: couldn't create AppletClassLoader for JavaScript");
}

// Java code run through a safe call finds the script's context; without
// the marker frame it finds none.
struct Found {
  // Must stay the first member: findContext gets a pointer to this record and casts it back to the
  // whole Found.
  JSJCallRecord call;
  JSContext *cx;
  JHandle *loader;
};

void findContext(JSJCallRecord *record) {
  auto *found = reinterpret_cast<Found *>(record);
  JSContext *answered = JSJ_FindCurrentJSContext(record->env, &found->cx, &found->loader);
  EXPECT_EQ(answered, found->cx);
}

TEST_F(ScriptOrigin, JavaCodeFindsTheScriptContextOnlyAboveAMarkerFrame) {
  Found inside{{nullptr}, nullptr, nullptr};
  ASSERT_TRUE(jsj_SafeCall(cx, findContext, &inside.call, true)) << Reports().back();
  EXPECT_EQ(inside.cx, cx);
  EXPECT_NE(inside.loader, nullptr);
  // The context starts as the non-null value 1, so finding null afterwards proves that the lookup
  // wrote its answer and did not just leave the field alone.
  Found outside{{nullptr}, reinterpret_cast<JSContext *>(1), nullptr};
  ASSERT_TRUE(jsj_SafeCall(cx, findContext, &outside.call, false));
  EXPECT_EQ(outside.cx, nullptr);
  // The record was built with a null environment; the safe call filled in this thread's.
  EXPECT_EQ(ThreadEnv(), inside.call.env);
  EXPECT_EQ(reinterpret_cast<ExecEnv *>(ThreadEnv())->currentFrame, nullptr) << "the marker frame went";
}

TEST_F(ScriptOrigin, MethodsAndConstructorsAreCalledInsideAMarkerFrame) {
  int32 word = 0;
  ASSERT_TRUE(jsj_CallJavaMethodByName(cx, &word, 4, FindClass(reinterpret_cast<ExecEnv *>(ThreadEnv()), "bridgetest/Calls", TRUE),
                                       "twice", "(I)I", true, 21));
  EXPECT_EQ(word, 42);
  // The argument, 1 shifted left by 40, does not fit in 32 bits, so the result is right just when
  // both halves of the long travel in and out.
  int64 wide = 0;
  ASSERT_TRUE(jsj_CallJavaMethodByName(cx, &wide, 8, FindClass(reinterpret_cast<ExecEnv *>(ThreadEnv()), "bridgetest/Calls", TRUE),
                                       "wide", "(J)J", true, int64{1} << 40));
  EXPECT_EQ(wide, (int64{1} << 40) + 1);
  HObject *made = jsj_NewJavaObjectByName(cx, "java/lang/Object", nullptr, "()");
  ASSERT_NE(made, nullptr);
  EXPECT_STREQ(unhand_class(jsj_ClassOf(made))->name, "java/lang/Object");
  // A missing class gives null and a report. Searching backwards from position 0 makes rfind a
  // prefix test, so the rest of the message may vary.
  EXPECT_EQ(jsj_NewJavaObjectByName(cx, "no/such/Class", nullptr, "()"), nullptr);
  ASSERT_FALSE(Reports().empty());
  EXPECT_EQ(Reports().back().rfind("uncaught Java exception java/lang/NoClassDefFoundError", 0), 0u) << Reports().back();
}

}  // namespace
