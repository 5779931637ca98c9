// A script calling Java: which method is chosen for a name and arguments,
// the reports when none fits or the chosen one is not public, and the
// invocation above the marker frame with every argument letter, results by
// return type, exceptions and constructors through class functions.
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "beanvm16/jvcallin.h"  // layers: the tests drive the VM as a shell does
#include "bridge_fixture.h"

namespace {

class Invocation : public BridgeTest {
 protected:
  void SetUp() override {
    BridgeTest::SetUp();
    env = jsj_EnsureJava(cx);
    ASSERT_NE(env, nullptr);
    // Each held at once, so that no collection unloads it while the test
    // names it.
    choose = FindClass(jsj_ExecEnv(env), "bridgetest/Choose", TRUE);
    ASSERT_NE(choose, nullptr);
    held.push_back(JSJ_JRI(env, NewGlobalRef, jsj_Ref(choose)));
    sub = FindClass(jsj_ExecEnv(env), "bridgetest/ChooseSub", TRUE);
    ASSERT_NE(sub, nullptr);
    held.push_back(JSJ_JRI(env, NewGlobalRef, jsj_Ref(sub)));
  }
  // An argument as a table writes it: made (and rooted) only when the call
  // is made, since the script collector may run at any allocation.
  struct Arg {
    Arg(double d) : number(d) {}  // NOLINT: a table's numbers
    Arg(const char *s) : text(s) {}  // NOLINT: a table's strings
    static Arg of(jsval v) {
      Arg a(0.0);
      a.value = v;
      a.given = true;
      return a;
    }
    double number = 0;
    const char *text = nullptr;
    jsval value = JSVAL_VOID;
    bool given = false;
  };
  static Arg val(jsval v) { return Arg::of(v); }
  jsval make(const Arg &a) {
    if (a.given) return a.value;
    if (a.text != nullptr) return STRING_TO_JSVAL(JS_NewStringCopyZ(cx, a.text));
    jsval v;
    EXPECT_TRUE(JS_NewNumberValue(cx, a.number, &v));
    return v;
  }
  // A new object of the class held by a global reference for the test.
  HObject *instance(ClassHandle *cls) {
    HObject *made = jsj_NewJavaObjectOfClass(cx, nullptr, cls, "()");
    EXPECT_NE(made, nullptr);
    held.push_back(JSJ_JRI(env, NewGlobalRef, jsj_Ref(made)));
    return made;
  }
  void TearDown() override {
    for (jglobal g : held) JSJ_JRI(env, DisposeGlobalRef, g);
    BridgeTest::TearDown();
  }
  // A result as text: a reflected Java value by the bridge's string form.
  std::string textOf(jsval v) {
    if (JSVAL_IS_OBJECT(v) && !JSVAL_IS_NULL(v)) {
      JSObject *obj = JSVAL_TO_OBJECT(v);
      if (JS_GetClass(obj) != &jsj_JavaObjectClass) return "object";
      auto *record = static_cast<JSJavaRecord *>(JS_GetPrivate(cx, obj));
      if (!jsj_JavaObjectToString(cx, record, &v)) return "unconvertible";
    }
    return JS_GetStringBytes(JS_ValueToString(cx, v));
  }
  // The method chosen for the arguments and run on target (null: static),
  // its result as text ("object" for an object), or "error: " and the
  // report.
  std::string call(ClassHandle *cls, HObject *target, const char *name, const std::vector<Arg> &given) {
    std::vector<jsval> args(given.size(), JSVAL_NULL);
    for (jsval &v : args) JS_AddRoot(cx, &v);
    for (size_t i = 0; i < given.size(); ++i) args[i] = make(given[i]);
    jsval rval = JSVAL_NULL;
    JS_AddRoot(cx, &rval);
    Reports().clear();
    std::string out;
    const int argc = static_cast<int>(args.size());
    MethodBlock *mb = jsj_ChooseMethod(cx, cls, target == nullptr, name, argc, args.data(), true);
    if (mb != nullptr && jsj_InvokeMethod(cx, target, mb, target == nullptr, argc, args.data(), &rval))
      out = textOf(rval);
    else
      out = "error: " + (Reports().empty() ? std::string("none") : Reports().back());
    JS_RemoveRoot(cx, &rval);
    for (jsval &v : args) JS_RemoveRoot(cx, &v);
    return out;
  }
  JRIEnv *env = nullptr;
  ClassHandle *choose = nullptr;
  ClassHandle *sub = nullptr;
  std::vector<jglobal> held;
};

TEST_F(Invocation, TheNearestClasssEarliestCandidateIsChosenThenTestedForPublic) {
  HObject *base = instance(choose);
  HObject *derived = instance(sub);
  struct Case {
    const char *what;
    ClassHandle *cls;
    HObject *target;
    const char *name;
    std::vector<Arg> args;
    const char *answer;
  };
  const Case cases[] = {
      {"earliest in the table", choose, base, "f", {"x"}, "f(String)"},
      {"a number has a string form too", choose, base, "f", {1}, "f(String)"},
      {"the overriding subclass first", sub, derived, "f", {"x"}, "ChooseSub.f(Object)"},
      {"inherited from the superclass", sub, derived, "plus", {5}, "4"},
      {"earliest candidate not public",
       choose, base, "g", {"x"},
       "error: Java method bridgetest/Choose.g is not public (string)"},
      {"a static method through an object",
       choose, base, "twice", {2},
       "error: no Java method bridgetest/Choose.twice matching JavaScript arguments (number)"},
      {"a static method through its class", choose, nullptr, "twice", {21}, "42"},
      {"too many arguments",
       choose, base, "plus", {1, 2},
       "error: no Java method bridgetest/Choose.plus matching JavaScript arguments (number, number)"},
      {"a string for an int",
       choose, base, "plus", {"3"},
       "error: no Java method bridgetest/Choose.plus matching JavaScript arguments (string)"},
      {"no arguments", choose, base, "nothing", {}, "undefined"},
      {"the type list names every kind",
       choose, base, "nothing", {val(JSVAL_VOID), val(JSVAL_NULL), val(JSVAL_TRUE), val(OBJECT_TO_JSVAL(global))},
       "error: no Java method bridgetest/Choose.nothing matching JavaScript arguments (void, null, boolean, global)"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(call(c.cls, c.target, c.name, c.args), c.answer);
  }
}

TEST_F(Invocation, ArgumentsAndResultsCrossByEveryLetter) {
  HObject *base = instance(choose);
  const struct {
    const char *name;
    std::vector<Arg> args;
    const char *answer;
  } cases[] = {
      {"all",
       {-3, 65, -300, 3.9, -5, 0.5, -0.25, val(JSVAL_TRUE)},
       "-3 65 -300 3 -5 0.5 -0.25 true"},
      {"all",
       {1, 2, 3, -3.9, 4294967296.0 * 2 + 1, 1, 2, val(JSVAL_FALSE)},
       "1 2 3 -3 8589934593 1.0 2.0 false"},
      {"wide", {-5}, "-10"},
      {"wide", {4294967296.0}, "8589934592"},
      {"half", {5}, "2.5"},
      {"describe", {3}, "java.lang.Double:3.0"},
      {"describe", {val(JSVAL_TRUE)}, "java.lang.Boolean:true"},
      {"describe", {val(JSVAL_VOID)}, "java.lang.String:undefined"},
      {"describe", {val(JSVAL_NULL)}, "null"},
      {"same", {val(JSVAL_NULL)}, "null"},
      {"fail", {}, "error: uncaught Java exception java/lang/IllegalArgumentException (\"failed in Java\")"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(call(choose, base, c.name, c.args), c.answer);
  }
  // A script object passed to Java and back is the same script object.
  jsval obj = OBJECT_TO_JSVAL(NewObject());
  JS_AddRoot(cx, &obj);
  // Java holds its wrapper, as Java code given it would (this program has
  // no JSObject natives, so a collected wrapper would stay in the table).
  JHandle *wrapper = js_ReflectJSObjectToJObject(cx, JSVAL_TO_OBJECT(obj));
  ASSERT_NE(wrapper, nullptr);
  held.push_back(JSJ_JRI(env, NewGlobalRef, jsj_Ref(wrapper)));
  MethodBlock *same = jsj_ChooseMethod(cx, choose, false, "same", 1, &obj, true);
  ASSERT_NE(same, nullptr);
  jsval back = JSVAL_NULL;
  ASSERT_TRUE(jsj_InvokeMethod(cx, base, same, false, 1, &obj, &back));
  EXPECT_EQ(back, obj);
  JS_RemoveRoot(cx, &obj);
  EXPECT_EQ(call(choose, base, "plus", {1}), "0") << "the call after a Java exception runs";
}

TEST_F(Invocation, ClassFunctionsConstructAndOnlyTheBridgesOwnAreTrusted) {
  JSObject *reflection = jsj_ReflectClass(cx, choose);
  ASSERT_NE(reflection, nullptr);
  jsval fun = OBJECT_TO_JSVAL(jsj_NewClassFunction(cx, reflection));
  ASSERT_FALSE(JSVAL_IS_NULL(fun));
  JS_AddRoot(cx, &fun);
  ASSERT_TRUE(JS_DefineProperty(cx, global, "Choose", fun, nullptr, nullptr, 0));
  EXPECT_EQ(jsj_ClassOfClassFunction(cx, JSVAL_TO_OBJECT(fun)), choose);
  const struct {
    const char *source;
    const char *answer;
  } cases[] = {
      {"typeof new Choose()", "object"},
      {"new Choose(7) == null", "false"},
      {"new Choose('x')", "error: Java constructor bridgetest/Choose.<init> is not public (string)"},
      {"new Choose(1, 2)",
       "error: no Java constructor bridgetest/Choose.<init> matching JavaScript arguments (number, number)"},
      {"Choose['#javaClass'] = 0; typeof new Choose()", "object"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(Eval(c.source), c.answer);
  }
  // A "#javaClass" forged on any other function names no class.
  ASSERT_TRUE(JS_DefineFunction(cx, global, "forged", jsj_ConstructJavaObject, 0, 0));
  const std::string tag = std::to_string(static_cast<uint32>(reinterpret_cast<prword>(choose)) >> 1);
  EXPECT_EQ(Eval("forged['#javaClass'] = " + tag + "; new forged()"), "error: can't instantiate Java class");
  EXPECT_EQ(Eval("new forged()"), "error: can't instantiate Java class");
  JSObject *abstractClass = jsj_ReflectClass(cx, FindClass(jsj_ExecEnv(env), "bridgetest/Shape", TRUE));
  ASSERT_NE(abstractClass, nullptr);
  jsval shape = OBJECT_TO_JSVAL(jsj_NewClassFunction(cx, abstractClass));
  ASSERT_TRUE(JS_DefineProperty(cx, global, "Shape", shape, nullptr, nullptr, 0));
  EXPECT_EQ(Eval("new Shape()"), "error: can't instantiate Java class");
  JS_RemoveRoot(cx, &fun);
}

// Scripts that misuse Java, one after another on one context: each gets
// its report and a false result, and a later script still reaches Java.
TEST_F(Invocation, ScriptsThatMisuseJavaLeaveTheBridgeWorking) {
  const struct {
    const char *source;
    const char *answer;
  } cases[] = {
      {"Packages.bridgetest.Calls.ints(3)[-1]", "error: Java array index -1 out of range"},
      {"Packages.bridgetest.Calls.ints(3)[1e10]", "error: invalid Java array element 10000000000"},
      {"Packages.bridgetest.Calls.ints(3)[0.5]", "error: invalid Java array element 0.5"},
      {"Packages.bridgetest.Calls.ints(3).length = 9", "error: can't set length of a Java array"},
      {"Packages.bridgetest.Calls.bad()", "error: uncaught Java exception java/lang/IllegalArgumentException (\"bad\")"},
      {"Packages.bridgetest.Calls.deep(0)", "error: uncaught Java exception java/lang/StackOverflowError (\"null\")"},
      {"var a = []; for (var i = 0; i < 200; i++) a[i] = i; Packages.bridgetest.Calls.twice.apply(null, a)",
       nullptr},
      {"Java['#javaClass'] = 1; new Java()", "error: can't instantiate Java class"},
      {"new JavaArray()", "error: can't instantiate Java class"},
      {"Packages.bridgetest.Calls.twice(21)", "42"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.source);
    const std::string got = Eval(c.source);
    if (c.answer == nullptr)
      EXPECT_EQ(got.rfind("error: no Java method bridgetest/Calls.twice matching JavaScript arguments (number, ", 0), 0u) << got;
    else
      EXPECT_EQ(got, c.answer);
  }
}

}  // namespace
