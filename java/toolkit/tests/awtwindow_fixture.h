/*
 * awtwindow_fixture.h: what the window, dialog and frame tests share: the
 * calls of tw.Windows, the windows behind Java components, the shell's
 * page window with its frame record, the watchdog of modal shows, and the
 * screen saved as PNG when a case fails.
 */
#ifndef AWTWINDOW_FIXTURE_H
#define AWTWINDOW_FIXTURE_H

#include <string>

#include "awt_fixture.h"
#include "beanui16/awtframe.h"
#include "win16/window.h"

namespace tw {

/* A Java string of the text. */
HObject *JavaText(const char *text);
/* The window of a Java component's peer, 0 when it has none. */
HWND WindowOf(HObject *component);
/* The Java peer of a component (null when none). */
HObject *PeerOf(HObject *component);
/* A shown frame (its background light grey), with the warning banner when
 * `warn` is set. */
HObject *Frame(const char *title, int x, int y, int width, int height, bool warn = false);
/* A Java method of an object (a failure of the case when it throws). */
int32 Call(HObject *target, const char *method, const char *signature, ...);
/* The result of a tw.Windows call answering a string. */
std::string Text(const char *method, const char *signature, ...);
/* Screen rectangles. */
RECT WindowRect(HWND window);
RECT ClientRectOnScreen(HWND window);

/* The shell's side of an applet frame: a top-level page window and the
 * record naming it, with a state the test sets. */
struct Page {
  HWND window = 0;
  AwtEmbeddedFrameInfo *info = nullptr;
  Page(int16 state, int x, int y, int width, int height);
  ~Page();
  int32 address() const;
};

/* A watchdog for modal shows, so that a show that would wait for ever
 * fails its case instead of hanging the suite: a Java thread that wakes at
 * every bound of the driven clock (which moves on only while every thread
 * waits).  A show still running at a wake-up that had begun before the one
 * before fails the case and is ended: its dialog is hidden as modal, or,
 * with the dialog's native half gone, the toolkit is stopped. */
class ModalGuard {
 public:
  ModalGuard();
  ~ModalGuard();
  ModalGuard(const ModalGuard &) = delete;
  ModalGuard &operator=(const ModalGuard &) = delete;
  /* Shows the dialog (Dialog.show) under the watch; whether the show ended
   * by itself. */
  bool show(HObject *dialog);
};

/* Saves the whole screen as PNG in the test's temporary folder when the
 * case failed, naming the file in the failure output. */
class ScreenOnFailure {
 public:
  ~ScreenOnFailure();
};

}  // namespace tw

#endif
