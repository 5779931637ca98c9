// The JNI invocation interface on a VM this program creates as a host
// does (main below): the defaults, the one-VM rule, GetJavaVM, attaching
// and detaching runtime threads, and the creations and destructions that
// run in a child process.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "basert16/prclock.h"
#include "basert16/prhost.h"
#include "basert16/prthread.h"
#include "beanvm16/jvexec.h"
#include "beanvm16/jvinit.h"
#include "beanvm16/jvinvoke.h"
#include "jni/jvjnienv.h"
#include "beanvm16/jvlaunch.h"
#include "link/jvlink.h"
#include "beanvm16/jvthread.h"
#include "cvtest/startup.h"
#include "jvtest_common.h"
#include "win16/dosfile.h"
#include "cvtest/main.h"

namespace {

const std::string kFixtures = std::string(CV_BINARY_DIR) + "/java/launchfix";
// main hands on the text after either prefix. The prefix and its value travel as one argument,
// which is why main tests for argc == 2.
constexpr char kChildFlag[] = "--invocation=";
constexpr char kLaunchFlag[] = "--launch=";
char g_classPath[] = "C:\\thread.zip;C:\\lib.zip";
// The library behind a Thread without the constructor attaching runs.
char g_noConstructorPath[] = "C:\\nogroup.zip;C:\\lib.zip";
JavaVM *g_vm = nullptr;
JNIEnv *g_env = nullptr;
// Stays -1 until main stores what create returned, so a process that never reached the creation
// does not look like a success.
jint g_created = -1;

int32 quietConsole(FILE *, const char *, va_list) { return 0; }

void startRuntime() {
  cvtest_StartRuntime("invocation tests");
  cvtest_UseRoot(kFixtures.c_str());
}

// Fills in the class path only when the caller left it null, so a child can choose its own
// beforehand; the heap size (16 << 20, or 16,777,216 bytes) and the silent console hook replace
// whatever the record held.
jint create(JavaVMInitArgs *args) {
  if (args->classpath == nullptr) args->classpath = g_classPath;
  args->minHeapSize = 16 << 20;
  args->vfprintf = quietConsole;
  return JNI_CreateJavaVM(&g_vm, &g_env, args);
}

// Reads the slot straight from the class's field table, taking the first field of that name
// without comparing signatures. An unknown name records a test failure and gives -1, and the
// calling test goes on.
int32 staticInt(const char *className, const char *field) {
  ClassBlock *cb = unhand_class(jt::SystemClass(className));
  for (uint16 i = 0; i < cb->fields_count; ++i)
    if (std::strcmp(cb->fields[i].name, field) == 0) return cb->fields[i].u.value;
  ADD_FAILURE() << "no field " << field;
  return -1;
}

// Two attaches of a runtime thread when Thread has no constructor to run.
jint g_attaches[2] = {-99, -99};
// Does not detach between the two calls, so the second starts from whatever the first left. The
// last entry is written last, which lets runChild poll g_attaches[1] alone to know that both are
// in.
void attachTwiceBody(void *, void *) {
  for (jint &result : g_attaches) {
    JNIEnv *env = nullptr;
    result = g_vm->functions->AttachCurrentThread(g_vm, &env, nullptr);
  }
}

// A child's creation or destruction: one line of what the interface says
// afterwards.
int runChild(const std::string &which) {
  startRuntime();
  JavaVMInitArgs args;
  JNI_GetDefaultJavaVMInitArgs(&args);
  // The settings must be in the record before create reads it. Names without a branch here,
  // "defaults" and "destroyed", create the VM from the untouched defaults.
  if (which == "stack 999") args.javaStackSize = 999;
  else if (which == "stack 1000") args.javaStackSize = 1000;
  else if (which == "verify 3") args.verifyMode = 3;
  else if (which == "verify 0") args.verifyMode = 0;
  else if (which == "no library") g_classPath[0] = '\0';
  else if (which == "no constructor") args.classpath = g_noConstructorPath;
  const jint result = create(&args);
  // Prints the VM's own globals and not the record, so a refused setting shows: with 999 asked
  // for, the line still says stack=409600.
  std::string line = "created=" + std::to_string(result) + " stack=" + std::to_string(JavaStackSize) +
                     " verify=" + std::to_string(verifyMode);
  if (which == "destroyed") {
    JNIEnv *env = g_env;
    JavaVM *vm = g_vm;
    // Replaces the creation report. Each call has a statement of its own, which fixes the order:
    // the second destruction, the queries, the attach and the creation all run against a VM
    // already destroyed.
    line = "destroy=" + std::to_string(vm->functions->DestroyJavaVM(vm));
    line += " again=" + std::to_string(vm->functions->DestroyJavaVM(vm));
    jsize count = -1;
    JNI_GetCreatedJavaVMs(nullptr, 0, &count);
    line += " count=" + std::to_string(count);
    JavaVM *got = nullptr;
    line += " getvm=" + std::to_string((*env)->GetJavaVM(env, &got));
    JNIEnv *attached = nullptr;
    line += " attach=" + std::to_string(vm->functions->AttachCurrentThread(vm, &attached, nullptr));
    JavaVM *second = nullptr;
    JNIEnv *secondEnv = nullptr;
    line += " create=" + std::to_string(JNI_CreateJavaVM(&second, &secondEnv, &args));
  } else if (which == "no constructor") {
    PRThread *t = PR_CreateThread("native", 10, 0);
    PR_Start(t, attachTwiceBody, nullptr, nullptr);
    // Gives up after 50 sleeps. A thread that never finished leaves -99 in the line, which cannot
    // match the expected text, so the parent's test fails instead of hanging.
    for (int i = 0; i < 50 && g_attaches[1] == -99; ++i) PR_Sleep(int64{200} * 1000);
    line = "attach=" + std::to_string(g_attaches[0]) + " again=" + std::to_string(g_attaches[1]);
  } else if (which == "no library") {
    // Either pointer being non-null is enough for "set"; "null" needs both to be null after the
    // failed creation.
    line += std::string(" outputs=") + (g_vm == nullptr && g_env == nullptr ? "null" : "set");
    JavaVM *vm = nullptr;
    JNIEnv *env = nullptr;
    line += " again=" + std::to_string(JNI_CreateJavaVM(&vm, &env, &args));
  }
  std::printf("%s\n", line.c_str());
  return 0;
}

// Ignores the first argument, so all Java output handed to this writer lands on the child's
// stdout. The length comes from count, so the bytes need no terminating zero.
void writeJavaOutput(int32, const char *bytes, int32 count) { std::fwrite(bytes, 1, static_cast<size_t>(count), stdout); }

// A child that runs the launcher on the arguments (separated by '|'),
// then prints its status.
int runLauncher(const std::string &joined) {
  // The runtime is not started here as runChild does it, because launch calls PR_Init itself after
  // reading the options. A root that cannot be set ends the child with 2 and no status line.
  if (!w16dos_SetRoot(kFixtures.c_str())) return 2;
  sysSetJavaConsoleWriter(writeJavaOutput);
  std::vector<std::string> words;
  // The word is stored before the test for the last bar, so the final one is kept. For
  // "jview|-version" the first bar is at 5, giving "jview"; from 6 there is none, and substr cuts
  // the oversized length to the rest, "-version".
  for (size_t start = 0;;) {
    const size_t bar = joined.find('|', start);
    words.push_back(joined.substr(start, bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  // The pointers lead into the strings of words, so that vector must stay unchanged and alive
  // until start_java returns.
  std::vector<char *> argv;
  for (std::string &w : words) argv.push_back(w.data());
  // Ends the vector with a null as main's own argv does; the count passed on is words.size(),
  // which leaves it out.
  argv.push_back(nullptr);
  // If the launcher's exit hook ends the process, this call does not return and no status line
  // appears.
  const int16 status = start_java(static_cast<int>(words.size()), argv.data());
  // Under "2>&1" both streams share one output, and the tests expect the status line after the
  // launcher's messages.
  std::fflush(stderr);
  std::printf("status=%d\n", status);
  return 0;
}

// The errors text is the redirection for the child's error stream. Launcher tests pass "2>&1"
// because usage, version and exception texts go to the console's error stream, which the default
// discards.
std::string inChild(const std::string &which, const char *flag = kChildFlag, const char *errors = "2>/dev/null") {
  return jt::OutputOfChild(flag + which, errors);
}

void settle() { PR_Sleep(int64{200} * 1000); }

// Runs body on a new runtime thread (no Java thread) and waits, in driven
// time, until finished() says it is done.
void runOnNativeThread(PRThreadStart body, bool (*finished)()) {
  // The assertions here leave this helper alone and not the test that called it, so a test carries
  // on after a timeout and its own checks must cope with a record that was never filled.
  PRThread *t = PR_CreateThread("native", 10, 0);
  ASSERT_EQ(PR_Start(t, body, nullptr, nullptr), 0);
  for (int i = 0; i < 50 && !finished(); ++i) settle();
  ASSERT_TRUE(finished());
}

TEST(Invocation, DefaultsFillEveryFieldOfTheRecord) {
  JavaVMInitArgs args;
  // Fills the record with a pattern so that a field the call misses is noticed: an untouched int32
  // would read 0x5A5A5A5A, which is 1515870810, and not a plausible zero.
  std::memset(&args, 0x5A, sizeof args);
  EXPECT_EQ(JNI_GetDefaultJavaVMInitArgs(&args), 0);
  const struct {
    const char *field;
    int32 value, expected;
  } fields[] = {
      {"version", args.version, 0},
      {"checkSource", args.checkSource, 0},
      {"nativeStackSize", args.nativeStackSize, 0},
      {"javaStackSize", args.javaStackSize, 409600},
      {"minHeapSize", args.minHeapSize, 0},
      {"maxHeapSize", args.maxHeapSize, 0},
      {"verifyMode", args.verifyMode, 1},
      {"enableClassGC", args.enableClassGC, 1},
      {"enableVerboseGC", args.enableVerboseGC, 0},
      {"disableAsyncGC", args.disableAsyncGC, 0},
      {"verbose", args.verbose, 0},
      {"debugging", args.debugging, 0},
      {"debugPort", args.debugPort, 0},
  };
  for (const auto &f : fields) EXPECT_EQ(f.value, f.expected) << f.field;
  EXPECT_EQ(args.properties, nullptr);
  EXPECT_EQ(args.classpath, nullptr);
  EXPECT_EQ(args.exit, nullptr);
  EXPECT_EQ(args.abort, nullptr);
  EXPECT_EQ(args.vfprintf, &DefaultVfprintfHook);
}

TEST(Invocation, TheCreatedVMIsTheOneEveryQueryFinds) {
  ASSERT_EQ(g_created, 0);
  ASSERT_NE(g_vm, nullptr);
  EXPECT_EQ(g_vm->primordial, JavaVMPrimordialEnv());
  EXPECT_EQ(jni_Env(g_env), JavaVMPrimordialEnv());
  EXPECT_EQ(*g_env, &jni_WrapperTable) << "the environment handed out marks the native stack";
  JavaVM *vms[2] = {nullptr, nullptr};
  jsize count = -1;
  // With room for 0 entries the count is still reported as 1 while the array stays untouched. The
  // next call has room for 2 and passes a null count, and just the first entry is filled.
  EXPECT_EQ(JNI_GetCreatedJavaVMs(vms, 0, &count), 0);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(vms[0], nullptr) << "an array of length 0 is not written";
  EXPECT_EQ(JNI_GetCreatedJavaVMs(vms, 2, nullptr), 0);
  EXPECT_EQ(vms[0], g_vm);
  EXPECT_EQ(vms[1], nullptr);
  JavaVM *got = nullptr;
  EXPECT_EQ((*g_env)->GetJavaVM(g_env, &got), 0);
  EXPECT_EQ(got, g_vm);
  EXPECT_TRUE(JavaVMIsAlive());
  EXPECT_NE(JavaVMLibrary(), nullptr) << "the library's entry let it load by name";
}

TEST(Invocation, ASecondCreationIsRefusedAndWritesNothing) {
  JavaVMInitArgs args;
  JNI_GetDefaultJavaVMInitArgs(&args);
  // Marker addresses that are compared and never followed. They show that a refusal leaves the
  // outputs alone, unlike a failed start-up, which nulls them.
  JavaVM *vm = reinterpret_cast<JavaVM *>(0x1234);
  JNIEnv *env = reinterpret_cast<JNIEnv *>(0x5678);
  EXPECT_EQ(JNI_CreateJavaVM(&vm, &env, &args), -1);
  EXPECT_EQ(vm, reinterpret_cast<JavaVM *>(0x1234));
  EXPECT_EQ(env, reinterpret_cast<JNIEnv *>(0x5678));
}

TEST(Invocation, TheCreatingThreadAttachesToItsOwnEnvironmentAndCannotDetach) {
  JNIEnv *env = nullptr;
  EXPECT_EQ(g_vm->functions->AttachCurrentThread(g_vm, &env, nullptr), 0);
  EXPECT_EQ(env, g_env);
  EXPECT_EQ(g_vm->functions->DetachCurrentThread(g_vm), -1);
  EXPECT_EQ(EE(), JavaVMPrimordialEnv());
}

// What a runtime thread that is no Java thread saw while it attached,
// attached again and detached (threads keep their own stack copies, so
// this lives in static storage).
struct AttachRecord {
  // The value -99 is neither of the expected results 0 and -1, so it marks a call that was not
  // made. For the same reason boundAfter starts true: the test wants false, which the thread
  // itself has to store.
  jint first = -99, second = -99, detached = -99;
  JNIEnv *env = nullptr, *again = nullptr;
  ExecEnv *eeWhileAttached = nullptr;
  const JNINativeInterface_ *tableWhileAttached = nullptr;
  HObject *thread = nullptr;
  bool boundAfter = true;
  bool done = false;
} g_attach;

void attachBody(void *, void *) {
  AttachRecord &r = g_attach;
  r.first = g_vm->functions->AttachCurrentThread(g_vm, &r.env, nullptr);
  r.second = g_vm->functions->AttachCurrentThread(g_vm, &r.again, nullptr);
  // These three must be read between the attach and the detach, since detaching unbinds the Java
  // thread from this one.
  r.eeWhileAttached = EE();
  r.tableWhileAttached = r.env != nullptr ? *r.env : nullptr;
  r.thread = sysThreadGetJavaThread(sysThreadSelf());
  r.detached = g_vm->functions->DetachCurrentThread(g_vm);
  r.boundAfter = sysThreadGetJavaThread(sysThreadSelf()) != nullptr;
  // Set last, because the waiting test polls it and reads the other fields as soon as it is true.
  r.done = true;
}

bool attachDone() { return g_attach.done; }

TEST(Invocation, ARuntimeThreadAttachesOnceAndDetachesThroughThreadExit) {
  // The counters are taken before the thread runs and compared as differences, since other tests
  // in the same process attach threads too. Two attaches must raise "constructed" by just 1.
  const int32 constructed = staticInt("java/lang/Thread", "constructed");
  const int32 exited = staticInt("java/lang/Thread", "exited");
  const int32 deferred = DeferredJavaStackCount();
  runOnNativeThread(attachBody, attachDone);
  const AttachRecord &r = g_attach;
  EXPECT_EQ(r.first, 0);
  ASSERT_NE(r.env, nullptr);
  EXPECT_NE(r.env, g_env);
  EXPECT_EQ(r.tableWhileAttached, &jni_WrapperTable);
  EXPECT_EQ(r.second, 0);
  EXPECT_EQ(r.again, r.env) << "a thread attaches at most once";
  EXPECT_EQ(r.eeWhileAttached, jni_Env(r.env));
  ASSERT_NE(r.thread, nullptr);
  auto *fields = static_cast<Classjava_lang_Thread *>(r.thread->body);
  EXPECT_EQ(staticInt("java/lang/Thread", "constructed"), constructed + 1);
  EXPECT_EQ(r.detached, 0);
  EXPECT_EQ(staticInt("java/lang/Thread", "exited"), exited + 1) << "exit ran once: it cleared the group";
  EXPECT_EQ(fields->stillborn, 1);
  EXPECT_EQ(fields->eetop, nullptr) << "no pointer to the freed environment stays behind";
  EXPECT_EQ(fields->PrivateInfo, 0);
  EXPECT_FALSE(r.boundAfter);
  EXPECT_GT(DeferredJavaStackCount(), deferred) << "the environment's stack segments were released";
}

TEST(Invocation, EachAttachLeavesASpareForTheNext) {
  // Creation made one spare; each attach consumes one and makes the next.
  for (int round = 0; round < 3; ++round) {
    // Without this reset done would still be true from the round before, and the wait would end
    // before the new thread had attached.
    g_attach = AttachRecord{};
    runOnNativeThread(attachBody, attachDone);
    EXPECT_EQ(g_attach.first, 0) << "round " << round;
    EXPECT_EQ(g_attach.detached, 0) << "round " << round;
  }
}

TEST(Invocation, CreationTakesOnlyTheSettingsInTheirRanges) {
  const struct {
    const char *which, *expected;
  } cases[] = {
      {"defaults", "created=0 stack=409600 verify=1"},
      {"stack 999", "created=0 stack=409600 verify=1"},
      {"stack 1000", "created=0 stack=1000 verify=1"},
      {"verify 3", "created=0 stack=409600 verify=1"},
      {"verify 0", "created=0 stack=409600 verify=0"},
  };
  // Each case needs a process of its own, because a process creates a VM at most once. 999 and
  // 1000 sit on either side of the smallest accepted stack size.
  for (const auto &c : cases) EXPECT_EQ(inChild(c.which), c.expected) << c.which;
}

TEST(Invocation, AfterDestructionNothingFindsTheVMAndNoneIsCreatedAgain) {
  EXPECT_EQ(inChild("destroyed"), "destroy=0 again=-1 count=0 getvm=-1 attach=-1 create=-1");
}

TEST(Invocation, AnAttachWhoseThreadConstructorFailsFailsAgainCleanly) {
  // The spare is used again by the next attach, which fails the same way.
  EXPECT_EQ(inChild("no constructor"), "attach=-1 again=-1");
}

TEST(Invocation, AFailedStartUpNullsBothOutputsAndStillCountsAsCreated) {
  EXPECT_EQ(inChild("no library"), "created=-1 stack=409600 verify=1 outputs=null again=-1");
}

TEST(Launcher, ParseSizeReadsDigitsAndTheLastSuffix) {
  // Digits on both sides of a suffix join into one number and the last suffix scales it: "1k2" is
  // 12 * 1024 = 12288 and "1m1k" is 11 * 1024 = 11264. "2048m" comes to 2147483648, one more than
  // an int32 holds, hence -1. Without digits the number stays 0.
  const struct {
    const char *text;
    int32 size;
  } cases[] = {
      {"16m", 16777216},  {"64k", 65536},       {"64K", 65536},          {"1k2", 12288},
      {"1m1k", 11264},    {"999", 999},         {"", 0},                 {"k", 0},
      {"2047m", 2146435072}, {"2147483647", 2147483647}, {"2048m", -1}, {"4097m", -1},
      {"2147483648", -1}, {"99999999999999999999", -1}, {"12q", -1},    {"-5", -1},
      {"1 k", -1},
  };
  for (const auto &c : cases) EXPECT_EQ(ParseSize(c.text), c.size) << '"' << c.text << '"';
}

TEST(Launcher, TheProgramNameIsArgumentZeroAfterItsLastBackslash) {
  // The version constant 0x8002 is 32770 unsigned and, as an int16, 32770 - 65536 = -32766. The
  // option ends the launcher with 0 before any VM is made.
  EXPECT_EQ(inChild("C:\\TOOLS\\JRE.EXE|-version", kLaunchFlag, "2>&1"),
            "JRE.EXE version -32766\nstatus=0");
  EXPECT_EQ(inChild("jview|-version", kLaunchFlag, "2>&1"), "jview version -32766\nstatus=0");
}

TEST(Launcher, AnUncaughtExceptionOfAThreadWithoutAGroupIsDescribedAndFails) {
  // The semicolon belongs to the class path while the bar separates arguments. With a null group,
  // reportUncaught describes the exception on the console itself and returns 1.
  const std::string out = inChild("java|-classpath|C:\\nogroup.zip;C:\\lib.zip|Boom", kLaunchFlag, "2>&1");
  EXPECT_NE(out.find("Exception in thread"), std::string::npos) << out;
  EXPECT_NE(out.find("java.lang.IllegalArgumentException: boom"), std::string::npos) << out;
  EXPECT_EQ(out.substr(out.size() - 8), "status=1") << out;
}

// What a thread saw when it tried to attach with no spare left.
jint g_lateAttach = -99;
void lateAttachBody(void *, void *) {
  JNIEnv *env = nullptr;
  g_lateAttach = g_vm->functions->AttachCurrentThread(g_vm, &env, nullptr);
  // Detaches only after a successful attach, so the thread does not end while still attached.
  if (g_lateAttach == 0) g_vm->functions->DetachCurrentThread(g_vm);
}

bool lateAttachDone() { return g_lateAttach != -99; }

jclass noClass(JNIEnv *, const char *) { return 0; }

TEST(Invocation, WithoutAThreadClassNoSpareIsLeftAndAttachFails) {
  // The spare is made through the environment's table: one whose
  // FindClass finds nothing stands for a missing java/lang/Thread.
  ExecEnv *ee = JavaVMPrimordialEnv();
  // A copy of the whole table with one entry changed, so the other calls keep working. It lives in
  // this test's frame, so the environment must not point to it once the test returns.
  JNINativeInterface_ failing = jni_DirectTable;
  failing.FindClass = noClass;
  ee->jniEnv.functions = &failing;
  jni_PrepareSpareThread(g_env);
  // Put back before any other thread runs, so the attach that follows fails for want of a spare
  // and not because of the altered table.
  ee->jniEnv.functions = &jni_WrapperTable;
  runOnNativeThread(lateAttachBody, lateAttachDone);
  EXPECT_EQ(g_lateAttach, -1);
  // A spare made properly lets the next attach through.
  jni_PrepareSpareThread(g_env);
  // lateAttachDone compares with -99, so the old result of -1 would count as finished at once.
  g_lateAttach = -99;
  runOnNativeThread(lateAttachBody, lateAttachDone);
  EXPECT_EQ(g_lateAttach, 0);
}

}  // namespace

// The VM is created here, below every test frame, so that the collector's
// stack scan covers the objects the tests hold.
int main(int argc, char **argv) {
  // Both child modes are settled before GoogleTest sees the arguments, so a child runs no tests.
  // sizeof counts the terminating zero, hence the - 1: "--invocation=" has 13 characters and the
  // array 14.
  if (argc == 2 && std::strncmp(argv[1], kChildFlag, sizeof kChildFlag - 1) == 0)
    return runChild(argv[1] + sizeof kChildFlag - 1);
  if (argc == 2 && std::strncmp(argv[1], kLaunchFlag, sizeof kLaunchFlag - 1) == 0)
    return runLauncher(argv[1] + sizeof kLaunchFlag - 1);
  ::testing::InitGoogleTest(&argc, argv);
  // Returns before the VM is created, so in this mode the process makes none of its own.
  if (cvtest_EachCaseAlone()) return cvtest_RunEachCaseAlone(argv[0]);
  startRuntime();
  JavaVMInitArgs args;
  JNI_GetDefaultJavaVMInitArgs(&args);
  // The result is kept and not acted on here; the test of the created VM asserts that it is 0.
  g_created = create(&args);
  return RUN_ALL_TESTS();
}
