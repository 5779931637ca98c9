/*
 * awtevent.h: the toolkit's native event records, their queue and the
 * dispatcher that runs them on a Java thread.
 *
 * A QueuedEvent is, at any moment, free (on the free list), queued (in the
 * toolkit's queue), being dispatched, or held by Java (its address in a
 * StandardGUIEvent); its state field says which.  Records come from the
 * free list before new memory is taken; every record ever taken from the
 * heap stays on the list of all records until it is given back.  Records
 * held by Java are kept on a list of their own, so an address that comes
 * back from Java is used only when it names one of them.  The queue, the free list and the list of all
 * records are guarded by the toolkit's queue monitor, which lives exactly
 * as long as the toolkit.  The heap gets records back when the dispatcher
 * stops and at shut-down.
 */
#ifndef BEANUI16_AWTEVENT_H
#define BEANUI16_AWTEVENT_H

#include "basert16/prtypes.h"
#include "beanvm16/jvtypes.h"
#include "win16/message.h"

class NativeToolkit;

/* The event kinds (awtevent.tbl). */
enum AwtEventKind : uint16 {
#define EVENT_KIND(kind, handler, signature, coalescer) AWT_EVENT_##kind = kind,
#include "beanui16/awtevent.tbl"
#undef EVENT_KIND
  AWT_EVENT_KINDS
};

/* Where a record is. */
enum AwtEventState : uint16 {
  AWT_EVENT_FREE = 1,
  AWT_EVENT_QUEUED,
  AWT_EVENT_DISPATCHING,
  AWT_EVENT_HELD_BY_JAVA
};

/* The Windows message an event came from, packed as Win16 kept it. */
#define AWT_MESSAGE_BYTES 18

typedef struct QueuedEvent {
  struct QueuedEvent *next, *prev; /* link in the queue, the free list or the held list; itself when in none */
  HObject *peer;                   /* the Java peer (basis/awt/ObjectPeer) */
  uint16 kind;                     /* index into the kind table */
  uint16 state;                    /* AwtEventState */
  int64 time;                      /* milliseconds, 0 for kinds posted without one */
  int32 a[5];                      /* a1-a5, by kind */
  uint8 message[AWT_MESSAGE_BYTES]; /* hwnd, message, wParam (16 each), lParam, time (32), x, y (16) */
  struct QueuedEvent *nextRecord;  /* the list of every record taken from the heap */
} QueuedEvent;

PR_BEGIN_EXTERN_C

/* A record, linked to itself (fields other than the links and state are
 * the caller's to fill); null when no memory is left.  No toolkit: null. */
PR_PUBLIC_API(QueuedEvent *) AllocEvent(void);
/* Puts a record that is not free at the tail of the free list (out of
 * whatever list held it); a free record or null is left alone. */
PR_PUBLIC_API(void) FreeEvent(QueuedEvent *record);
/* Appends the record to the toolkit's queue, or merges it into a queued
 * record of its kind (the incoming record is then freed), and wakes the
 * dispatcher: 1.  After shut-down began, 0 and the record is untouched
 * (the caller frees it). */
PR_PUBLIC_API(int16) QueueEvent(NativeToolkit *toolkit, QueuedEvent *record);
/* Calls the peer's handler for the record's kind on the calling thread;
 * what it throws goes to the thread group's uncaughtException and is
 * cleared. */
PR_PUBLIC_API(void) DispatchEvent(QueuedEvent *record);
/* Runs the queued records until `flag` or the toolkit's stop flag is set,
 * looking at the flags again each time the queue is empty. */
PR_PUBLIC_API(void) DrainEventQueue(volatile int16 *flag, NativeToolkit *toolkit);
/* callbackLoop's body: the dispatcher until shut-down, then every record
 * still queued or free goes back to the heap. */
PR_PUBLIC_API(void) RunCallbackLoop(NativeToolkit *toolkit);

/* Hands a record over to Java (its address goes into a Java object). */
PR_PUBLIC_API(void) HoldEventForJava(QueuedEvent *record);
/* The record of an address Java hands back, when it is a live record held
 * by Java; else null. */
PR_PUBLIC_API(QueuedEvent *) EventFromJava(int32 address);
/* The record of an address a peer's event carries back from Java: one
 * held by Java, or the one whose handler is running (a record being
 * dispatched); else null.  Once its message is replayed, Return gives a
 * held record back to the free list and empties the message of a
 * dispatched one, which the dispatcher frees when the handler returns. */
PR_PUBLIC_API(QueuedEvent *) EventForReplay(int32 address);
PR_PUBLIC_API(void) ReturnReplayedEvent(QueuedEvent *record);
/* Gives every record back to the heap (shut-down, once the dispatcher has
 * gone): the addresses Java still holds name no record afterwards. */
PR_PUBLIC_API(void) ReleaseAllEvents(void);
/* Records taken from the heap and not given back, and those on the free
 * list. */
PR_PUBLIC_API(int32) LiveEventRecords(void);
PR_PUBLIC_API(int32) FreeEventRecords(void);
/* Records waiting in the toolkit's queue (0 without a toolkit), and copies
 * of the first `max` of them, oldest first: the number copied. */
PR_PUBLIC_API(int32) QueuedEventCount(void);
PR_PUBLIC_API(int32) CopyQueuedEvents(QueuedEvent *out, int32 max);

/* The natives of basis.awt.windows.StandardGUIEvent. */
PR_PUBLIC_API(void) basis_awt_windows_StandardGUIEvent_processEvent(HObject *self);
PR_PUBLIC_API(void) basis_awt_windows_StandardGUIEvent_dispose(HObject *self);

PR_END_EXTERN_C

#endif
