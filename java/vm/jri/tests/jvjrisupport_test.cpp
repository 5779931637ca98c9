// The JRI's shared layer on a VM this program creates as a host does
// (main below): interface lookup, the checks, the argument pushers, calls
// through jri_InvokeMethod and the global-reference table.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "basert16/prclock.h"
#include "basert16/prgc.h"
#include "basert16/prhost.h"
#include "basert16/prthread.h"
#include "jvalloc.h"
#include "beanvm16/jvexcept.h"
#include "interp/jvinterp.h"
#include "beanvm16/jvinvoke.h"
#include "jni/jvjnienv.h"
#include "link/jvlink.h"
#include "jvpool.h"
#include "beanvm16/jvstring.h"
#include "jri/jvjri.h"
#include "jri_fixture.h"
#include "jvtest_common.h"
#include "win16/clock.h"
#include "win16/dosfile.h"

namespace {

uint32 Id(const char *name, const char *sig) { return NameAndTypeToHash(name, sig, nullptr); }

// Target and receiver for most of the tests below. The helpers send each call through
// jri_InvokeMethod with one of the two argument pushers, so a test can run the same method through
// both forms and compare the results.
class JriSupport : public ::testing::Test {
 protected:
  void SetUp() override {
    target_ = jt::SystemClass("jr/Target");
    ASSERT_NE(target_, nullptr);
    object_ = newobject(target_, nullptr, Env());
    ASSERT_NE(object_, nullptr);
    kept_.hold(R(object_));
    // Some tests compare the console text whole, so whatever was printed while the class loaded
    // and the object was made must be gone first.
    Console().clear();
  }
  HObject *classObject() const { return reinterpret_cast<HObject *>(target_); }

  // A call of the value-array form.
  JRIValue callA(HObject *obj, const char *name, const char *sig, const JRIValue *values, bool isStatic) {
    // The method is named by the hash of its name and signature together, so both must match the
    // class file exactly. A static call takes classObject() as its receiver. values may be null
    // when the signature has no arguments.
    return jri_InvokeMethod(Env(), obj, Id(name, sig), jri_PushArgArray, const_cast<JRIValue *>(values),
                            isStatic);
  }
  // A call of the list form.
  JRIValue callList(HObject *obj, const char *name, const char *sig, bool isStatic, ...) {
    // Arguments after isStatic undergo C's default promotions: a float travels as a double and
    // anything narrower than int as an int. The pusher has to read them in that widened form.
    va_list args;
    va_start(args, isStatic);
    const JRIValue v = jri_InvokeMethod(Env(), obj, Id(name, sig), jri_PushArgs, &args, isStatic);
    va_end(args);
    return v;
  }

