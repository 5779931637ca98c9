// The reflection tables: one script object per Java value, one JSObject
// wrapper per script object, the wrapper's check against a forged field,
// and what each side keeps alive across both collectors.
#include <string>

#include "basert16/prgc.h"
#include "basert16/prthread.h"
#include "basert16/prclock.h"
#include "beanvm16/jvcallin.h"  // layers: the tests drive the VM as a shell does
#include "beanvm16/jvinvoke.h"  // layers: the tests drive the VM as a shell does
#include "beanvm16/jvstring.h"  // layers: the tests drive the VM as a shell does
#include "bridge_fixture.h"

namespace {

using Reflections = BridgeTest;

ExecEnv *Ee() { return reinterpret_cast<ExecEnv *>(ThreadEnv()); }
ClassHandle *callsClass() { return FindClass(Ee(), "bridgetest/Calls", TRUE); }

HArray *callForArray(JSContext *cx, const char *method, const char *signature, int32 n) {
  int32 word = 0;
  EXPECT_TRUE(jsj_CallJavaMethodByName(cx, &word, 4, callsClass(), method, signature, true, n));
  return reinterpret_cast<HArray *>(static_cast<prword>(static_cast<uint32>(word)));
}

JSJavaRecord *recordOf(JSObject *obj) { return static_cast<JSJavaRecord *>(JS_GetPrivate(nullptr, obj)); }

TEST_F(Reflections, EachJavaValueHasOneScriptObjectAndAClassIsNotItsObject) {
  ASSERT_NE(jsj_EnsureJava(cx), nullptr);
  HObject *object = jsj_NewJavaObjectByName(cx, "java/lang/Object", nullptr, "()");
  ASSERT_NE(object, nullptr);
  JSObject *first = js_ReflectJObjectToJSObject(cx, object);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(js_ReflectJObjectToJSObject(cx, object), first);
  EXPECT_EQ(JS_GetClass(first), &jsj_JavaObjectClass);
  EXPECT_EQ(recordOf(first)->kind, kObject);
  ClassHandle *cls = jsj_ClassOf(object);
  JSObject *ofClass = jsj_ReflectClass(cx, cls);
  ASSERT_NE(ofClass, nullptr);
  EXPECT_EQ(jsj_ReflectClass(cx, cls), ofClass);
  EXPECT_NE(ofClass, first);
  EXPECT_EQ(recordOf(ofClass)->kind, kClass);
  EXPECT_EQ(recordOf(ofClass)->cls, cls);
  EXPECT_EQ(js_ReflectJObjectToJSObject(cx, nullptr), nullptr);
  EXPECT_TRUE(Reports().empty());
}

// Arrays of every element kind, small and stored in pieces (over 32,768
// bytes).
TEST_F(Reflections, ArraysReflectWithTheirElementSignatureAndAReadOnlyLength) {
  ASSERT_NE(jsj_EnsureJava(cx), nullptr);
  const struct {
    int32 type;
    int32 length;
    const char *signature;
  } cases[] = {
      {T_BOOLEAN, 3, "Z"}, {T_CHAR, 3, "C"},  {T_FLOAT, 3, "F"},      {T_DOUBLE, 3, "D"},
      {T_BYTE, 3, "B"},    {T_SHORT, 3, "S"}, {T_INT, 3, "I"},        {T_LONG, 3, "J"},
      {T_INT, 10000, "I"}, {T_BYTE, 40000, "B"}, {T_DOUBLE, 5000, "D"},
  };
  for (const auto &c : cases) {
    HArray *array = ArrayAlloc(c.type, c.length);
    ASSERT_NE(array, nullptr);
    JSObject *obj = js_ReflectJObjectToJSObject(cx, array);
    ASSERT_NE(obj, nullptr) << c.signature;
    EXPECT_EQ(JS_GetClass(obj), &jsj_JavaArrayClass);
    EXPECT_STREQ(recordOf(obj)->signature, c.signature);
    EXPECT_EQ(recordOf(obj)->cls, nullptr);
    jsval length;
    ASSERT_TRUE(JS_GetProperty(cx, obj, "length", &length));
    EXPECT_EQ(JSVAL_TO_INT(length), c.length) << c.signature;
    ASSERT_TRUE(JS_SetProperty(cx, obj, "length", &(length = INT_TO_JSVAL(1))));
    ASSERT_TRUE(JS_GetProperty(cx, obj, "length", &length));
    EXPECT_EQ(JSVAL_TO_INT(length), c.length) << "read-only";
  }
  HArray *strings = callForArray(cx, "strings", "()[Ljava/lang/String;", 0);
  ASSERT_NE(strings, nullptr);
  JSObject *obj = js_ReflectJObjectToJSObject(cx, strings);
  ASSERT_NE(obj, nullptr);
  EXPECT_STREQ(recordOf(obj)->signature, "L");
  ASSERT_NE(recordOf(obj)->cls, nullptr);
  EXPECT_STREQ(unhand_class(recordOf(obj)->cls)->name, "java/lang/String");
}

TEST_F(Reflections, AScriptObjectHasOneWrapperUntilJavaLetsItGo) {
  JSObject *obj = NewObject();
  ASSERT_NE(obj, nullptr);
  JHandle *wrapper = js_ReflectJSObjectToJObject(cx, obj);
  ASSERT_NE(wrapper, nullptr) << (Reports().empty() ? "" : Reports().back());
  EXPECT_STREQ(unhand_class(jsj_ClassOf(wrapper))->name, "corvane/javascript/JSObject");
  EXPECT_EQ(js_ReflectJSObjectToJObject(cx, obj), wrapper);
  EXPECT_EQ(js_GetWrappedJSObject(ThreadEnv(), wrapper), obj);
  JS_GC(cx);  // the entry's root keeps the object
  EXPECT_EQ(js_GetWrappedJSObject(ThreadEnv(), wrapper), obj);
  js_RemoveReflection(nullptr, obj);
  EXPECT_EQ(js_GetWrappedJSObject(ThreadEnv(), wrapper), nullptr);
  obj = NewObject();
  JHandle *again = js_ReflectJSObjectToJObject(cx, obj);
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again, wrapper) << "a new wrapper after the old one went";
}

