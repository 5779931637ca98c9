/*
 * vpqueue.h: the action queue's entries in and out: how frame actions and
 * button actions reach the action interpreter.
 *
 * The queue is the display list's ActionQueue (vpdisplay.h): a ring of
 * (timeline, action list, list end) entries between two 32-bit counters,
 * the entries at index & mask, empty when head equals tail.  A full queue
 * doubles (32, 64, ... up to 4096 entries) before it drops what comes; a
 * growth that cannot be had keeps the ring as it was.  An entry whose
 * timeline and list are both null was cancelled (CancelTimeline) and is
 * passed over.
 */
#ifndef VECPLAY_VPQUEUE_H
#define VECPLAY_VPQUEUE_H

#include <cstdint>

#include "vpdisplay.h"

namespace vp {

constexpr uint32_t kActionQueueMax = 4096;

// One entry as it is taken.
struct QueuedActions {
  Timeline *timeline;
  const uint8_t *actions;  // null: cancelled
  const uint8_t *end;      // the end of the tag or record that holds the list
};

// Appends an entry, growing the queue when it is full; false when the
// entry was dropped (the queue holds 4096 entries, or memory ran out).
bool QueueActions(ActionQueue &q, Timeline *t, const uint8_t *actions, const uint8_t *end);
// Takes the next entry: false when the queue is empty.
bool QueueTake(ActionQueue &q, QueuedActions &out);
// The movie hook that queues a timeline's DoAction lists on the display
// list the timeline plays in.
void SetActionQueueHook(MovieHooks &hooks);

}  // namespace vp

#endif
