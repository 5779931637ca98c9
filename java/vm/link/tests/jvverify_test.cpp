// The bytecode verifier: one fixture per message (verifycases.py), the
// code ecj writes accepted (every class of our library: tests/jvverify_test.cpp
// of the VM), the type
// merges, re-verification after a failure, a class loader's nonvirtual
// calls, and the final rules of the format checker on linked classes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "jvcheck.h"
#include "link/jvfind.h"
#include "link/jvlink.h"
#include "jvverify.h"
#include "link_fixture.h"

namespace {

using lt::LinkTest;

// The full console text of one refusal, newline included. Tests compare it with all the output, so
// a second message or a stray character also fails them.
std::string block(const std::string &cls, const std::string &method, const std::string &message) {
  return "# Verifier error " + cls + "." + method + ": " + message + "\n";
}

// The message is itself the format string and must hold exactly one %ld. Output is cut at 159
// characters, which is enough for the messages used here but not for one that quotes a long
// signature.
std::string at(const char *message, long n) {
  char text[160];
  std::snprintf(text, sizeof text, message, n);
  return text;
}
// As at, for messages with exactly two %ld, filled in the order given.
std::string at2(const char *message, long a, long b) {
  char text[160];
  std::snprintf(text, sizeof text, message, a, b);
  return text;
}

// The class found and linked, not yet verified.
ClassHandle *linkedClass(const std::string &name) {
  // EXPECT is used because an ASSERT can't return from a function with a result. The class may
  // therefore be null, and callers must check it before use.
  ClassHandle *cb = FindClassFromClass(lt::Env(), name.c_str(), PR_FALSE, nullptr);
  EXPECT_NE(cb, nullptr) << name << ": " << lt::PendingClass() << " " << lt::PendingMessage();
  return cb;
}

// VerifyClass over a class the table linked: its answer and the console.
std::pair<bool, std::string> verified(ClassHandle *cb, bool codesOnly = false) {
  // VerifyClass answers at once for a class already marked as verified, so the mark is cleared to
  // force a real check.
  unhand_class(cb)->flags &= ~CCF_Verified;
  // Output left over from finding the class, or from an earlier case, is thrown away, so the text
  // returned belongs to this check alone.
  lt::TakeConsole();
  // The check has to finish before the console is taken in the return below, so its answer is held
  // in ok first.
  bool ok = codesOnly ? VerifyClassCodes(cb) != 0 : VerifyClass(cb) != 0;
  return {ok, lt::TakeConsole()};
}

// One class the verifier must refuse, with the method it must name and the exact message.
struct Refusal {
  // A name without a slash gets vf/ put in front by the test's loop.
  const char *fixture; /* vf/ unless it names its package */
  const char *method;  /* name and signature */
  // An owned string, because many messages are built at run time by at and at2.
  std::string message;
  // When set, the format checks of VerifyClass are left out, so the fault reaches the bytecode
  // check that is meant to report it.
  bool codesOnly = false; /* VerifyClassCodes alone: the format checker would refuse first */
};

// The two spaces in a row belong to the expected message, which is compared character by
// character. The %ld takes the offset of the instruction, not of the missing byte.
const char kStops[] = "Code stops in the middle of instruction  starting at offset %ld";
const char kIllegal[] = "Illegal instruction found at offset %ld";

TEST_F(LinkTest, EachFaultReportsItsMessageAndRefusesTheClass) {
  // A method may take at most 255 words of arguments, so 256 ints are one too many. The message
  // quotes the whole signature, so it is joined from strings rather than formatted through at.
  const std::string manyInts(256, 'I');
  // Offsets count bytes from the start of the method's code. The two cases with 40000 lie above
  // 32767, so they would show an offset or register number kept in a signed 16-bit value. The
  // wording is part of the contract: a lookupswitch fault also names opc_tableswitch, and odd
  // spellings must stay as they are. IllegalTypeEntry is the one entry that sets codesOnly.
  const Refusal cases[] = {
      // Method set-up: access, size, boundaries.
      {"MethodBits", "m()V", "Inconsistent access bits."},
      {"Long65536", "m()V", "Code of a method longer than 65535 bytes"},
      {"Unused186", "m()V", at(kIllegal, 1)},
      {"Undefined240", "m()V", at(kIllegal, 0)},
      {"WideNop", "m()V", at(kIllegal, 0)},
      {"Lookup1000", "m()V", at(kIllegal, 1)},
      {"LookupNegative", "m()V", at(kIllegal, 1)},
      {"TableHighBelowLow", "m()V", at(kIllegal, 1)},
      {"TableExtremeBounds", "m()V", at(kIllegal, 1)},
      {"TableTooWide", "m()V", at(kIllegal, 1)},
      {"TableHeaderCut", "m()V", at(kStops, 1)},
      {"TableCasesCut", "m()V", at(kStops, 1)},
      {"WideAtEnd", "m()V", at(kStops, 1)},
      {"WideIincCut", "m()V", at(kStops, 0)},
      {"SipushCut", "m()V", at(kStops, 2)},
      {"EmptyCode", "m()V", "Empty code"},
      {"FarIllegal", "m()V", at(kIllegal, 40000)},
      {"FarRegister", "m()V", at("Accessing value from uninitialized register %ld", 40000)},
      // Operands.
      {"QuickLdc", "m()V", "Quick instructions shouldn't appear yet."},
      {"LdcIndexZero", "m()V", "Illegal constant pool index"},
      {"LdcPastPool", "m()V", "Illegal constant pool index"},
      {"LdcOfClass", "m()V", "Illegal type in constant pool"},
      {"InvokeOfField", "m()V", "Illegal type in constant pool"},
      {"LocalPastMax", "m()V", "Illegal local variable number"},
      {"LongLocalAtMax", "m()V", "Illegal local variable number"},
      {"BranchBack4", "m()V", "Illegal target of jump or branch"},
      {"BranchPastEnd", "m()V", "Illegal target of jump or branch"},
      {"BranchToMiddle", "m()V", "Illegal target of jump or branch"},
      {"GotoWFar", "m()V", "Illegal target of jump or branch"},
      {"SwitchDefaultOut", "m()V", "Illegal default target in switch"},
      {"SwitchCaseOut", "m()V", "Illegal branch in opc_tableswitch"},
      {"LookupCaseOut", "m()V", "Illegal branch in opc_tableswitch"},
      {"InitByVirtual", "m(Ljava/lang/Object;)V", "Must call initializers using invokespecial"},
      {"CallClinit", "m()V", "Illegal call to internal method"},
      {"InterfaceCount", "m(Ljava/lang/Runnable;)V", "Inconsistent args_size for opc_invokeinterface"},
      {"InterfaceFourth", "m(Ljava/lang/Runnable;)V", "Fourth operand byte of invokeinterface must be zero"},
      {"NewArrayClass", "m()V", "Illegal creation of multi-dimensional array"},
      {"Anewarray255", "m()V", "Array with too many dimensions"},
      {"CheckcastDims256", "m()V", "Array with too many dimensions"},
      {"MultiTooDeep", "m()V", "Illegal dimension argument"},
      {"MultiZero", "m()V", "Illegal dimension argument"},
      {"NewarrayCode3", "m()V", "Bad type passed to opc_newarray"},
      {"IllegalTypeEntry", "m()V", "Illegal type", true},
      // The exception table.
      {"RangeEmpty", "m()V", "Illegal exception table range"},
      {"RangePastEnd", "m()V", "Illegal exception table range"},
      {"RangeMidInstruction", "m()V", "Illegal exception table range"},
      {"HandlerAtZero", "m()V", "Illegal exception table handler"},
      {"HandlerPastEnd", "m()V", "Illegal exception table handler"},
      {"CatchNotClass", "m()V", "Illegal type in constant pool"},
      {"CatchPastPool", "m()V", "Illegal constant pool index"},
      {"MissingClass", "m()V", "Cannot find class vf/NoSuchClass"},
      // Registers.
      {"RegisterUnset", "m(I)V", at("Accessing value from uninitialized register %ld", 1)},
      {"PairUnset", "m(I)V", at2("Accessing value from uninitialized register pair %ld/%ld", 0, 1)},
      {"PairWrong", "m(II)V", at2("Register pair %ld/%ld contains wrong type", 0, 1)},
      {"LoadAddress", "m()V", at("Cannot load return address from register %ld", 1)},
      {"RegisterWrong", "m(I)V", at("Register %ld contains wrong type", 0)},
      {"LoopBogus", "m(I)V", at("Register %ld contains wrong type", 3)},
      {"RetOfInt", "m(I)V", at("Register %ld contains wrong type", 0)},
      {"SubroutineStores", "m()V", at("Register %ld contains wrong type", 3)},
      // Constructors.
      {"NoSuper", "<init>(I)V", "Constructor must call super() or this()"},
      {"NoSuperThroughFinally", "<init>()V", "Constructor must call super() or this()"},
      {"HandlerAroundSuper", "<init>()V", "Constructor must call super() or this()"},
      {"HandlerAroundSuperIreturn", "<init>()V", "Cannot return normally"},
      {"HandlerAroundSuperFinally", "<init>()V", "Constructor must call super() or this()"},
      {"WrongInit", "m()V", "Call to wrong initialization method"},
      {"ThisCallsOtherInit", "<init>()V", "Call to wrong initialization method"},
      {"WantUninitialised", "m()V", "Expecting to find unitialized object on stack"},
      {"NewObjectUsed", "m()V", "Expecting to find object/array on stack"},
      // Operand types.
      {"TooManyArguments", "m()V", "Signature (" + manyInts + ")V has too many arguments"},
      {"EmptyPop", "m()V", "Unable to pop operand off an empty stack"},
      {"WantInt", "m()V", "Expecting to find integer on stack"},
      {"WantFloat", "m()V", "Expecting to find float on stack"},
      {"WantDouble", "m()V", "Expecting to find double on stack"},
      {"WantLong", "m()V", "Expecting to find long on stack"},
      {"WantReference", "m()V", "Expecting to find object/array on stack"},
      {"WantObject", "m()V", "Expecting to find object on stack"},
      {"WantArray", "m()V", "Expecting to find array on stack"},
      {"WantObjectArray", "m()V", "Expecting to find array of objects or arrays on stack"},
      {"WantBytes", "m()V", "Expecting to find array of bytes on stack"},
      {"WantChars", "m()V", "Expecting to find array of chars on stack"},
      {"WantDoubles", "m()V", "Expecting to find array of doubles on stack"},
      {"WantFloats", "m()V", "Expecting to find array of floats on stack"},
      {"WantInts", "m()V", "Expecting to find array of ints on stack"},
      {"WantLongs", "m()V", "Expecting to find array of longs on stack"},
      {"WantShorts", "m()V", "Expecting to find array of shorts on stack"},
      {"DupLong", "m()V", "Attempt to split long or double on the stack"},
      {"IntsIntoStringArrays", "m()V", "Incompatible types for storing into array of arrays or objects"},
      {"WrongReturn", "m()J", "Wrong return type in function"},
      {"ReturnInNonVoid", "m()I", "Wrong return type in function"},
      {"FieldOfOther", "m(Ljava/lang/String;)V", "Incompatible type for getting or setting field"},
      {"PutWrongType", "m(Ljava/lang/Object;)V", "Bad type in putfield/putstatic"},
      {"ThrowString", "m(Ljava/lang/String;)V", "Can only throw Throwable objects"},
      {"WrongReceiver", "m(Ljava/lang/Object;)V", "Incompatible object argument for function call"},
      {"WrongArgument", "m(Ljava/lang/String;Ljava/lang/Object;)V", "Incompatible argument to function"},
      {"vg/ProtectedFieldOfBase", "m(Lvf/ProtectedBase;)V", "Bad access to protected data"},
      {"vg/ProtectedCallOfBase", "m(Lvf/ProtectedBase;)V", "Bad access to protected data"},
      // Control flow and subroutines.
      {"StackTooLarge", "m()V", "Stack size too large"},
      {"FallOff", "m()V", "Falling off the end of the code"},
      {"JsrAtEnd", "m()V", "Falling off the end of the code"},
      {"HeightDiffers", "m(I)V", at2("Inconsistent stack height %ld != %ld", 1, 0)},
      {"TwoRets", "m(I)V", "Multiple returns to single jsr"},
      {"ReturnFromExited", "m()V", "Illegal return from subroutine"},
      {"RecursiveJsr", "m()V", "Recursive call to jsr entry"},
  };
  for (const Refusal &c : cases) {
    // A fixture such as vg/ProtectedFieldOfBase keeps its own package, because access to protected
    // members depends on the package.
    std::string name = std::strchr(c.fixture, '/') != nullptr ? c.fixture : std::string("vf/") + c.fixture;
    ClassHandle *cb = linkedClass(name);
    // A missing fixture ends the whole test, and the cases after it are not run.
    ASSERT_NE(cb, nullptr);
    auto [ok, printed] = verified(cb, c.codesOnly);
    EXPECT_FALSE(ok) << name;
    // The whole output must be this one block, so the verifier has to stop at the first fault and
    // report it once.
    EXPECT_EQ(printed, block(name, c.method, c.message)) << name;
    // A refused class must not carry the mark, or a later VerifyClass would accept it without
    // looking.
    EXPECT_EQ(unhand_class(cb)->flags & CCF_Verified, 0) << name;
  }
  // Every refusal above left a verification early, and each of those exits must also have taken
  // its count back.
  EXPECT_EQ(VerificationsInProgress(), 0);
}

TEST_F(LinkTest, AFieldWithInconsistentAccessIsReportedByName) {
  ClassHandle *cb = linkedClass("vf/FieldBits");
  ASSERT_NE(cb, nullptr);
  auto [ok, printed] = verified(cb);
  EXPECT_FALSE(ok);
  // A field is reported by its name alone, without a signature, unlike a method.
  EXPECT_EQ(printed, "# Verifier error vf/FieldBits.both: Inconsistent access bits.\n");
}

TEST_F(LinkTest, WellFormedCodeIsAccepted) {
  // Several entries sit just inside a limit whose other side is refused above: 65535 bytes of code
  // against 65536, Lookup999 against Lookup1000, and Anewarray254 against Anewarray255. A check
  // that is off by one fails in one of the two tests.
  const char *const cases[] = {
      "vf/Long65535",   "vf/Lookup999",         "vf/Anewarray254", "vf/Dup2Long",
      "vf/TwoCallers",  "vf/StringIntoObjects", "vf/NewObjectLoop", "vf/NonvirtualOutside",
      "vf/Accepted",    "vg/ProtectedFieldOfOwn", "vf/ProtectedBase", "vk/Flows",
      "vf/BigFlow",
  };
  for (const char *name : cases) {
    ClassHandle *cb = linkedClass(name);
    ASSERT_NE(cb, nullptr);
    auto [ok, printed] = verified(cb);
    EXPECT_TRUE(ok) << name;
    // Acceptance is silent, so any text counts as a failure even when the answer is true.
    EXPECT_EQ(printed, "") << name;
    // Success sets the mark, which lets later calls skip the work.
    EXPECT_NE(unhand_class(cb)->flags & CCF_Verified, 0) << name;
  }
}

TEST_F(LinkTest, AFailedClassStaysUnverifiedAndCanBeCheckedAgain) {
  ClassHandle *cb = linkedClass("vf/WantFloat");
  ASSERT_NE(cb, nullptr);
  const std::string report = block("vf/WantFloat", "m()V", "Expecting to find float on stack");
  // VerifyClass is called directly, because verified would clear the mark by hand and hide what
  // the verifier itself does with it. The second round must give the same report, so a failure is
  // neither remembered nor turned into acceptance.
  for (int round = 0; round < 2; ++round) {
    lt::TakeConsole();
    EXPECT_FALSE(VerifyClass(cb));
    EXPECT_EQ(lt::TakeConsole(), report);
    EXPECT_EQ(unhand_class(cb)->flags & CCF_Verified, 0);
  }
  // fadd becomes iadd: the same class now passes, and is not checked again.
  MethodBlock *m = lt::MethodNamed(cb, "m");
  ASSERT_NE(m, nullptr);
  // The patch below relies on where the instruction lies. This stops the test if the fixture's
  // code changes, before a wrong byte is overwritten.
  ASSERT_EQ(m->code[2], 0x62);
  // The loaded code is changed in place, so the next check reads the new opcode without loading
  // the class again.
  m->code[2] = 0x60;
  EXPECT_TRUE(VerifyClass(cb));
  // The faulty opcode is put back while the class is marked as verified. The next call still
  // answers true, which shows that it trusts the mark and does not read the code again.
  m->code[2] = 0x62;
  EXPECT_TRUE(VerifyClass(cb));
  // Neither the passing check nor the skipped one may print anything.
  EXPECT_EQ(lt::TakeConsole(), "");
}

TEST_F(LinkTest, AClassLoadersClassCallsNonvirtuallyOnlyIntoItsSuperclasses) {
  // Here the refusal comes from loading through a class loader, not from a direct VerifyClass
  // call: the result is null and a VerifyError is left pending.
  EXPECT_EQ(ClassLoaderFindClass(lt::Env(), lt::Loader(1), "lk/Nonvirtual", PR_TRUE), nullptr);
  EXPECT_EQ(lt::PendingClass(), "java/lang/VerifyError");
  // The console gets the same block as for a direct check, in addition to the exception.
  EXPECT_EQ(lt::TakeConsole(),
            block("lk/Nonvirtual", "m(Ljava/lang/String;)V", "Illegal use of nonvirtual function call"));
  // The same call from a class-path class passes (WellFormedCodeIsAccepted:
  // vf/NonvirtualOutside).
}

TEST_F(LinkTest, FinalClassesAndMethodsOfLinkedClassesAreRefused) {
  struct Case {
    const char *name, *message;
  } cases[] = {
      {"vf/OfFinal", "Class vf/OfFinal is subclass of final class vf/FinalBase"},
      {"vf/OverridesFinal", "Class vf/OverridesFinal overrides final method f.()V"},
  };
  for (const Case &c : cases) {
    // Linked (its method table made) without the verifier, then verified.
    verifyMode = 0;
    // With verifyMode at 0 the class can be linked although it breaks a final rule, so the check
    // under test meets a finished class.
    ClassHandle *cb = FindClassFromClass(lt::Env(), c.name, PR_TRUE, nullptr);
    // The mode goes back before the ASSERT below, which may leave the test, so a failed lookup
    // does not leave the verifier off for later tests.
    verifyMode = 1;
    ASSERT_NE(cb, nullptr) << c.name << " " << lt::PendingClass();
    auto [ok, printed] = verified(cb);
    EXPECT_FALSE(ok) << c.name;
    // A fault of the class as a whole has its own layout: the class name and a colon, then the
    // message on a second line, with no method named. That is why block is not used here.
    EXPECT_EQ(printed, std::string("# Verifier error ") + c.name + ":\n" + c.message + "\n");
  }
  // The counterpart that must pass, found with verifyMode back at 1. verified clears the mark, so
  // the rules are really applied here too.
  ClassHandle *below = FindClassFromClass(lt::Env(), "vf/BelowFinal", PR_TRUE, nullptr);
  ASSERT_NE(below, nullptr);
  EXPECT_TRUE(verified(below).first);
}

// Merging two types gives what is still known after two paths join. With assignment set, a is the
// value and b the target, and a result other than b means the value does not fit.
TEST_F(LinkTest, TypesMergeToWhatBothCanStandFor) {
  ClassHandle *cb = linkedClass("vf/Accepted");
  ASSERT_NE(cb, nullptr);
  struct Case {
    const char *a, *b;
    bool assignment;
    // An empty string is a successful answer meaning that the two types have nothing in common. It
    // is not an error.
    const char *merged; /* "" for none */
  } cases[] = {
      {"Ljava/lang/String;", "Ljava/lang/Integer;", false, "Ljava/lang/Object;"},
      {"[Ljava/lang/String;", "[Ljava/lang/Object;", false, "[Ljava/lang/Object;"},
      {"[I", "[F", false, "Ljava/lang/Object;"},
      {"I", "F", false, ""},
      {"I", "I", false, "I"},
      {"null", "Ljava/lang/String;", false, "Ljava/lang/String;"},
      {"[[I", "[Ljava/lang/Object;", false, "[Ljava/lang/Object;"},
      {"[[I", "[[F", false, "[Ljava/lang/Object;"},
      {"[[Ljava/lang/String;", "[Ljava/lang/String;", false, "[Ljava/lang/Object;"},
      {"Ljava/lang/StringIndexOutOfBoundsException;", "Ljava/lang/NegativeArraySizeException;", false,
       "Ljava/lang/RuntimeException;"},
      {"Ljava/lang/String;", "Ljava/lang/Cloneable;", false, "Ljava/lang/Object;"},
      // Assignments: the result is the target when the value fits it.
      {"Ljava/lang/String;", "Ljava/lang/Cloneable;", true, "Ljava/lang/Cloneable;"},
      {"[Ljava/lang/String;", "Ljava/lang/Cloneable;", true, "Ljava/lang/Object;"},
      {"Ljava/lang/Object;", "Ljava/lang/String;", true, "Ljava/lang/Object;"},
      {"Ljava/lang/IndexOutOfBoundsException;", "Ljava/lang/RuntimeException;", true,
       "Ljava/lang/RuntimeException;"},
      {"Ljava/lang/RuntimeException;", "Ljava/lang/IndexOutOfBoundsException;", true, "Ljava/lang/Object;"},
      {"[I", "[I", true, "[I"},
      {"[B", "[I", true, "Ljava/lang/Object;"},
  };
  for (const Case &c : cases) {
    // The buffer starts with a text that no case expects, so a call that reports success without
    // writing a result is noticed.
    char merged[64] = "unset";
    lt::TakeConsole();
    ASSERT_TRUE(VerifierMergeSignatures(cb, c.a, c.b, c.assignment, merged, sizeof merged))
        << c.a << " " << c.b << lt::TakeConsole();
    EXPECT_STREQ(merged, c.merged) << c.a << " " << c.b << " " << c.assignment;
  }
  char merged[64];
  // A class that can't be found makes the merge itself fail. The buffer is not read afterwards, so
  // it needs no starting value.
  EXPECT_FALSE(VerifierMergeSignatures(cb, "Lvf/NoSuchClass;", "Ljava/lang/String;", PR_FALSE, merged,
                                       sizeof merged));
  // No method is being checked at this point, so the report uses its wording for that state, names
  // the class the merge was asked for, and has no space after the colon.
  EXPECT_EQ(lt::TakeConsole(),
            "# Verifier error in uninitialized method of class vf/Accepted:Cannot find class vf/NoSuchClass\n");
}

}  // namespace

