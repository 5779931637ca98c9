// Values across the bridge: script values into Java slots and references
// by signature letter, Java words and packed elements back into script
// values, doubles beyond a type's range, and a wrapper coming back as its
// own script object.
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "beanvm16/jvcallin.h"  // layers: the tests drive the VM as a shell does
#include "beanvm16/jvstring.h"  // layers: the tests drive the VM as a shell does
#include "bridge_fixture.h"

namespace {

using Conversion = BridgeTest;

const char *classNameOf(JHandle *h) { return unhand_class(jsj_ClassOf(h))->name; }

jsval number(JSContext *cx, double d) {
  jsval v;
  EXPECT_TRUE(JS_NewNumberValue(cx, d, &v));
  return v;
}

// Script numbers and booleans into the slot of each primitive letter.
TEST_F(Conversion, ScriptNumbersAndBooleansFillPrimitiveSlotsByLetter) {
  ASSERT_NE(jsj_EnsureJava(cx), nullptr);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char *sig;
    double value;
    uint64 stored;  // the slot's bytes, as a little-endian number
  } cases[] = {
      {"I", 3.9, 3},
      {"I", -3.9, 0xFFFFFFFDu},
      {"B", 300, 300},
      {"C", 65, 65},
      {"S", -2, 0xFFFFFFFEu},
      {"I", 3e9, 0x80000000u},
      {"I", -3e9, 0x80000000u},
      {"I", nan, 0x80000000u},
      {"S", 1e300, 0x80000000u},
      {"J", -5, 0xFFFFFFFFFFFFFFFBull},
      {"J", 4294967296.0 * 3 + 7, 0x0000000300000007ull},
      {"J", 1e19, 0x8000000000000000ull},
      {"J", -1e19, 0x8000000000000000ull},
      {"J", nan, 0x8000000000000000ull},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.sig) + " " + std::to_string(c.value));
    uint64 slot = 0;
    const char *sig = c.sig;
    ASSERT_TRUE(jsj_ConvertJSValueToJavaSlot(cx, number(cx, c.value), &slot, &sig, nullptr, false));
    EXPECT_EQ(slot, c.stored);
    EXPECT_EQ(sig, c.sig + 1);
  }
  double d = 0;
  const char *sig = "D";
  ASSERT_TRUE(jsj_ConvertJSValueToJavaSlot(cx, INT_TO_JSVAL(12), &d, &sig, nullptr, false));
  EXPECT_EQ(d, 12.0);
  float f = 0;
  sig = "F";
  ASSERT_TRUE(jsj_ConvertJSValueToJavaSlot(cx, number(cx, 0.5), &f, &sig, nullptr, false));
  EXPECT_EQ(f, 0.5f);
  uint32 z = 7;
  sig = "Z";
  ASSERT_TRUE(jsj_ConvertJSValueToJavaSlot(cx, JSVAL_TRUE, &z, &sig, nullptr, false));
  EXPECT_EQ(z, 1u);
  // Refused: strings for numbers, numbers for booleans, unknown letters;
  // a check leaves the slot alone.
  const struct {
    const char *sig;
    jsval v;
  } refused[] = {{"I", STRING_TO_JSVAL(JS_NewStringCopyZ(cx, "3"))}, {"Z", INT_TO_JSVAL(1)},
                 {"J", JSVAL_TRUE}, {"I", JSVAL_VOID}, {"Q", INT_TO_JSVAL(1)}, {"V", INT_TO_JSVAL(1)}};
  for (const auto &r : refused) {
    const char *at = r.sig;
    uint64 slot = 99;
    EXPECT_FALSE(jsj_ConvertJSValueToJavaSlot(cx, r.v, &slot, &at, nullptr, false)) << r.sig;
    EXPECT_EQ(at, r.sig);
  }
  uint32 untouched = 99;
  sig = "I";
  EXPECT_TRUE(jsj_ConvertJSValueToJavaSlot(cx, INT_TO_JSVAL(5), &untouched, &sig, nullptr, true));
  EXPECT_EQ(untouched, 99u);
}

