/*
 * awt_fixture.h: a VM made as a host makes one, with the toolkit library
 * it loads by name, and the fixture plays the shell around it.
 *
 * main() drives the clock, configures the display, creates the VM with
 * JNI_CreateJavaVM (class path: our library and the tests' classes of
 * tests/java and tests/sim), then runs the tests.  The shell's part is
 * pumping the stand-in's messages, which the runtime's idle thread does
 * whenever every thread waits (the driven clock moving on to the timers
 * that are due); Settle translates the keys waiting into characters, as a
 * shell does, and sleeps the test thread so that the Java threads run,
 * until the toolkit's queue stays empty.  The
 * dispatcher is a Java thread of the group tk.RecordingGroup that calls
 * WToolkit.callbackLoop.  What the Java test classes see is read with
 * TakeLog: the log of corvane.test.Sim, kept by its JNI library SIM, which
 * Java loads by name (tk.Log writes there too).  Threads have their own
 * copies of the stack region the test frames lie in, so what they share is
 * static.
 */
#ifndef AWT_FIXTURE_H
#define AWT_FIXTURE_H

#include <string>

#include "awtpeer.h"
#include "beanvm16/jvexec.h"
#include "beanvm16/jvthread.h"
#include "jvtest_common.h"  // layers: the helpers every program running Java on the real VM shares

namespace tk {

using jt::PendingClass;
using jt::StringText;
using jt::SystemClass;

ExecEnv *Env();
int16 CreationResult();

/* A new object of the class through its constructor of that signature
 * (null, with the reason in the test's output, when it throws), kept
 * reachable (tk.Keep) for the rest of the run. */
HObject *New(const char *className, const char *signature, ...);
/* A static call of a method answering an object. */
HObject *CallStatic(const char *className, const char *method, const char *signature, ...);
/* The lines Java logged (corvane.test.Sim, tk.Log) since the last take. */
std::string TakeLog();

/* The Java WToolkit (made, and so the native toolkit, on first use). */
HObject *JavaToolkit();
/* A new Java thread of that group (null: none) running body(its Thread
 * object); false when it could not be made. */
bool StartJavaThread(JavaThreadBody body, HObject *group);
/* Starts the dispatcher thread (once); it is in callbackLoop afterwards. */
void StartDispatcher();
bool DispatcherRunning();
/* Pumps messages and lets the Java threads run until both queues stay
 * empty. */
void Settle();
/* Dispatches the mouse and key input waiting now, on the test thread and
 * at the present time (keys translated): what Java is posted waits for
 * Settle. */
void DeliverInput();
/* Moves the driven clock on by `millis`, then settles. */
void Advance(uint32 millis);

/* Offers the shell's text functions (the host's, over CHARMAPS) or
 * withdraws them (the default); the toolkit looks them up again on next
 * use (awtintl_fixture.cpp). */
void SetIntlFunctions(bool on);

/* A native peer over a test's own window (0: none), standing for any Java
 * object without a component peer's fields: it is not written into the
 * object, and leaves the window alone when it goes. */
class WindowPeer : public NativeChildPeer {
 public:
  WindowPeer(HObject *javaPeer, HWND window);
  ~WindowPeer() override;
  const char *className() override { return ""; }
  DWORD windowStyle() override { return 0; }
  void destroyWindow(HWND) override {}
};

/* The native half of a tk.HostPeer: a visible top-level window of the
 * toolkit's child class at its container's bounds, white inside. */
class HostWindowPeer : public NativeChildPeer {
 public:
  HostWindowPeer(HObject *javaPeer, DWORD style);
  const char *className() override { return AWT_CHILD_CLASS; }
  DWORD windowStyle() override { return style_; }

 private:
  DWORD style_;
};

/* A host (tk.Host, its tk.HostPeer and the window) at screen bounds, for
 * canvases of tk.LogCanvas added with AddCanvas. */
struct Host {
  HObject *container, *javaPeer;
  HostWindowPeer *peer;
  HWND window;
};
constexpr DWORD kPlainHost = WS_OVERLAPPED | WS_VISIBLE | WS_CLIPCHILDREN;
Host MakeHost(int32 x, int32 y, int32 width, int32 height, DWORD style = kPlainHost);
/* A tk.LogCanvas with its tag in the host at client bounds, with a
 * background colour (0xRRGGBB; -1: none); its peer made by adding it. */
HObject *AddCanvas(const Host &host, const char *tag, int32 x, int32 y, int32 width, int32 height,
                   int32 background = -1);
/* The native peer and window of a component (null, 0 when none). */
NativePeer *PeerOf(HObject *component);
HWND WindowOf(HObject *component);
/* A Java string. */
HObject *Text(const char *text);

}  // namespace tk

#endif
