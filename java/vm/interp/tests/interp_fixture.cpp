/*
 * Starts the runtime and VM at most once per process, runs static Java methods in it by name, and
 * turns what a run leaves in the shared ExecEnv into an Outcome. Call looks up the class and
 * method, lays out the argument words, goes in through callIn, and reads a pending exception
 * before clearing it, so one call's exception does not reach the next. The natives and the stack
 * check at the end are called back from the running interpreter.
 */
#include "interp_fixture.h"
#include "interp_natives.h"
#include "jvtest_common.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "basert16/prgc.h"
#include "basert16/prhost.h"
#include "basert16/prlink.h"
#include "basert16/prthread.h"
#include "jvalloc.h"
#include "sys/jvbinclass.h"
#include "beanvm16/jvcallin.h"
#include "jvclass.h"
#include "beanvm16/jvexcept.h"
#include "link/jvfind.h"
#include "interp/jvinterp.h"
#include "link/jvlink.h"
#include "beanvm16/jvnative.h"
#include "sys/jvpath.h"
#include "beanvm16/jvstring.h"
#include "jvutf.h"
#include "cvtest/startvm.h"
#include "cvtest/main.h"

extern const PRStaticSymbol interpNatives[];

namespace it {
namespace {

const std::string kFixtures = std::string(CV_BINARY_DIR) + "/java/interpfix";
ExecEnv g_env;
bool g_nativeStackRoom = true;
int g_nativeStackChecks = 0;

}  // namespace

// Both main and each test's SetUp come here; the static flag makes the later calls return at once,
// since a process holds one VM.
void Start() {
  static bool started = false;
  if (started) return;
  started = true;
  cvtest_StartRuntime("interpreter tests");
  cvtest_UseRoot(kFixtures.c_str());
  // The VM as a host creates it, and the tests' natives beside its own.
  char path[] = "C:\\lib.zip;C:\\fix.zip";
  cvtest_Require(cvtest_CreateVM(&g_env, path) == 0, "InitializeJavaVM");
  // The generated code holds what the verifier refuses on purpose (a
  // breakpoint, undefined opcodes): the interpreter runs it trusted, as
  // under -noverify.
  verifyMode = 0;
  PR_LoadStaticLibrary("TESTNATV", interpNatives);
}

ExecEnv *Env() { return &g_env; }
bool &NativeStackRoom() { return g_nativeStackRoom; }
int &NativeStackChecks() { return g_nativeStackChecks; }

void InterpTest::SetUp() {
  Start();
  exceptionClear(Env());
  g_nativeStackRoom = true;
}

// A failed lookup is recorded without stopping the test and null is returned, so callers must
// accept null; Method does so quietly because the failure is already reported.
ClassHandle *Class(const char *name) {
  ClassHandle *cb = FindClassFromClass(Env(), name, PR_TRUE, nullptr);
  EXPECT_NE(cb, nullptr) << name << ": " << PendingClass() << " " << PendingMessage();
  return cb;
}

// Searches the class's own method table, not its superclasses, and compares the signature as well
// as the name because overloads share a name.
MethodBlock *Method(ClassHandle *cb, const char *name, const char *signature) {
  if (cb == nullptr) return nullptr;
  ClassBlock *c = unhand_class(cb);
  for (uint16 i = 0; i < c->methods_count; ++i) {
    MethodBlock *mb = &c->methods[i];
    if (std::strcmp(mb->fb.name, name) == 0 && std::strcmp(mb->fb.signature, signature) == 0) return mb;
  }
  ADD_FAILURE() << c->name << "." << name << signature << " not found";
  return nullptr;
}

// Gives the name with slashes, as in java/lang/ArithmeticException. An exception that is pending
// without an object still gives a non-empty text, so it can't be mistaken for none.
std::string PendingClass() {
  if (!exceptionOccurred(Env())) return "";
  HObject *e = Env()->exception;
  if (e == nullptr) return "(no object)";
  return unhand_class(reinterpret_cast<MethodTable *>(e->methods)->classdescriptor)->name;
}

// An exception without a message and no exception both give "", so PendingClass must be asked to
// tell them apart.
std::string PendingMessage() {
  if (!exceptionOccurred(Env()) || Env()->exception == nullptr) return "";
  auto *t = static_cast<Classjava_lang_Throwable *>(Env()->exception->body);
  if (t->detailMessage == nullptr) return "";
  char *text = allocCString(t->detailMessage);
  std::string s = text != nullptr ? text : "";
  rt_free(text);
  return s;
}

std::ostream &operator<<(std::ostream &out, const Outcome &o) {
  if (o.returned) return out << "returned " << static_cast<int32>(o.low) << " (high word " << o.high << ")";
  return out << "raised " << o.error << " \"" << o.message << "\"";
}

// The bytes are copied, so a later rewrite of the method leaves the returned vector as it was.
std::vector<uint8> Code(MethodBlock *mb) { return std::vector<uint8>(mb->code, mb->code + mb->code_length); }

namespace {

// A call in through the library's worker, every argument word passed on
// as a variable argument (the worker takes only what the signature names).
int32 callIn(ClassHandle *cb, const char *name, const char *signature, CallInSecondWord *second, ...) {
  va_list args;
  va_start(args, second);
  const int32 result =
      do_execute_java_method_vararg(Env(), cb, name, signature, nullptr, PR_TRUE, args, second, PR_FALSE);
  va_end(args);
  return result;
}

// The argument words as a variable argument list holds them: a float
// promoted to a double.
std::vector<uint32> promoted(const char *signature, const std::vector<uint32> &args) {
  std::vector<uint32> words;
  size_t at = 0;
  for (const char *p = signature + 1; *p != ')' && at < args.size(); ++p) {
    // Example: 1.0f comes in as 0x3F800000 and leaves as the two words 0 and 0x3FF00000 of the
    // double 1.0.
    if (*p == 'F') {
      float f;
      std::memcpy(&f, &args[at++], 4);
      const double d = f;
      uint32 two[2];
      std::memcpy(two, &d, 8);
      words.insert(words.end(), two, two + 2);
      continue;
    }
    // The width is read before the brackets are skipped: "[J" is a reference of one word, while
    // "J" alone takes two.
    const int n = (*p == 'J' || *p == 'D') ? 2 : 1;
    while (*p == '[') ++p;
    // Jumps to the semicolon so that letters inside a class name are not read as further argument
    // types.
    if (*p == 'L') p = std::strchr(p, ';');
    words.insert(words.end(), args.begin() + static_cast<long>(at), args.begin() + static_cast<long>(at + n));
    at += static_cast<size_t>(n);
  }
  return words;
}

}  // namespace

Outcome Call(const char *cls, const char *name, const char *signature, const std::vector<uint32> &args) {
  Outcome outcome;
  ClassHandle *cb = Class(cls);
  if (cb == nullptr || Method(cb, name, signature) == nullptr) return outcome;
  std::vector<uint32> w = promoted(signature, args);
  // callIn is handed exactly eight words; unused ones are zero, and the promoted arguments must
  // fit in eight.
  w.resize(8);
  CallInSecondWord second{};
  const auto result = static_cast<uint32>(
      callIn(cb, name, signature, &second, w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]));
  outcome.returned = !exceptionOccurred(Env());
  const char *r = std::strchr(signature, ')') + 1;
  if (*r == 'J' || *r == 'D') {
    // For a long or double the function result is the high word and the low word comes back
    // through second.
    outcome.low = second.word;
    outcome.high = result;
  } else {
    outcome.low = result;
  }
  if (!outcome.returned) {
    outcome.error = PendingClass();
    outcome.message = PendingMessage();
    exceptionClear(Env());
  }
  return outcome;
}

}  // namespace it

using namespace it;

// The value is returned even when an exception was raised; the caller has to look at the pending
// exception first.
extern "C" int32 it_Natives_fail(void *, int32 k) {
  if (k > 0) SignalError(EE(), "java/lang/ArithmeticException", "from a native");
  return k;
}

extern "C" void it_Natives_askYield(void *) { EE()->exceptionKind = -1; }

// The native stack check answers as the test says.

extern "C" int32 sysThreadCheckStack(void) {
  ++g_nativeStackChecks;
  return g_nativeStackRoom ? 1 : 0;
}

// The runtime starts here, below every test frame, so that the collector's
// stack scan covers the objects the tests hold.
int main(int argc, char **argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (cvtest_EachCaseAlone()) return cvtest_RunEachCaseAlone(argv[0]);
  it::Start();
  return RUN_ALL_TESTS();
}
