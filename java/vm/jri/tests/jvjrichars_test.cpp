// What the environment interface hands native code: a string's characters
// and modified UTF-8, a scalar array's elements, strings of an encoding,
// and classes defined from bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "basert16/prgc.h"
#include "beanvm16/jri.h"
#include "jvalloc.h"
#include "thread/jvgc.h"
#include "link/jvlink.h"
#include "jri_fixture.h"

namespace {

// Each case calls the interface the way native code does, through the function table that env_
// points to, and then looks behind it at the VM's own handles and array layout. SetUp fills env_
// from Env(), so the helpers may be used only after it has run.
class JriChars : public ::testing::Test {
 protected:
  void SetUp() override { env_ = reinterpret_cast<JRIEnv *>(Env()); }
  const JRIEnvInterface *f() const { return *env_; }
  // The length goes along with the characters, so a NUL inside the text is an ordinary character
  // and does not end the string.
  jref string(const std::u16string &text) {
    return f()->NewString(env_, 0, reinterpret_cast<const jchar *>(text.data()), static_cast<jint>(text.size()));
  }
  // A text of n characters of every width in modified UTF-8.
  static std::u16string mixed(size_t n) {
    std::u16string text(n, u'a');
    // The remainder of i by 3 picks the width: 0 gives three bytes, 1 gives two and 2 an ASCII
    // letter. For n = 5 the text is euro sign, e acute, c, euro sign, e acute: 3 + 2 + 1 + 3 + 2 =
    // 11 bytes. No character is NUL.
    for (size_t i = 0; i < n; ++i) text[i] = i % 3 == 0 ? u'\u20AC' : i % 3 == 1 ? u'\u00E9' : static_cast<char16_t>('a' + i % 26);
    return text;
  }
  // Tells an in-place pointer from a copy by testing it against the half-open range of one piece
  // from the body's start. A body that is not pieced is at most ARRAY_PIECE_BYTES long, so the
  // range covers it.
  static bool insideBody(const void *p, jref array) {
    auto *a = reinterpret_cast<HArray *>(array);
    const char *body = static_cast<const char *>(a->body);
    return p >= body && p < body + ARRAY_PIECE_BYTES;
  }

  JRIEnv *env_ = nullptr;
};

TEST_F(JriChars, CharactersAreHandedOutInPlaceOrAsACopyOfAPiecedArray) {
  for (size_t n : {size_t{5}, size_t{16000}, size_t{16385}, size_t{100000}}) {
    const std::u16string text = mixed(n);
    jref s = string(text);
    const jchar *chars = f()->GetStringChars(env_, 0, s);
    ASSERT_NE(chars, nullptr) << n;
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t *>(chars), n), text) << n;
    jref value = R(static_cast<Classjava_lang_String *>(H(s)->body)->value);
    const bool pieced = IsPiecedMethods(H(value)->methods);
    EXPECT_EQ(pieced, n * 2 > ARRAY_PIECE_BYTES) << n;
    EXPECT_EQ(insideBody(chars, value), !pieced) << n;
    // Only the copy is checked for a closing zero. In place, index n is one past the characters
    // that belong to the string.
    if (pieced) {
      EXPECT_EQ(chars[n], 0) << n;
    }
  }
}

TEST_F(JriChars, ASubstringsCharactersStartAtItsOffset) {
  ExecEnv *ee = Env();
  jref whole = string(u"prefix-body");
  auto *sub = reinterpret_cast<Hjava_lang_String *>(
      execute_java_dynamic_method(ee, H(whole), "substring", "(I)Ljava/lang/String;", 7));
  ASSERT_NE(sub, nullptr);
  // Index 7 of "prefix-body" is the b, since "prefix-" fills 0 to 6. A pointer that ignored the
  // string's offset into its character array would read "pref" here.
  const jchar *chars = f()->GetStringChars(env_, 0, R(sub));
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t *>(chars), 4), u"body");
}

