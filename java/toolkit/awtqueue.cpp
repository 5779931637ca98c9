// awtqueue.cpp: event records, the kind table with its coalescers, the
// free list, the queue and the dispatcher (beanui16/awtevent.h).
#include <cstdint>
#include <cstring>

#include "awttoolkit.h"
#include "basert16/prhost.h"
#include "beanvm16/jvcallin.h"
#include "beanvm16/jvexcept.h"
#include "beanvm16/jvexec.h"
#include "beanvm16/jvthread.h"

namespace {

using Coalescer = bool (*)(QueuedEvent *queued, const QueuedEvent *incoming);

// The round trip through int16 wraps large values and carries the sign up: 40000 comes back as
// -25536.
int32 widen16(int32 value) { return static_cast<int16>(value); }

// Mouse moves: the queued record takes the newest position and time.
bool mergeNewestPosition(QueuedEvent *queued, const QueuedEvent *incoming) {
  // a[3] is not copied, so the queued record keeps its own, and it also keeps its place in the
  // queue.
  for (int i = 0; i < 3; ++i) queued->a[i] = incoming->a[i];
  queued->time = incoming->time;
  return true;
}

// Resizes: the newest width, height and time.
bool mergeNewestSize(QueuedEvent *queued, const QueuedEvent *incoming) {
  queued->a[0] = incoming->a[0];
  queued->a[1] = incoming->a[1];
  queued->time = incoming->time;
  return true;
}

// Exposes: the union of both rectangles, each value cut to 16 bits.
bool mergeRectangleUnion(QueuedEvent *queued, const QueuedEvent *incoming) {
  // The four values are x, y, width and height. For example {10, 10, 20, 20} and {25, 5, 10, 10}
  // give left 10, top 5, right 35 and bottom 30, stored as {10, 5, 25, 25}.
  const int32 *q = queued->a, *in = incoming->a;
  const int32 left = q[0] < in[0] ? q[0] : in[0];
  const int32 top = q[1] < in[1] ? q[1] : in[1];
  const int32 right = q[0] + q[2] > in[0] + in[2] ? q[0] + q[2] : in[0] + in[2];
  const int32 bottom = q[1] + q[3] > in[1] + in[3] ? q[1] + q[3] : in[1] + in[3];
  // q points into queued->a, so all four edges have to be computed before the first store; a new
  // left would otherwise spoil the right edge.
  queued->a[0] = widen16(left);
  queued->a[1] = widen16(top);
  queued->a[2] = widen16(right - left);
  queued->a[3] = widen16(bottom - top);
  queued->time = incoming->time;
  return true;
}

// The rows of awtevent.tbl are expanded in this scope, so the coalescer names they use must be
// declared before the table. None is a null pointer, which QueueEvent tests for before it calls
// merges.
constexpr Coalescer None = nullptr;
constexpr Coalescer NewestPosition = mergeNewestPosition;
constexpr Coalescer NewestSize = mergeNewestSize;
constexpr Coalescer RectangleUnion = mergeRectangleUnion;

// DispatchEvent looks up handler and signature on the record's Java peer, so the signature has to
// accept what is passed there: the time, the record's address and the four values of a.
struct EventKind {
  uint16 kind;
  const char *handler;
  const char *signature;
  Coalescer merge;
};

constexpr EventKind kEventKinds[] = {
#define EVENT_KIND(kind, handler, signature, coalescer) {kind, #handler, signature, coalescer},
#include "beanui16/awtevent.tbl"
#undef EVENT_KIND
};

// The table is indexed directly by kind, so a row out of place would call another kind's handler;
// this stops the build instead.
constexpr bool kindsInOrder() {
  for (size_t i = 0; i < sizeof kEventKinds / sizeof kEventKinds[0]; ++i)
    if (kEventKinds[i].kind != i) return false;
  return true;
}
static_assert(kindsInOrder(), "awtevent.tbl lists the kinds 0, 1, 2, ... in order");
static_assert(AWT_EVENT_KINDS == 32, "the kind table has 32 entries");

// Both records must be of one peer before a coalescer looks at them.
bool merges(QueuedEvent *queued, const QueuedEvent *incoming) {
  // The caller has already checked that the kinds are equal and that the merge pointer is not
  // null. The peer test comes first because a coalescer changes the queued record at once.
  return queued->peer == incoming->peer && kEventKinds[incoming->kind].merge(queued, incoming);
}

// A list head of records, empty from load on.
struct EventList {
  // The head is itself a node of a circular list, so linking and unlinking need no null tests even
  // when the list is empty. It carries no event and must never be dispatched or freed.
  QueuedEvent head;
  EventList() { head.next = head.prev = &head; }
  ~EventList() { head.next = head.prev = &head; }
  bool isEmpty() const { return head.next == &head; }
};
EventList g_free;
// The records held by Java: their links are theirs to use while no other
// list has them, and an address from Java is looked for among these only.
EventList g_held;
// The records the dispatcher is running (taken from the queue, not freed
// yet), so that an address a handler hands back can be checked.
EventList g_dispatched;
// Chained through nextRecord, apart from next and prev, so a record can be found here whichever
// list it is in.
QueuedEvent *g_allRecords = nullptr;  // every record taken from the heap
int32 g_liveRecords = 0;

// One pass over every record: those `goes` picks go back to the heap.
template <typename Predicate>
void releaseRecords(Predicate goes) {
  // `at` is the link that leads to the current record, so removing the first one needs no special
  // case. After a removal it stays put, since that link already leads to the next record.
  QueuedEvent **at = &g_allRecords;
  while (*at != nullptr) {
    QueuedEvent *record = *at;
    if (!goes(record)) {
      at = &record->nextRecord;
      continue;
    }
    *at = record->nextRecord;
    // The record has to leave its list before its memory goes, or its neighbours would point at
    // freed memory.
    UnlinkEvent(record);
    --g_liveRecords;
    rt_free(record);
  }
}

// The caller holds the queue monitor and has checked that the queue is not empty; an empty queue's
// next is its own head, which would be taken for a record.
QueuedEvent *takeOldest(NativeToolkit *toolkit) {
  QueuedEvent *record = toolkit->queue.next;
  UnlinkEvent(record);
  record->state = AWT_EVENT_DISPATCHING;
  LinkEventBefore(record, &g_dispatched.head);
  return record;
}

// The address is compared but not dereferenced, so a stale one simply yields null.
QueuedEvent *findIn(EventList &list, int32 address) {
  for (QueuedEvent *r = list.head.next; r != &list.head; r = r->next)
    if (static_cast<int32>(reinterpret_cast<uintptr_t>(r)) == address) return r;
  return nullptr;
}

// The record field of a StandardGUIEvent, and the word cleared with it.
struct StandardGUIEventFields {
  int32 record;
  int32 tag;
};
// Marks an event that has no record here: processEvent ignores it, and dispose clears the fields
// without freeing anything.
constexpr int32 kNotOurs = -1;

StandardGUIEventFields *fieldsOf(HObject *event) { return static_cast<StandardGUIEventFields *>(event->body); }

}  // namespace

