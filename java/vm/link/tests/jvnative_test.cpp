// Native linking: the mangled names, the search order, binding at the
// first call, the static-table stubs of every shape, the JNI invokers'
// references and results, the host's hooks and the table's start-up check.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "beanvm16/jvsys.h"
#include "basert16/prlink.h"
#include "basert16/prthread.h"
#include "jni/jvjnienv.h"
#include "jvalloc.h"
#include "jvclass.h"
#include "jvsig.h"
#include "beanvm16/jvconsole.h"
#include "beanvm16/jvexcept.h"
#include "link/jvlink.h"
#include "beanvm16/jvnative.h"
#include "beanvm16/jvstring.h"
#include "link_fixture.h"
#include "shapes_natives.h"

// Drives native linking end to end with real classes, hand-made methods and fake symbol tables. A
// test registers a table with PR_LoadStaticLibrary, lays argument words in a CallFrame and calls
// through the method's invoker, which starts as LinkNativeMethod and is replaced once a symbol is
// found. The natives at the end of the file record what reached them in g_got, the JNI ones in
// g_jni, and the test compares that with the words left in the frame. Registered tables and bound
// invokers outlive a test, so tables and the names in them are static, and tests that need an
// unbound method use names of their own.
extern const PRStaticSymbol shapesTable[];
// Describes the same natives row by row; the start-up check compares these rows with the loaded
// classes.
extern const NativeTableRow shapesTable_rows[];

namespace {

using lt::Env;

// What the nt/Shapes natives received.
struct Received {
  HObject *self = nullptr;
  std::vector<int64> args;
  double d1 = 0, d2 = 0;
  // Set by the synchronized JNI probe when it finds that its own thread owns the receiver's
  // monitor.
  bool inMonitor = false;
  int quietCalls = 0;
} g_got;

// A class and method made by hand, for names no class file needs.
struct HandMethod {
  ClassBlock cb{};
  JHandle handle{};
  MethodBlock mb{};
  std::string className, name, signature;
  // The blocks point into this object's own strings and at each other, so the object must stay
  // where it was built for as long as the method is in use.
  HandMethod(std::string cls, std::string method, std::string sig, uint16 access = ACC_PUBLIC,
             HObject *loader = nullptr)
      : className(std::move(cls)), name(std::move(method)), signature(std::move(sig)) {
    handle.body = &cb;
    cb.name = className.data();
    cb.loader = loader;
    mb.fb.clazz = &handle;
    mb.fb.name = name.data();
    mb.fb.signature = signature.data();
    mb.fb.access = access;
    // The receiver counts as one argument word, a static method's class does not:
    // "(ILjava/lang/String;)V" gives 3 for an instance method, and "(JI)I" gives 3 for a static
    // one because the long takes two words.
    mb.args_size = static_cast<uint16>(SignatureArgWords(signature.c_str()) + ((access & ACC_STATIC) ? 0 : 1));
    // Starting at the linker means that the first call through the invoker has to search for the
    // native.
    mb.invoker = LinkNativeMethod;
  }
};

// A frame made current at the start of the Java stack, whose operand
// stack holds the argument words, as the interpreter leaves them for an
// invoker.
class CallFrame {
 public:
  explicit CallFrame(std::vector<uint32> words) {
    saved_ = Env()->currentFrame;
    JavaStack *segment = Env()->firstSegment;
    // With a frame already current, the new one starts above that frame's operand top; otherwise
    // it takes the first word of the segment.
    uint32 *at = saved_ != nullptr ? saved_->stackTop + 3 : segment->data;
    frame_ = reinterpret_cast<JavaFrame *>(at);
    std::memset(frame_, 0, sizeof(JavaFrame));
    frame_->segment = segment;
    // The filler makes an untouched operand word recognisable, so a void native that wrote a
    // result would show. It must be laid down before the arguments.
    for (size_t i = 0; i < 24; ++i) frame_->operands[i] = 0xDEADBEEF;
    for (size_t i = 0; i < words.size(); ++i) frame_->operands[i] = words[i];
    // The operand top is set to the first argument, not past the last. An invoker therefore reads
    // its arguments upward from the top and leaves its result in the same place.
    frame_->stackTop = frame_->operands;
    frame_->prev = saved_;
    Env()->currentFrame = frame_;
  }
  // Restoring the saved frame lets several frames be used one after another in a test, provided
  // they are destroyed in reverse order.
  ~CallFrame() { Env()->currentFrame = saved_; }
  // Passes the method's own word count, as the invoker signature requires. The result is false
  // when the call left an exception pending, and the tests check it each time.
  bool16 call(MethodBlock *mb, JHandle *o) { return mb->invoker(o, mb, mb->args_size, Env()); }
  uint32 word(int i) const { return frame_->operands[i]; }
  // Counts result words left after the call: 0 for void, 1 for an int, float or reference, 2 for a
  // long or double.
  int32 pushed() const { return static_cast<int32>(frame_->stackTop - frame_->operands); }
  template <typename T>
  T value() const {
    // Copies the bytes instead of casting the pointer, since a two-word value need not be aligned
    // for its type in the operand stack.
    T v;
    std::memcpy(&v, frame_->operands, sizeof v);
    return v;
  }

