// Object, Class and System as Java code sees them: ecj programs (cn/*)
// whose natives come from the VM's static table, each case returning its
// result or what it threw as text.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "classes/jcclass.h"
#include "classes/jcloader.h"
#include "classes/jcobject.h"
#include "classes/jcruntime.h"
#include "jvalloc.h"
#include "beanvm16/jvexcept.h"
#include "link/jvfind.h"
#include "link/jvlink.h"
#include "jvhooks.h"
#include "beanvm16/jvstring.h"
#include "basert16/prhost.h"
#include "basert16/prlink.h"
#include "link_fixture.h"

namespace {

using lt::Env;

// Each helper calls a static method of cn.Core and expects nothing to be pending afterwards: an
// exception a case looks for has to be caught in Java and come back as text. One that escapes
// fails the test with its class and message.
class CoreNatives : public lt::LinkTest {
 protected:
  static std::string Text(Hjava_lang_String *s) {
    // UTF-8, so that the platform encoding is not read before the
    // properties tests set it.
    if (s == nullptr) return "<null>";
    // One byte more than the text, for the terminator the conversion writes; it is dropped again
    // below so that comparisons see only the text.
    std::string out(static_cast<size_t>(javaStringUTFLength(s)) + 1, '\0');
    javaString2UTF(s, out.data(), static_cast<int32>(out.size()));
    out.pop_back();
    return out;
  }

  // cn.Core.method(), a String.
  static std::string Run(const char *method) {
    // The interpreter hands back the result as a 32-bit word, which is cast to the String handle.
    // After an escaped exception that word is no answer, so the pending check is reported first.
    ClassHandle *core = lt::System("cn/Core");
    auto *result = reinterpret_cast<Hjava_lang_String *>(
        execute_java_static_method(Env(), core, method, "()Ljava/lang/String;"));
    EXPECT_EQ(lt::PendingClass(), "") << method << ": " << lt::PendingMessage();
    return Text(result);
  }

  // cn.Core.method(which), a String.
  static std::string RunCase(const char *method, int32 which) {
    ClassHandle *core = lt::System("cn/Core");
    auto *result = reinterpret_cast<Hjava_lang_String *>(
        execute_java_static_method(Env(), core, method, "(I)Ljava/lang/String;", which));
    EXPECT_EQ(lt::PendingClass(), "") << method << " " << which << ": " << lt::PendingMessage();
    return Text(result);
  }

