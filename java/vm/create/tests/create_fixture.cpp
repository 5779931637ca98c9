#include "create_fixture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "basert16/prclock.h"
#include "basert16/prhost.h"
#include "jvalloc.h"
#include "jvclass.h"
#include "link/jvlink.h"
#include "thread/jvcompiler.h"
#include "beanvm16/jvconsole.h"
#include "beanvm16/jvexcept.h"
#include "link/jvfind.h"
#include "beanvm16/jvinit.h"
#include "interp/jvinterp.h"
#include "sys/jvpath.h"
#include "beanvm16/jvstring.h"
#include "beanvm16/jvsys.h"
#include "cvtest/startvm.h"
#include "win16/module.h"
#include "cvtest/main.h"

namespace ct {
namespace {

const std::string kFixtures = std::string(CV_BINARY_DIR) + "/java/createfix";
constexpr char kChildFlag[] = "--start-up=";
// The caller's class path text: creation must copy it, never keep or free it.
char g_classPath[] = "C:\\lib.zip;C:\\fix.zip";
ExecEnv g_env;
int16 g_result = 1;
std::string g_console;

int32 consoleSink(FILE *, const char *format, va_list args) {
  char text[1024];
  const int n = std::vsnprintf(text, sizeof text, format, args);
  g_console += text;
  return n;
}

// What Java writes to System.err joins the console's text; System.out's
// bytes are not kept.
void javaConsoleSink(int32 handle, const char *bytes, int32 count) {
  if (handle == 2) g_console.append(bytes, static_cast<size_t>(count));
}

// The test compiler of the "compiler" start-up: it only has to start.
void testCompilerStart(void **) {}
const W16Export kTestCompiler[] = {{"java_lang_Compiler_start", reinterpret_cast<FARPROC>(testCompilerStart)},
                                   {nullptr, nullptr}};

void startRuntime() {
  cvtest_StartRuntime("creation tests");
  cvtest_UseRoot(kFixtures.c_str());
  SetConsoleOutputHook(consoleSink);
  sysSetJavaConsoleWriter(javaConsoleSink);
}

int16 create(char *classPath, bool debugging) { return cvtest_CreateVM(&g_env, classPath, debugging); }

std::string groupName() {
  if (mainThreadGroup == nullptr) return "-";
  return StringText(static_cast<Classjava_lang_ThreadGroup *>(mainThreadGroup->body)->name);
}

// The host's exit hook of the "exit" start-up: reports the status and
// ends the process.
void reportExit(int32 code) {
  std::printf("exit hook %d\n", code);
  std::fflush(stdout);
  std::_Exit(0);
}

// Runtime.exit(7) from Java, with the host's hook set; returns only when
// the hook was never called.
int exitThroughJava(int16 created) {
  if (created != 0) return 5;
  sysSetExitHook(reportExit);
  execute_java_static_method(&g_env, SystemClass("th/Threads"), "exit", "(I)V", 7);
  return 6;
}

// A child's start-up: the case names the class path and the settings.
int runChild(const std::string &startUpCase) {
  startRuntime();
  char normal[] = "C:\\lib.zip;C:\\fix.zip";
  char throwing[] = "C:\\throwing.zip;C:\\lib.zip;C:\\fix.zip";
  char noSystem[] = "C:\\nosystem.zip;C:\\fix.zip";
  char noThread[] = "C:\\nothread.zip;C:\\fix.zip";
  char noApplet[] = "C:\\noapplet.zip;C:\\fix.zip";
  int16 result;
  if (startUpCase == "normal") {
    result = create(normal, false);
  } else if (startUpCase == "null class path") {
    setCLASSPATH(rt_strdup(normal));
    result = create(nullptr, false);
  } else if (startUpCase == "debugging") {
    result = create(normal, true);
  } else if (startUpCase == "compiler" || startUpCase == "debugging with a compiler") {
    if (!w16_RegisterModule("testjit", kTestCompiler) || !sysLoadLibrary("testjit")) return 3;
    result = create(normal, startUpCase != "compiler");
  } else if (startUpCase == "throwing") {
    result = create(throwing, false);
  } else if (startUpCase == "no System") {
    result = create(noSystem, false);
  } else if (startUpCase == "no Thread") {
    result = create(noThread, false);
  } else if (startUpCase == "no AppletThreadGroup") {
    result = create(noApplet, false);
  } else if (startUpCase == "exit") {
    return exitThroughJava(create(normal, false));
  } else {
    return 4;
  }
  const std::string pending = exceptionOccurred(&g_env) ? PendingClass(&g_env) : "-";
  std::string console = g_console.substr(0, g_console.find('\n'));
  std::printf("result=%d inlining=%d compiler=%d pending=%s group=%s console=%s\n", result,
              jv_InliningSwitch, DidCompilerInitialize(), pending.c_str(), groupName().c_str(),
              console.c_str());
  std::fflush(stdout);
  return 0;
}

}  // namespace

ExecEnv *Env() { return &g_env; }
int16 CreationResult() { return g_result; }
const char *CallersClassPath() { return g_classPath; }
std::string CreationConsole() { return g_console; }

std::string StartUpInChild(const std::string &startUpCase) { return jt::OutputOfChild(kChildFlag + startUpCase); }

sys_thread_t *MakeJavaThread(JavaThreadBody body, HObject **object) {
  *object = ObjectAlloc(SystemClass("java/lang/Thread"));
  if (*object == nullptr) return nullptr;
  auto *ee = static_cast<ExecEnv *>(rt_calloc(1, sizeof(ExecEnv)));
  InitializeExecEnv(ee, *object);
  sys_thread_t *t = nullptr;
  EXPECT_EQ(sysThreadCreate(0, PR_FALSE, body, &t, *object), 0);
  return t;
}

void Settle(uint32 millis) { PR_Sleep(int64{millis} * 1000); }

}  // namespace ct

using namespace ct;

// The VM is created here, below every test frame, so that the collector's
// stack scan covers the objects the tests hold.
int main(int argc, char **argv) {
  if (argc == 2 && std::strncmp(argv[1], kChildFlag, sizeof kChildFlag - 1) == 0)
    return runChild(argv[1] + sizeof kChildFlag - 1);
  ::testing::InitGoogleTest(&argc, argv);
  if (cvtest_EachCaseAlone()) return cvtest_RunEachCaseAlone(argv[0]);
  startRuntime();
  g_result = create(g_classPath, false);
  return RUN_ALL_TESTS();
}