// A wrapper's field names its script object by address: a field that
// does not name the object this very wrapper was made for is refused.
TEST_F(Reflections, AWrapperWhoseFieldWasForgedNamesNoScriptObject) {
  JSObject *mine = NewObject();
  JSObject *other = NewObject();
  JHandle *wrapper = js_ReflectJSObjectToJObject(cx, mine);
  JHandle *otherWrapper = js_ReflectJSObjectToJObject(cx, other);
  ASSERT_NE(wrapper, nullptr);
  ASSERT_NE(otherWrapper, nullptr);
  JRIEnv *env = ThreadEnv();
  const struct {
    const char *what;
    uint32 field;
  } forged[] = {
      {"another wrapper's object", static_cast<uint32>(reinterpret_cast<prword>(other))},
      {"an address of no object", 0x12345678u},
      {"zero", 0},
  };
  for (const auto &f : forged) {
    JSJ_JRI(env, SetFieldInt, jsj_Ref(wrapper), jsj.internalField, static_cast<jint>(f.field));
    EXPECT_EQ(js_GetWrappedJSObject(env, wrapper), nullptr) << f.what;
  }
  EXPECT_EQ(js_GetWrappedJSObject(env, otherWrapper), other);
}

// Two threads asking for the wrapper of one script object at once: the
// second waits for the first's and gets the same one, made once.
struct Asker {
  JSContext *cx = nullptr;
  JSObject *obj = nullptr;
  JHandle *wrapper = nullptr;
  bool done = false;
};
Asker g_asker;
int g_mainEnvCalls = 0;

void askForWrapper(void *, void *) {
  g_asker.wrapper = js_ReflectJSObjectToJObject(g_asker.cx, g_asker.obj);
  g_asker.done = true;
}



