// The environment interface as a native library reaches it: through the
// table of the calling thread's JRIEnv, with every operation's errors.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "basert16/prclock.h"
#include "basert16/prthread.h"
#include "beanvm16/jri.h"
#include "jvalloc.h"
#include "link/jvlink.h"
#include "jri_fixture.h"

namespace {

// Every call goes through the table found at env_, and obj_ is one jr/Target whose fields and
// methods the cases use. SetUp stops at the first lookup that fails, so the cases may take target_
// and obj_ as non-null. Refusals are checked in two steps, the returned value and then
// TakePending, before the next call is made.
class JriEnv : public ::testing::Test {
 protected:
  void SetUp() override {
    env_ = reinterpret_cast<JRIEnv *>(Env());
    // The environment is a pointer to a pointer: its first word holds the table's address, which
    // is why the calls read (*env_)->.
    ASSERT_EQ(*env_, &jri_EnvInterface);
    target_ = (*env_)->FindClass(env_, 0, "jr/Target");
    ASSERT_NE(target_, nullptr);
    obj_ = (*env_)->NewObject(env_, 0, target_, (*env_)->GetMethodID(env_, 0, target_, "<init>", "()V"));
    ASSERT_NE(obj_, nullptr);
    kept_.hold(obj_);
  }
  // A failed lookup gives -1 and leaves NoSuchFieldError pending, so a wrong name here shows up in
  // the next TakePending as well.
  JRIFieldID field(const char *name, const char *sig) { return (*env_)->GetFieldID(env_, 0, target_, name, sig); }
  JRIFieldID staticField(const char *name, const char *sig) {
    return (*env_)->GetStaticFieldID(env_, 0, target_, name, sig);
  }
  // An instance field's ID is its byte offset in the object's body. Reading the whole 32-bit word
  // past the getters shows how a setter widened a narrow value. IDs of static fields and the -1 of
  // a failed lookup must not come here.
  uint32 word(JRIFieldID id) { return *reinterpret_cast<uint32 *>(static_cast<char *>(H(obj_)->body) + id); }