// Given a list head as `at`, this appends at the tail, which keeps the queue in order of arrival.
// The record's old links are overwritten, so it must be out of any list beforehand.
void LinkEventBefore(QueuedEvent *record, QueuedEvent *at) {
  record->next = at;
  record->prev = at->prev;
  at->prev->next = record;
  at->prev = record;
}

void UnlinkEvent(QueuedEvent *record) {
  record->next->prev = record->prev;
  record->prev->next = record->next;
  // Linking the record to itself makes a second unlink harmless, which FreeEvent and
  // HoldEventForJava need for a record that is in no list.
  record->next = record->prev = record;
}

// Takes the record that has been free longest, and goes to the heap when there is none. Returns
// null without a toolkit or memory. Apart from the links and state the contents are not reset, so
// the caller must fill in the fields it relies on.
QueuedEvent *AllocEvent(void) {
  if (CurrentToolkit() == nullptr) return nullptr;
  QueueGuard guard;
  QueuedEvent *record = g_free.head.next;
  if (!g_free.isEmpty()) {
    UnlinkEvent(record);
  } else {
    record = static_cast<QueuedEvent *>(rt_malloc(sizeof(QueuedEvent)));
    if (record == nullptr) return nullptr;
    record->next = record->prev = record;
    record->nextRecord = g_allRecords;
    g_allRecords = record;
    ++g_liveRecords;
  }
  // The state has to leave AWT_EVENT_FREE here: FreeEvent would otherwise ignore the record, and
  // the sweep in RunCallbackLoop would release it while in use.
  record->state = AWT_EVENT_DISPATCHING;
  return record;
}

