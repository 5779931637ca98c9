/*
 * prmon.h: monitors, the runtime's only lock.
 *
 * A monitor is a re-entrant lock with one condition.  A thread that can't
 * enter is queued and never spins; when the owner leaves, the monitor is
 * handed straight to the best waiter (highest priority, then longest
 * waiting, passing over threads with a suspend pending), which owns it
 * before it runs.  There is no priority inheritance.
 *
 * Callers that embed a monitor reserve 52 bytes and zero its first word
 * before the first PR_InitMonitor; a second PR_InitMonitor changes nothing.
 */
#ifndef BASERT16_PRMON_H
#define BASERT16_PRMON_H

#include "basert16/prthread.h"

struct PRMonitor {
  PRCList ownerLink;       /* in the owner's owned list; first word 0 until initialised */
  PRCList condQueue;       /* COND_WAIT threads, oldest first, through their monitor links */
  PRCList entryQueue;      /* MON_WAIT threads, oldest first */
  PRCList allLink;         /* in the list of all monitors, for the dumps */
  PRThread *owner;
  int16 entryCount;
  int16 savedPriority;     /* always -1: no priority is lent to an owner */
  uint16 flags;            /* 0; printed by the dumps */
  char *name;              /* the monitor's own copy */
  uint16 pendingNotifications; /* consumed one per PR_Wait, which then returns at once */
};

/* A new monitor ("anon", or a copy of the name) on the runtime's heap;
 * null when the heap is exhausted. */
PR_PUBLIC_API(PRMonitor *) PR_NewMonitor(void);
PR_PUBLIC_API(PRMonitor *) PR_NewNamedMonitor(const char *name);
/* Makes the caller's record a monitor; does nothing for null or for a
 * record that is already an initialised, owned monitor. */
PR_PUBLIC_API(void) PR_InitMonitor(PRMonitor *mon, intn entryCount, const char *name);
/* Frees a monitor made by PR_NewMonitor; null is ignored. */
PR_PUBLIC_API(void) PR_DestroyMonitor(PRMonitor *mon);

/* Enters (blocking while another thread owns it); always 0. */
PR_PUBLIC_API(intn) PR_EnterMonitor(PRMonitor *mon);
/* Leaves once; 0, or -1 (and nothing changes) for null or when the caller
 * does not own the monitor. */
PR_PUBLIC_API(intn) PR_ExitMonitor(PRMonitor *mon);
/* Whether the calling thread owns the monitor (false for null). */
PR_PUBLIC_API(PRBool) PR_InMonitor(PRMonitor *mon);

/* Waits for a notification or the timeout (microseconds); 0 either way,
 * -1 when the caller does not own the monitor. */
PR_PUBLIC_API(intn) PR_Wait(PRMonitor *mon, int64 timeout);
/* Wake one or every waiter; 0, or -1 for null or when the caller does not
 * own the monitor. */
PR_PUBLIC_API(intn) PR_Notify(PRMonitor *mon);
PR_PUBLIC_API(intn) PR_NotifyAll(PRMonitor *mon);

#endif
