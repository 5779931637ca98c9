// The system properties, the number classes, Compiler, Hashtable and
// Properties and the basis.io converters as Java code sees them: System's initialiser run
// through the call-ins, the natives reached through the VM's static table.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>

#include "basert16/prhost.h"
#include "basert16/prgc.h"
#include "thread/jvcompiler.h"
#include "beanvm16/jvexcept.h"
#include "beanvm16/jvexec.h"
#include "jvhooks.h"
#include "jvprops.h"
#include "beanvm16/jvstring.h"
#include "link_fixture.h"

namespace {

using lt::Env;

// The C library's settings the properties read, cleared for each test and
// put back after it.
constexpr const char *kSettings[] = {"LC_ALL", "LC_CTYPE", "LANG", "TZ"};

// Fixture for tests that read Java state back through call-ins. Each test sets its own locale and
// time zone variables, calls InitializeSystem, and only then asks Property for values. SetUp has
// removed the developer's own settings by then, so a result depends only on what the test set.
class JavaSide : public lt::LinkTest {
 protected:
  void SetUp() override {
    lt::LinkTest::SetUp();
    for (const char *name : kSettings) {
      // getenv returns a pointer into the environment, which unsetenv may invalidate, so the value
      // is copied into saved_ before the variable is removed. A variable that is set but empty is
      // kept apart from one that is not set.
      const char *value = getenv(name);
      saved_[name] = value != nullptr ? std::optional<std::string>(value) : std::nullopt;
      unsetenv(name);
    }
  }
  void TearDown() override {
    // An entry without a value was not set before the test, so it is removed again rather than set
    // to an empty string.
    for (auto &[name, value] : saved_)
      if (value) setenv(name.c_str(), value->c_str(), 1);
      else unsetenv(name.c_str());
  }

  // Runs System's start-up initialiser (as VM creation does) under the
  // environment the test set.
  void InitializeSystem() {
    // The ASSERT lines leave only this helper when they fail. The calling test goes on, and its
    // own expectations then fail as well.
    ClassHandle *system = lt::System("java/lang/System");
    ASSERT_NE(system, nullptr);
    execute_java_static_method(Env(), system, "initializeSystemClass", "()V");
    ASSERT_EQ(lt::PendingClass(), "") << lt::PendingMessage();
  }

  // System.getProperty(key), or "<null>".
  std::string Property(const char *key) {
    ClassHandle *system = lt::System("java/lang/System");
    // The call-in returns the Java result as a plain word, and the cast turns it back into a
    // String handle.
    auto *value = reinterpret_cast<Hjava_lang_String *>(execute_java_static_method(
        Env(), system, "getProperty", "(Ljava/lang/String;)Ljava/lang/String;", makeJavaStringUTF(key)));
    // A missing key gives a null String and no exception, so a pending exception is a failure even
    // when the answer is "<null>".
    EXPECT_EQ(lt::PendingClass(), "") << key;
    return Text(value);
  }

  // Keyed by variable name. An empty optional means the variable was not set.
  std::map<std::string, std::optional<std::string>> saved_;

