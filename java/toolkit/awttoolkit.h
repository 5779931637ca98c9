/*
 * awttoolkit.h: the one NativeToolkit of the library, its dispatch window
 * and its event queue.
 *
 * The toolkit exists from WToolkit.init to shut-down (the toolkit pointer
 * is null otherwise).  Its queue monitor is made with it and destroyed
 * with it, so every producer, the dispatcher and shut-down find a monitor
 * whenever they find the toolkit.  The toolkit is not on the global object
 * list: shut-down disposes it itself, after the dispatcher has left
 * callbackLoop.
 */
#ifndef AWTTOOLKIT_H
#define AWTTOOLKIT_H

#include "awtobject.h"
#include "basert16/prmon.h"
#include "beanui16/awtevent.h"
#include "beanui16/awttoolkit.h"
#include "win16/resource.h"

class NativeToolkit : public NativeObject {
 public:
  explicit NativeToolkit(HObject *javaToolkit);
  ~NativeToolkit() override;
  int16 request(void *record) override;
  // Whether construction made the monitor and the window.
  bool complete() const { return queueMonitor != nullptr && dispatchWindow != 0; }

  HWND dispatchWindow = 0;
  volatile int16 stop = 0;          // set once by shut-down, never cleared
  PRMonitor *queueMonitor = nullptr;
  QueuedEvent queue;                // the head of the queue (only its links are used)
  FARPROC shellPalette = nullptr;   // "_GET_APPLICATION_PALETTE" of the shell, never called
  HACCEL accelerators = 0;          // table 4000, loaded and used by nothing
  volatile bool dispatching = false; // a thread is in callbackLoop
  void *dispatcher = nullptr;       // that thread (shut-down never waits for itself)
};

// The toolkit, or null.
NativeToolkit *CurrentToolkit();

// Holds the queue monitor of the current toolkit, if there is one, for a
// scope: the queue, the free list and the list of all records.
class QueueGuard {
 public:
  QueueGuard();
  ~QueueGuard();
  QueueGuard(const QueueGuard &) = delete;
  QueueGuard &operator=(const QueueGuard &) = delete;

 private:
  PRMonitor *monitor_;
};

// The steps of shut-down that concern the toolkit after the dispatcher has
// stopped (StopToolkitDispatcher): the screen palette let go with every
// palette state, the toolkit disposed.
PR_VISIBLE void ReleaseScreenPalette();
void DisposeToolkit();

// Queue links (a head links to itself when empty).
void LinkEventBefore(QueuedEvent *record, QueuedEvent *at);
void UnlinkEvent(QueuedEvent *record);

#endif
