#include "awt_fixture.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "basert16/prclock.h"
#include "basert16/prgc.h"
#include "basert16/prhost.h"
#include "beanui16/awtevent.h"
#include "beanui16/awttoolkit.h"
#include "beanvm16/jvcallin.h"
#include "beanvm16/jvconsole.h"
#include "beanvm16/jvexcept.h"
#include "beanvm16/jvinit.h"
#include "beanvm16/jvinvoke.h"
#include "beanvm16/jvobject.h"
#include "beanvm16/jvsys.h"
#include "beanvm16/jvthread.h"
#include "win16/clock.h"
#include "cvtest/startup.h"
#include "win16/gdi.h"
#include "win16/input.h"
#include "win16/keyboard.h"
#include "win16/module.h"
#include "cvtest/main.h"

extern "C" char __data_start[], _end[];

namespace tk {
namespace {

const std::string kFixtures = std::string(CV_BINARY_DIR) + "/java/toolkitfix";
char g_classPath[] = "C:\\lib.zip;C:\\fix.zip";
ExecEnv *g_env = nullptr;
JavaVM *g_vm = nullptr;
int16 g_result = 1;
HObject *g_toolkit = nullptr;
volatile bool g_dispatcherDone = false;
bool g_dispatcherStarted = false;

// Java objects the tests keep in globals of this program stay alive: its
// data and bss are one root block of the collector.
void markProgramGlobals(void *) {
  PR_GetGCInfo()->rootBlock(reinterpret_cast<void **>(__data_start),
                            static_cast<uint32>((_end - __data_start) / 4));
}

int32 consoleSink(FILE *, const char *format, va_list args) {
  std::vfprintf(stderr, format, args);
  return 0;
}

void startRuntime() {
  cvtest_StartRuntime("toolkit tests", [] {
    W16DisplayConfig display = w16_DefaultDisplay(8);
    w16_SetDisplay(&display);
  });
  cvtest_UseRoot(kFixtures.c_str());
  PR_RegisterRootFinder(markProgramGlobals, "toolkit test globals", nullptr);
}

// As a host creates it: the invocation interface, which loads the
// toolkit library by name.
int16 create() {
  JavaVMInitArgs args;
  JNI_GetDefaultJavaVMInitArgs(&args);
  args.classpath = g_classPath;
  args.minHeapSize = 16 << 20;
  args.debugPort = -1;
  // The product trusts its class library's archive, which lib.zip stands
  // for here under another name: verified, the classes the verifier loads
  // only to compare types (no instances) would come and go with the
  // collections between a test's counts of global blocks.  fix.zip holds
  // only the tests' own classes.
  args.verifyMode = 0;
  JNIEnv *env = nullptr;
  const jint created = JNI_CreateJavaVM(&g_vm, &env, &args);
  g_env = JavaVMPrimordialEnv();
  SetConsoleOutputHook(consoleSink);
  return static_cast<int16>(created);
}

void reportPending(const char *what) {
  if (exceptionOccurred(g_env)) {
    ADD_FAILURE() << what << " threw " << PendingClass(g_env);
    exceptionClear(g_env);
  }
}

// SIM's side of the log, once Java has loaded it.
using LogText = const char *(*)();
using ClearLog = void (*)();

// Translates and dispatches the messages of a range that are waiting; a
// range without WM_TIMER never moves the driven clock.  Whether there were
// any.
bool deliver(UINT first, UINT last) {
  bool any = false;
  MSG m;
  while (PeekMessage(&m, 0, first, last, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessage(&m);
    any = true;
  }
  return any;
}

void dispatcherBody(void *) {
  execute_java_dynamic_method(EE(), g_toolkit, "callbackLoop", "()V");
  g_dispatcherDone = true;
}

}  // namespace

ExecEnv *Env() { return g_env; }
int16 CreationResult() { return g_result; }

HObject *New(const char *className, const char *signature, ...) {
  va_list args;
  va_start(args, signature);
  HObject *made = execute_java_constructor_vararg(g_env, className, nullptr, signature, args);
  va_end(args);
  reportPending(className);
  if (made != nullptr) CallStatic("tk/Keep", "keep", "(Ljava/lang/Object;)V", made);
  return made;
}

HObject *CallStatic(const char *className, const char *method, const char *signature, ...) {
  va_list args;
  va_start(args, signature);
  const int32 result = do_execute_java_method_vararg(g_env, SystemClass(className), method, signature, nullptr,
                                                     PR_TRUE, args, nullptr, PR_FALSE);
  va_end(args);
  reportPending(method);
  return reinterpret_cast<HObject *>(static_cast<uintptr_t>(static_cast<uint32>(result)));
}

std::string TakeLog() {
  HINSTANCE sim = GetModuleHandle("sim");
  auto text = reinterpret_cast<LogText>(sim != 0 ? GetProcAddress(sim, "SimLogText") : nullptr);
  auto clear = reinterpret_cast<ClearLog>(sim != 0 ? GetProcAddress(sim, "SimClearLog") : nullptr);
  if (text == nullptr || clear == nullptr) return "";
  std::string log = text();
  clear();
  return log;
}

HObject *JavaToolkit() {
  if (g_toolkit == nullptr) g_toolkit = New("tk/TestToolkit", "()");
  return g_toolkit;
}

bool StartJavaThread(JavaThreadBody body, HObject *group) {
  HObject *thread = New("java/lang/Thread", "()");
  if (thread == nullptr) return false;
  static_cast<Classjava_lang_Thread *>(thread->body)->group = group;
  auto *ee = static_cast<ExecEnv *>(rt_calloc(1, sizeof(ExecEnv)));
  InitializeExecEnv(ee, thread);
  sys_thread_t *t = nullptr;
  if (sysThreadCreate(0, PR_FALSE, body, &t, thread) != 0) return false;
  // Bound as Thread.start binds a thread, so the collector scans its frames.
  static_cast<Classjava_lang_Thread *>(thread->body)->PrivateInfo = reinterpret_cast<int32>(t);
  sysThreadResume(t);
  return true;
}

void StartDispatcher() {
  if (g_dispatcherStarted) return;
  g_dispatcherStarted = true;
  JavaToolkit();
  ASSERT_TRUE(StartJavaThread(dispatcherBody, New("tk/RecordingGroup", "()")));
  Settle();
}

bool DispatcherRunning() { return g_dispatcherStarted && !g_dispatcherDone; }

// The shell's pump is the runtime's idle thread, which delivers whatever
// is due while every thread waits (the driven clock skipping to the next
// timer); what it does not do is the shell's translation of keys into
// characters, so the keys waiting are translated and dispatched here
// first.  Then the test thread sleeps, so that the Java threads run, until
// the toolkit's queue stays empty.
void Settle() {
  int quiet = 0;
  for (int round = 0; round < 1000 && quiet < 3; ++round) {
    const bool keys = deliver(WM_KEYDOWN, WM_SYSCHAR);
    PR_Sleep(1000);
    quiet = !keys && (AwtToolkit() == nullptr || QueuedEventCount() == 0) ? quiet + 1 : 0;
  }
}

void DeliverInput() {
  deliver(WM_KEYDOWN, WM_SYSCHAR);
  deliver(WM_NCMOUSEMOVE, WM_NCMBUTTONDBLCLK);
  deliver(WM_MOUSEMOVE, WM_MBUTTONDBLCLK);
}

void Advance(uint32 millis) {
  w16_AdvanceClock(millis);
  Settle();
}

WindowPeer::WindowPeer(HObject *javaPeer, HWND peerWindow) : NativeChildPeer(nullptr) {
  owner = javaPeer;
  window = peerWindow;
  background = GetCachedBrush(JavaColourReference(0xFFFFFF));
}

WindowPeer::~WindowPeer() {
  owner = nullptr;
  window = 0;
}

HostWindowPeer::HostWindowPeer(HObject *javaPeer, DWORD style) : NativeChildPeer(javaPeer), style_(style) {
  background = GetCachedBrush(JavaColourReference(0xFFFFFF));
}

HObject *Text(const char *text) { return reinterpret_cast<HObject *>(makeJavaStringUTF(text)); }

Host MakeHost(int32 x, int32 y, int32 width, int32 height, DWORD style) {
  Host host = {};
  JavaToolkit();
  host.container = New("tk/Host", "(IIII)", x, y, width, height);
  host.javaPeer = New("tk/HostPeer", "(Ljava/awt/Component;)", host.container);
  host.peer = new HostWindowPeer(host.javaPeer, style);
  host.peer->createWindow(0);
  host.window = host.peer->window;
  JavaFields<JavaComponentFields>(host.container)->peer = host.javaPeer;
  return host;
}

HObject *AddCanvas(const Host &host, const char *tag, int32 x, int32 y, int32 width, int32 height,
                   int32 background) {
  HObject *colour = background >= 0 ? New("java/awt/Color", "(I)", background) : nullptr;
  HObject *canvas = New("tk/LogCanvas", "(Ljava/lang/String;IIIILjava/awt/Color;)", Text(tag), x, y, width,
                        height, colour);
  CallStatic("tk/Host", "put", "(Ljava/awt/Container;Ljava/awt/Component;)V", host.container, canvas);
  return canvas;
}

NativePeer *PeerOf(HObject *component) {
  return component != nullptr ? NativePeerOf(JavaFields<JavaComponentFields>(component)->peer) : nullptr;
}

HWND WindowOf(HObject *component) {
  NativePeer *peer = PeerOf(component);
  return peer != nullptr ? peer->windowHandle() : 0;
}

}  // namespace tk

// The VM is created here, below every test frame, so that the collector's
// stack scan covers the objects the tests hold.
int main(int argc, char **argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (cvtest_EachCaseAlone()) return cvtest_RunEachCaseAlone(argv[0]);
  tk::startRuntime();
  tk::g_result = tk::create();
  return RUN_ALL_TESTS();
}
