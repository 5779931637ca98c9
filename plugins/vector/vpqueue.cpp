// vpqueue.cpp: the action queue's growth, appending and taking.
#include "vpqueue.h"

#include "vpmem.h"

namespace vp {

namespace {

// Moves the live entries into rings of the new capacity; false (the old
// rings kept) when memory runs out.
bool Regrow(ActionQueue &q, uint32_t capacity) {
  // The three rings are replaced together, so all of them are allocated before q is touched.
  auto *timelines = static_cast<Timeline **>(MemAlloc(capacity * sizeof(Timeline *)));
  auto *actions = static_cast<const uint8_t **>(MemAlloc(capacity * sizeof(uint8_t *)));
  auto *ends = static_cast<const uint8_t **>(MemAlloc(capacity * sizeof(uint8_t *)));
  if (timelines == nullptr || actions == nullptr || ends == nullptr) {
    MemFree(timelines);
    MemFree(actions);
    MemFree(ends);
    return false;
  }
  uint32_t mask = capacity - 1;
  // Entries keep their counter values and only their slots change: growing from 32 to 64, entry 33
  // moves from slot 1 to slot 33. The test is != because the counters may wrap past zero.
  for (uint32_t i = q.head; i != q.tail; i++) {
    timelines[i & mask] = q.timelines[i & q.mask];
    actions[i & mask] = q.actions[i & q.mask];
    ends[i & mask] = q.ends[i & q.mask];
  }
  MemFree(q.timelines);
  MemFree(q.actions);
  MemFree(q.ends);
  q.timelines = timelines;
  q.actions = actions;
  q.ends = ends;
  q.capacity = capacity;
  q.mask = mask;
  return true;
}

}  // namespace

bool QueueActions(ActionQueue &q, Timeline *t, const uint8_t *actions, const uint8_t *end) {
  // Unsigned subtraction gives the entry count even after tail has wrapped: head 0xFFFFFFFE and
  // tail 3 make 5.
  if (q.tail - q.head >= q.capacity) {
    uint32_t grown = q.capacity != 0 ? q.capacity * 2 : kActionQueueStart;
    if (grown > kActionQueueMax || !Regrow(q, grown)) return false;
  }
  // The slot is worked out after any growth, since Regrow changes the mask.
  uint32_t k = q.tail & q.mask;
  q.timelines[k] = t;
  q.actions[k] = actions;
  q.ends[k] = end;
  q.tail++;
  return true;
}

bool QueueTake(ActionQueue &q, QueuedActions &out) {
  if (q.head == q.tail) return false;
  uint32_t k = q.head & q.mask;
  out = QueuedActions{q.timelines[k], q.actions[k], q.ends[k]};
  // The slot itself is not cleared; moving head is what frees it for QueueActions.
  q.head++;
  return true;
}

void SetActionQueueHook(MovieHooks &hooks) {
  hooks.queueActions = [](void *, Timeline &t, const uint8_t *actions, const uint8_t *end) {
    // A timeline with no display list has no queue, so its actions are dropped.
    if (t.displayList != nullptr)
      QueueActions(static_cast<DisplayList *>(t.displayList)->actions, &t, actions, end);
  };
}

}  // namespace vp
