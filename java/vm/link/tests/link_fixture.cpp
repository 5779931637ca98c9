/*
 * Brings up one VM per process for the link tests and gives them class lookup, the text of pending
 * exceptions and searches in a class's tables. main() calls Start(), which creates the VM, sets
 * the hooks and builds the two loaders; the other helpers rely on that having happened. Java code
 * reports back through the natives at the end, which append to lists here that the tests read.
 * Console text and those lists are shared by the whole process, so Clear() empties them between
 * tests.
 */
#include "link_fixture.h"
#include "jvtest_common.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "basert16/prgc.h"
#include "basert16/prhost.h"
#include "basert16/prlink.h"
#include "basert16/prthread.h"
#include "jvalloc.h"
#include "sys/jvbinclass.h"
#include "jvclass.h"
#include "beanvm16/jvconsole.h"
#include "thread/jvcompiler.h"
#include "beanvm16/jvexcept.h"
#include "link/jvfind.h"
#include "link/jvlink.h"
#include "beanvm16/jvnative.h"
#include "sys/jvpath.h"
#include "jvpool.h"
#include "beanvm16/jvstring.h"
#include "jvutf.h"
#include "cvtest/startvm.h"
#include "cvtest/main.h"

extern const PRStaticSymbol shapesTable[];

namespace lt {
namespace {

const std::string kFixtures = std::string(CV_BINARY_DIR) + "/java/linkfix";
// The environment cvtest_CreateVM fills; the lookups and exception helpers all work on it.
ExecEnv g_env;
// Null until Start() builds them, and reported to the collector by markRoots.
HObject *g_loaders[2];  // the test class loaders (lk/TestLoader)
// Clear() empties the last two; g_initialised keeps growing for the life of the process.
std::vector<std::string> g_initialised, g_printed, g_called;
std::string g_console;

int32 captureConsole(FILE *, const char *format, va_list args) {
  // A single message longer than 4095 bytes is cut to that length.
  char text[4096];
  std::vsnprintf(text, sizeof text, format, args);
  g_console += text;
  return 0;
}

// A file that cannot be opened gives an empty string, which callers take as "no such class file".
std::string readHostClass(const char *name) {
  std::ifstream in(kFixtures + "/ldr/" + name + ".class", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Told of each class whose static initialiser ran, just before its code
// is freed.
void recordInitialised(ClassBlock *c) {
  // The name is copied into the string, so the record does not depend on the class staying loaded.
  g_initialised.push_back(std::string(c->name) + ((c->flags & CCF_Verified) ? " verified" : " unverified"));
}

// Registered before the loaders exist, so a collection during Start() can meet null entries.
void markRoots(void *) {
  for (HObject *loader : g_loaders)
    if (loader != nullptr) PR_GetGCInfo()->rootPointer(loader);
}

}  // namespace

void Start() {
  // Every test's SetUp() calls Start(); only the first call does the work.
  static bool started = false;
  if (started) return;
  started = true;
  cvtest_StartRuntime("link tests");
  cvtest_UseRoot(kFixtures.c_str());
  char path[] = "C:\\lib.zip;C:\\fix.zip";
  cvtest_Require(cvtest_CreateVM(&g_env, path) == 0, "InitializeJavaVM");
  PR_RegisterRootFinder(markRoots, "link test loaders", nullptr);
  SetConsoleOutputHook(captureConsole);
  // The tests' natives beside the VM's.
  PR_LoadStaticLibrary("TESTNATV", shapesTable);
  // Set before the loaders are built, so initialisers that run on their behalf are recorded as
  // well.
  compilerHooks.classRelease = recordInitialised;
  for (HObject *&loader : g_loaders) {
    loader = execute_java_constructor(&g_env, "lk/TestLoader", nullptr, "()");
    cvtest_Require(loader != nullptr, "lk/TestLoader");
  }
}

ExecEnv *Env() { return &g_env; }
std::string LoaderClassBytes(const char *name) { return readHostClass(name); }

// `which` counts from 1 and must be 1 or 2.
HObject *Loader(int which) { return g_loaders[which - 1]; }

ClassHandle *System(const char *name, bool resolve) {
  ClassHandle *cb = FindClassFromClass(Env(), name, resolve ? PR_TRUE : PR_FALSE, nullptr);
  // EXPECT only marks the test as failed; the null handle still goes back to the caller, and the
  // exception stays pending.
  EXPECT_NE(cb, nullptr) << name << ": " << PendingClass() << " " << PendingMessage();
  return cb;
}

ClassHandle *OfLoader(const char *name, bool resolve, int which) {
  ClassHandle *cb = ClassLoaderFindClass(Env(), Loader(which), name, resolve ? PR_TRUE : PR_FALSE);
  EXPECT_NE(cb, nullptr) << name << ": " << PendingClass() << " " << PendingMessage();
  return cb;
}

// "(no object)" keeps an exception that is flagged but has no object apart from none at all.
std::string PendingClass() {
  if (!exceptionOccurred(Env())) return "";
  HObject *e = Env()->exception;
  if (e == nullptr) return "(no object)";
  return unhand_class(reinterpret_cast<MethodTable *>(e->methods)->classdescriptor)->name;
}

std::string PendingMessage() {
  if (!exceptionOccurred(Env()) || Env()->exception == nullptr) return "";
  auto *t = static_cast<Classjava_lang_Throwable *>(Env()->exception->body);
  if (t->detailMessage == nullptr) return "";
  // The C copy is owned here: its text moves into the string before it is freed.
  char *text = allocCString(t->detailMessage);
  std::string s = text != nullptr ? text : "";
  rt_free(text);
  return s;
}

void Clear() {
  exceptionClear(Env());
  g_console.clear();
  g_printed.clear();
  g_called.clear();
}

std::vector<std::string> &Initialised() { return g_initialised; }
std::vector<std::string> &Printed() { return g_printed; }
std::string TakeConsole() {
  std::string text;
  text.swap(g_console);
  return text;
}
std::vector<std::string> &Called() { return g_called; }

// Console text goes to the same buffer as the fixture's own hook, so earlier text is dropped here.
// Captures that overlap must end in reverse order, since each puts back the hook it found.
ConsoleCapture::ConsoleCapture() : previous_(SetConsoleOutputHook(captureConsole)) { g_console.clear(); }
ConsoleCapture::~ConsoleCapture() { SetConsoleOutputHook(previous_); }
std::string ConsoleCapture::Take() { return TakeConsole(); }

// Finds a member reference by following its indexes. An entry 0x0005000C names class entry 5 and
// name-and-type entry 12; if entry 12 holds 0x00070008, the member's name is the text at entry 7.
uint32 PoolIndexOf(ClassHandle *cb, int tag, const char *member) {
  ClassBlock *c = unhand_class(cb);
  cp_item *pool = c->constantpool;
  const uint8 *tags = ConstantPoolTags(pool);
  for (uint32 i = 1; i < c->constantpool_count; ++i) {
    // A resolved entry no longer holds the two indexes, so it is passed over: look a reference up
    // before running code that resolves it.
    if ((tags[i] & ~CONSTANT_POOL_ENTRY_RESOLVED) != tag || (tags[i] & CONSTANT_POOL_ENTRY_RESOLVED)) continue;
    const uint32 natIndex = pool[i].u & 0xFFFF, nat = pool[natIndex].u;
    // A resolved name-and-type entry holds an identifier number instead, which IDToName turns back
    // into the name.
    const bool hashed = (tags[natIndex] & CONSTANT_POOL_ENTRY_RESOLVED) != 0;
    if (std::strcmp(hashed ? IDToName(nat) : pool[nat >> 16].utf8, member) == 0) return i;
  }
  return 0;
}

// Entries for which no class name comes back are skipped. The search starts at 1, which leaves 0
// free to mean "none".
uint32 ClassEntryOf(ClassHandle *cb, const char *name) {
  ClassBlock *c = unhand_class(cb);
  for (uint32 i = 1; i < c->constantpool_count; ++i) {
    const char *n = ConstantPoolClassName(c->constantpool, i);
    if (n != nullptr && std::strcmp(n, name) == 0) return i;
  }
  return 0;
}

// Searches only the class's own table and returns the first match, so overloads are not told apart
// and inherited methods are not found.
MethodBlock *MethodNamed(ClassHandle *cb, const char *name) {
  ClassBlock *c = unhand_class(cb);
  for (uint16 i = 0; i < c->methods_count; ++i)
    if (std::strcmp(c->methods[i].fb.name, name) == 0) return &c->methods[i];
  return nullptr;
}

// Likewise limited to the fields the class itself declares.
FieldBlock *FieldNamed(ClassHandle *cb, const char *name) {
  ClassBlock *c = unhand_class(cb);
  for (uint16 i = 0; i < c->fields_count; ++i)
    if (std::strcmp(c->fields[i].name, name) == 0) return &c->fields[i];
  return nullptr;
}

}  // namespace lt

using namespace lt;

// What lk/TestLoader reads of the tests: the classes it defined and the
// loader-only class files.
extern "C" ClassHandle *lk_TestLoader_findLoaded(HObject *loader, HObject *name) {
  return FindLoadedClass(jt::StringText(name).c_str(), loader);
}

extern "C" HArray *lk_TestLoader_bytesOf(void *, HObject *name) {
  const std::string bytes = readHostClass(jt::StringText(name).c_str());
  // Java code gets null, not an empty array, when there is no such file.
  return bytes.empty() ? nullptr : makeJavaByteArray(bytes.data(), static_cast<int32>(bytes.size()));
}


// What Java code of the tests hands back (the natives of lk/Lines).
extern "C" void lk_Lines_printed(void *, HArray *line) { g_printed.push_back(jt::CharsText(line)); }
extern "C" void lk_Lines_called(void *, HObject *method) {
  char *text = allocCString(method);
  g_called.push_back(text != nullptr ? text : "");
  rt_free(text);
}

// The runtime starts here, below every test frame, so that the collector's
// stack scan covers the objects the tests hold.
int main(int argc, char **argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // In this mode main() returns before Start(), so no VM is created in this process.
  if (cvtest_EachCaseAlone()) return cvtest_RunEachCaseAlone(argv[0]);
  lt::Start();
  return RUN_ALL_TESTS();
}