  // Passes one String made from UTF-8 text to the method, for cases that differ only in a name.
  static std::string RunWith(const char *method, const char *argument) {
    ClassHandle *core = lt::System("cn/Core");
    auto *result = reinterpret_cast<Hjava_lang_String *>(execute_java_static_method(
        Env(), core, method, "(Ljava/lang/String;)Ljava/lang/String;", makeJavaStringUTF(argument)));
    EXPECT_EQ(lt::PendingClass(), "") << method << ": " << lt::PendingMessage();
    return Text(result);
  }
};

// Every row runs on its own and names its method on failure, so one wrong answer does not hide the
// others.
TEST_F(CoreNatives, ObjectNatives) {
  const struct {
    const char *method, *expected;
  } cases[] = {
      {"hashIsIdentity", "true"},
      {"waitNegative", "java.lang.IllegalArgumentException: timeout value is negative"},
      {"waitUnowned", "java.lang.IllegalMonitorStateException: current thread not owner"},
      {"notifyUnowned", "java.lang.IllegalMonitorStateException: current thread not owner"},
      {"notifyOwned", "returned"},
      {"cloneBigIntArray", "true"},
      {"cloneStringArray", "[Ljava.lang.String; true"},
      {"cloneBigObjectArray", "[Lcn.Core; true"},
      {"cloneCloneable", "true"},
      {"cloneNotCloneable", "java.lang.CloneNotSupportedException: cn.Core"},
      {"classOfArrays", "[[Ljava.lang.String; [I [[J [Ljava.lang.Object;"},
      {"classOfObjects", "java.lang.String true"},
  };
  for (const auto &c : cases) EXPECT_EQ(Run(c.method), c.expected) << c.method;
}

// Separates two refusals: a name that could not be a class name at all, such as one with slashes,
// an empty part or an unknown array letter, is an illegal argument, while a well-formed name
// without a class is not found.
TEST_F(CoreNatives, ForNameTakesDottedNamesOnly) {
  const struct {
    const char *name, *expected;
  } cases[] = {
      {"java.lang.String", "java.lang.String"},
      {"cn.Made", "cn.Made"},
      {"[I", "[I"},
      {"[Ljava.lang.String;", "[Ljava.lang.String;"},
      {"java/lang/String", "java.lang.IllegalArgumentException: java/lang/String"},
      {"java.lang.NoSuchClass", "java.lang.ClassNotFoundException: java.lang.NoSuchClass"},
      {"", "java.lang.IllegalArgumentException: "},
      {"a..b", "java.lang.IllegalArgumentException: a..b"},
      {"[Q", "java.lang.IllegalArgumentException: [Q"},
  };
  for (const auto &c : cases) EXPECT_EQ(RunWith("forName", c.name), c.expected) << c.name;
}

TEST_F(CoreNatives, ANameTooLongForABufferIsNotFoundRatherThanCut) {
  // Cut at 255 bytes the name would be a legal one of the same package.
  const std::string result = Run("forNameLong");
  // Searching backwards from position 0 can match only at the start, so this is a test for a
  // prefix.
  EXPECT_EQ(result.rfind("java.lang.ClassNotFoundException: cn.CoreCore", 0), 0u) << result;
  // The exception's name with its colon and space takes 34 characters, so a name cut at 255 would
  // give at most 289. More than 300 shows that the message carries the longer name.
  EXPECT_GT(result.size(), 300u);
}

TEST_F(CoreNatives, PrimitiveClassesAreMadeOnceAndUnknownNamesGiveNull) {
  // Must outlive the table below, which keeps only a pointer to its characters.
  const std::string tooLong(300, 'i');
  const struct {
    const char *name, *expected;
  } cases[] = {
      {"int", "int true null false 411"},       {"boolean", "boolean true null false 411"},
      {"void", "void true null false 411"},     {"double", "double true null false 411"},
      {"Int", "null"},                          {"", "null"},
      {"java.lang.Object", "null"},             {tooLong.c_str(), "null"},
  };
  ClassHandle *classClass = lt::System("java/lang/Class");
  ClassHandle *core = lt::System("cn/Core");
  for (const auto &c : cases) {
    // Makes a new String for every call, so an equal answer cannot come from passing the same
    // argument object twice.
    auto primitive = [&] {
      return execute_java_static_method(Env(), classClass, "getPrimitiveClass",
                                        "(Ljava/lang/String;)Ljava/lang/Class;", makeJavaStringUTF(c.name));
    };
    const int32 first = primitive();
    EXPECT_EQ(lt::PendingClass(), "") << c.name;
    // Equal words mean the same class object, not merely two alike. For unknown names both calls
    // give 0, and the Java side then prints null.
    EXPECT_EQ(primitive(), first) << c.name;
    auto *text = reinterpret_cast<Hjava_lang_String *>(
        execute_java_static_method(Env(), core, "primitive", "(Ljava/lang/Class;)Ljava/lang/String;", first));
    EXPECT_EQ(Text(text), c.expected) << c.name;
  }
}

// Most answers are several results joined into one string. Booleans may follow each other without
// a space, so "truefalsetruefalsefalse" is five of them: true, false, true, false, false.
TEST_F(CoreNatives, ClassDescriptions) {
  const struct {
    const char *method, *expected;
  } cases[] = {
      {"superclasses", "java.lang.Object null null java.lang.Object null"},
      // Public final: 0x11 without ACC_SUPER; an interface of the package
      // is abstract.
      {"modifiers", "11 1 600"},
      {"kinds", "truefalse truefalse false"},
      {"interfaces", "2 cn.Runnable2 java.lang.Cloneable 0 [Ljava.lang.Class;"},
      {"components", "true int [Ljava.lang.String; cn.Core null"},
      {"instances", "truefalsetruefalsefalse"},
      {"loaders", "true"},
  };
  for (const auto &c : cases) EXPECT_EQ(Run(c.method), c.expected) << c.method;
}

// Each digit answers one question, in the order given beside the row. In row 0, "1011011" says
// that Object takes a class but not the reverse, Object takes an interface, the interface takes
// its implementer but not the reverse, and both Cloneable from an implementer and a class from
// itself are allowed.
TEST_F(CoreNatives, AssignmentBetweenClassesFollowsCheckcast) {
  const struct {
    int which;
    const char *expected;
  } cases[] = {
      // Object <- class, class <- Object, Object <- interface, interface <-
      // implementer and back, Cloneable <- implementer, itself.
      {0, "1011011"},
      // int <- int, Object <- int, int <- Object, int <- int[].
      {1, "1000"},
      // Object, Cloneable and Serializable <- arrays; a class <- array;
      // array <- Object.
      {2, "11100"},
      // Object[] <- String[], back, Runnable2[] <- Point[], int[] <- long[],
      // Object[] <- int[], int[] <- int[].
      {3, "101001"},
      // Fewer dimensions: Object[], Cloneable[], Serializable[] and
      // Object[][] take deeper arrays whatever their elements; String[] and
      // int[] do not; more dimensions never.
      {4, "1111000"},
  };
  // The row number selects a group of questions in the Java method, so the digits and the groups
  // there must be kept in step.
  for (const auto &c : cases) EXPECT_EQ(RunCase("assignable", c.which), c.expected) << c.which;
  EXPECT_EQ(Run("assignableNull"), "java.lang.NullPointerException");
}

TEST_F(CoreNatives, SignersReadBackAsACopy) {
  ClassHandle *core = lt::System("cn/Core"), *sealed = lt::System("cn/Sealed");
  ClassHandle *classClass = lt::System("java/lang/Class");
  auto signersOf = [&] {
    return Text(reinterpret_cast<Hjava_lang_String *>(
        execute_java_static_method(Env(), core, "signers", "(Ljava/lang/Class;)Ljava/lang/String;", sealed)));
  };
  EXPECT_EQ(signersOf(), "null");
  // The array is built by hand: allocated as an object array, told that its elements are Strings,
  // then filled. The element class set here is what the Java side later prints as
  // [Ljava.lang.String;.
  HArray *signers = ArrayAlloc(T_CLASS, 2);
  ASSERT_NE(signers, nullptr);
  *ArrayElementClassSlot(signers) = lt::System("java/lang/String");
  for (int i = 0; i < 2; ++i)
    *static_cast<HObject **>(ArrayElementAddress(signers, i)) = makeJavaStringUTF(i == 0 ? "one" : "two");
  // setSigners is package-private: the VM's code reaches it.
  ASSERT_NE(lt::MethodNamed(classClass, "setSigners"), nullptr);
  execute_java_dynamic_method(Env(), sealed, "setSigners", "([Ljava/lang/Object;)V", signers);
  EXPECT_EQ(lt::PendingClass(), "") << lt::PendingMessage();
  // The class block holds the very array that was passed in; what Java code reads back is checked
  // separately.
  EXPECT_EQ(unhand_class(sealed)->signers, signers);
  EXPECT_EQ(signersOf(), "[Ljava.lang.String; 2 true true");
  // Puts the class back to having no signers, the state the first check of this test starts from.
  unhand_class(sealed)->signers = nullptr;
}

TEST_F(CoreNatives, NewInstanceRunsTheConstructorWithoutArguments) {
  ClassHandle *made = lt::System("cn/Made");
  // The counter is read straight from the class's static storage. Its address is taken once and
  // read again after the call.
  auto *count = static_cast<int32 *>(FindStaticFieldAddress(made, "made"));
  ASSERT_NE(count, nullptr);
  // Other code may have made instances already, so the test looks for a rise of one rather than
  // for a fixed count.
  const int32 before = *count;
  EXPECT_EQ(RunWith("newInstance", "cn.Made"), "cn.Made");
  EXPECT_EQ(*count, before + 1);
  const std::string refused = RunWith("newInstance", "cn.NoDefault");
  // Only the start is compared, which leaves the wording after the exception's name open.
  EXPECT_EQ(refused.rfind("java.lang.NoSuchMethodError", 0), 0u) << refused;
}

// Calls the native directly, without Java code around it. A system class answers null with no
// exception, and a null class also answers null but leaves NullPointerException pending, so the
// result alone does not tell the two apart.
TEST_F(CoreNatives, ALoadersClassAnswersItsLoader) {
  ClassHandle *cb = lt::OfLoader("lk/Bare");
  ASSERT_NE(cb, nullptr);
  EXPECT_EQ(java_lang_Class_getClassLoader(cb), lt::Loader(1));
  EXPECT_EQ(java_lang_Class_getClassLoader(lt::System("java/lang/String")), nullptr);
  EXPECT_EQ(java_lang_Class_getClassLoader(nullptr), nullptr);
  EXPECT_EQ(lt::PendingClass(), "java/lang/NullPointerException");
}

TEST_F(CoreNatives, RuntimeFiguresSwitchesAndLibraries) {
  EXPECT_EQ(Run("memory"), "true");
  EXPECT_EQ(Run("traces"), "returned");
  // The registry knows the VM's own module by name; a path is no name of it.
  const struct {
    const char *name, *expected;
  } loads[] = {
      {"BEANVM16", "loaded"},
      {"NOSUCHLIB", "java.lang.UnsatisfiedLinkError: NOSUCHLIB"},
      {"/work/lib/libbeanvm16.so", "java.lang.UnsatisfiedLinkError: /work/lib/libbeanvm16.so"},
  };
  for (const auto &c : loads) EXPECT_EQ(RunWith("load", c.name), c.expected) << c.name;
  ClassHandle *core = lt::System("cn/Core");
  // On, off and on again passes through both changes whatever the flag held before.
  for (int on : {1, 0, 1}) {
    execute_java_static_method(Env(), core, "finalizeOnExit", "(Z)V", on);
    EXPECT_EQ(runFinalizersOnExit, on);
  }
  // The flag is global to the VM and the loop leaves it at 1, so it is cleared for whatever runs
  // next.
  runFinalizersOnExit = 0;
}

// Calls the methods of Runtime itself instead of going through cn.Core, so exceptions stay pending
// here. A call that throws returns 0, and each one must be cleared before the next call is judged.
TEST_F(CoreNatives, RuntimeRefusesNullNames) {
  ClassHandle *runtimeClass = lt::System("java/lang/Runtime");
  auto *runtime = reinterpret_cast<HObject *>(
      execute_java_static_method(Env(), runtimeClass, "getRuntime", "()Ljava/lang/Runtime;"));
  ASSERT_NE(runtime, nullptr);
  EXPECT_EQ(execute_java_dynamic_method(Env(), runtime, "load", "(Ljava/lang/String;)V", nullptr), 0);
  EXPECT_EQ(lt::PendingClass(), "java/lang/NullPointerException");
  EXPECT_EQ(lt::PendingMessage(), "filename");
  lt::Clear();
  const char *const kName = "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;";
  auto *built = reinterpret_cast<Hjava_lang_String *>(execute_java_dynamic_method(
      Env(), runtime, "libraryName", kName, makeJavaStringUTF("C:\\lib"), makeJavaStringUTF("net")));
  EXPECT_EQ(lt::PendingClass(), "");
  // The expected name comes from the same runtime function, so the test does not fix a platform's
  // prefix or suffix. The block returned belongs to the caller.
  char *want = PR_GetLibName("C:\\lib", "net");
  EXPECT_EQ(Text(built), want);
  rt_free(want);
  // A null directory and a null name are tried one at a time, so each check is reached with the
  // other argument valid.
  EXPECT_EQ(execute_java_dynamic_method(Env(), runtime, "libraryName", kName, nullptr, makeJavaStringUTF("net")), 0);
  EXPECT_EQ(lt::PendingClass(), "java/lang/NullPointerException");
  lt::Clear();
  EXPECT_EQ(execute_java_dynamic_method(Env(), runtime, "libraryName", kName, makeJavaStringUTF("C:"), nullptr), 0);
  EXPECT_EQ(lt::PendingClass(), "java/lang/NullPointerException");
  lt::Clear();
  auto *path = reinterpret_cast<Hjava_lang_String *>(
      execute_java_dynamic_method(Env(), runtime, "libraryPath", "()Ljava/lang/String;"));
  // An unset path is a null String, which Text writes as "<null>"; the expected value uses the
  // same word so that both outcomes compare.
  EXPECT_EQ(Text(path), PR_GetLibraryPath() != nullptr ? PR_GetLibraryPath() : "<null>");
}

TEST_F(CoreNatives, ObjectHeadersKeepTwoBits) {
  // Set 2 (was 0), read 2; an array's 7 keeps 3; set 1 gives back 2.
  EXPECT_EQ(Run("headers"), "0203210");
  ClassHandle *core = lt::System("cn/Core");
  // Both values of the flag must end in the same exception and message.
  for (int set : {0, 1}) {
    auto *result = reinterpret_cast<Hjava_lang_String *>(
        execute_java_static_method(Env(), core, "headerOfNull", "(Z)Ljava/lang/String;", set));
    EXPECT_EQ(Text(result), "java.lang.NullPointerException: missing parameter") << set;
  }
}

// Works on instances of cn.Loader, each a separate name space for classes. TryDefine gets its
// answer as text, exceptions included, while Define returns the class handle and leaves an
// exception pending for the test to examine.
class JavaLoader : public CoreNatives {
 protected:
  static HObject *NewLoader() {
    // No class handle is given, so the class is looked up by name. The check is an EXPECT because
    // googletest's ASSERT macros return without a value and cannot be used in a function that
    // returns one.
    HObject *loader = execute_java_constructor(Env(), "cn/Loader", nullptr, "()");
    EXPECT_NE(loader, nullptr) << lt::PendingClass();
    return loader;
  }