TEST_F(JriChars, ModifiedUtf8IsNulTerminatedAtEverySize) {
  for (size_t n : {size_t{0}, size_t{3}, size_t{10000}, size_t{100000}}) {
    std::u16string text = mixed(n);
    // The explicit count keeps the text at three characters; without it the constructor would stop
    // at the NUL and leave just "a".
    if (n == 3) text = std::u16string(u"a\0b", 3);  // NUL takes two bytes
    jref s = string(text);
    const char *utf = f()->GetStringUTFChars(env_, 0, s);
    ASSERT_NE(utf, nullptr) << n;
    // strlen can stand in for the length because modified UTF-8 has no zero byte inside the text:
    // for a, NUL, b it finds 1 + 2 + 1 = 4 bytes, the number GetStringUTFLength must give. The
    // round trip below passes that byte count, not a character count.
    EXPECT_EQ(static_cast<jint>(std::strlen(utf)), f()->GetStringUTFLength(env_, 0, s)) << n;
    jref back = f()->NewStringUTF(env_, 0, utf, static_cast<jint>(std::strlen(utf)));
    EXPECT_EQ(jt::StringText(H(back)), jt::StringText(H(s))) << n;
  }
  // The literal is split before the b because a hex escape takes every hex digit that follows, and
  // b is one.
  EXPECT_STREQ(f()->GetStringUTFChars(env_, 0, string(std::u16string(u"a\0b", 3))), "a\xC0\x80" "b");
}

TEST_F(JriChars, TheCharacterCallsAcceptOnlyStrings) {
  jref notString = f()->NewScalarArray(env_, 0, 4, "B", nullptr);
  struct Case {
    jref arg;
    const char *pending;
  } cases[] = {{nullptr, "java/lang/NullPointerException: "},
               {notString, "java/lang/IllegalAccessError: object is not a String"}};
  for (const Case &c : cases) {
    EXPECT_EQ(f()->GetStringChars(env_, 0, c.arg), nullptr);
    EXPECT_EQ(TakePending(), c.pending);
    EXPECT_EQ(f()->GetStringUTFChars(env_, 0, c.arg), nullptr);
    EXPECT_EQ(TakePending(), c.pending);
    EXPECT_EQ(f()->GetStringPlatformChars(env_, 0, c.arg, nullptr, 0), nullptr);
    EXPECT_EQ(TakePending(), c.pending);
  }
}

// The modified UTF-8 copy is referenced by nothing but the native stack:
// it must survive a collection before every allocation while it is used.
[[gnu::noinline]] std::string utfSurvivesCollections(JRIEnv *env, jref s) {
  const char *utf = (*env)->GetStringUTFChars(env, 0, s);
  // A std::string keeps its characters outside the collected heap, so before still has the first
  // contents if the block behind utf is reused.
  const std::string before = utf;
  // SetCollectionStress returns the previous setting, which goes back in after the loop. The 40
  // strings of 25 bytes are close in size to the 26-byte copy in use, so that reuse of a wrongly
  // freed block is likely to show.
  const uint16 was = SetCollectionStress(1);
  for (int i = 0; i < 40; ++i) (*env)->NewStringUTF(env, 0, "overwrite the freed block", 25);
  SetCollectionStress(was);
  // Reading utf after the loop is what keeps the pointer in use across the collections. On a
  // mismatch the prefix makes the caller's comparison fail and print the changed bytes.
  return before == utf ? std::string(utf) : "changed: " + std::string(utf);
}

TEST_F(JriChars, TheUtf8CopySurvivesCollectionsWhileTheCallerUsesIt) {
  jref s = string(u"kept alive by the stack \u00E9");
  EXPECT_EQ(utfSurvivesCollections(env_, s), "kept alive by the stack \xC3\xA9");
}

TEST_F(JriChars, ScalarElementsAreTheBodyOrACopyOfAPiecedOne) {
  struct Case {
    const char *sig;
    jint count;
    jint size;
  } cases[] = {{"B", 100, 1}, {"I", 8192, 4}, {"J", 4097, 8}, {"C", 100000, 2}, {"D", 100000, 8}};
  // 8192 ints take exactly 32768 bytes and 4097 longs take 32776, so one stays at 32 KB and the
  // other goes just over it. NewScalarArray is given these byte sizes, not the element counts.
  for (const Case &c : cases) {
    std::vector<jbyte> initial(static_cast<size_t>(c.count * c.size));
    // Element 0 gets 0 * 7 + 1 = 1, which is the value the last check expects to find untouched
    // when the write went to a copy.
    for (size_t i = 0; i < initial.size(); ++i) initial[i] = static_cast<jbyte>(i * 7 + 1);
    jref a = f()->NewScalarArray(env_, 0, c.count * c.size, c.sig, initial.data());
    ASSERT_NE(a, nullptr) << c.sig;
    jbyte *elements = f()->GetScalarArrayElements(env_, 0, a);
    ASSERT_NE(elements, nullptr) << c.sig;
    EXPECT_EQ(std::memcmp(elements, initial.data(), initial.size()), 0) << c.sig << c.count;
    const bool pieced = IsPiecedMethods(H(a)->methods);
    EXPECT_EQ(pieced, c.count * c.size > ARRAY_PIECE_BYTES) << c.sig << c.count;
    // In place a write reaches the array; a copy's does not.
    elements[0] = 99;
    EXPECT_EQ(*static_cast<jbyte *>(ArrayElementAddress(reinterpret_cast<HArray *>(a), 0)), pieced ? 1 : 99);
  }
}