  ClassHandle *target_ = nullptr;
  HObject *object_ = nullptr;
  Kept kept_;
};

// Comparing addresses shows that identifier k leads to slot k itself and not merely to some table.
TEST_F(JriSupport, EveryIdentifierFindsItsSlotAndAOneByteChangeFindsNone) {
  ExecEnv *ee = Env();
  for (int k = 0; k < JRI_INTERFACE_COUNT; ++k) {
    EXPECT_EQ(jri_LookupInterface(ee, &jri_InterfaceIDs[k]), &ee->interfaces[k]) << k;
    for (size_t byte = 0; byte < sizeof(JRIInterfaceID); ++byte) {
      JRIInterfaceID changed = jri_InterfaceIDs[k];
      // Only the copy is altered, one low bit in one byte at a time, so a lookup that compared
      // just part of the identifier would still find a slot and fail here.
      reinterpret_cast<uint8 *>(&changed)[byte] ^= 0x01;
      EXPECT_EQ(jri_LookupInterface(ee, &changed), nullptr) << k << " byte " << byte;
    }
  }
  // The first field is little-endian: the environment's begins f0 d9 9c b7.
  const uint8 *raw = reinterpret_cast<const uint8 *>(&jri_InterfaceIDs[0]);
  EXPECT_EQ(raw[0], 0xf0);
  EXPECT_EQ(raw[3], 0xb7);
  EXPECT_EQ(raw[4], 0x2f);
  EXPECT_EQ(raw[8], 0xbb);
}

TEST_F(JriSupport, TheClassCheckRefusesNullAndNonClasses) {
  EXPECT_EQ(jri_CheckClass(Env(), classObject()), target_);
  // TakePending gives the pending exception as class name, colon and message, or an empty string
  // if there is none. A null target has no message, hence the text that ends right after the colon
  // and space.
  EXPECT_EQ(TakePending(), "");
  EXPECT_EQ(jri_CheckClass(Env(), nullptr), nullptr);
  EXPECT_EQ(TakePending(), "java/lang/NullPointerException: ");
  EXPECT_EQ(jri_CheckClass(Env(), object_), nullptr);
  EXPECT_EQ(TakePending(), "java/lang/IllegalAccessError: native method specified something that wasn't a class");
}

TEST_F(JriSupport, FieldLookupFindsOwnAndStaticFieldsAndNamesTheIndex) {
  // Starts at -1 so that a lookup which forgot to set it would not pass as field 0.
  int32 index = -1;
  FieldBlock *fb = jri_CheckField(Env(), target_, Id("seen", "I"), &index);
  ASSERT_NE(fb, nullptr);
  EXPECT_STREQ(fb->name, "seen");
  // The index counts within the table of all fields of the class, so it has to lead back to the
  // very same block.
  EXPECT_EQ(GetAllFieldsTable(target_)[index], fb);
  // A caller that does not need the index may pass null for it; this failing lookup does so.
  EXPECT_EQ(jri_CheckField(Env(), target_, Id("missing", "I"), nullptr), nullptr);
  EXPECT_EQ(TakePending(), "java/lang/NoSuchFieldError: native method specified an invalid field");
}

TEST_F(JriSupport, MethodLookupHonoursTheStaticFlag) {
  struct Case {
    ClassHandle *cls;
    const char *name, *sig;
    bool isStatic;
    bool found;
  };
  ClassHandle *base = jt::SystemClass("jr/Base");
  // The pairs for truth and wide differ only in the flag, so the flag alone decides between a hit
  // and NoSuchMethodError. A miss leaves an exception pending, while a hit must leave none.
  const Case cases[] = {
      {target_, "truth", "()Z", false, true},
      {target_, "truth", "()Z", true, false},
      {target_, "wide", "()J", true, true},
      {target_, "wide", "()J", false, false},
      {base, "baseOnly", "()I", true, true},
      // A superclass's static method is found only through its own class.
      {target_, "baseOnly", "()I", true, false},
      {target_, "nothing", "()V", false, false},
  };
  for (const Case &c : cases) {
    MethodBlock *mb = jri_FindMethod(Env(), c.cls, Id(c.name, c.sig), c.isStatic);
    if (c.found) {
      ASSERT_NE(mb, nullptr) << c.name;
      EXPECT_STREQ(mb->fb.name, c.name);
      EXPECT_EQ(TakePending(), "");
    } else {
      EXPECT_EQ(mb, nullptr) << c.name << " static " << c.isStatic;
      EXPECT_EQ(TakePending(), "java/lang/NoSuchMethodError: native method specified an invalid method") << c.name;
    }
  }
}

TEST_F(JriSupport, ResultsAreNarrowedByTheReturnLetterAndTheRestIsZero) {
  struct Case {
    const char *name, *sig;
    bool isStatic;
    int64 bits;
  };
  // The expected values are the full 64 bits of the result. A byte of -3 must read 0xfd and a
  // short of -2 must read 0xfffe; a sign-extended result would have ones above them and fail, as
  // would leftovers in the upper bytes.
  const Case cases[] = {
      {"truth", "()Z", false, 1},
      {"minusThree", "()B", false, 0xfd},
      {"zed", "()C", false, 'Z'},
      {"minusTwo", "()S", false, 0xfffe},
      {"where", "()I", false, 2},
      {"wide", "()J", true, 0x0123456789abcdefLL},
  };
  for (const Case &c : cases) {
    const JRIValue v = callA(c.isStatic ? classObject() : object_, c.name, c.sig, nullptr, c.isStatic);
    EXPECT_EQ(v.j, c.bits) << c.name;
    EXPECT_EQ(TakePending(), "") << c.name;
  }
  // Checked through the d member, since its bit pattern would be unreadable in the table above.
  const JRIValue d = callA(classObject(), "half", "()D", nullptr, true);
  EXPECT_EQ(d.d, 2.5);
}

TEST_F(JriSupport, ACallWithoutDispatchRunsTheOverrideOfTheObjectsClass) {
  // Base.where answers 1; the object is a Target, whose where answers 2.
  EXPECT_EQ(callA(object_, "where", "()I", nullptr, false).i, 2);
  HObject *string = reinterpret_cast<HObject *>(callA(object_, "name", "()Ljava/lang/String;", nullptr, false).l);
  EXPECT_EQ(jt::StringText(string), "target");
}

// In the list form C itself widens 1.5 to a double; in the array form the caller stores the float
// argument in d, not f. Both values are exact in binary, so narrowing loses nothing and plain
// equality holds.
TEST_F(JriSupport, FloatsArriveNarrowedFromDoublesInBothForms) {
  EXPECT_EQ(callList(object_, "echo", "(F)F", false, 1.5).f, 1.5f);
  JRIValue arg{};
  arg.d = 0.25;
  EXPECT_EQ(callA(object_, "echo", "(F)F", &arg, false).f, 0.25f);
}

// The Java method joins its arguments into one string, so an argument of the wrong width or in the
// wrong place spoils the text from there on. The last number, 3, is the length of the int array.
TEST_F(JriSupport, EveryArgumentKindArrivesInBothForms) {
  const char *sig = "(ZBCSIJFDLjava/lang/String;[I)Ljava/lang/String;";
  HObject *text = reinterpret_cast<HObject *>(makeJavaString("t", 1));
  HObject *array = reinterpret_cast<HObject *>(ArrayAlloc(T_INT, 3));
  const std::string want = "true -5 q -300 70000 -5000000000 1.5 -2.25 t 3";
  // The long is spelled as an int64 because the pusher takes eight bytes for J; a plain int in its
  // place would shift every argument after it.
  const JRIValue listed = callList(object_, "all", sig, false, 1, -5, 'q', -300, 70000, int64{-5000000000LL}, 1.5,
                                   -2.25, text, array);
  EXPECT_EQ(jt::StringText(H(listed.l)), want);
  JRIValue values[10] = {};
  values[0].z = 1;
  values[1].i = -5;
  values[2].i = 'q';
  values[3].i = -300;
  values[4].i = 70000;
  values[5].j = -5000000000LL;
  values[6].d = 1.5;
  values[7].d = -2.25;
  values[8].l = R(text);
  values[9].l = R(array);
  EXPECT_EQ(jt::StringText(H(callA(object_, "all", sig, values, false).l)), want);
}

// An array's methods word holds its length and type code instead of a method table pointer, so the
// method cannot be looked up through that word. The equals of Object is found and answers 1 for
// the array itself, while truth, a method of Target, is not.
TEST_F(JriSupport, AnArrayReceiverIsCalledAsAnObject) {
  HObject *array = reinterpret_cast<HObject *>(ArrayAlloc(T_INT, 2));
  JRIValue same{};
  same.l = R(array);
  EXPECT_EQ(callA(array, "equals", "(Ljava/lang/Object;)Z", &same, false).z, 1);
  EXPECT_EQ(TakePending(), "");
  EXPECT_EQ(callA(array, "truth", "()Z", nullptr, false).j, 0);
  EXPECT_EQ(TakePending(), "java/lang/NoSuchMethodError: native method specified an invalid method");
}

TEST_F(JriSupport, CallsRefuseBadTargetsAndUnknownMethodsWithZero) {
  EXPECT_EQ(callA(nullptr, "truth", "()Z", nullptr, false).j, 0);
  EXPECT_EQ(TakePending(), "java/lang/NullPointerException: ");
  // The static method wide does exist, but the receiver is an instance, so the class check refuses
  // the call before the method matters.
  EXPECT_EQ(callA(object_, "wide", "()J", nullptr, true).j, 0);
  EXPECT_EQ(TakePending(), "java/lang/IllegalAccessError: native method specified something that wasn't a class");
  EXPECT_EQ(callA(object_, "absent", "()I", nullptr, false).j, 0);
  EXPECT_EQ(TakePending(), "java/lang/NoSuchMethodError: native method specified an invalid method");
}

// Two sides of one rule: an exception pending before the call neither stops it nor survives it,
// while one thrown by the called method is left for the caller to see.
TEST_F(JriSupport, APendingExceptionIsDroppedAndTheMethodsOwnStaysPending) {
  SignalError(Env(), "java/lang/InternalError", "left over");
  EXPECT_EQ(callA(object_, "truth", "()Z", nullptr, false).z, 1);
  EXPECT_EQ(TakePending(), "");
  // The throw must unwind the frames the call pushed; otherwise the environment would go on
  // pointing at a frame that is no longer live.
  JavaFrame *before = Env()->currentFrame;
  EXPECT_EQ(callA(classObject(), "boom", "()V", nullptr, true).j, 0);
  EXPECT_EQ(Env()->currentFrame, before);
  EXPECT_EQ(TakePending(), "java/lang/RuntimeException: boom");
}

TEST_F(JriSupport, AnInvalidSignatureLetterIsOnlyPrinted) {
  // A plain array serves as the operand stack, so the words the pusher writes through
  // frame.stackTop can be read directly.
  uint32 words[8] = {};
  JavaFrame frame{};
  frame.stackTop = words;
  JRIValue values[2] = {};
  EXPECT_EQ(jri_PushArgArray(Env(), "odd", "(IQ)V", &frame, values), nullptr);
  EXPECT_EQ(Console(), "Invalid method signature 'odd'\n");
  EXPECT_EQ(TakePending(), "");
  // The failed push may have moved the top, so it is set back before the slots are counted.
  frame.stackTop = words;
  const char *sig = "([[Ljava/lang/String;JI)V";
  values[1].j = 0x1122334455667788LL;
  JRIValue three[3] = {};
  three[1].j = 0x1122334455667788LL;
  three[2].i = 9;
  // On success the result points at the closing parenthesis. An array of any depth takes one word,
  // a long two and an int one, so the top moves by 1 + 2 + 1 = 4, with the low half of the long
  // stored first, in words[1].
  EXPECT_EQ(jri_PushArgArray(Env(), "ok", sig, &frame, three), std::strchr(sig, ')'));
  EXPECT_EQ(frame.stackTop - words, 4);
  EXPECT_EQ(words[1], 0x55667788u);
  EXPECT_EQ(words[2], 0x11223344u);
  EXPECT_EQ(words[3], 9u);
}

TEST_F(JriSupport, ASignatureCutShortIsInvalidAndNeverReadPastItsEnd) {
  // The cuts end inside a class name, after one bracket, after two, and inside an array's class
  // name that follows a valid int argument.
  for (const char *cut : {"(Ljava/lang/String", "([", "([[", "(I[Lx"}) {
    // An exact copy, so a reader stepping past the terminator leaves the block.
    const std::string text(cut);
    const std::vector<char> exact(text.c_str(), text.c_str() + text.size() + 1);
    uint32 words[8] = {};
    JavaFrame frame{};
    frame.stackTop = words;
    JRIValue values[4] = {};
    Console().clear();
    EXPECT_EQ(jri_PushArgArray(Env(), "cut", exact.data(), &frame, values), nullptr) << cut;
    EXPECT_EQ(Console(), "Invalid method signature 'cut'\n") << cut;
    EXPECT_EQ(TakePending(), "") << cut;
  }
}

TEST(JriGlobalTable, GrowsBy256AndReusesTheHighestFreeEntryOnlyWhenFull) {
  JRIGlobalRefTable t{};
  ASSERT_TRUE(jri_InitGlobalRefTable(&t));
  EXPECT_EQ(t.capacity, 256);
  // An invented address is enough, because the table only stores the pointer and nothing here
  // follows it.
  auto *obj = reinterpret_cast<HObject *>(0x1000);
  // A reference is the entry's index plus one, which keeps 0 free to mean no reference.
  for (int32 i = 1; i <= 256; ++i) ASSERT_EQ(jri_AddGlobalRef(&t, obj), i);
  EXPECT_EQ(t.capacity, 256);
  // An entry of -1 is free. With all 256 places used, the next add searches from the top: index 9
  // gives reference 10, then index 2 gives 3, and only the third add makes the table grow.
  t.entries[2] = reinterpret_cast<HObject *>(-1);
  t.entries[9] = reinterpret_cast<HObject *>(-1);
  EXPECT_EQ(jri_AddGlobalRef(&t, obj), 10);
  EXPECT_EQ(jri_AddGlobalRef(&t, obj), 3);
  EXPECT_EQ(jri_AddGlobalRef(&t, obj), 257);
  EXPECT_EQ(t.capacity, 512);
  // Reusing an entry does not raise count; it marks how far the table has been filled.
  EXPECT_EQ(t.count, 257);
  // Entries added by growth must carry the free mark, since a search for free places relies on it.
  // Index 256 is left out because reference 257 has just taken it.
  for (int32 i = 257; i < 512; ++i) EXPECT_EQ(t.entries[i], reinterpret_cast<HObject *>(-1)) << i;
  // No cap of its own: far past the old 16,128 entries.
  for (int32 i = 258; i <= 20000; ++i) ASSERT_EQ(jri_AddGlobalRef(&t, obj), i);
  rt_free(t.entries);
}

TEST(JriGlobalRefs, ReferencesAreNumberedFreedAndRefusedOutOfRange) {
  ExecEnv *ee = Env();
  // Earlier tests may have left references in the shared table; emptying it makes numbering start
  // at 1 here.
  jri_FreeGlobalRefTable();
  HObject *a = reinterpret_cast<HObject *>(makeJavaString("a", 1));
  HObject *b = reinterpret_cast<HObject *>(makeJavaString("b", 1));
  const int32 ra = jri_TableNewRef(ee, a);
  const int32 rb = jri_TableNewRef(ee, b);
  EXPECT_EQ(ra, 1);
  EXPECT_EQ(rb, 2);
  EXPECT_EQ(jri_TableGetRef(ee, ra), a);
  jri_TableSetRef(ee, ra, b);
  EXPECT_EQ(jri_TableGetRef(ee, ra), b);
  jri_TableDisposeRef(ee, ra);
  // A disposed reference within the range reads as null without an exception, and so does 0 below.
  EXPECT_EQ(jri_TableGetRef(ee, ra), nullptr);
  EXPECT_EQ(TakePending(), "");
  EXPECT_EQ(jri_TableGetRef(ee, 0), nullptr);
  EXPECT_EQ(TakePending(), "");
  // 3 is one past the two references handed out, 300 lies beyond the first 256 places, and -1 is
  // below the range.
  for (int32 bad : {3, 300, -1}) {
    EXPECT_EQ(jri_TableGetRef(ee, bad), nullptr);
    EXPECT_EQ(TakePending(), "java/lang/NullPointerException: ") << bad;
    jri_TableDisposeRef(ee, bad);
    EXPECT_EQ(TakePending(), "java/lang/NullPointerException: ") << bad;
    jri_TableSetRef(ee, bad, a);
    EXPECT_EQ(TakePending(), "java/lang/NullPointerException: ") << bad;
  }
  // Unlike reading it, disposing of reference 0 is an error.
  jri_TableDisposeRef(ee, 0);
  EXPECT_EQ(TakePending(), "java/lang/NullPointerException: ");
  jri_FreeGlobalRefTable();
  EXPECT_EQ(jri_GlobalRefs.entries, nullptr);
  // The table is built again on the next use, so freeing it is not final.
  EXPECT_EQ(jri_TableNewRef(ee, a), 1);
}

// Made in a frame of its own, so that only the global table holds it.
[[gnu::noinline]] int32 globalOnlyString() {
  return jri_TableNewRef(Env(), reinterpret_cast<HObject *>(makeJavaString("kept by the table", 17)));
}

TEST(JriGlobalRefs, TheCollectorKeepsWhatTheTableHolds) {
  const int32 ref = globalOnlyString();
  // Garbage to take the string's place; fewer strings when each of them
  // collects first.
  const int garbage = collectionStress != 0 ? 50 : 2000;
  // If the collector had missed the table's reference, the string's memory would be free after the
  // first PR_GC and the new strings would probably overwrite it, which the text comparison at the
  // end would show.
  for (int i = 0; i < 3; ++i) {
    PR_GC();
    for (int j = 0; j < garbage; ++j) makeJavaString("garbage garbage garbage", 23);
  }
  PR_GC();
  EXPECT_EQ(jt::StringText(jri_TableGetRef(Env(), ref)), "kept by the table");
}

}  // namespace
