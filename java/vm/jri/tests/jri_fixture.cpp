// The JRI test program's start: main creates the VM through JRI_NewRuntime
// as a host does, below every test frame (so that the collector's stack
// scan covers what the tests hold), and makes JRITEST a module of the
// registry.  With --jri=CASE it is a child that tries one creation or
// disposal that must run in a process of its own and prints one line.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "basert16/prclock.h"
#include "basert16/prthread.h"
#include "beanvm16/jvconsole.h"
#include "beanvm16/jvinvoke.h"
#include "link/jvlink.h"
#include "sys/jvpath.h"
#include "beanvm16/jvsys.h"
#include "beanvm16/jvthread.h"
#include "cvtest/startup.h"
#include "jri_fixture.h"
#include "cvtest/main.h"

namespace {

const std::string kFixtures = std::string(CV_BINARY_DIR) + "/java/jrifix";
constexpr char kChildFlag[] = "--jri=";
std::string g_console;
JRIRuntimeInstance *g_runtime = nullptr;

int32 captureConsole(FILE *, const char *format, va_list args) {
  char line[512];
  const int n = std::vsnprintf(line, sizeof line, format, args);
  g_console += line;
  return n;
}

void startRuntime() {
  cvtest_StartRuntime("JRI tests");
  cvtest_UseRoot(kFixtures.c_str());
  // The host's class path setting, which the JRI's record does not hold.
  setCLASSPATH(rt_strdup("C:\\jri.zip;C:\\lib.zip"));
}

JRIRuntimeInitArgs record(uint16_t major, uint16_t minor) {
  JRIRuntimeInitArgs args{};
  args.majorVersion = major;
  args.minorVersion = minor;
  args.initialHeapSize = 16 << 20;
  args.maxHeapSize = 32 << 20;
  args.verifyMode = 1;
  return args;
}

JRIRuntimeInstance *newRuntime(uint16_t major = 1, uint16_t minor = 0) {
  JRIRuntimeInitArgs args = record(major, minor);
  return JRI_NewRuntime(&args);
}

const char *made(const void *p) { return p != nullptr ? "made" : "null"; }

jint createThroughJni() {
  JavaVMInitArgs args;
  JNI_GetDefaultJavaVMInitArgs(&args);
  args.minHeapSize = 16 << 20;
  args.vfprintf = captureConsole;
  JavaVM *vm = nullptr;
  JNIEnv *env = nullptr;
  return JNI_CreateJavaVM(&vm, &env, &args);
}

// A runtime thread without Java identity asks for an environment.
JRIEnv *g_childEnv = reinterpret_cast<JRIEnv *>(1);
bool g_childBound = true;
bool g_childDone = false;
void askForEnv(void *, void *) {
  g_childEnv = (*g_runtime)->NewEnv(g_runtime, PR_CurrentThread());
  g_childBound = sysThreadGetJavaThread(PR_CurrentThread()) != nullptr || JRI_GetCurrentEnv() != nullptr;
  g_childDone = true;
}
JRIEnv *envOfNewThread() {
  g_childDone = false;
  PRThread *t = PR_CreateThread("native", 10, 0);
  PR_Start(t, askForEnv, nullptr, nullptr);
  for (int i = 0; i < 100 && !g_childDone; ++i) PR_Sleep(int64{100} * 1000);
  return g_childEnv;
}

// Thread.init fails when the "main" group cannot take the thread: its
// thread array is swapped for a String array with room.
std::string failedInit() {
  g_runtime = newRuntime();
  JRIEnv *env = reinterpret_cast<JRIEnv *>(Env());
  jref group = reinterpret_cast<jref>(mainThreadGroup);
  jref groupClass = (*env)->GetObjectClass(env, 0, group);
  const JRIFieldID threads = (*env)->GetFieldID(env, 0, groupClass, "threads", "[Ljava/lang/Thread;");
  const JRIFieldID count = (*env)->GetFieldID(env, 0, groupClass, "nthreads", "I");
  jref strings = (*env)->NewObjectArray(env, 0, (*env)->GetFieldInt(env, 0, group, count) + 1,
                                        (*env)->FindClass(env, 0, "java/lang/String"), nullptr);
  (*env)->SetField(env, 0, group, threads, strings);
  JRIEnv *got = envOfNewThread();
  return std::string("env=") + made(got) + " bound=" + (g_childBound ? "yes" : "no");
}

std::string runChild(const std::string &which) {
  startRuntime();
  if (which == "other version") {
    const char *first = made(newRuntime(1, 1));
    const char *second = made(newRuntime(2, 0));
    return std::string("1.1=") + first + " 2.0=" + second + " 1.0=" + made(newRuntime());
  }
  if (which == "after jni") {
    const jint created = createThroughJni();
    const char *first = made(newRuntime());
    return "jni=" + std::to_string(created) + " jri=" + first + " again=" + made(newRuntime());
  }
  if (which == "no library") {
    char *empty = static_cast<char *>(rt_malloc(1));
    empty[0] = '\0';
    setCLASSPATH(empty);
    const char *first = made(newRuntime());
    return std::string("jri=") + first + " again=" + made(newRuntime()) + " jni=" + std::to_string(createThroughJni());
  }
  if (which == "disposed") {
    g_runtime = newRuntime();
    const jbool disposed = (*g_runtime)->DisposeRuntime(g_runtime);
    jsize count = -1;
    JNI_GetCreatedJavaVMs(nullptr, 0, &count);
    return "dispose=" + std::to_string(disposed) + " jri=" + made(newRuntime()) +
           " env=" + made((*g_runtime)->NewEnv(g_runtime, PR_CurrentThread())) +
           " count=" + std::to_string(count) + " jni=" + std::to_string(createThroughJni());
  }
  if (which == "failed init") return failedInit();
  // The record's verify mode, taken as the invocation interface takes it.
  if (which == "verify 0" || which == "verify 3") {
    JRIRuntimeInitArgs args = record(1, 0);
    args.verifyMode = static_cast<int16_t>(which.back() - '0');
    const char *result = made(JRI_NewRuntime(&args));
    return std::string("jri=") + result + " verify=" + std::to_string(verifyMode);
  }
  return "unknown case " + which;
}

}  // namespace

JRIRuntimeInstance *Runtime() { return g_runtime; }
std::string &Console() { return g_console; }

int main(int argc, char **argv) {
  if (argc == 2 && std::strncmp(argv[1], kChildFlag, sizeof kChildFlag - 1) == 0) {
    std::printf("%s\n", runChild(argv[1] + sizeof kChildFlag - 1).c_str());
    return 0;
  }
  ::testing::InitGoogleTest(&argc, argv);
  if (cvtest_EachCaseAlone()) return cvtest_RunEachCaseAlone(argv[0]);
  startRuntime();
  g_runtime = newRuntime();
  if (g_runtime == nullptr) {
    std::fprintf(stderr, "JRI tests: the runtime was not made\n");
    return 2;
  }
  SetConsoleOutputHook(captureConsole);
  if (!w16_RegisterModule("jritest", kJriTestExports) || PR_LoadLibrary("JRITEST") == nullptr) {
    std::fprintf(stderr, "JRI tests: JRITEST is not loadable\n");
    return 2;
  }
  return RUN_ALL_TESTS();
}