 private:
  JavaFrame *frame_;
  JavaFrame *saved_;
};

// Relies on pointers being 32 bits wide, so that a handle fits in one operand word.
uint32 wordOf(const void *p) { return reinterpret_cast<uint32>(p); }
template <typename T>
std::vector<uint32> wordsOf(T value) {
  // Splits a value into operand words in memory order. The size must be a multiple of four; a
  // double or int64 gives two words.
  std::vector<uint32> w(sizeof value / 4);
  std::memcpy(w.data(), &value, sizeof value);
  return w;
}

// Returns the text up to the terminator and drops the result that tells whether the name was cut,
// so callers pick a size that is large enough.
std::string mangled(MethodBlock *mb, int32 mode, int32 size = 1024) {
  std::vector<char> buffer(static_cast<size_t>(size));
  MangleNativeName(mb, buffer.data(), size, mode);
  return buffer.data();
}

// Loads the class and registers its table once per process. Some tests call this only for that
// effect, because the class must be loaded before its rows can be checked or its stubs bound.
ClassHandle *shapes() {
  static ClassHandle *cb = nullptr;
  if (cb == nullptr) {
    cb = lt::System("nt/Shapes");
    PR_LoadStaticLibrary("shapes", shapesTable);
  }
  return cb;
}

// Scans up to the row with a null name and gives null when the name is absent.
void *stubOf(const char *name) {
  for (const PRStaticSymbol *s = shapesTable; s->name != nullptr; ++s)
    if (std::strcmp(s->name, name) == 0) return s->address;
  return nullptr;
}

class NativeTest : public lt::LinkTest {
 protected:
  void SetUp() override {
    lt::LinkTest::SetUp();
    // Clears what the previous test's natives recorded. g_jni is not reset here, so its fields are
    // meaningful only after a call in the same test.
    g_got = Received{};
  }
  lt::ConsoleCapture console_;
};

TEST(Mangling, NamesOfEveryModeAndKind) {
  struct Case {
    const char *cls, *method, *signature;
    const char *stub, *shortName, *longName;
  } cases[] = {
      {"pkg/A", "add", "(ILjava/lang/String;)V", "Java_pkg_A_add_stub", "Java_pkg_A_add",
       "Java_pkg_A_add__ILjava_lang_String_2"},
      {"a/Outer$In", "m_x", "([I)V", "Java_a_Outer_00024In_m_0005fx_stub", "Java_a_Outer_00024In_m_1x",
       "Java_a_Outer_00024In_m_1x___3I"},
      {"p/my_cls", "run", "()V", "Java_p_my_0005fcls_run_stub", "Java_p_my_1cls_run", "Java_p_my_1cls_run__"},
      {"p/C", "caf\xc3\xa9", "([[Ljava/lang/String;J)Z", "Java_p_C_caf_000e9_stub", "Java_p_C_caf_000e9",
       "Java_p_C_caf_000e9___3_3Ljava_lang_String_2J"},
      {"p/C", "a/b", "(Lp/X$Y;)V", "Java_p_C_a_0002fb_stub", "Java_p_C_a_b", "Java_p_C_a_b__Lp_X_00024Y_2"},
  };
  // Stub names escape an underscore as _0005f where JNI names use _1. In a long name the argument
  // types follow two underscores, with ; as _2 and [ as _3, and the return type is left out:
  // "([I)V" becomes "__" then "_3I". An empty argument list still leaves the two underscores. The
  // two UTF-8 bytes of the accented letter are one character, U+00E9, hence _000e9.
  for (const Case &c : cases) {
    HandMethod m(c.cls, c.method, c.signature);
    EXPECT_EQ(mangled(&m.mb, MANGLE_STUB), c.stub) << c.method;
    EXPECT_EQ(mangled(&m.mb, MANGLE_JNI_SHORT), c.shortName) << c.method;
    EXPECT_EQ(mangled(&m.mb, MANGLE_JNI_LONG), c.longName) << c.method;
  }
}

TEST(Mangling, BuffersCutNamesAndEscapesAndSayWhetherTheyDid) {
  struct Case {
    const char *name;
    int32 size, kind;
    const char *text;
    int32 written;
  } cases[] = {
      {"abcdefghij", 8, MANGLE_STUB_METHOD, "abcdefg", 7},
      {"a$", 4, MANGLE_STUB_METHOD, "a_0", 3},
      {"a$", 8, MANGLE_STUB_METHOD, "a_00024", 7},
      {"x_y", 3, MANGLE_JNI, "x_", 2},
      {"x", 1, MANGLE_JNI, "", 0},
  };
  for (const Case &c : cases) {
    char buffer[16];
    std::memset(buffer, 'Z', sizeof buffer);
    // The returned count leaves out the terminator. For "a$" in 4 bytes there is room for three
    // characters, so the escape _00024 is cut after "_0" and 3 is returned; a size of 1 leaves
    // only the terminator.
    EXPECT_EQ(MangleUTFName(c.name, buffer, c.size, c.kind), c.written) << c.name;
    EXPECT_STREQ(buffer, c.text) << c.name;
    // The byte just past the stated size must keep its filler, which shows that the terminator was
    // written inside the limit.
    EXPECT_EQ(buffer[c.size], 'Z') << "wrote past the buffer for " << c.name;
  }
  char escape[8] = "ZZZZZZZ";
  // The end pointer is exclusive and no terminator is added: three bytes of _00024 are written and
  // the fourth keeps its Z.
  EXPECT_EQ(MangleEscape('$', escape, escape + 3), 3);
  EXPECT_EQ(std::string(escape, 4), "_00Z");

  HandMethod m("pkg/A", "add", "(I)V");
  char whole[32], cut[12];
  EXPECT_TRUE(MangleNativeName(&m.mb, whole, sizeof whole, MANGLE_STUB));
  // A cut name is still terminated but reported as false, so a caller can refuse to search for it.
  // Twelve bytes hold the 11 characters of "Java_pkg_A_".
  EXPECT_FALSE(MangleNativeName(&m.mb, cut, sizeof cut, MANGLE_STUB));
  EXPECT_STREQ(cut, "Java_pkg_A_");
}

TEST_F(NativeTest, JNINamesAreTriedDecoratedShortPlainShortDecoratedLongPlainLong) {
  // Each round leaves out the names that come before its own in the search order, so the first
  // name still present must be the one bound. Round 2, for example, offers only the two long names
  // and expects the decorated one.
  for (int first = 0; first < 4; ++first) {
    const std::string cls = "jn/Order" + std::to_string(first);
    HandMethod m(cls, "add", "(ILjava/lang/String;)V");
    const std::string shortName = "Java_jn_Order" + std::to_string(first) + "_add";
    const std::string longName = shortName + "__ILjava_lang_String_2";
    // The runtime keeps the tables for good.
    static std::string names[4][4];
    // The number after @ is the argument size in bytes: receiver, int and String make three words,
    // and the JNI environment pointer a fourth, which gives 16.
    names[first][0] = "_" + shortName + "@16";
    names[first][1] = shortName;
    names[first][2] = "_" + longName + "@16";
    names[first][3] = longName;
    // Only the addresses of these integers matter. They stand in the table as functions and are
    // compared with the bound code, but are not called.
    static int functions[4][4];
    static std::vector<PRStaticSymbol> tables[4];
    std::vector<PRStaticSymbol> &table = tables[first];
    for (int i = first; i < 4; ++i) table.push_back({names[first][i].c_str(), &functions[first][i]});
    table.push_back({nullptr, nullptr});
    // The table is complete before its pointer is handed over, as a later push_back could move the
    // rows.
    PR_LoadStaticLibrary(("order" + std::to_string(first)).c_str(), table.data());
    // The table holds no name ending in _stub, so the stub search must fail and leave the JNI
    // search to bind the method.
    EXPECT_FALSE(LookupNativeStub(&m.mb));
    ASSERT_TRUE(LookupJNINative(&m.mb)) << names[first][first];
    EXPECT_EQ(m.mb.code, reinterpret_cast<uint8 *>(&functions[first][first])) << names[first][first];
    EXPECT_NE(m.mb.nativeLibrary, nullptr);
  }
}

TEST_F(NativeTest, StaticMethodsCountTheirClassWordInTheDecoration) {
  static int run, sum;
  // Static methods need a class word added to their argument words: run has 0, plus class and
  // environment makes 8 bytes; sum has 3 for the long and the int, plus the same two makes 20.
  static const PRStaticSymbol table[] = {{"_Java_jn_Deco_run@8", &run}, {"_Java_jn_Deco_sum@20", &sum}, {nullptr, nullptr}};
  PR_LoadStaticLibrary("deco", table);
  HandMethod noArgs("jn/Deco", "run", "()V", ACC_STATIC), wide("jn/Deco", "sum", "(JI)I", ACC_STATIC);
  ASSERT_TRUE(LookupJNINative(&noArgs.mb));
  EXPECT_EQ(noArgs.mb.code, reinterpret_cast<uint8 *>(&run));
  ASSERT_TRUE(LookupJNINative(&wide.mb));
  EXPECT_EQ(wide.mb.code, reinterpret_cast<uint8 *>(&sum));
}

TEST_F(NativeTest, NamesTooLongForTheirBufferAreNeverSearched) {
  // A stub name cut at 299 bytes could name another method's stub.
  const std::string longClass = "lng/" + std::string(300, 'c');
  HandMethod stub(longClass, "m", "()V");
  static char cut[NATIVE_STUB_NAME_SIZE];
  MangleNativeName(&stub.mb, cut, sizeof cut, MANGLE_STUB);
  ASSERT_EQ(std::strlen(cut), 299u);
  // A JNI name that leaves no room for its decoration is tried in neither
  // form.
  const std::string jniClass = "lng/" + std::string(1010, 'j');
  HandMethod jni(jniClass, "m", "()V");
  // The plain name has 1021 characters. The leading underscore and "@8" bring the decorated form
  // to 1024 before its terminator.
  static const std::string plain = "Java_lng_" + std::string(1010, 'j') + "_m";
  static int found;
  // Both names are present in the table, so a lookup that searched for them would succeed. Failure
  // therefore shows that no search was made.
  static const PRStaticSymbol table[] = {{cut, &found}, {plain.c_str(), &found}, {nullptr, nullptr}};
  PR_LoadStaticLibrary("long", table);
  EXPECT_FALSE(LookupNativeStub(&stub.mb));
  EXPECT_EQ(stub.mb.code, nullptr);
  EXPECT_FALSE(LookupJNINative(&jni.mb));
  EXPECT_EQ(jni.mb.code, nullptr);
}

TEST_F(NativeTest, NativesOfALoadersClassAreNeverBoundFromALibrary) {
  static int stub, jni;
  static const PRStaticSymbol table[] = {{"Java_jn_Own_m_stub", &stub}, {"Java_jn_Own_m", &jni}, {nullptr, nullptr}};
  PR_LoadStaticLibrary("own", table);
  // The only difference from a bindable method is the non-null loader: both a stub and a JNI
  // function with matching names are registered.
  HandMethod own("jn/Own", "m", "()V", ACC_PUBLIC, lt::Loader());
  EXPECT_FALSE(LookupNativeStub(&own.mb));
  EXPECT_FALSE(LookupJNINative(&own.mb));
  CallFrame frame({wordOf(&own.handle)});
  EXPECT_FALSE(frame.call(&own.mb, &own.handle));
  EXPECT_EQ(lt::PendingClass(), "java/lang/UnsatisfiedLinkError");
  // A failed link leaves the linker in place, so the next call searches again.
  EXPECT_EQ(own.mb.invoker, LinkNativeMethod);
}

TEST_F(NativeTest, AStaticTableNativeBindsAtItsFirstCallAndAMissingOneLater) {
  ClassHandle *cb = shapes();
  MethodBlock *missing = lt::MethodNamed(cb, "missing");
  ASSERT_EQ(missing->invoker, LinkNativeMethod);
  {
    CallFrame frame({});
    // The message ends with the current error number, so it is set to a known value before the
    // call.
    PR_SetError(0);
    EXPECT_FALSE(frame.call(missing, cb));
    const std::string expected = "native method nt/Shapes.missing not found: error 0";
    EXPECT_EQ(lt::PendingClass(), "java/lang/UnsatisfiedLinkError");
    EXPECT_EQ(lt::PendingMessage(), expected);
    EXPECT_EQ(missing->invoker, LinkNativeMethod);
    EXPECT_EQ(missing->code, nullptr);
  }
  // The pending exception must be cleared, or the later successful call would still report
  // failure.
  lt::Clear();
  static int calls;
  struct Late {
    static uint32 *stub(uint32 *operands, ExecEnv *) {
      ++calls;
      // Returning the operand pointer unchanged pushes nothing, which is right for a void method
      // without arguments.
      return operands;
    }
  };
  static const PRStaticSymbol late[] = {{"Java_nt_Shapes_missing_stub", reinterpret_cast<void *>(Late::stub)},
                                 {nullptr, nullptr}};
  PR_LoadStaticLibrary("late", late);
  CallFrame frame({});
  EXPECT_TRUE(frame.call(missing, cb));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(missing->invoker, InvokeNativeStub);
  // The second call goes straight to the stub through the replaced invoker, and the counter shows
  // that it ran once per call.
  EXPECT_TRUE(frame.call(missing, cb));
  EXPECT_EQ(calls, 2);
}

TEST_F(NativeTest, GeneratedStubsOfEveryShapeMoveTheirWords) {
  ClassHandle *cb = shapes();
  HObject *self = ObjectAlloc(cb);
  auto method = [&](const char *name) { return lt::MethodNamed(cb, name); };
  {  // static void, no arguments: nothing written, nothing moved
    CallFrame frame({});
    EXPECT_TRUE(frame.call(method("quiet"), cb));
    EXPECT_EQ(frame.pushed(), 0);
    EXPECT_EQ(frame.word(0), 0xDEADBEEFu);
    EXPECT_EQ(g_got.quietCalls, 1);
    EXPECT_EQ(method("quiet")->invoker, InvokeNativeStub);
  }
  {  // instance void: the receiver is popped
    CallFrame frame({wordOf(self)});
    EXPECT_TRUE(frame.call(method("touch"), self));
    EXPECT_EQ(frame.pushed(), 0);
    EXPECT_EQ(g_got.self, self);
  }
  // The native returns the value as it came, so the stub has to reduce it: 2 and -1 both become 1.
  for (int32 value : {2, -1, 0, 1}) {  // booleans are 0 or 1
    CallFrame frame({wordOf(self), static_cast<uint32>(value)});
    EXPECT_TRUE(frame.call(method("truth"), self));
    EXPECT_EQ(frame.pushed(), 1);
    EXPECT_EQ(frame.word(0), value != 0 ? 1u : 0u) << value;
  }
  {  // a double in two words becomes a long in two words
    CallFrame frame(wordsOf(-2.5));
    EXPECT_TRUE(frame.call(method("bits"), cb));
    EXPECT_EQ(frame.pushed(), 2);
    int64 bits;
    const double d = -2.5;
    std::memcpy(&bits, &d, 8);
    EXPECT_EQ(frame.value<int64>(), bits);
  }
  {  // the long of wait's shape arrives as one 64-bit value
    std::vector<uint32> words = {wordOf(self)};
    for (uint32 w : wordsOf(int64{0x123456789ABCDEF0})) words.push_back(w);
    CallFrame frame(words);
    EXPECT_TRUE(frame.call(method("pause"), self));
    EXPECT_EQ(frame.pushed(), 0);
    ASSERT_EQ(g_got.args.size(), 1u);
    EXPECT_EQ(g_got.args[0], int64{0x123456789ABCDEF0});
  }
  {  // a float result is one word
    CallFrame frame({7});
    EXPECT_TRUE(frame.call(method("half"), cb));
    EXPECT_EQ(frame.pushed(), 1);
    EXPECT_EQ(frame.value<float>(), 3.5f);
  }
  {  // two doubles in four words
    // Four argument words shrink to two result words: 7.5 modulo 2.0 is 1.5. The recorded operands
    // show that the doubles were not swapped.
    std::vector<uint32> words = wordsOf(7.5);
    for (uint32 w : wordsOf(2.0)) words.push_back(w);
    CallFrame frame(words);
    EXPECT_TRUE(frame.call(method("remainder"), cb));
    EXPECT_EQ(frame.pushed(), 2);
    EXPECT_EQ(frame.value<double>(), 1.5);
    EXPECT_EQ(g_got.d1, 7.5);
    EXPECT_EQ(g_got.d2, 2.0);
  }
  {  // the widest static row: five words in order
    CallFrame frame({wordOf(self), 3, wordOf(cb), 4, 5});
    EXPECT_TRUE(frame.call(method("copy"), cb));
    EXPECT_EQ(frame.pushed(), 0);
    EXPECT_EQ(g_got.args, (std::vector<int64>{wordOf(self), 3, wordOf(cb), 4, 5}));
  }
  {  // the widest instance row: nine words after the receiver
    // The native returns the sum of its arguments, 45, yet the word left is 1, because the stub
    // treats the result as a boolean.
    CallFrame frame({wordOf(self), 1, 2, 3, 4, 5, 6, 7, 8, 9});
    EXPECT_TRUE(frame.call(method("parse"), self));
    EXPECT_EQ(frame.pushed(), 1);
    EXPECT_EQ(frame.word(0), 1u);
    EXPECT_EQ(g_got.args, (std::vector<int64>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(g_got.self, self);
  }
  {  // a reference result
    CallFrame frame({wordOf(self)});
    EXPECT_TRUE(frame.call(method("name"), cb));
    EXPECT_EQ(frame.word(0), wordOf(self));
  }
}

TEST_F(NativeTest, TheTableAnswersOnlyTheWholeStubNameExactly) {
  PRLibrary *library = PR_FindLibrary("TESTNATV");
  ASSERT_NE(library, nullptr);
  struct Case {
    const char *name;
    bool found;
  } cases[] = {
      {"Java_nt_Shapes_quiet_stub", true},     {"_Java_nt_Shapes_quiet_stub", false},
      {"_Java_nt_Shapes_quiet_stub@8", false}, {"Java_nt_Shapes_quiet_stub@8", false},
      {"java_nt_Shapes_quiet_stub", false},    {"Java_nt_Shapes_quiet", false},
      {"Java_nt_Shapes_quiet_stu", false},
  };
  // The table is matched character for character. Decoration, case folding and prefixes belong to
  // other kinds of search and must not find a stub here.
  for (const Case &c : cases) EXPECT_EQ(PR_FindSymbol(c.name, library) != nullptr, c.found) << c.name;
}

TEST_F(NativeTest, ANativeThatRaisesStillMovesTheOperandTop) {
  ClassHandle *cb = shapes();
  HObject *self = ObjectAlloc(cb);
  CallFrame frame({wordOf(self)});
  EXPECT_FALSE(frame.call(lt::MethodNamed(cb, "fails"), self));
  // The stub stores the native's 0 and moves the top before the pending exception is seen, so the
  // call fails although a result word is there.
  EXPECT_EQ(frame.pushed(), 1);
  EXPECT_EQ(frame.word(0), 0u);
  EXPECT_EQ(lt::PendingClass(), "java/lang/InternalError");
  EXPECT_EQ(lt::PendingMessage(), "fails");
}

TEST_F(NativeTest, AYieldRequestIsNoPendingException) {
  ClassHandle *cb = shapes();
  MethodBlock *quiet = lt::MethodNamed(cb, "quiet");
  CallFrame frame({});
  // A negative kind asks for a yield and is no exception. If it counted as one, a call that worked
  // would be reported as failed.
  Env()->exceptionKind = -1;
  EXPECT_FALSE(exceptionOccurred(Env()));
  EXPECT_TRUE(frame.call(quiet, cb));
  // The environment is shared with the other tests, so the request must not be left behind.
  Env()->exceptionKind = 0;
}

TEST_F(NativeTest, TheHostsHooksHearOfBindingsAndMayTakeOverCalls) {
  // These are static because the member functions of a local class cannot use the automatic
  // variables of the enclosing function.
  static std::vector<MethodBlock *> bound;
  static int taken;
  struct Hooks {
    static void bind(MethodBlock *mb) { bound.push_back(mb); }
    static uint32 *call(MethodBlock *, uint32 *operands, ExecEnv *) {
      ++taken;
      // A value that the real native could not leave, since its result is 0 or 1, so the word
      // tells who handled the call.
      operands[0] = 77;
      return operands + 1;
    }
  };
  // A method of its own, bound to the stub of nt/Shapes.truth.
  shapes();
  static const PRStaticSymbol table[] = {{"Java_jn_Hooked_truth_stub", stubOf("Java_nt_Shapes_truth_stub")},
                                         {nullptr, nullptr}};
  PR_LoadStaticLibrary("hooked", table);
  // A separate method is needed because the bind hook runs only when a method is linked, and
  // nt/Shapes.truth may already have been bound by an earlier test.
  static HandMethod hooked("jn/Hooked", "truth", "(I)Z");
  MethodBlock *truth = &hooked.mb;
  HObject *self = ObjectAlloc(shapes());
  setNativeMethodMunging(Hooks::bind, Hooks::call);
  {
    CallFrame frame({wordOf(self), 5});
    EXPECT_TRUE(frame.call(truth, self));
    EXPECT_EQ(bound, std::vector<MethodBlock *>{truth});
    EXPECT_EQ(taken, 0);  // the method is not marked for the host
    EXPECT_EQ(frame.word(0), 1u);
  }
  static int mark;
  // A non-null localvar_table on a native method is the mark that sends its calls to the host's
  // hook. Only the address is used here.
  truth->localvar_table = &mark;
  {
    CallFrame frame({wordOf(self), 5});
    EXPECT_TRUE(frame.call(truth, self));
    EXPECT_EQ(taken, 1);
    EXPECT_EQ(frame.word(0), 77u);
  }
  truth->localvar_table = nullptr;
  // The hooks are global to the runtime and would otherwise go on receiving the bindings and calls
  // of later tests.
  setNativeMethodMunging(nullptr, nullptr);
}

TEST_F(NativeTest, TheVMsOwnTableMatchesItsClassesAndServesStringIntern) {
  // Empties the capture, so that text printed on a failure comes from the check alone.
  console_.Take();
  EXPECT_EQ(CheckNativeTable(Env(), NativeTableRows()), 0) << console_.Take();
  EXPECT_EQ(CheckNativeTable(Env(), shapesTable_rows), 0) << console_.Take();
  const PRStaticSymbol *symbol = NODL_TABLE();
  // Rows and symbols are walked in step and must list the same names in the same order; both must
  // end at the same index.
  for (const NativeTableRow *row = NativeTableRows(); row->className != nullptr; ++row, ++symbol)
    ASSERT_STREQ(symbol->name, row->symbol);
  EXPECT_EQ(symbol->name, nullptr);
  EXPECT_EQ(symbol->address, nullptr);
  PR_LoadStaticLibrary("beanvm16", NODL_TABLE());
  ClassHandle *string = lt::System("java/lang/String");
  MethodBlock *intern = lt::MethodNamed(string, "intern");
  Hjava_lang_String *a = makeJavaStringUTF("a native intern"), *b = makeJavaStringUTF("a native intern");
  // Two distinct handles with equal text are needed, or equal results would say nothing about
  // interning.
  ASSERT_NE(a, b);
  uint32 results[2];
  for (int i = 0; i < 2; ++i) {
    HObject *s = i == 0 ? a : b;
    CallFrame frame({wordOf(s)});
    EXPECT_TRUE(frame.call(intern, s));
    results[i] = frame.word(0);
  }
  EXPECT_EQ(results[0], results[1]);
  // The result through the native must also be the very handle that the runtime's own intern
  // function gives.
  EXPECT_EQ(results[0], wordOf(java_lang_String_intern(a)));
  EXPECT_EQ(intern->invoker, InvokeNativeStub);
}

TEST_F(NativeTest, TheStartUpCheckNamesEveryRowThatDiffersFromItsMethod) {
  shapes();
  lt::System("nt/Twice");
  // A row holds class, method, symbol, s for static or i for instance, argument words and the
  // result kind. The words leave out the receiver: truth takes one int, so the row with 2 is wrong
  // there, and the next row, with 1, is wrong only in its result.
  const NativeTableRow rows[] = {
      {"nt/Shapes", "quiet", "Java_nt_Shapes_quiet_stub", 'i', 0, 'v'},
      {"nt/Shapes", "truth", "Java_nt_Shapes_truth_stub", 'i', 2, 'z'},
      {"nt/Shapes", "truth", "Java_nt_Shapes_truth_stub", 'i', 1, 'w'},
      {"nt/Shapes", "nothere", "Java_nt_Shapes_nothere_stub", 's', 0, 'v'},
      {"nt/Nowhere", "m", "Java_nt_Nowhere_m_stub", 's', 0, 'v'},
      {"nt/Shapes", "touch", "Java_nt_Shapes_tuch_stub", 'i', 0, 'v'},
      {"nt/Twice", "run", "Java_nt_Twice_run_stub", 'i', 1, 'w'},
      {"nt/Shapes", "bits", "Java_nt_Shapes_bits_stub", 's', 2, 'd'},
      {nullptr, nullptr, nullptr, 0, 0, 0},
  };
  console_.Take();
  // Seven of the eight rows differ, and each gives one line in row order. The last row is right:
  // the double argument takes two words and the long result is of the two-word kind.
  EXPECT_EQ(CheckNativeTable(Env(), rows), 7);
  EXPECT_EQ(console_.Take(),
            "# Native table row nt/Shapes.quiet differs in being static\n"
            "# Native table row nt/Shapes.truth differs in argument words\n"
            "# Native table row nt/Shapes.truth differs in its result\n"
            "# Native table row nt/Shapes.nothere is no native method\n"
            "# Native table row nt/Nowhere.m has no class\n"
            "# Native table row nt/Shapes.touch differs in its stub name\n"
            "# Native table row nt/Twice.run is overloaded\n");
  // Looking for a class that does not exist must not leave an exception behind for the code that
  // runs next.
  EXPECT_FALSE(exceptionOccurred(Env()));
}

// JNI functions of nt/Shapes, in a static table under their JNI names.
struct JniSeen {
  int32 classRef = 0, objectRef = 0, countsRef = 0;
  HObject *classObject = nullptr, *object = nullptr, *counts = nullptr;
  int64 pad = 0;
  // The number of live local references while the native was running.
  size_t locals = 0;
} g_jni;

// These three return types are narrower than a word, so the invoker has to widen the result by the
// method's Java type and not trust the upper bits.
extern "C" int16 jniNegative(void *, int32, int32 value) { return static_cast<int16>(value); }
extern "C" int8 jniLow(void *, int32, int32 value) { return static_cast<int8>(value); }
extern "C" uint16 jniUnit(void *, int32, int32 value) { return static_cast<uint16>(value); }
extern "C" int32 jniSame(void *env, int32 clazz, int32 o, int64 pad, int32 counts) {
  ExecEnv *ee = lt::Env();
  g_jni.classRef = clazz;
  g_jni.objectRef = o;
  g_jni.countsRef = counts;
  // References are resolved inside the native because they are valid only until the call returns.
  g_jni.classObject = jni_RefToObject(ee, clazz);
  g_jni.object = jni_RefToObject(ee, o);
  g_jni.counts = jni_RefToObject(ee, counts);
  g_jni.pad = pad;
  g_jni.locals = static_cast<size_t>(ee->jniEnv.localRefs.top);
  (void)env;
  return o;
}
extern "C" int32 jniAdd(void *, int32 self, int32 a, int32 s) {
  g_jni.objectRef = self;
  g_jni.object = jni_RefToObject(lt::Env(), self);
  g_jni.countsRef = s;
  return a + 1;
}
// Returns the first global reference, which is negative where local ones are positive. The test
// asserts that it is -1 before this runs.
extern "C" int32 jniGlobal(void *, int32) { return -1; }

TEST_F(NativeTest, JNINativesSeeLocalReferencesAndReturnJavaWords) {
  ClassHandle *cb = shapes();
  static HObject *global;
  global = ObjectAlloc(cb);
  auto *env = reinterpret_cast<JNIEnv *>(&Env()->jniEnv);
  JNILocalFrame outer;
  jni_OpenLocalFrame(Env(), &outer);
  // A global reference is made from a local one, so a local frame is opened just for this step.
  // Closing it takes the count back to zero, which the later checks of the reference numbers
  // depend on.
  ASSERT_EQ(jni_DirectTable.NewGlobalRef(env, jni_AddRef(Env(), global)), -1);
  jni_CloseLocalFrame(Env(), &outer);
  // The table mixes plain short, decorated and long names so that each form is also called. In
  // low@12 the bytes are one int, the class and the environment.
  static const PRStaticSymbol table[] = {
      {"Java_nt_Shapes_negative", reinterpret_cast<void *>(jniNegative)},
      {"_Java_nt_Shapes_low@12", reinterpret_cast<void *>(jniLow)},
      {"Java_nt_Shapes_unit__I", reinterpret_cast<void *>(jniUnit)},
      {"Java_nt_Shapes_same", reinterpret_cast<void *>(jniSame)},
      {"Java_nt_Shapes_add", reinterpret_cast<void *>(jniAdd)},
      {"Java_nt_Shapes_global", reinterpret_cast<void *>(jniGlobal)},
      {nullptr, nullptr}};
  PR_LoadStaticLibrary("jni shapes", table);
  struct Case {
    const char *method;
    int32 argument;
    uint32 word;
  } cases[] = {
      {"negative", -5, 0xFFFFFFFBu}, {"negative", 0x18001, 0xFFFF8001u}, {"low", 0x1FE, 0xFFFFFFFEu},
      {"low", 0x7F, 0x7Fu},          {"unit", -1, 0xFFFFu},              {"unit", 0x12345, 0x2345u},
  };
  // Shorts and bytes are sign-extended and chars zero-extended: 0x18001 is cut to 0x8001 and
  // becomes 0xFFFF8001, 0x1FE becomes 0xFFFFFFFE, and -1 as a char becomes 0xFFFF.
  for (const Case &c : cases) {
    MethodBlock *mb = lt::MethodNamed(cb, c.method);
    CallFrame frame({static_cast<uint32>(c.argument)});
    EXPECT_TRUE(frame.call(mb, cb)) << c.method;
    EXPECT_EQ(mb->invoker, InvokeJNINative) << c.method;
    EXPECT_EQ(frame.pushed(), 1);
    EXPECT_EQ(frame.word(0), c.word) << c.method << " " << c.argument;
  }
  HObject *object = ObjectAlloc(cb);
  HArray *counts = ArrayAlloc(T_INT, 3);
  ASSERT_EQ(Env()->jniEnv.localRefs.top, 0);
  // The arguments take four words, with the two-word long between the references. A wrong step
  // over the long would spoil the array reference after it.
  std::vector<uint32> words = {wordOf(object)};
  for (uint32 w : wordsOf(int64{-9})) words.push_back(w);
  words.push_back(wordOf(counts));
  {
    CallFrame frame(words);
    EXPECT_TRUE(frame.call(lt::MethodNamed(cb, "same"), cb));
    EXPECT_EQ(frame.pushed(), 1);
    EXPECT_EQ(frame.word(0), wordOf(object));  // the reference became a handle again
  }
  // References are numbered from 1 in argument order, the class first. The long takes no number,
  // so the array is 3 and three references were live.
  EXPECT_EQ(g_jni.classRef, 1);
  EXPECT_EQ(g_jni.classObject, cb);
  EXPECT_EQ(g_jni.objectRef, 2);
  EXPECT_EQ(g_jni.object, object);
  EXPECT_EQ(g_jni.countsRef, 3);
  EXPECT_EQ(g_jni.counts, counts);
  EXPECT_EQ(g_jni.pad, -9);
  EXPECT_EQ(g_jni.locals, 3u);
  EXPECT_EQ(Env()->jniEnv.localRefs.top, 0) << "the call's references outlive it";
  {  // the receiver of an instance method is a local reference too
    Hjava_lang_String *s = makeJavaStringUTF("s");
    CallFrame frame({wordOf(object), 41, wordOf(s)});
    EXPECT_TRUE(frame.call(lt::MethodNamed(cb, "add"), object));
    EXPECT_EQ(frame.word(0), 42u);
    // The receiver takes the place that the class has in a static call. The int between it and the
    // string is passed as a plain value, so the string is reference 2.
    EXPECT_EQ(g_jni.objectRef, 1);
    EXPECT_EQ(g_jni.object, object);
    EXPECT_EQ(g_jni.countsRef, 2);
  }
  {  // a global reference comes back as its object
    CallFrame frame({});
    EXPECT_TRUE(frame.call(lt::MethodNamed(cb, "global"), cb));
    EXPECT_EQ(frame.pushed(), 1);
    EXPECT_EQ(frame.word(0), wordOf(global));
  }
  // Gives up the global reference so that it does not keep its object after the test.
  jni_DirectTable.DeleteGlobalRef(env, -1);
}

TEST_F(NativeTest, ASynchronizedNativeHoldsItsReceiversMonitorOnlyDuringTheCall) {
  ClassHandle *cb = lt::System("nt/Twice");
  MethodBlock *locked = lt::MethodNamed(cb, "locked");
  static HObject *receiver;
  receiver = ObjectAlloc(cb);
  struct Probe {
    // Another thread cannot take the monitor while the native runs.
    static int32 impl(void *, int32) {
      // monitorExit gives 0 only when the calling thread owned the monitor, so a successful exit
      // proves that the invoker had entered it.
      g_got.inMonitor = monitorExit(receiver) == 0;
      // The monitor is entered again so that the invoker's own exit after the call has something
      // to release.
      if (g_got.inMonitor) monitorEnter(receiver);
      return 5;
    }
  };
  static const PRStaticSymbol table[] = {{"Java_nt_Twice_locked", reinterpret_cast<void *>(Probe::impl)},
                                  {nullptr, nullptr}};
  PR_LoadStaticLibrary("locked", table);
  CallFrame frame({wordOf(receiver)});
  EXPECT_TRUE(frame.call(locked, receiver));
  // The synchronized form is chosen when the method is bound; until then the invoker is the plain
  // linker.
  EXPECT_EQ(locked->invoker, InvokeSynchronizedJNINative);
  EXPECT_TRUE(g_got.inMonitor);
  EXPECT_EQ(frame.word(0), 5u);
  EXPECT_EQ(monitorExit(receiver), -1) << "the monitor is still held";
}

TEST_F(NativeTest, ASynchronizedStaticStubHoldsItsClassesMonitor) {
  ClassHandle *cb = shapes();
  MethodBlock *held = lt::MethodNamed(cb, "held");
  CallFrame frame({});
  EXPECT_TRUE(frame.call(held, cb));
  EXPECT_EQ(held->invoker, InvokeSynchronizedNativeStub);
  EXPECT_EQ(frame.word(0), 1u);
  // For a static method the class handle is the locked object. The exit must fail here, since the
  // invoker has already released it.
  EXPECT_EQ(monitorExit(cb), -1) << "the monitor is still held";
}

TEST_F(NativeTest, InvokersFollowTheAccessFlags) {
  struct Case {
    uint16 access;
    MethodInvoker invoker;
    bool classAbstract;
  } cases[] = {
      {ACC_PUBLIC, InvokeJavaMethod, false},
      {ACC_PUBLIC | ACC_SYNCHRONIZED, InvokeSynchronizedJavaMethod, false},
      {ACC_PUBLIC | ACC_NATIVE, LinkNativeMethod, false},
      {ACC_PUBLIC | ACC_NATIVE | ACC_SYNCHRONIZED, LinkNativeMethod, false},
      {ACC_PUBLIC | ACC_ABSTRACT, InvokeAbstractMethod, true},
  };
  for (const Case &c : cases) {
    HandMethod m("jn/Flags", "m", "()V", c.access);
    // A native method gets the linker whether or not it is synchronized.
    EXPECT_EQ(ChooseInvoker(&m.handle, &m.mb), c.invoker) << c.access;
    // Choosing the invoker of an abstract method also marks its class abstract, a side effect that
    // the other kinds must not have.
    EXPECT_EQ((m.cb.access & ACC_ABSTRACT) != 0, c.classAbstract) << c.access;
  }
  HandMethod abstractOne("jn/Flags", "draw", "()V", ACC_PUBLIC | ACC_ABSTRACT);
  abstractOne.mb.invoker = InvokeAbstractMethod;
  CallFrame frame({0});
  // A null receiver is passed, and the error carries only the method's name.
  EXPECT_FALSE(frame.call(&abstractOne.mb, nullptr));
  EXPECT_EQ(lt::PendingClass(), "java/lang/AbstractMethodError");
  EXPECT_EQ(lt::PendingMessage(), "draw");
}

}  // namespace

// The implementations of the tests' static table.
extern "C" {
void nt_Shapes_quiet(void *) { ++g_got.quietCalls; }
void nt_Shapes_touch(HObject *self) { g_got.self = self; }
// Returns the argument unchanged, so that a result other than 0 or 1 reaches the stub.
int32 nt_Shapes_truth(HObject *, int32 value) { return value; }
int64 nt_Shapes_bits(void *, double value) {
  int64 bits;
  std::memcpy(&bits, &value, 8);
  return bits;
}
void nt_Shapes_pause(HObject *self, int64 millis) {
  g_got.self = self;
  g_got.args.push_back(millis);
}
float nt_Shapes_half(void *, int32 value) { return static_cast<float>(value) / 2; }
double nt_Shapes_remainder(void *, double a, double b) {
  g_got.d1 = a;
  g_got.d2 = b;
  return std::fmod(a, b);
}
void nt_Shapes_copy(void *, HObject *from, int32 at, HObject *to, int32 toAt, int32 count) {
  // Handles are stored as unsigned words widened to 64 bits, the same way the test builds its
  // expected list.
  g_got.args = {wordOf(from), at, wordOf(to), toAt, count};
}
int32 nt_Shapes_parse(HObject *self, int32 a, int32 b, int32 c, int32 d, int32 e, int32 f, int32 g, int32 h,
                      int32 i) {
  g_got.self = self;
  g_got.args = {a, b, c, d, e, f, g, h, i};
  return a + b + c + d + e + f + g + h + i;
}
HObject *nt_Shapes_name(void *, HObject *o) { return o; }
// Whether the calling thread holds the monitor of nt/Shapes (taken again
// at once).
int32 nt_Shapes_held(void *) {
  ClassHandle *cb = shapes();
  // A failed exit means that the monitor was not held, and 0 reports it.
  if (monitorExit(cb) != 0) return 0;
  monitorEnter(cb);
  // Any non-zero value means held. The stub turns this 2 into the 1 that the test expects.
  return 2;
}
int32 nt_Shapes_fails(HObject *) {
  // Only records the exception; the function still returns normally, and the invoker finds the
  // exception afterwards.
  SignalError(nullptr, "java/lang/InternalError", "fails");
  return 0;
}
}