void FreeEvent(QueuedEvent *record) {
  if (record == nullptr) return;
  QueueGuard guard;
  // A record already on the free list stays where it is, so freeing it again has no effect.
  if (record->state == AWT_EVENT_FREE) return;
  UnlinkEvent(record);
  record->state = AWT_EVENT_FREE;
  LinkEventBefore(record, &g_free.head);
}

// On 0 the record is untouched and still the caller's. After 1 the caller must leave it alone,
// since it may have been merged and freed or already taken by the dispatcher.
int16 QueueEvent(NativeToolkit *toolkit, QueuedEvent *record) {
  if (toolkit == nullptr || toolkit->stop) return 0;
  PR_EnterMonitor(toolkit->queueMonitor);
  bool merged = false;
  if (record->kind < AWT_EVENT_KINDS && kEventKinds[record->kind].merge != nullptr) {
    // The search runs from the oldest record and stops at the first merge, so the new data takes
    // the older record's place, ahead of events queued in between.
    for (QueuedEvent *q = toolkit->queue.next; q != &toolkit->queue && !merged; q = q->next)
      merged = q->kind == record->kind && merges(q, record);
  }
  if (merged) {
    FreeEvent(record);
  } else {
    record->state = AWT_EVENT_QUEUED;
    LinkEventBefore(record, &toolkit->queue);
  }
  PR_Notify(toolkit->queueMonitor);
  PR_ExitMonitor(toolkit->queueMonitor);
  return 1;
}

// Does not free the record; that is left to the caller. A record without a peer or with a kind
// beyond the table runs no handler.
void DispatchEvent(QueuedEvent *record) {
  ExecEnv *ee = EE();
  if (record->kind < AWT_EVENT_KINDS && record->peer != nullptr) {
    const EventKind &kind = kEventKinds[record->kind];
    const auto address = static_cast<int32>(reinterpret_cast<uintptr_t>(record));
    execute_java_dynamic_method(ee, record->peer, kind.handler, kind.signature, record->time, address,
                                record->a[0], record->a[1], record->a[2], record->a[3]);
  }
  if (exceptionOccurred(ee)) {
    // The exception has to be read before it is cleared, and cleared before the thread group's
    // uncaughtException is called.
    HObject *thrown = ee->exception;
    HObject *thread = ee->thread;
    HObject *group =
        thread != nullptr ? static_cast<Classjava_lang_Thread *>(thread->body)->group : nullptr;
    if (group != nullptr) {
      exceptionClear(ee);
      execute_java_dynamic_method(ee, group, "uncaughtException",
                                  "(Ljava/lang/Thread;Ljava/lang/Throwable;)V", thread, thrown);
    }
  }
  // Drops whatever is still pending, either the original exception when there is no group or one
  // thrown by uncaughtException, so that it does not reach the next event.
  exceptionClear(ee);
}

// Returns once *flag or the toolkit's stop is set. The wait has no practical timeout, so whoever
// sets either must also notify the queue monitor.
void DrainEventQueue(volatile int16 *flag, NativeToolkit *toolkit) {
  auto stopped = [&] { return *flag != 0 || toolkit->stop != 0; };
  while (!stopped()) {
    PR_EnterMonitor(toolkit->queueMonitor);
    while (toolkit->queue.next == &toolkit->queue && !stopped())
      PR_Wait(toolkit->queueMonitor, INT64_MAX);
    if (stopped()) {
      PR_ExitMonitor(toolkit->queueMonitor);
      return;
    }
    // Stop is not tested in this inner loop: once begun, it runs until the queue is empty.
    while (toolkit->queue.next != &toolkit->queue) {
      QueuedEvent *record = takeOldest(toolkit);
      // The monitor is released while the handler runs, so other threads can queue events
      // meanwhile.
      PR_ExitMonitor(toolkit->queueMonitor);
      DispatchEvent(record);
      FreeEvent(record);
      PR_EnterMonitor(toolkit->queueMonitor);
    }
    PR_ExitMonitor(toolkit->queueMonitor);
  }
}

