/*
 * vpqueue.h: the action queue, through which frame actions and button
 * actions reach the action interpreter.
 *
 * A ring of (timeline, action list) entries between two 32-bit counters:
 * the entries live at index & mask, the queue is empty when head equals
 * tail, and a full queue doubles (32, 64, ... up to 4096 entries) before it
 * drops what comes.  An entry whose timeline and list are both null has been
 * cancelled (its timeline went away) and is passed over.  Each list carries
 * the end of the tag that holds it, which no read of it passes.
 */
#ifndef VECPLAY_VPQUEUE_H
#define VECPLAY_VPQUEUE_H

#include <cstdint>

namespace vp {

struct Timeline;

constexpr uint32_t kQueueStartCapacity = 32;
constexpr uint32_t kQueueMaxCapacity = 4096;

// One queued action list and the timeline that runs it.
struct QueuedActions {
  Timeline *timeline;
  const uint8_t *actions;  // null: cancelled
  const uint8_t *end;      // the end of the tag or record that holds the list
};

struct ActionQueue {
  uint32_t capacity;        // a power of two; 0 before the first entry
  uint32_t mask;            // capacity - 1
  QueuedActions *entries;   // capacity entries, or null
  uint32_t head;            // the next entry to run
  uint32_t tail;            // where the next entry goes
};

void QueueInit(ActionQueue &q);
void QueueFree(ActionQueue &q);
// Appends an entry, growing the queue when it is full; false when the
// entry was dropped (the queue holds 4096 entries, or memory ran out).
bool QueueActions(ActionQueue &q, Timeline *t, const uint8_t *actions, const uint8_t *end);
// Clears every waiting entry of the timeline, so that it is never run.
void QueueCancelTimeline(ActionQueue &q, const Timeline *t);
// Takes the next entry: false when the queue is empty.
bool QueueTake(ActionQueue &q, QueuedActions &out);

}  // namespace vp

#endif