// The reference rules, for java/lang/Object, java/lang/String and a class
// that takes none of them.
TEST_F(Conversion, ReferencesFollowOneRuleSetForEveryClass) {
  ASSERT_NE(jsj_EnsureJava(cx), nullptr);
  JSObject *plain = NewObject();
  jsval rooted = OBJECT_TO_JSVAL(plain);
  JS_AddRoot(cx, &rooted);
  HObject *javaObject = jsj_NewJavaObjectByName(cx, "java/lang/Object", nullptr, "()");
  ASSERT_NE(javaObject, nullptr);
  jsval reflected = OBJECT_TO_JSVAL(js_ReflectJObjectToJSObject(cx, javaObject));
  JS_AddRoot(cx, &reflected);
  JHandle *first = nullptr, *again = nullptr;
  ASSERT_TRUE(js_convertJSValueToJObject(&first, cx, rooted, nullptr, nullptr, JS_FALSE, nullptr));
  // Java holds the wrapper, as Java code given it would (this program
  // has no JSObject natives, so a collected wrapper would stay in the table).
  JRIEnv *env = ThreadEnv();
  const jglobal held = JSJ_JRI(env, NewGlobalRef, jsj_Ref(first));
  const struct {
    const char *what;
    jsval v;
    const char *sig;
    const char *javaClass;  // null: refused; "null": the null handle
    const char *text;       // a string's characters
  } cases[] = {
      {"a number as an Object", INT_TO_JSVAL(3), nullptr, "java/lang/Double", nullptr},
      {"a boolean as an Object", JSVAL_FALSE, "Ljava/lang/Object;", "java/lang/Boolean", nullptr},
      {"a script object as an Object", rooted, nullptr, "corvane/javascript/JSObject", nullptr},
      {"a Java object as itself", reflected, nullptr, "java/lang/Object", nullptr},
      {"null as a String", JSVAL_NULL, "Ljava/lang/String;", "null", nullptr},
      {"undefined as a String", JSVAL_VOID, "Ljava/lang/String;", "java/lang/String", "undefined"},
      {"a number as a String", INT_TO_JSVAL(42), "Ljava/lang/String;", "java/lang/String", "42"},
      {"a Java object as a String", reflected, "Ljava/lang/String;", "java/lang/String", nullptr},
      {"a number as a Thread", INT_TO_JSVAL(1), "Ljava/lang/Thread;", nullptr, nullptr},
      {"a script object as a Thread", rooted, "Ljava/lang/Thread;", nullptr, nullptr},
      {"a class that is not there", INT_TO_JSVAL(1), "Lno/Such;", nullptr, nullptr},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    JHandle *out = reinterpret_cast<JHandle *>(1);
    const bool ok = js_convertJSValueToJObject(&out, cx, c.v, c.sig, nullptr, JS_FALSE, nullptr);
    if (c.javaClass == nullptr) {
      EXPECT_FALSE(ok);
      continue;
    }
    ASSERT_TRUE(ok);
    if (std::strcmp(c.javaClass, "null") == 0) {
      EXPECT_EQ(out, nullptr);
      continue;
    }
    ASSERT_NE(out, nullptr);
    EXPECT_STREQ(classNameOf(out), c.javaClass);
    if (c.text != nullptr) {
      char buffer[64];
      EXPECT_STREQ(javaString2CString(out, buffer, sizeof buffer), c.text);
    }
  }
  ASSERT_TRUE(js_convertJSValueToJObject(&again, cx, rooted, nullptr, nullptr, JS_FALSE, nullptr));
  EXPECT_EQ(first, again) << "the same wrapper each time";
  jsval back;
  ASSERT_TRUE(js_convertJObjectToJSValue(cx, &back, first));
  EXPECT_EQ(back, rooted) << "a wrapper comes back as its own script object";
  ASSERT_TRUE(js_convertJObjectToJSValue(cx, &back, javaObject));
  EXPECT_EQ(back, reflected);
  ASSERT_TRUE(js_convertJObjectToJSValue(cx, &back, nullptr));
  EXPECT_EQ(back, JSVAL_NULL);
  JSJ_JRI(env, DisposeGlobalRef, held);
  JS_RemoveRoot(cx, &reflected);
  JS_RemoveRoot(cx, &rooted);
  EXPECT_TRUE(Reports().empty()) << Reports().back();
}

// A JSObject whose field names a script object the table does not pair
// with it is not taken for that object.
TEST_F(Conversion, AForgedWrapperDoesNotComeBackAsAScriptObject) {
  JRIEnv *env = jsj_EnsureJava(cx);
  ASSERT_NE(env, nullptr);
  JSObject *obj = NewObject();
  jsval rooted = OBJECT_TO_JSVAL(obj);
  JS_AddRoot(cx, &rooted);
  JHandle *wrapper = js_ReflectJSObjectToJObject(cx, obj);
  ASSERT_NE(wrapper, nullptr);
  // Held, as Java code given it would (this program has no JSObject natives).
  const jglobal held = JSJ_JRI(env, NewGlobalRef, jsj_Ref(wrapper));
  HObject *forged = jsj_NewJavaObjectOfClass(cx, nullptr, jsj.pinned[kJSObject], "()");
  ASSERT_NE(forged, nullptr);
  JSJ_JRI(env, SetFieldInt, jsj_Ref(forged), jsj.internalField, static_cast<jint>(reinterpret_cast<prword>(obj)));
  jsval back = JSVAL_VOID;
  EXPECT_FALSE(js_convertJObjectToJSValue(cx, &back, forged));
  ASSERT_FALSE(Reports().empty());
  EXPECT_EQ(Reports().back(), "can't convert Java object to JavaScript object");
  JSJ_JRI(env, DisposeGlobalRef, held);
  JS_RemoveRoot(cx, &rooted);
}