void RunCallbackLoop(NativeToolkit *toolkit) {
  // A second call while a loop is running returns at once.
  if (toolkit == nullptr || toolkit->dispatching) return;
  toolkit->dispatching = true;
  toolkit->dispatcher = sysThreadSelf();
  DrainEventQueue(&toolkit->stop, toolkit);
  {
    // Queued records are freed first so that the sweep finds them in the free state and returns
    // them to the heap. Records held by Java survive.
    QueueGuard guard;
    while (toolkit->queue.next != &toolkit->queue) FreeEvent(toolkit->queue.next);
    releaseRecords([](const QueuedEvent *r) { return r->state == AWT_EVENT_FREE; });
  }
  toolkit->dispatcher = nullptr;
  toolkit->dispatching = false;
}

void HoldEventForJava(QueuedEvent *record) {
  QueueGuard guard;
  UnlinkEvent(record);
  record->state = AWT_EVENT_HELD_BY_JAVA;
  LinkEventBefore(record, &g_held.head);
}

QueuedEvent *EventFromJava(int32 address) {
  QueueGuard guard;
  return findIn(g_held, address);
}

// Unlike EventFromJava this also accepts a record whose handler is still running.
QueuedEvent *EventForReplay(int32 address) {
  QueueGuard guard;
  QueuedEvent *record = findIn(g_held, address);
  return record != nullptr ? record : findIn(g_dispatched, address);
}

void ReturnReplayedEvent(QueuedEvent *record) {
  if (record == nullptr) return;
  if (record->state == AWT_EVENT_HELD_BY_JAVA) {
    FreeEvent(record);
    return;
  }
  // A record being dispatched is freed by DrainEventQueue after its handler returns, so here just
  // its message bytes are cleared.
  QueueGuard guard;
  std::memset(record->message, 0, AWT_MESSAGE_BYTES);
}

// Takes queued, held and running records alike; an address Java still keeps then matches nothing
// in g_held.
void ReleaseAllEvents(void) {
  QueueGuard guard;
  releaseRecords([](const QueuedEvent *) { return true; });
}

int32 LiveEventRecords(void) { return g_liveRecords; }

int32 FreeEventRecords(void) {
  QueueGuard guard;
  int32 n = 0;
  for (QueuedEvent *r = g_free.head.next; r != &g_free.head; r = r->next) ++n;
  return n;
}

int32 QueuedEventCount(void) {
  NativeToolkit *toolkit = CurrentToolkit();
  if (toolkit == nullptr) return 0;
  QueueGuard guard;
  int32 n = 0;
  for (QueuedEvent *r = toolkit->queue.next; r != &toolkit->queue; r = r->next) ++n;
  return n;
}

// Copies oldest first, at most max records. The copies' links still point into the live queue, so
// they must not be linked, unlinked or freed.
int32 CopyQueuedEvents(QueuedEvent *out, int32 max) {
  NativeToolkit *toolkit = CurrentToolkit();
  if (toolkit == nullptr) return 0;
  QueueGuard guard;
  int32 n = 0;
  for (QueuedEvent *r = toolkit->queue.next; r != &toolkit->queue && n < max; r = r->next) out[n++] = *r;
  return n;
}

void basis_awt_windows_StandardGUIEvent_processEvent(HObject *self) {
  if (self == nullptr) return;
  const int32 address = fieldsOf(self)->record;
  if (address == 0 || address == kNotOurs) return;
  // The handler runs on the calling thread and the record is not freed here, so it stays held
  // until dispose.
  QueuedEvent *record = EventFromJava(address);
  if (record != nullptr) DispatchEvent(record);
}

void basis_awt_windows_StandardGUIEvent_dispose(HObject *self) {
  if (self == nullptr) return;
  StandardGUIEventFields *fields = fieldsOf(self);
  const int32 address = fields->record;
  if (address == 0) return;
  // Cleared before the record is freed, so a second dispose finds 0 and does nothing.
  fields->record = 0;
  fields->tag = 0;
  if (address != kNotOurs) FreeEvent(EventFromJava(address));
}