  // allocCString hands over a buffer the caller must release with rt_free, so the text is copied
  // into a std::string first.
  static std::string Text(Hjava_lang_String *s) {
    if (s == nullptr) return "<null>";
    char *text = allocCString(s);
    std::string out = text;
    rt_free(text);
    return out;
  }
};

TEST_F(JavaSide, SystemPropertiesAfterStartUp) {
  setenv("LC_ALL", "Russian_Russia.1251", 1);
  setenv("TZ", "EST5EDT", 1);
  // Keys and values alternate, and a null pointer ends the list. The list has to be handed over
  // before InitializeSystem, which builds the properties.
  char *pairs[] = {const_cast<char *>("java.version"), const_cast<char *>("9.9"),
                   const_cast<char *>("corvane.test"), const_cast<char *>("yes"), nullptr};
  sysSetLauncherProperties(pairs);
  InitializeSystem();
  // pairs is a local array, so the launcher list is taken back before the test returns.
  sysSetLauncherProperties(nullptr);
  // A launcher pair also decides the value of a standard key, not only of a new one such as
  // corvane.test.
  EXPECT_EQ(Property("java.version"), "9.9");
  EXPECT_EQ(Property("corvane.test"), "yes");
  EXPECT_EQ(Property("java.class.version"), "45.3");
  EXPECT_EQ(Property("java.class.path"), "C:\\lib.zip;C:\\fix.zip");
  EXPECT_EQ(Property("os.name"), "16-bit Windows");
  EXPECT_EQ(Property("line.separator"), "\r\n");
  // The whole locale string stays in user.lc_ctype, while language, region and encoding are
  // derived from it: Russian gives ru, Russia gives RU, and 1251 is the code page of Cp1251.
  EXPECT_EQ(Property("user.lc_ctype"), "Russian_Russia.1251");
  EXPECT_EQ(Property("user.language"), "ru");
  EXPECT_EQ(Property("user.region"), "RU");
  // The converter class of Cp1251 is in the class library.
  EXPECT_EQ(Property("file.encoding"), "Cp1251");
  // Only the standard zone name is kept: EST5EDT gives EST, without the offset and the daylight
  // name.
  EXPECT_EQ(Property("user.timezone"), "EST");
  EXPECT_EQ(Property("no.such.property"), "<null>");

  ClassHandle *system = lt::System("java/lang/System");
  auto *fallback = reinterpret_cast<Hjava_lang_String *>(
      execute_java_static_method(Env(), system, "getProperty", "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;",
                                 makeJavaStringUTF("no.such.property"), makeJavaStringUTF("fallback")));
  EXPECT_EQ(Text(fallback), "fallback");
}

TEST_F(JavaSide, TheMultibyteLocalesKeepTheirEncodings) {
  // This locale names its code page, 932, while the ones in the table below give only language and
  // country, so the encoding has to be found from those.
  setenv("LC_ALL", "Japanese_Japan.932", 1);
  InitializeSystem();
  EXPECT_EQ(Property("user.language"), "ja");
  EXPECT_EQ(Property("user.region"), "JP");
  EXPECT_EQ(Property("file.encoding"), "SJIS");
  struct Case {
    const char *locale, *encoding;
  };
  for (const Case &c : {Case{"Korean_Korea", "KSC5601"}, Case{"Chinese_China", "GB2312"},
                        Case{"Chinese_Taiwan", "Big5"}, Case{"Greek_Greece", "Cp1253"}}) {
    setenv("LC_ALL", c.locale, 1);
    // The initialiser runs again for each locale in the same VM, so file.encoding must be worked
    // out anew on every run and not kept from the first.
    InitializeSystem();
    EXPECT_EQ(Property("file.encoding"), c.encoding) << c.locale;
  }
}

TEST_F(JavaSide, PlatformTextThroughShiftJis) {
  setenv("LC_ALL", "Japanese_Japan", 1);
  InitializeSystem();
  // "Nihongo", a half-width katakana and a lead byte cut off at the end.
  Hjava_lang_String *s = makeJavaStringFromPlatformCString("\x93\xfa\x96\x7b\x8c\xea A\xb1\x82", 10);
  ASSERT_NE(s, nullptr) << lt::PendingClass();
  // Ten bytes make seven characters: three pairs give three kanji, then come the space, the A and
  // the one-byte katakana B1. The lone lead byte 82 becomes U+FFFD instead of being dropped or
  // read past the given length.
  ASSERT_EQ(javaStringLength(s), 7);
  unicode chars[7];
  javaString2unicode(s, chars, 7);
  const unicode want[] = {0x65E5, 0x672C, 0x8A9E, ' ', 'A', 0xFF71, 0xFFFD};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(chars[i], want[i]) << i;

  const unicode mixed[] = {0x65E5, 'a', 0x0416, 0x00A5, 0xAC00};  // Hangul has no code
  char *bytes = makePlatformCString(makeJavaStringOfChars(mixed, 5));
  ASSERT_NE(bytes, nullptr);
  // The yen sign U+00A5 goes to byte 5C, the backslash, and the Hangul syllable becomes a question
  // mark without an exception. The literal is split after \xfa because the letter a would
  // otherwise be read as another hex digit.
  EXPECT_STREQ(bytes, "\x93\xfa" "a\x84\x47\\?");
  EXPECT_EQ(lt::PendingClass(), "");

  // A long text of pairs converts whole both ways.
  std::string big;
  while (big.size() < 60000) big += "\x82\xa0\x88\x9f";  // hiragana a, a kanji
  Hjava_lang_String *wide = makeJavaStringFromPlatformCString(big.data(), 60000);
  ASSERT_NE(wide, nullptr);
  // The text grows four bytes at a time and reaches exactly 60000, so no pair is cut at the end,
  // and two bytes to a character give 30000.
  EXPECT_EQ(javaStringLength(wide), 30000);
  char *back = makePlatformCString(wide);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(std::string(back), big.substr(0, 60000));
}

TEST_F(JavaSide, PlatformTextThroughACodePage) {
  // The platform encoding is read once: Cp1251 from here on.
  setenv("LC_ALL", "Russian_Russia", 1);
  InitializeSystem();
  // Every byte is one character here, so ten bytes give ten characters. Byte 88 is the euro sign
  // U+20AC in this code page.
  Hjava_lang_String *s = makeJavaStringFromPlatformCString("\xcf\xf0\xe8\xe2\xe5\xf2, \x88!", 10);
  ASSERT_NE(s, nullptr) << lt::PendingClass();
  ASSERT_EQ(javaStringLength(s), 10);
  unicode chars[10];
  javaString2unicode(s, chars, 10);
  const unicode want[] = {0x041F, 0x0440, 0x0438, 0x0432, 0x0435, 0x0442, ',', ' ', 0x20AC, '!'};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(chars[i], want[i]) << i;

  const unicode mixed[] = {0x0416, 'a', 0x4E2D, 0x2116, 0x00A9};  // the CJK one has no byte
  char *bytes = makePlatformCString(makeJavaStringOfChars(mixed, 5));
  ASSERT_NE(bytes, nullptr);
  EXPECT_STREQ(bytes, "\xc6" "a?\xb9\xa9");
  EXPECT_EQ(lt::PendingClass(), "");

  // A long text converts whole both ways.
  std::string big(70000, '\xe0');
  // The string holds 70000 bytes but 60000 are asked for, so the length argument, not the end of
  // the text, must stop the conversion.
  Hjava_lang_String *wide = makeJavaStringFromPlatformCString(big.data(), 60000);
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ(javaStringLength(wide), 60000);
  char *back = makePlatformCString(wide);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(std::string(back), big.substr(0, 60000));
}

TEST_F(JavaSide, ConvertersAtTheirEdges) {
  ClassHandle *coding = lt::System("pr/Coding");
  ASSERT_NE(coding, nullptr);
  // Runs the encode method of pr/Coding. With substitute set, a character without a code becomes a
  // question mark; without it, the answer names the index where conversion was refused. Each
  // character of the returned String stands for one output byte.
  auto text = [&](const char *encoding, const char16_t *chars, bool substitute) {
    std::u16string s(chars);
    auto *result = reinterpret_cast<Hjava_lang_String *>(execute_java_static_method(
        Env(), coding, "encode", "(Ljava/lang/String;Ljava/lang/String;Z)Ljava/lang/String;",
        makeJavaStringUTF(encoding),
        makeJavaStringOfChars(reinterpret_cast<const unicode *>(s.data()), static_cast<int32>(s.size())),
        int32{substitute}));
    EXPECT_EQ(lt::PendingClass(), "") << lt::PendingMessage();
    return Text(result);
  };
  for (const char *encoding : {"8859_1", "Cp1251"}) {
    SCOPED_TRACE(encoding);
    // The answer holds both counts as decimal digits, 3 * 10 + 3, so a wrong count on either side
    // shows.
    EXPECT_EQ(execute_java_static_method(Env(), coding, "fullOutput", "(Ljava/lang/String;)I",
                                         makeJavaStringUTF(encoding)),
              33);  // three bytes read, three characters written
    EXPECT_EQ(lt::PendingClass(), "");
  }
  EXPECT_EQ(text("Cp1251", u"A\u0416\u4E2D\u20AC", true), "A\xc6?\x88");
  // The index counts from zero: A is 0, U+0416 is 1, and U+4E2D, which Cp1251 lacks, is 2.
  EXPECT_EQ(text("Cp1251", u"A\u0416\u4E2D\u20AC", false), "refused at 2");
  EXPECT_EQ(text("8859_1", u"caf\u00E9 \u0100", true), "caf\xe9 ?");
  // The split keeps the letter d out of the escape before it. U+0141 is byte A3 and U+017A is byte
  // 9F in Cp1250.
  EXPECT_EQ(text("Cp1250", u"\u0141\u00F3d\u017A", true), "\xa3\xf3" "d\x9f");
  // A byte with no character gives U+FFFD when substitution is on, and -1 when it is off.
  EXPECT_EQ(execute_java_static_method(Env(), coding, "undefinedByte", "(Z)I", int32{1}), 0xFFFD);
  EXPECT_EQ(execute_java_static_method(Env(), coding, "undefinedByte", "(Z)I", int32{0}), -1);
  EXPECT_EQ(execute_java_static_method(Env(), coding, "unknownEncodingRefused", "()Z"), 1);
  EXPECT_EQ(execute_java_static_method(Env(), coding, "canConvert", "(Ljava/lang/String;C)Z",
                                       makeJavaStringUTF("Cp1253"), int32{0x03A9}),
            1);  // capital omega
  // U+0416 is a Cyrillic letter, which the Greek code page does not have.
  EXPECT_EQ(execute_java_static_method(Env(), coding, "canConvert", "(Ljava/lang/String;C)Z",
                                       makeJavaStringUTF("Cp1253"), int32{0x0416}),
            0);
  EXPECT_EQ(lt::PendingClass(), "") << lt::PendingMessage();
}

TEST_F(JavaSide, NumbersAsJavaSeesThem) {
  ClassHandle *numbers = lt::System("pr/Numbers");
  ASSERT_NE(numbers, nullptr);
  // Calls one static method of pr/Numbers. The signature must match the argument types given. The
  // pending exception is checked and then cleared, so one failing call does not spoil the next.
  auto call = [&](const char *method, const char *signature, auto... args) {
    int32 r = execute_java_static_method(Env(), numbers, method, signature, args...);
    EXPECT_EQ(lt::PendingClass(), "") << method << " " << lt::PendingMessage();
    lt::Clear();
    return r;
  };
  auto str = [](const char *text) { return makeJavaStringUTF(text); };
  // An int result holds only half of a double, so the probes return the high or the low word. 1.5
  // is 3FF80000 00000000.
  EXPECT_EQ(call("parsedHigh", "(Ljava/lang/String;)I", str("1.5")), 0x3FF80000);
  // 0.1 is 3FB99999 9999999A. The final A shows that the last bit was rounded up correctly.
  EXPECT_EQ(call("parsedLow", "(Ljava/lang/String;)I", str("0.1")), static_cast<int32>(0x9999999A));
  // The d suffix is accepted and the sign of zero is kept, so only the top bit is set.
  EXPECT_EQ(call("parsedHigh", "(Ljava/lang/String;)I", str("-0.0d")), static_cast<int32>(0x80000000));
  EXPECT_EQ(call("floatBits", "(Ljava/lang/String;)I", str("1.5f")), 0x3FC00000);
  // 1e39 is above the largest float, about 3.4e38, and becomes infinity instead of being refused.
  EXPECT_EQ(call("floatBits", "(Ljava/lang/String;)I", str("1e39")), 0x7F800000);
  EXPECT_EQ(call("refused", "(Ljava/lang/String;)I", str("1.5x")), 1);
  EXPECT_EQ(call("refused", "(Ljava/lang/String;)I", str("f")), 1);
  EXPECT_EQ(call("refused", "(Ljava/lang/String;)I", str("2.5E3")), 0);
  // Java wants NaN here and for -1 to the power of infinity, while the C library's pow answers 1
  // for both. A zero exponent gives 1 even for NaN.
  EXPECT_EQ(call("powHigh", "(DD)I", 1.0, NAN), 0x7FF80000);
  EXPECT_EQ(call("powHigh", "(DD)I", -1.0, INFINITY), 0x7FF80000);
  EXPECT_EQ(call("powHigh", "(DD)I", NAN, 0.0), 0x3FF00000);
  EXPECT_EQ(call("powHigh", "(DD)I", 2.0, 10.0), 0x40900000);
  EXPECT_EQ(call("sqrtHigh", "(D)I", -4.0), 0x7FF80000);
  EXPECT_EQ(call("sqrtHigh", "(D)I", 16.0), 0x40100000);
  // The two zeros compare equal, so a plain comparison would return one by its position. max must
  // give +0 and min -0 in either order.
  EXPECT_EQ(call("maxHigh", "(DD)I", -0.0, 0.0), 0);
  EXPECT_EQ(call("maxHigh", "(DD)I", 0.0, -0.0), 0);
  EXPECT_EQ(call("minHigh", "(DD)I", 0.0, -0.0), static_cast<int32>(0x80000000));
  EXPECT_EQ(call("minHigh", "(DD)I", 3.0, NAN), 0x7FF80000);
  EXPECT_EQ(call("maxHigh", "(DD)I", 2.0, 3.0), 0x40080000);
  // Halves round upwards, as floor(x + 0.5): 2.5 gives 3 and -2.5 gives -2. NaN gives 0.
  EXPECT_EQ(call("round", "(D)I", 2.5), 3);
  EXPECT_EQ(call("round", "(D)I", -2.5), -2);
  EXPECT_EQ(call("round", "(D)I", NAN), 0);
  EXPECT_EQ(call("roundFloat", "(F)I", 2.5f), 3);
  EXPECT_EQ(call("roundFloat", "(F)I", -7.5f), -7);
  // A NaN with other bits comes back as the single NaN pattern 7FC00000, while the smallest
  // denormal, bits 00000001, is unchanged.
  EXPECT_EQ(call("intBitsBack", "(I)I", int32{0x7F800001}), 0x7FC00000);
  EXPECT_EQ(call("intBitsBack", "(I)I", int32{0x00000001}), 1);
  EXPECT_EQ(call("boxedEquality", "()Z"), 1);
}

TEST_F(JavaSide, CompilerWithoutACompilerLibrary) {
  // Loading the class runs its initialiser, which finds no compiler.
  ASSERT_NE(lt::System("java/lang/Compiler"), nullptr);
  EXPECT_EQ(DidCompilerInitialize(), 0);
  ClassHandle *compiling = lt::System("pr/Compiling");
  ASSERT_NE(compiling, nullptr);
  // Java code that uses Compiler must end normally with no compiler present, so no exception may
  // be pending afterwards.
  EXPECT_EQ(execute_java_static_method(Env(), compiling, "use", "()I"), 7);
  EXPECT_EQ(lt::PendingClass(), "") << lt::PendingMessage();
}

TEST_F(JavaSide, HashtableAndPropertiesAtSize) {
  ClassHandle *tables = lt::System("pr/Tables");
  ASSERT_NE(tables, nullptr);
  for (int32 n : {1, 7, 100, 5000}) {
    SCOPED_TRACE(n);
    int32 left = execute_java_static_method(Env(), tables, "churn", "(I)I", n);
    EXPECT_EQ(lt::PendingClass(), "") << lt::PendingMessage();
    // One entry goes for each started group of five, n / 5 rounded up: 1 leaves 0, 7 leaves 5, 100
    // leaves 80 and 5000 leaves 4000.
    EXPECT_EQ(left, n - (n + 4) / 5);
  }
  struct Case {
    const char *key, *value;
  };
  // The three keys take the three ways a lookup can end: found in the defaults, found in the table
  // itself, or found in neither, so that the caller's fallback is returned.
  for (const Case &c : {Case{"a", "from defaults"}, Case{"b", "own"}, Case{"c", "fallback"}}) {
    auto *v = reinterpret_cast<Hjava_lang_String *>(execute_java_static_method(
        Env(), tables, "lookups", "(Ljava/lang/String;)Ljava/lang/String;", makeJavaStringUTF(c.key)));
    EXPECT_EQ(Text(v), c.value) << lt::PendingClass();
  }
}

}  // namespace
