// vpqueue.cpp: the action queue's ring, its growth and cancelling.
#include "vpqueue.h"

#include "vpmem.h"

namespace vp {

void QueueInit(ActionQueue &q) { q = ActionQueue{}; }

void QueueFree(ActionQueue &q) {
  MemFree(q.entries);
  q = ActionQueue{};
}

namespace {

// Moves the live entries into a ring of the new capacity; false (and the
// old ring kept) when memory runs out.
bool Regrow(ActionQueue &q, uint32_t capacity) {
  auto *entries = static_cast<QueuedActions *>(MemAlloc(capacity * sizeof(QueuedActions)));
  if (!entries) return false;
  uint32_t mask = capacity - 1;
  for (uint32_t i = q.head; i != q.tail; i++) entries[i & mask] = q.entries[i & q.mask];
  MemFree(q.entries);
  q.entries = entries;
  q.capacity = capacity;
  q.mask = mask;
  return true;
}

}  // namespace

bool QueueActions(ActionQueue &q, Timeline *t, const uint8_t *actions, const uint8_t *end) {
  if (q.tail - q.head >= q.capacity) {
    uint32_t grown = q.capacity ? q.capacity * 2 : kQueueStartCapacity;
    if (grown > kQueueMaxCapacity || !Regrow(q, grown)) return false;
  }
  q.entries[q.tail & q.mask] = QueuedActions{t, actions, end};
  q.tail++;
  return true;
}

void QueueCancelTimeline(ActionQueue &q, const Timeline *t) {
  for (uint32_t i = q.head; i != q.tail; i++) {
    QueuedActions &e = q.entries[i & q.mask];
    if (e.timeline == t) e = QueuedActions{};
  }
}

bool QueueTake(ActionQueue &q, QueuedActions &out) {
  if (q.head == q.tail) return false;
  out = q.entries[q.head & q.mask];
  q.head++;
  return true;
}

}  // namespace vp