namespace {

// The probes: Java code (compiled against well-formed stubs) calling a
// class whose file was replaced by one the verifier refuses.  In mode 2
// the class-path class is verified and the call ends in VerifyError,
// which the probe catches; in mode 1 the same kind of class is called.
TEST_F(LinkTest, ProbesSeeVerifyErrorOnlyWhereTheModeVerifies) {
  // The default mode verifies a class-path class; with none (-noverify)
  // the refused code runs.
  ClassHandle *probe = FindClassFromClass(lt::Env(), "vk/ProbeRun", PR_TRUE, nullptr);
  ASSERT_NE(probe, nullptr) << lt::PendingClass() << " " << lt::PendingMessage();
  // Anything printed while the probe class was found is dropped, so the comparison below sees only
  // the report about vk/ProbeBad.
  lt::TakeConsole();
  // The refusal happens while Java code is running: the call into vk/ProbeBad makes the VM check
  // that class, and run returns normally after catching the error.
  EXPECT_EQ(execute_java_static_method(lt::Env(), probe, "run", "()I"), 2);
  // The probe caught the VerifyError, so nothing may be left pending for the caller.
  EXPECT_EQ(lt::PendingClass(), "");
  EXPECT_EQ(lt::TakeConsole(), block("vk/ProbeBad", "value()I", "Expecting to find float on stack"));
  // The mode is changed before runLax makes its call, because it decides whether the class called
  // there is checked.
  verifyMode = 0;
  EXPECT_EQ(execute_java_static_method(lt::Env(), probe, "runLax", "()I"), 1);
  // The default is put back at once, since verifyMode is global and later tests depend on it.
  verifyMode = 1;
  EXPECT_EQ(lt::PendingClass(), "");
  // With the mode at 0 there must be no report at all, which shows that the check was skipped and
  // not merely ignored.
  EXPECT_EQ(lt::TakeConsole(), "");
}

}  // namespace