TEST_F(JriChars, ScalarElementsRefuseWhatIsNoScalarArray) {
  jref target = f()->FindClass(env_, 0, "jr/Target");
  jref objects = f()->NewObjectArray(env_, 0, 2, target, nullptr);
  struct Case {
    jref arg;
    const char *pending;
  } cases[] = {{nullptr, "java/lang/NullPointerException: "},
               {objects, "java/lang/IllegalAccessError: object is not a scalar array"},
               {string(u"x"), "java/lang/IllegalAccessError: object is not a scalar array"}};
  for (const Case &c : cases) {
    EXPECT_EQ(f()->GetScalarArrayElements(env_, 0, c.arg), nullptr);
    EXPECT_EQ(TakePending(), c.pending);
  }
}

TEST_F(JriChars, PlatformStringsGoThroughTheNamedOrThePlatformsConverter) {
  struct Case {
    const char *encoding;
    std::string bytes;
    std::u16string text;
  } cases[] = {
      {"Cp1251", "\xC0\xE1", u"\u0410\u0431"},
      {"8859_1", "\xC0\xE1", u"\u00C0\u00E1"},
      {"", "plain", u"plain"},  // the platform's, 8859_1 here
  };
  // The same two bytes, C0 E1, must come out as Cyrillic under Cp1251 and as accented Latin
  // letters under 8859_1, which shows that the named converter really ran.
  for (const Case &c : cases) {
    const auto *name = reinterpret_cast<const jbyte *>(c.encoding);
    const jint nameLength = static_cast<jint>(std::strlen(c.encoding));
    jref s = f()->NewStringPlatform(env_, 0, reinterpret_cast<const jbyte *>(c.bytes.data()),
                                    static_cast<jint>(c.bytes.size()), name, nameLength);
    ASSERT_NE(s, nullptr) << c.encoding;
    EXPECT_EQ(jt::StringText(H(s)), jt::StringText(H(string(c.text)))) << c.encoding;
    const jbyte *back = f()->GetStringPlatformChars(env_, 0, s, name, nameLength);
    ASSERT_NE(back, nullptr) << c.encoding;
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(back)), c.bytes) << c.encoding;
    EXPECT_EQ(TakePending(), "") << c.encoding;
  }
}

TEST_F(JriChars, AnUnknownEncodingFallsBackToLatin1WithNothingPending) {
  const auto *name = reinterpret_cast<const jbyte *>("NO-SUCH");
  jref s = f()->NewStringPlatform(env_, 0, reinterpret_cast<const jbyte *>("a\xE9z"), 3, name, 7);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(TakePending(), "");
  EXPECT_EQ(f()->GetStringLength(env_, 0, s), 3);
  const jbyte *bytes = f()->GetStringPlatformChars(env_, 0, string(u"a\u00E9\u4E2D"), name, 7);
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(TakePending(), "");
  // U+4E2D does not fit in Latin-1 and is cut to its low byte, 2D, while U+00E9 goes through as
  // E9.
  EXPECT_STREQ(reinterpret_cast<const char *>(bytes), "a\xE9\x2D");
}

TEST_F(JriChars, PlatformStringsOfEverySizeConvertWhole) {
  for (size_t n : {size_t{40000}, size_t{100000}}) {
    std::string bytes(n, 'a');
    // Even positions get C0 to DE and odd ones a lower-case letter, so the bytes begin C0, b, C2,
    // d and never hold a zero, which would end the string read back below.
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>(i % 2 == 0 ? 0xC0 + i % 32 : 'a' + i % 26);
    for (const char *encoding : {"Cp1251", "NO-SUCH"}) {
      const auto *name = reinterpret_cast<const jbyte *>(encoding);
      const jint nameLength = static_cast<jint>(std::strlen(encoding));
      jref s = f()->NewStringPlatform(env_, 0, reinterpret_cast<const jbyte *>(bytes.data()), static_cast<jint>(n),
                                      name, nameLength);
      ASSERT_NE(s, nullptr) << n << encoding;
      EXPECT_EQ(f()->GetStringLength(env_, 0, s), static_cast<jint>(n)) << n << encoding;
      const jbyte *back = f()->GetStringPlatformChars(env_, 0, s, name, nameLength);
      ASSERT_NE(back, nullptr) << n << encoding << TakePending();
      EXPECT_EQ(std::string(reinterpret_cast<const char *>(back)), bytes) << n << encoding;
      EXPECT_EQ(TakePending(), "");
    }
  }
}

