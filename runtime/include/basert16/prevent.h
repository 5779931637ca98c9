/*
 * prevent.h: event queues and the hidden event window.
 *
 * A thread posts an event record whose handler the queue's owner runs
 * later, asynchronously or waiting for the result.  Posting to the main
 * queue (made by PR_Init, owned by the primordial thread) also posts the
 * registered message "CVPR_PostEvent" to the hidden window
 * "CVPR:EventReceiver", whose procedure runs the main queue's events from
 * whatever message loop dispatches it.  Each queue's list is guarded by its
 * monitor; handlers run outside it.  A synchronous poster meets the handler
 * on the event's cached monitor.
 */
#ifndef BASERT16_PREVENT_H
#define BASERT16_PREVENT_H

#include "basert16/prmon.h"
#include "win16/window.h"

typedef struct PREvent PREvent;
typedef struct PREventQueue PREventQueue;

typedef int32 (*PRHandleEventProc)(PREvent *event);
typedef void (*PRDestroyEventProc)(PREvent *event);
typedef void (*PREventFunProc)(PREvent *event, void *arg, PREventQueue *queue);

/* Callers put it at the head of their own event records. */
struct PREvent {
  PRCList link;                  /* in a queue; self-linked when not queued */
  PRHandleEventProc handler;
  PRDestroyEventProc destructor; /* frees the caller's record */
  void *owner;                   /* the poster's choice; PR_RevokeEvents selects by it */
  int32 syncResult;              /* 0 asynchronous; 1 while a poster waits; then the result */
};

struct PREventQueue {
  const char *name;              /* the creator's text, not copied */
  PRMonitor *monitor;            /* named like the queue; guards the list */
  PRCList events;                /* oldest first */
  PRThread *owner;               /* handles the events */
  uint16 users;                  /* threads inside a call that uses the monitor */
  PRBool dying;                  /* being destroyed: waits until `users` is 0 */
};

/* A new queue, or null when its record or monitor cannot be allocated.
 * The main queue is null before PR_Init; a queue's monitor is null for a
 * null queue. */
PR_PUBLIC_API(PREventQueue *) PR_CreateEventQueue(const char *name, PRThread *owner);
PR_PUBLIC_API(void) PR_DestroyEventQueue(PREventQueue *queue);
PR_PUBLIC_API(PREventQueue *) PR_GetMainEventQueue(void);
PR_PUBLIC_API(PRMonitor *) PR_GetEventQueueMonitor(PREventQueue *queue);

PR_PUBLIC_API(void) PR_InitEvent(PREvent *event, void *owner, PRHandleEventProc handler,
                                 PRDestroyEventProc destructor);
/* The event's owner, or null for a null event. */
PR_PUBLIC_API(void *) PR_GetEventOwner(PREvent *event);
/* Appends the event (a null queue is ignored); always 0. */
PR_PUBLIC_API(intn) PR_PostEvent(PREventQueue *queue, PREvent *event);
/* Posts and waits until the owner has handled the event (or runs it at
 * once on the owner's own thread), then destroys it; the handler's result,
 * or 0 for a null queue or event, when the event's monitor or the waiting
 * record cannot be had (the event is destroyed unhandled) and when the
 * event is revoked before it runs. */
PR_PUBLIC_API(int32) PR_PostSynchronousEvent(PREventQueue *queue, PREvent *event);
/* The oldest event taken off the queue, or null when it is empty or null;
 * whether one is waiting (false for null). */
PR_PUBLIC_API(PREvent *) PR_GetEvent(PREventQueue *queue);
PR_PUBLIC_API(PRBool) PR_EventAvailable(PREventQueue *queue);
PR_PUBLIC_API(void) PR_MapEvents(PREventQueue *queue, PREventFunProc fn, void *arg);
PR_PUBLIC_API(void) PR_RevokeEvents(PREventQueue *queue, void *owner);
PR_PUBLIC_API(void) PR_ProcessPendingEvents(PREventQueue *queue);
PR_PUBLIC_API(void) PR_HandleEvent(PREvent *event);
PR_PUBLIC_API(void) PR_DestroyEvent(PREvent *event);
PR_PUBLIC_API(void) PR_DequeueEvent(PREvent *event, PREventQueue *queue);

/* The event window's procedure. */
PR_PUBLIC_API(LRESULT) MD_EVENTRECEIVERPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

#endif