  JRIEnv *env_ = nullptr;
  jref target_ = nullptr;
  jref obj_ = nullptr;
  Kept kept_;
};

TEST_F(JriEnv, TheTableHasItsSlotsInOrderAndOnlyTheReservedOnesAreNull) {
  const void *const *slots = reinterpret_cast<const void *const *>(&jri_EnvInterface);
  struct Named {
    int slot;
    const char *name;
  };
  // The numbers follow from the families. Each result kind of CallMethod takes three slots, so
  // CallMethodBoolean is at 21 + 3 = 24, and nine kinds fill 27 slots up to 47. GetField has one
  // slot per kind, from 49 to 57. Adding or moving an operation shifts the names after it.
  const Named named[] = {{1, "QueryInterface"}, {4, "FindClass"}, {10, "NewGlobalRef"}, {15, "NewObject"},
                         {21, "CallMethod"}, {24, "CallMethodBoolean"}, {47, "CallMethodDoubleA"},
                         {48, "GetFieldID"}, {49, "GetField"}, {57, "GetFieldDouble"}, {58, "SetField"},
                         {66, "SetFieldDouble"}, {67, "IsSubclassOf"}, {68, "GetStaticMethodID"},
                         {69, "CallStaticMethod"}, {95, "CallStaticMethodDoubleA"}, {96, "GetStaticFieldID"},
                         {114, "SetStaticFieldDouble"}, {115, "NewString"}, {128, "RegisterNatives"},
                         {132, "GetStringPlatformChars"}};
  for (const Named &n : named) EXPECT_STREQ(jri_EnvSlotNames[n.slot], n.name) << n.slot;
  for (int slot : {0, 2, 3}) {
    EXPECT_EQ(slots[slot], nullptr);
    EXPECT_EQ(jri_EnvSlotNames[slot], nullptr);
  }
  for (int slot = 4; slot < 133; ++slot) EXPECT_NE(slots[slot], nullptr) << jri_EnvSlotNames[slot];
  // The answer is the address of slot 3 within this thread's own ExecEnv, not of a shared object.
  EXPECT_EQ((*env_)->QueryInterface(env_, &jri_InterfaceIDs[3]), &Env()->interfaces[3]);
}

TEST_F(JriEnv, FindClassLeavesNoExceptionForAMissingClass) {
  // The null result is the only sign of failure; a caller that waits for an exception here would
  // miss it.
  EXPECT_EQ((*env_)->FindClass(env_, 0, "jr/Nowhere"), nullptr);
  EXPECT_EQ((*env_)->ExceptionOccurred(env_, 0), nullptr);
}

TEST_F(JriEnv, ThrowingChecksItsObjectAndClass) {
  jref npe = (*env_)->FindClass(env_, 0, "java/lang/NullPointerException");
  (*env_)->ThrowNew(env_, 0, npe, "thrown");
  EXPECT_EQ(TakePending(), "java/lang/NullPointerException: thrown");
  (*env_)->ThrowNew(env_, 0, target_, "no");
  EXPECT_EQ(TakePending(), "java/lang/IllegalAccessError: class is not a subclass of java.lang.Throwable");
  (*env_)->Throw(env_, 0, obj_);
  EXPECT_EQ(TakePending(), "java/lang/IllegalAccessError: object is not an instance of java.lang.Throwable");
  (*env_)->Throw(env_, 0, nullptr);
  EXPECT_EQ(TakePending(), "java/lang/NullPointerException: ");
  (*env_)->ThrowNew(env_, 0, npe, "again");
  // The reference is fetched before the clear, since afterwards ExceptionOccurred gives null.
  // Throwing it again must bring back the same message.
  jref pending = (*env_)->ExceptionOccurred(env_, 0);
  ASSERT_NE(pending, nullptr);
  (*env_)->ExceptionClear(env_, 0);
  EXPECT_EQ((*env_)->ExceptionOccurred(env_, 0), nullptr);
  (*env_)->Throw(env_, 0, pending);
  EXPECT_EQ(TakePending(), "java/lang/NullPointerException: again");
}

TEST_F(JriEnv, ObjectsAreMadeByTheirConstructorAndAbstractClassesRefused) {
  const JRIMethodID init = (*env_)->GetMethodID(env_, 0, target_, "<init>", "(ILjava/lang/String;)V");
  jref made = (*env_)->NewObject(env_, 0, target_, init, 40, R(makeJavaString("ab", 2)));
  ASSERT_NE(made, nullptr);
  // made is expected to be 42 from the arguments 40 and "ab", so it is not enough for the integer
  // alone to arrive.
  EXPECT_EQ((*env_)->GetFieldInt(env_, 0, made, field("made", "I")), 42);
  jref shape = (*env_)->FindClass(env_, 0, "jr/Shape");
  // init belongs to jr/Target and no arguments are given, yet the error names the abstract class:
  // the class is refused before either is put to use.
  EXPECT_EQ((*env_)->NewObjectA(env_, 0, shape, init, nullptr), nullptr);
  EXPECT_EQ(TakePending(), "java/lang/InstantiationException: jr/Shape");
  EXPECT_TRUE((*env_)->IsInstanceOf(env_, 0, made, target_));
  EXPECT_FALSE((*env_)->IsInstanceOf(env_, 0, made, shape));
  EXPECT_EQ((*env_)->GetObjectClass(env_, 0, made), target_);
  jref base = (*env_)->FindClass(env_, 0, "jr/Base");
  EXPECT_TRUE((*env_)->IsSubclassOf(env_, 0, target_, base));
  EXPECT_FALSE((*env_)->IsSubclassOf(env_, 0, base, target_));
  // False is also the answer for an object that is no class, so only the pending exception tells
  // this from a true negative.
  EXPECT_FALSE((*env_)->IsSubclassOf(env_, 0, obj_, base));
  EXPECT_EQ(TakePending(), "java/lang/IllegalAccessError: native method specified something that wasn't a class");
}

TEST_F(JriEnv, CallsOfEachKindAndFormReturnTheirValues) {
  const JRIMethodID truth = (*env_)->GetMethodID(env_, 0, target_, "truth", "()Z");
  EXPECT_EQ((*env_)->CallMethodBoolean(env_, 0, obj_, truth), 1);
  // The A form takes its arguments as an array; a method without parameters may be given null.
  EXPECT_EQ((*env_)->CallMethodBooleanA(env_, 0, obj_, truth, nullptr), 1);
  const JRIMethodID echo = (*env_)->GetMethodID(env_, 0, target_, "echo", "(F)F");
  // A float passed through variable arguments is promoted to double in C and C++, so the call has
  // to read a double here and hand the method a float.
  EXPECT_EQ((*env_)->CallMethodFloat(env_, 0, obj_, echo, 1.5), 1.5f);
  const JRIMethodID wide = (*env_)->GetStaticMethodID(env_, 0, target_, "wide", "()J");
  EXPECT_EQ((*env_)->CallStaticMethodLong(env_, 0, target_, wide), 0x0123456789abcdefLL);
  const JRIMethodID half = (*env_)->GetStaticMethodID(env_, 0, target_, "half", "()D");
  EXPECT_EQ((*env_)->CallStaticMethodDoubleA(env_, 0, target_, half, nullptr), 2.5);
  const JRIMethodID name = (*env_)->GetMethodID(env_, 0, target_, "name", "()Ljava/lang/String;");
  EXPECT_EQ(jt::StringText(H((*env_)->CallMethod(env_, 0, obj_, name))), "target");
  EXPECT_EQ((*env_)->CallMethodShort(env_, 0, obj_, (*env_)->GetMethodID(env_, 0, target_, "minusTwo", "()S")), -2);
  // An instance method called as static (and the reverse) is refused.
  EXPECT_EQ((*env_)->CallStaticMethodBoolean(env_, 0, target_, truth), 0);
  EXPECT_EQ(TakePending(), "java/lang/NoSuchMethodError: native method specified an invalid method");
  EXPECT_EQ((*env_)->CallMethodLong(env_, 0, obj_, wide), 0);
  EXPECT_EQ(TakePending(), "java/lang/NoSuchMethodError: native method specified an invalid method");
  EXPECT_EQ((*env_)->GetMethodID(env_, 0, obj_, "truth", "()Z"), -1);
  EXPECT_EQ(TakePending(), "java/lang/IllegalAccessError: native method specified something that wasn't a class");
}

TEST_F(JriEnv, SettersWidenByKindAndGettersReadTheirPart) {
  (*env_)->SetFieldByte(env_, 0, obj_, field("fb", "B"), -1);
  // A byte is sign-extended, so -1 fills the word with ones; char and boolean are zero-extended,
  // so 65535 and 255 keep their value. The boolean is not reduced to 1.
  EXPECT_EQ(word(field("fb", "B")), 0xffffffffu);
  (*env_)->SetFieldBoolean(env_, 0, obj_, field("fz", "Z"), 255);
  EXPECT_EQ(word(field("fz", "Z")), 255u);
  (*env_)->SetFieldChar(env_, 0, obj_, field("fc", "C"), 65535);
  EXPECT_EQ(word(field("fc", "C")), 65535u);
  (*env_)->SetFieldShort(env_, 0, obj_, field("fs", "S"), -1);
  EXPECT_EQ(word(field("fs", "S")), 0xffffffffu);
  EXPECT_EQ((*env_)->GetFieldShort(env_, 0, obj_, field("fs", "S")), -1);
  (*env_)->SetFieldFloat(env_, 0, obj_, field("ff", "F"), 1.5f);
  EXPECT_EQ((*env_)->GetFieldFloat(env_, 0, obj_, field("ff", "F")), 1.5f);
  (*env_)->SetFieldLong(env_, 0, obj_, field("fj", "J"), -5000000000LL);
  EXPECT_EQ((*env_)->GetFieldLong(env_, 0, obj_, field("fj", "J")), -5000000000LL);
  (*env_)->SetFieldDouble(env_, 0, obj_, field("fd", "D"), -0.125);
  EXPECT_EQ((*env_)->GetFieldDouble(env_, 0, obj_, field("fd", "D")), -0.125);
  (*env_)->SetField(env_, 0, obj_, field("fo", "Ljava/lang/Object;"), target_);
  EXPECT_EQ((*env_)->GetField(env_, 0, obj_, field("fo", "Ljava/lang/Object;")), target_);
  (*env_)->SetStaticFieldInt(env_, 0, target_, staticField("si", "I"), 77);
  // Statics belong to the class, so unlike the fields of obj_ these values outlast the case that
  // set them.
  EXPECT_EQ((*env_)->GetStaticFieldInt(env_, 0, target_, staticField("si", "I")), 77);
  (*env_)->SetStaticFieldDouble(env_, 0, target_, staticField("sd", "D"), 6.25);
  EXPECT_EQ((*env_)->GetStaticFieldDouble(env_, 0, target_, staticField("sd", "D")), 6.25);
  const JRIMethodID wide = (*env_)->GetStaticMethodID(env_, 0, target_, "wide", "()J");
  (*env_)->SetStaticFieldLong(env_, 0, target_, staticField("stamp", "J"), 12345678901LL);
  EXPECT_EQ((*env_)->CallStaticMethodLong(env_, 0, target_, wide), 0x0123456789abcdefLL);
  EXPECT_EQ((*env_)->GetStaticFieldLong(env_, 0, target_, staticField("stamp", "J")), 12345678901LL);
}

TEST_F(JriEnv, FieldLookupsAndAccessRefuseWhatTheyCannotUse) {
  struct Case {
    bool isStatic;
    const char *name, *sig, *message;
  };
  // The first two fields exist and are asked for through the wrong kind of lookup; the last two do
  // not exist, and both kinds of lookup then give one message.
  const Case cases[] = {
      {false, "si", "I", "static field accessed with non-static accessor"},
      {true, "fi", "I", "non-static field accessed with static accessor"},
      {false, "none", "I", "native method specified an invalid field"},
      {true, "none", "I", "native method specified an invalid field"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(c.isStatic ? staticField(c.name, c.sig) : field(c.name, c.sig), -1) << c.name;
    EXPECT_EQ(TakePending(), std::string("java/lang/NoSuchFieldError: ") + c.message) << c.name;
  }
  // The -1 of a failed lookup and a null object are never written through.
  (*env_)->SetFieldInt(env_, 0, obj_, -1, 5);
  EXPECT_EQ(TakePending(), "java/lang/NoSuchFieldError: native method specified an invalid field");
  // A getter with nothing to read returns 0, which a field may also hold, so the exception is what
  // counts.
  EXPECT_EQ((*env_)->GetFieldInt(env_, 0, obj_, -1), 0);
  EXPECT_EQ(TakePending(), "java/lang/NoSuchFieldError: native method specified an invalid field");
  EXPECT_EQ((*env_)->GetFieldInt(env_, 0, nullptr, field("fi", "I")), 0);
  EXPECT_EQ(TakePending(), "java/lang/NullPointerException: ");
  (*env_)->SetStaticFieldInt(env_, 0, target_, -1, 5);
  EXPECT_EQ(TakePending(), "java/lang/NoSuchFieldError: native method specified an invalid field");
}

TEST_F(JriEnv, GlobalReferencesGoThroughTheTable) {
  const jglobal ref = (*env_)->NewGlobalRef(env_, 0, obj_);
  // The reference handed out is positive, which leaves 0 free to mean no reference; SetGlobalRef
  // below refuses it with a NullPointerException.
  EXPECT_GT(ref, 0);
  EXPECT_EQ((*env_)->GetGlobalRef(env_, 0, ref), obj_);
  (*env_)->DisposeGlobalRef(env_, 0, ref);
  EXPECT_EQ((*env_)->GetGlobalRef(env_, 0, ref), nullptr);
  (*env_)->SetGlobalRef(env_, 0, 0, obj_);
  EXPECT_EQ(TakePending(), "java/lang/NullPointerException: ");
  EXPECT_TRUE((*env_)->IsSameObject(env_, 0, obj_, obj_));
  EXPECT_FALSE((*env_)->IsSameObject(env_, 0, obj_, target_));
}

TEST_F(JriEnv, RegistrationAcceptsOnlyDeclaredNatives) {
  // Each entry is the method's name with its signature directly after it, and a null pointer ends
  // the list. functions runs parallel to it, with three entries for the longest list used here.
  char nat[] = "nat()V", snat[] = "snat(I)I", truth[] = "truth()Z", none[] = "none()V";
  char *good[] = {nat, snat, nullptr};
  void *functions[3] = {};
  (*env_)->RegisterNatives(env_, 0, target_, good, functions);
  EXPECT_EQ(TakePending(), "");
  // nat is a declared native, truth exists but is not native, and none does not exist. The error
  // is the one for truth, the first bad entry, and not the one none gets when it stands alone
  // below.
  char *bad[] = {nat, truth, none, nullptr};
  (*env_)->RegisterNatives(env_, 0, target_, bad, functions);
  EXPECT_EQ(TakePending(), "java/lang/NoSuchMethodError: tried to register undeclared native method");
  char *missing[] = {none, nullptr};
  (*env_)->RegisterNatives(env_, 0, target_, missing, functions);
  EXPECT_EQ(TakePending(), "java/lang/NoSuchMethodError: native method specified an invalid method");
}

}  // namespace

namespace {

TEST_F(JriEnv, ScalarArraysCountElementsFromBytesAndRefuseOtherLetters) {
  struct Case {
    const char *sig;
    jint bytes, count;
  };
  // The count is the byte size divided by the element size, rounded down: 10 bytes make 10 / 4 = 2
  // ints, and 17 bytes make 17 / 8 = 2 longs.
  const Case cases[] = {{"B", 10, 10}, {"C", 10, 5}, {"S", 10, 5}, {"I", 10, 2}, {"F", 8, 2}, {"J", 17, 2}, {"D", 8, 1}};
  for (const Case &c : cases) {
    jref array = (*env_)->NewScalarArray(env_, 0, c.bytes, c.sig, nullptr);
    ASSERT_NE(array, nullptr) << c.sig;
    EXPECT_EQ((*env_)->GetScalarArrayLength(env_, 0, array), c.count) << c.sig;
  }
  // Z is refused along with the letters that name no scalar, so there is no boolean array to be
  // had through this call.
  for (const char *sig : {"Z", "L", "[", "V"}) {
    EXPECT_EQ((*env_)->NewScalarArray(env_, 0, 4, sig, nullptr), nullptr) << sig;
    EXPECT_EQ(TakePending(), "java/lang/InstantiationError: invalid scalar array element signature") << sig;
  }
  // Filled from one block, a pieced body (far over 32 KB) included.
  std::string bytes(100000, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  jref big = (*env_)->NewScalarArray(env_, 0, 100000, "B", reinterpret_cast<const jbyte *>(bytes.data()));
  ASSERT_NE(big, nullptr);
  EXPECT_EQ((*env_)->GetScalarArrayLength(env_, 0, big), 100000);
  auto *a = reinterpret_cast<HArray *>(big);
  // 32767 and 32768 lie on either side of a 32 KB boundary, 65536 follows the next one and 99999
  // is the last element. There 99999 * 7 = 699993, whose low byte is 89.
  for (int32 i : {0, 1, 32767, 32768, 65536, 99999})
    EXPECT_EQ(*static_cast<int8 *>(ArrayElementAddress(a, i)), static_cast<int8>(i * 7)) << i;
  EXPECT_EQ((*env_)->GetScalarArrayLength(env_, 0, nullptr), 0);
  EXPECT_EQ(TakePending(), "java/lang/NullPointerException: ");
  EXPECT_EQ((*env_)->GetScalarArrayLength(env_, 0, obj_), 0);
  EXPECT_EQ(TakePending(), "java/lang/IllegalAccessError: object is not a scalar array");
}

TEST_F(JriEnv, ObjectArraysCheckTheirIndexAndElementClass) {
  jref integer = (*env_)->FindClass(env_, 0, "java/lang/Integer");
  jref string = R(makeJavaString("s", 1));
  // The initial value is checked against the element class, so a string cannot fill an Integer
  // array and no array is returned.
  EXPECT_EQ((*env_)->NewObjectArray(env_, 0, 3, integer, string), nullptr);
  EXPECT_EQ(TakePending(), "java/lang/ArrayStoreException: ");
  jref filled = (*env_)->NewObjectArray(env_, 0, 3, target_, obj_);
  ASSERT_NE(filled, nullptr);
  EXPECT_EQ((*env_)->GetObjectArrayLength(env_, 0, filled), 3);
  for (jint i = 0; i < 3; ++i) EXPECT_EQ((*env_)->GetObjectArrayElement(env_, 0, filled, i), obj_);
  (*env_)->SetObjectArrayElement(env_, 0, filled, 1, nullptr);
  EXPECT_EQ((*env_)->GetObjectArrayElement(env_, 0, filled, 1), nullptr);
  (*env_)->SetObjectArrayElement(env_, 0, filled, 2, string);
  EXPECT_EQ(TakePending(), "java/lang/ArrayStoreException: ");
  // The refused store leaves the old element in place; the null stored above needed no matching
  // class.
  EXPECT_EQ((*env_)->GetObjectArrayElement(env_, 0, filled, 2), obj_);
  for (jint bad : {-1, 3}) {
    EXPECT_EQ((*env_)->GetObjectArrayElement(env_, 0, filled, bad), nullptr);
    EXPECT_EQ(TakePending(), "java/lang/ArrayIndexOutOfBoundsException: ") << bad;
    (*env_)->SetObjectArrayElement(env_, 0, filled, bad, obj_);
    EXPECT_EQ(TakePending(), "java/lang/ArrayIndexOutOfBoundsException: ") << bad;
  }
  jref scalars = (*env_)->NewScalarArray(env_, 0, 4, "I", nullptr);
  EXPECT_EQ((*env_)->GetObjectArrayLength(env_, 0, scalars), 0);
  EXPECT_EQ(TakePending(), "java/lang/IllegalAccessError: object is not an Object array");
  EXPECT_EQ((*env_)->GetObjectArrayLength(env_, 0, nullptr), 0);
  EXPECT_EQ(TakePending(), "java/lang/NullPointerException: ");
  // A large one: every element holds the initial value.
  jref large = (*env_)->NewObjectArray(env_, 0, 100000, target_, obj_);
  ASSERT_NE(large, nullptr);
  EXPECT_EQ((*env_)->GetObjectArrayElement(env_, 0, large, 99999), obj_);
  EXPECT_EQ((*env_)->GetObjectArrayElement(env_, 0, large, 50000), obj_);
}

}  // namespace

namespace {

// Starts as a non-null marker, so the null expected at the end can only have been written by the
// other thread.
JRIEnv *g_otherThreadEnv = reinterpret_cast<JRIEnv *>(1);
bool g_otherThreadDone = false;
void askForEnv(void *, void *) {
  g_otherThreadEnv = JRI_GetCurrentEnv();
  // The flag is set last, because the waiting test reads the environment once it sees it.
  g_otherThreadDone = true;
}

TEST(JriCurrentEnv, IsTheThreadsOwnAndNullForAThreadWithoutJavaIdentity) {
  EXPECT_EQ(JRI_GetCurrentEnv(), reinterpret_cast<JRIEnv *>(Env()));
  PRThread *t = PR_CreateThread("native", 10, 0);
  PR_Start(t, askForEnv, nullptr, nullptr);
  // Waits in at most 100 sleeps, so a thread that never runs fails the assertion below instead of
  // hanging the test.
  for (int i = 0; i < 100 && !g_otherThreadDone; ++i) PR_Sleep(int64{100} * 1000);
  ASSERT_TRUE(g_otherThreadDone);
  EXPECT_EQ(g_otherThreadEnv, nullptr);
}

}  // namespace

namespace {

TEST_F(JriEnv, StringsAreMadeAndMeasuredAndOnlyStringsAccepted) {
  // The closing zero is counted in the length of 4, so it is a character of the string and not a
  // terminator.
  const jchar chars[] = {'h', 0xe9, 0x4e2d, 0};
  jref s = (*env_)->NewString(env_, 0, chars, 4);
  EXPECT_EQ((*env_)->GetStringLength(env_, 0, s), 4);
  // é takes two bytes, the CJK letter three and NUL two in modified UTF-8.
  EXPECT_EQ((*env_)->GetStringUTFLength(env_, 0, s), 1 + 2 + 3 + 2);
  jref zeros = (*env_)->NewString(env_, 0, nullptr, 3);
  EXPECT_EQ((*env_)->GetStringLength(env_, 0, zeros), 3);
  const char utf[] = "caf\xc3\xa9!";
  // Five bytes end after the two-byte letter, leaving the exclamation mark out: c, a, f and e
  // acute make 4 characters.
  jref u = (*env_)->NewStringUTF(env_, 0, utf, 5);
  EXPECT_EQ((*env_)->GetStringLength(env_, 0, u), 4);
  std::vector<jchar> many(100000, 'x');
  EXPECT_EQ((*env_)->GetStringLength(env_, 0, (*env_)->NewString(env_, 0, many.data(), 100000)), 100000);
  EXPECT_EQ((*env_)->GetStringLength(env_, 0, nullptr), 0);
  EXPECT_EQ(TakePending(), "java/lang/NullPointerException: ");
  EXPECT_EQ((*env_)->GetStringUTFLength(env_, 0, obj_), 0);
  EXPECT_EQ(TakePending(), "java/lang/IllegalAccessError: object is not a String");
}

}  // namespace