// Java words and packed elements back into script values.
TEST_F(Conversion, JavaWordsAndElementsBecomeScriptValuesByLetter) {
  ASSERT_NE(jsj_EnsureJava(cx), nullptr);
  const struct {
    const char *sig;
    uint64 word;
    const char *text;
    bool isInt;
  } words[] = {
      {"I", 1000, "1000", true},
      {"I", 2000000000, "2000000000", false},
      {"I", 0xFFFFFFFFu, "-1", true},
      {"B", 0xFFFFFFFFu, "-1", true},
      {"J", 0xFFFFFFFFFFFFFFFBull, "-5", true},
      {"J", 0x0000000100000000ull, "4294967296", false},
      {"Z", 0x00010000u, "false", false},
      {"Z", 1, "true", false},
      {"V", 0, "undefined", false},
  };
  for (const auto &w : words) {
    SCOPED_TRACE(std::string(w.sig) + " " + w.text);
    jsval v;
    ASSERT_TRUE(jsj_ConvertJavaValueToJSValue(cx, &w.word, w.sig, &v, JSTYPE_VOID));
    EXPECT_EQ(JSVAL_IS_INT(v), w.isInt);
    EXPECT_STREQ(JS_GetStringBytes(JS_ValueToString(cx, v)), w.text);
  }
  double d = -0.25;
  float f = 1.5f;
  jsval v;
  ASSERT_TRUE(jsj_ConvertJavaValueToJSValue(cx, &d, "D", &v, JSTYPE_VOID));
  EXPECT_STREQ(JS_GetStringBytes(JS_ValueToString(cx, v)), "-0.25");
  ASSERT_TRUE(jsj_ConvertJavaValueToJSValue(cx, &f, "F", &v, JSTYPE_STRING));
  EXPECT_TRUE(JSVAL_IS_STRING(v)) << "converted to the asked type";
  uint32 zero = 0;
  EXPECT_FALSE(jsj_ConvertJavaValueToJSValue(cx, &zero, "Q", &v, JSTYPE_VOID));
  EXPECT_EQ(Reports().back(), "unknown Java signature character 'Q'");

  const int8 byte = -3;
  const uint16 ch = 0xFFFF;
  const int16 shrt = -300;
  const uint8 yes = 1, no = 0;
  const struct {
    const char *sig;
    const void *element;
    const char *text;
  } elements[] = {{"B", &byte, "-3"}, {"C", &ch, "65535"}, {"S", &shrt, "-300"},
                  {"Z", &yes, "true"}, {"Z", &no, "false"}, {"D", &d, "-0.25"}};
  for (const auto &e : elements) {
    SCOPED_TRACE(e.sig);
    ASSERT_TRUE(jsj_ConvertJavaElementToJSValue(cx, e.element, e.sig, &v, JSTYPE_VOID));
    EXPECT_STREQ(JS_GetStringBytes(JS_ValueToString(cx, v)), e.text);
  }
}

// Elements are stored by their width, never past it.
TEST_F(Conversion, ArrayElementsAreStoredByWidth) {
  ASSERT_NE(jsj_EnsureJava(cx), nullptr);
  const struct {
    const char *sig;
    jsval v;
    size_t width;
  } cases[] = {{"B", INT_TO_JSVAL(-1), 1}, {"Z", JSVAL_TRUE, 1}, {"C", INT_TO_JSVAL(65), 2},
               {"S", INT_TO_JSVAL(-2), 2}, {"I", INT_TO_JSVAL(7), 4}, {"F", INT_TO_JSVAL(2), 4},
               {"J", INT_TO_JSVAL(-1), 8},  {"D", INT_TO_JSVAL(3), 8}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.sig);
    unsigned char element[12];
    std::memset(element, 0xAA, sizeof element);
    ASSERT_TRUE(jsj_SetArrayElement(cx, c.v, element, c.sig, nullptr));
    for (size_t i = c.width; i < sizeof element; ++i) EXPECT_EQ(element[i], 0xAA) << "byte " << i;
    jsval back;
    ASSERT_TRUE(jsj_ConvertJavaElementToJSValue(cx, element, c.sig, &back, JSTYPE_VOID));
    EXPECT_TRUE(JS_ConvertValue(cx, back, JSTYPE_NUMBER, &back) || JSVAL_IS_BOOLEAN(back));
  }
  unsigned char element[8] = {};
  EXPECT_FALSE(jsj_SetArrayElement(cx, JSVAL_TRUE, element, "I", nullptr));
}

}  // namespace