TEST_F(Reflections, TwoThreadsAskingForOneWrapperGetOneWrapperMadeOnce) {
  g_asker.cx = NewContext();
  ASSERT_NE(g_asker.cx, nullptr);
  g_asker.obj = NewObject();
  ASSERT_TRUE(JS_AddRoot(cx, &g_asker.obj));
  ASSERT_NE(jsj_EnsureJava(cx), nullptr);
  // The second thread starts while this one is inside the wrapper's
  // construction: the shell's environment callback runs there (its first
  // call opens the request, its second the construction's safe call).
  static JSJCallbacks yielding = *ShellCallbacks();
  yielding.getJavaEnv = [](JSContext *c) -> JRIEnv * {
    if (c != g_asker.cx && ++g_mainEnvCalls == 2) {
      PRThread *t = PR_CreateThread("asker", 10, 0);
      PR_Start(t, askForWrapper, nullptr, nullptr);
      PR_Sleep(int64{200} * 1000);
    }
    return ThreadEnv();
  };
  JSJ_Init(&yielding);
  g_shell.codeBases.clear();
  JHandle *wrapper = js_ReflectJSObjectToJObject(cx, g_asker.obj);
  ASSERT_NE(wrapper, nullptr);
  for (int i = 0; i < 100 && !g_asker.done; ++i) PR_Sleep(int64{100} * 1000);
  ASSERT_TRUE(g_asker.done);
  EXPECT_EQ(g_asker.wrapper, wrapper);
  EXPECT_EQ(g_shell.codeBases.size(), 1u) << "one construction, in one marker frame";
  EXPECT_EQ(js_GetWrappedJSObject(ThreadEnv(), wrapper), g_asker.obj);
  JS_RemoveRoot(cx, &g_asker.obj);
  JS_DestroyContext(g_asker.cx);
}

// A wrapper whose construction fails leaves no placeholder behind: the
// next request makes one.
TEST_F(Reflections, AFailedWrapperConstructionLeavesNothingToWaitFor) {
  JSObject *obj = NewObject();
  ASSERT_NE(jsj_EnsureJava(cx), nullptr);
  static JSJCallbacks failing = *ShellCallbacks();
  failing.getClassLoader = [](JSContext *, const char *) -> JHandle * { return nullptr; };
  JSJ_Init(&failing);  // the marker frame around the construction cannot be made
  EXPECT_EQ(js_ReflectJSObjectToJObject(cx, obj), nullptr);
  EXPECT_EQ(Reports().back(), "couldn't create AppletClassLoader for JavaScript");
  JSJ_Init(ShellCallbacks());
  JHandle *wrapper = js_ReflectJSObjectToJObject(cx, obj);
  EXPECT_NE(wrapper, nullptr) << "a later request makes the wrapper instead of waiting";
}

// The Java value of a reflection lives while its script object does, and
// its entry goes when the script object is collected.
TEST_F(Reflections, AReflectedJavaValueLivesWhileItsScriptObjectDoes) {
  ASSERT_NE(jsj_EnsureJava(cx), nullptr);
  HArray *array = callForArray(cx, "ints", "(I)[I", 100);
  ASSERT_NE(array, nullptr);
  JSObject *obj = js_ReflectJObjectToJSObject(cx, array);
  ASSERT_NE(obj, nullptr);
  ASSERT_TRUE(JS_DefineProperty(cx, global, "held", OBJECT_TO_JSVAL(obj), nullptr, nullptr, 0));
  // Only the reflection holds the array now (the C stack's copies go).
  const uint32 address = static_cast<uint32>(reinterpret_cast<prword>(array)) ^ 0x5A5A5A5Au;
  array = nullptr;
  obj = nullptr;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 2000; ++j) ArrayAlloc(T_INT, 64);
    PR_GC();
  }
  jsval held;
  ASSERT_TRUE(JS_GetProperty(cx, global, "held", &held));
  JSJavaRecord *record = recordOf(JSVAL_TO_OBJECT(held));
  ASSERT_EQ(static_cast<uint32>(reinterpret_cast<prword>(record->handle)) ^ 0x5A5A5A5Au, address);
  auto *ints = static_cast<int32 *>(ArrayElementAddress(reinterpret_cast<HArray *>(record->handle), 0));
  EXPECT_EQ(ints[99], 99) << "the array's elements survived the Java collections";
  EXPECT_EQ(js_ReflectJObjectToJSObject(cx, record->handle), JSVAL_TO_OBJECT(held));
  // Dropped by the script and collected, the script object's entry goes.
  ASSERT_TRUE(JS_DeleteProperty(cx, global, "held"));
  const void *key = record->handle;
  held = JSVAL_NULL;
  record = nullptr;
  ints = nullptr;
  JS_GC(cx);
  EXPECT_EQ(PR_HashTableLookup(jsj.javaReflections, key), nullptr);
}

}  // namespace