// Defining classes from bytes through a loader of our own.
class JriDefine : public JriChars {
 protected:
  void SetUp() override {
    JriChars::SetUp();
    loaderClass_ = f()->FindClass(env_, 0, "jr/Loader");
    ASSERT_NE(loaderClass_, nullptr) << TakePending();
    loader_ = f()->NewObject(env_, 0, loaderClass_, f()->GetMethodID(env_, 0, loaderClass_, "<init>", "()V"));
    ASSERT_NE(loader_, nullptr);
    kept_.hold(loader_);
    std::ifstream in(std::string(CV_BINARY_DIR) + "/java/jrifix/classes/jr/Defined.class", std::ios::binary);
    bytes_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // A missing file leaves bytes_ empty and is caught here; a fatal failure in SetUp also keeps
    // the test body from running.
    ASSERT_GT(bytes_.size(), 100u);
    // Defined under a name of its own: a name once given to a loader's
    // class (even one that failed to link) cannot come from the class path
    // again, and other cases find jr/Defined there.
    renameAll(&bytes_, "jr/Defined", "jr/Derived");
  }
  // Replaces in place and searches on from the same spot, so to must not contain from or the loop
  // would not end. Both names must have the same length: a class file stores each name behind its
  // byte count, which is not adjusted.
  static void renameAll(std::string *b, const char *from, const char *to) {
    const size_t n = std::strlen(from);
    for (size_t at = b->find(from); at != std::string::npos; at = b->find(from, at)) b->replace(at, n, to);
  }
  jref define(jref loader, const std::string &bytes) {
    return f()->DefineClass(env_, 0, loader, reinterpret_cast<const jbyte *>(bytes.data()),
                            static_cast<jsize>(bytes.size()));
  }
  // The class bytes with every "jr/Base" renamed (same length).
  std::string withSuperclass(const char *name) const {
    std::string b = bytes_;
    renameAll(&b, "jr/Base", name);
    return b;
  }

  jref loaderClass_ = nullptr;
  jref loader_ = nullptr;
  Kept kept_;
  std::string bytes_;
};

TEST_F(JriDefine, AClassOfTheLoaderIsDefinedAndLinked) {
  jref cls = define(loader_, bytes_);
  ASSERT_NE(cls, nullptr) << TakePending();
  ClassBlock *cb = unhand_class(reinterpret_cast<ClassHandle *>(cls));
  EXPECT_STREQ(cb->name, "jr/Derived");
  EXPECT_EQ(cb->loader, H(loader_));
  EXPECT_STREQ(unhand_class(cb->superclass)->name, "jr/Base");
  jref obj = f()->NewObject(env_, 0, cls, f()->GetMethodID(env_, 0, cls, "<init>", "()V"));
  EXPECT_EQ(f()->CallMethodInt(env_, 0, obj, f()->GetMethodID(env_, 0, cls, "where", "()I")), 3);
}

TEST_F(JriDefine, RefusalsRaiseTheirOwnErrors) {
  jref bare = R(ObjectAlloc(reinterpret_cast<ClassHandle *>(loaderClass_)));  // no constructor run
  // A class file opens with ten bytes of magic, versions and constant count, so 20 bytes end
  // inside the constant pool.
  std::string cut = bytes_.substr(0, 20);
  struct Case {
    const char *what;
    jref loader;
    std::string bytes;
    std::string pending;
  } cases[] = {
      {"null loader", nullptr, bytes_, "java/lang/NullPointerException: "},
      {"uninitialised loader", bare, bytes_, "java/lang/SecurityException: ClassLoader object not initialized."},
      {"cut bytes", loader_, cut, "java/lang/ClassFormatError: "},
      // The linker names the error class in full: raised as it is.
      {"missing superclass", loader_, withSuperclass("jr/Gone"), "java/lang/NoClassDefFoundError: "},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(define(c.loader, c.bytes), nullptr) << c.what;
    const std::string pending = TakePending();
    // Only the start is compared: text after the prefix may vary and is printed on failure.
    // TakePending is called once and kept because its result is needed twice.
    EXPECT_EQ(pending.substr(0, c.pending.size()), c.pending) << c.what << ": " << pending;
  }
}

}  // namespace