  // Puts the given number of zero bytes before the class file, so a caller passes that same number
  // as the offset to reach its first byte.
  static HArray *BytesOf(const std::string &bytes, int32 padding = 0) {
    const std::string padded = std::string(static_cast<size_t>(padding), '\0') + bytes;
    return makeJavaByteArray(padded.data(), static_cast<int32>(padded.size()));
  }

  // A null name is passed on as a null String, which lets a test define a class without saying
  // what it should be called.
  static std::string TryDefine(HObject *loader, const char *name, HArray *data, int32 offset, int32 length) {
    auto *result = reinterpret_cast<Hjava_lang_String *>(execute_java_dynamic_method(
        Env(), loader, "tryDefine", "(Ljava/lang/String;[BII)Ljava/lang/String;",
        name != nullptr ? makeJavaStringUTF(name) : nullptr, data, offset, length));
    EXPECT_EQ(lt::PendingClass(), "") << lt::PendingMessage();
    return Text(result);
  }

  // May return null with an exception pending, so callers check the handle first and print what is
  // pending.
  static ClassHandle *Define(HObject *loader, const char *name, HArray *data, int32 offset, int32 length) {
    return reinterpret_cast<ClassHandle *>(execute_java_dynamic_method(
        Env(), loader, "define", "(Ljava/lang/String;[BII)Ljava/lang/Class;", makeJavaStringUTF(name), data,
        offset, length));
  }
};

// Follows a class from its bytes to a defined class: it knows its loader, has been verified and is
// found again under that loader.
TEST_F(JavaLoader, DefinesAClassOfItsOwnFromBytes) {
  const std::string bytes = lt::LoaderClassBytes("lk/Holder");
  ASSERT_FALSE(bytes.empty());
  HObject *first = NewLoader(), *second = NewLoader();
  ClassHandle *a = Define(first, "lk.Holder", BytesOf(bytes), 0, static_cast<int32>(bytes.size()));
  ASSERT_NE(a, nullptr) << lt::PendingClass() << " " << lt::PendingMessage();
  EXPECT_EQ(java_lang_Class_getClassLoader(a), first);
  EXPECT_NE(unhand_class(a)->flags & CCF_Verified, 0);
  EXPECT_EQ(FindLoadedClass("lk/Holder", first), a);
  // The same bytes in another loader, from within a longer array laid out
  // in pieces, make another class of the same name.
  const int32 padding = 40000;
  ClassHandle *b = Define(second, "lk.Holder", BytesOf(bytes, padding), padding, static_cast<int32>(bytes.size()));
  ASSERT_NE(b, nullptr) << lt::PendingClass() << " " << lt::PendingMessage();
  // A class is identified by its loader as well as its name, so equal bytes and equal names still
  // give two classes.
  EXPECT_NE(a, b);
  EXPECT_EQ(java_lang_Class_getClassLoader(b), second);
  // The class block keeps the name with slashes, while Java code sees it with dots.
  EXPECT_STREQ(unhand_class(b)->name, "lk/Holder");
  EXPECT_EQ(Text(java_lang_Class_getName(b)), "lk.Holder");
}

TEST_F(JavaLoader, ItsClassesAreVerified) {
  const std::string bytes = lt::LoaderClassBytes("lk/Vetted");
  ASSERT_FALSE(bytes.empty());
  verifyMode = 1;
  // Throws away console output from earlier work, so the comparison at the end sees only what this
  // definition prints.
  lt::TakeConsole();
  // Verification belongs to defining the class: the call gives no class, leaves VerifyError
  // pending with the class's name, and prints the reason on the console.
  EXPECT_EQ(Define(NewLoader(), "lk.Vetted", BytesOf(bytes), 0, static_cast<int32>(bytes.size())), nullptr);
  EXPECT_EQ(lt::PendingClass(), "java/lang/VerifyError");
  EXPECT_EQ(lt::PendingMessage(), "lk/Vetted");
  EXPECT_EQ(lt::TakeConsole(), "# Verifier error lk/Vetted.bad()I: Expecting to find float on stack\n");
}

// Covers the limits of the range, then bytes that are cut short or hold another name. For offset 1
// with the full size, the end is one past the array, which is a bounds error; size - 1 from offset
// 0 is a valid range but an incomplete class file. A null name accepts whatever the bytes say.
TEST_F(JavaLoader, DefineClassRefusesBadRangesNamesAndBytes) {
  const std::string bytes = lt::LoaderClassBytes("lk/Holder");
  const auto size = static_cast<int32>(bytes.size());
  const char *const kBounds = "java.lang.ArrayIndexOutOfBoundsException";
  const struct {
    const char *name;
    int32 offset, length;
    const char *expected;
  } cases[] = {
      {"lk.Holder", size, 0, kBounds},  // an offset at the end, even for no bytes
      {"lk.Holder", -1, 1, kBounds},
      {"lk.Holder", 0, -1, kBounds},
      {"lk.Holder", 1, size, kBounds},
      {"lk.Holder", 0, size - 1, "java.lang.ClassFormatError"},
      {"lk.Other", 0, size, "java.lang.ClassFormatError"},
      {nullptr, 0, size, "lk.Holder true"},
  };
  for (const auto &c : cases) {
    // A new loader for every row keeps a class defined by one from affecting the next.
    const std::string result = TryDefine(NewLoader(), c.name, BytesOf(bytes), c.offset, c.length);
    // Compares only as many characters as expected, since a message may follow the exception's
    // name.
    EXPECT_EQ(result.substr(0, strlen(c.expected)), c.expected) << c.offset << " " << c.length << " " << result;
  }
  EXPECT_EQ(TryDefine(NewLoader(), "lk.Holder", nullptr, 0, 0), "java.lang.NullPointerException");
}

// A missing class is reported with slashes even though it was asked for with dots, as the name is
// already in the VM's form by then.
TEST_F(JavaLoader, FindsSystemClassesAndResolves) {
  HObject *loader = NewLoader();
  const struct {
    const char *name, *expected;
  } cases[] = {
      {"java.lang.String", "java.lang.String"},
      {"cn.Made", "cn.Made"},
      {"no.such.Thing", "java.lang.ClassNotFoundException: no/such/Thing"},
  };
  for (const auto &c : cases) {
    auto *result = reinterpret_cast<Hjava_lang_String *>(execute_java_dynamic_method(
        Env(), loader, "trySystem", "(Ljava/lang/String;)Ljava/lang/String;", makeJavaStringUTF(c.name)));
    EXPECT_EQ(Text(result), c.expected) << c.name;
  }
  auto *resolved = reinterpret_cast<Hjava_lang_String *>(
      execute_java_dynamic_method(Env(), loader, "tryResolve", "(Ljava/lang/Class;)Ljava/lang/String;", nullptr));
  EXPECT_EQ(Text(resolved), "java.lang.NullPointerException");
  resolved = reinterpret_cast<Hjava_lang_String *>(execute_java_dynamic_method(
      Env(), loader, "tryResolve", "(Ljava/lang/Class;)Ljava/lang/String;", lt::System("cn/Made", false)));
  EXPECT_EQ(Text(resolved), "resolved");
}

TEST_F(JavaLoader, ClassLookupForItsClassesAsksTheLoadersJavaCode) {
  ClassHandle *tk = lt::System("lk/TestLoader");
  // Taking the list empties it, so its result is ignored here and the next reading holds only what
  // the lookup of lk/Child asked for.
  execute_java_static_method(Env(), tk, "takeAsked", "()Ljava/lang/String;");
  // Loader 2 defines lk/Child, whose superclass it is asked for in turn,
  // by name in the VM's form, and the class it answers is the superclass.
  ClassHandle *child = lt::OfLoader("lk/Child", true, 2);
  ASSERT_NE(child, nullptr);
  auto *asked = reinterpret_cast<Hjava_lang_String *>(
      execute_java_static_method(Env(), tk, "takeAsked", "()Ljava/lang/String;"));
  const std::string names = Text(asked);
  // Position 0 proves that the class itself was asked for first; its superclass only has to appear
  // somewhere in the list.
  EXPECT_EQ(names.find("lk/Child;"), 0u) << names;
  EXPECT_NE(names.find("lk/Holder;"), std::string::npos) << names;
  ClassHandle *holder = unhand_class(child)->superclass;
  ASSERT_NE(holder, nullptr);
  // The superclass link must lead to the class registered under loader 2, not to a class of that
  // name from elsewhere.
  EXPECT_EQ(holder, FindLoadedClass("lk/Holder", lt::Loader(2)));
  EXPECT_EQ(java_lang_Class_getClassLoader(holder), lt::Loader(2));
  // Asked again, the loader answers the class it defined.
  EXPECT_EQ(ClassLoaderFindClass(Env(), lt::Loader(2), "lk/Child", PR_TRUE), child);
  // A name it has no bytes for: null, nothing pending.
  EXPECT_EQ(ClassLoaderFindClass(Env(), lt::Loader(2), "lk/Nowhere", PR_TRUE), nullptr);
  EXPECT_EQ(lt::PendingClass(), "");
}

TEST_F(JavaLoader, ALoaderWhoseConstructorNeverRanDefinesNothing) {
  // Made without its constructor: its first field says it was never
  // initialised.
  HObject *raw = ObjectAlloc(lt::System("cn/Loader"));
  ASSERT_NE(raw, nullptr);
  const std::string bytes = lt::LoaderClassBytes("lk/Holder");
  // The bytes are valid and the system class asked for below exists, so both refusals can only
  // come from the state of the loader.
  EXPECT_EQ(TryDefine(raw, "lk.Holder", BytesOf(bytes), 0, static_cast<int32>(bytes.size())),
            "java.lang.SecurityException: ClassLoader object not initialized.");
  auto *system = reinterpret_cast<Hjava_lang_String *>(execute_java_dynamic_method(
      Env(), raw, "trySystem", "(Ljava/lang/String;)Ljava/lang/String;", makeJavaStringUTF("java.lang.String")));
  EXPECT_EQ(Text(system), "java.lang.SecurityException: ClassLoader object not initialized.");
}

TEST_F(CoreNatives, CurrentTimeComesFromTheClock) { EXPECT_EQ(Run("time"), "true"); }

// A position equal to the length is allowed when nothing is copied, and one past it is not. The
// overlapping rows show each value being read before it is overwritten: "0,0,1,2,3" would repeat
// its first value if elements were copied upwards one by one. In row 14, what was stored before
// the failing element stays.
TEST_F(CoreNatives, ArrayCopyChecksAndStores) {
  const char *const kBounds = "java.lang.ArrayIndexOutOfBoundsException";
  const char *const kStore = "java.lang.ArrayStoreException";
  const struct {
    int which;
    const char *expected;
  } cases[] = {
      {0, "none"},                                      // source position = length, nothing copied
      {1, kBounds},                                     // source position = length + 1
      {2, "none"},                                      // destination position = length
      {3, kBounds},                                     // destination position = length + 1
      {4, kBounds},                                     // negative position
      {5, kBounds},                                     // negative count
      {6, kBounds},                                     // source end past the length
      {7, "java.lang.NullPointerException"},            // null source
      {8, "java.lang.NullPointerException"},            // null destination
      {9, kStore},                                      // int[] to long[]
      {10, kStore},                                     // a source that is no array
      {11, kStore},                                     // int[] to Object[]
      {12, "0,0,1,2,3 96,97,98"},                       // within one array towards higher positions
      {13, "1,2,3 98,99,99"},                           // towards lower positions
      {14, "java.lang.ArrayStoreException s null null"},  // stops at the first element that fails
      {15, "nullab"},                                   // String[] into Object[]
      {16, "anullc"},                                   // Object[] of Strings and null into String[]
      {17, "bcd"},
  };
  for (const auto &c : cases) EXPECT_EQ(RunCase("copy", c.which), c.expected) << c.which;
}

TEST_F(CoreNatives, OverlappingCopiesAcrossPiecesEqualOneMove) {
  // 8,192 ints fill one piece; these copies cross one or more piece
  // boundaries within one array, in both directions.
  const struct {
    // Source and destination often stand at different places within their pieces, so the parts to
    // move do not line up. In {30000, 5, 8192, 8192} the source runs from 5 to 8196, over the
    // first boundary, while the destination is exactly the second piece, 8192 to 16383.
    int n, from, to, count;
  } cases[] = {
      {20000, 0, 1, 19999},    {20000, 1, 0, 19999},     {20000, 8000, 8300, 10000},
      {20000, 8300, 8000, 10000}, {30000, 100, 16484, 13000}, {30000, 5, 8192, 8192},
      {100, 0, 1, 99},          {100000, 3, 50000, 50000}, {100000, 40000, 7, 60000},
  };
  ClassHandle *core = lt::System("cn/Core");
  for (const auto &c : cases) {
    auto *result = reinterpret_cast<Hjava_lang_String *>(execute_java_static_method(
        Env(), core, "shiftWithin", "(IIII)Ljava/lang/String;", c.n, c.from, c.to, c.count));
    EXPECT_EQ(lt::PendingClass(), "") << lt::PendingMessage();
    EXPECT_EQ(Text(result), "ok") << c.n << " " << c.from << "->" << c.to << " x" << c.count;
  }
}

// CopyHugeMemory returns 0 when the block fits and -1 when it is larger than the array, and in the
// second case copies nothing, not even the part that would fit.
TEST_F(CoreNatives, HugeBlocksFillArraysPieceByPiece) {
  const struct {
    int32 type, length, bytes, result;
  } cases[] = {
      {T_BYTE, 100, 100, 0},      {T_BYTE, 100, 101, -1},      {T_INT, 20000, 80000, 0},
      {T_INT, 20000, 50001, 0},   {T_LONG, 5000, 40000, 0},     {T_INT, 20000, 80004, -1},
      {T_CHAR, 40000, 0, 0},
  };
  for (const auto &c : cases) {
    HArray *array = ArrayAlloc(c.type, c.length);
    ASSERT_NE(array, nullptr);
    std::string block(static_cast<size_t>(c.bytes), '\0');
    // Multiples of 7 alone repeat every 256 bytes, so stretches of 32,768 bytes would look alike.
    // The added quotient shifts each one: byte 0 is 0, but byte 32768 is 1, and exchanged
    // stretches are noticed.
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 7 + i / 32768);
    EXPECT_EQ(CopyHugeMemory(array, block.data(), c.bytes), c.result) << c.type << " " << c.bytes;
    const int32 size = ArrayElementSize(c.type);
    // Only whole elements are read back, and never more than the array has. For 50001 bytes of int
    // this is 12500 elements, so the odd last byte is not compared; for 80004 bytes it is 20000
    // rather than 20001.
    const int32 elements = std::min(c.bytes / size, c.length);
    // Filled with ones because a refused copy must read back as zeros; a buffer of zeros would
    // pass even if nothing were read.
    std::string back(static_cast<size_t>(elements * size), '\1');
    CopyFromPiecedArray(back.data(), array, 0, elements, size);
    // After a refusal the array must still hold the zeros it was allocated with.
    const std::string want = c.result == 0 ? block.substr(0, back.size()) : std::string(back.size(), '\0');
    EXPECT_TRUE(back == want) << c.type << " " << c.bytes << (c.result == 0 ? " differs" : " copied something");
  }
}

// The comparing is done in the Java method, which answers only true or not, so a failure has to be
// traced there.
TEST_F(CoreNatives, PiecedCopiesOfEveryWidth) { EXPECT_EQ(Run("piecedWidths"), "true"); }

}  // namespace
