/*
 * vpaction.h: the action interpreter, which runs the action lists of the
 * action queue against the movies' timelines, and the resolution of the
 * target paths that SetTarget names.
 *
 * An action list is a run of actions: a code byte (0 ends the list); a
 * code of 0x80 or more is followed by a U16 body length and that body.  The
 * interpreter reads no byte past the end the queue gives with each list,
 * nor any action's fields past its own body.  A pass runs every entry the
 * queue holds, the ones its own actions queue included, and is never
 * re-entered; it runs at most 4096 lists.  The URL requests of a pass (at
 * most 32) go out after it in the order they were met.  What lies beyond
 * the timelines (the tree of display objects, quality, sounds, URL
 * requests, redrawing) is reached through ActionHooks.
 */
#ifndef VECPLAY_VPACTION_H
#define VECPLAY_VPACTION_H

#include <cstdint>

#include "vpqueue.h"

namespace vp {

struct Timeline;

constexpr int kMaxPendingRequests = 32;
// A pass runs at most this many lists; the rest wait for the next pass.  A
// frame whose actions seek to that frame queues them again as they run,
// which would otherwise hold the pass for ever.
constexpr uint32_t kMaxListsPerPass = 4096;
// A path segment longer than this is cut to it.
constexpr int kMaxTargetSegment = 127;

// The tree of display objects, as target paths walk it.  Objects are the
// display list's; a null answer means there is no such object.
struct TargetTree {
  void *context;
  // The level's root object above the object (the child of the display
  // list's root object that the object lies under, or the object itself).
  void *(*levelObject)(void *context, void *object);
  // The root object of a level, or null when the level or its root object
  // does not exist.
  void *(*levelRoot)(void *context, int16_t level);
  void *(*parent)(void *context, void *object);
  // The first child of the object that shows a sprite named name.
  void *(*spriteChild)(void *context, void *object, const char *name);
  // The timeline the object shows, or null.
  Timeline *(*timelineOf)(void *context, void *object);
};

// What actions do beyond the timelines; every hook may be null.
struct ActionHooks {
  void *context;
  const TargetTree *tree;  // null: every target path resolves to nothing
  void (*toggleQuality)(void *context);
  void (*stopSounds)(void *context);
  void (*requestURL)(void *context, const char *url, const char *target);
  // After a pass: what the actions changed is to be redrawn.
  void (*invalidate)(void *context);
};

struct ActionInterpreter {
  ActionQueue *queue;
  uint16_t running;  // a pass is under way: RunActions is not re-entered
  const ActionHooks *hooks;
};

// Runs every queued entry, then sends the pass's URL requests and asks for
// the redraw.  Does nothing while a pass runs.
void RunActions(ActionInterpreter &interpreter);

// The timeline a path names from the object that shows the running
// timeline: "/" starts at the level's root object, a first segment such as
// "_level2" at level 2's, ".." climbs to the parent and any other segment
// names a sprite child.  Null when a step finds nothing.
Timeline *ResolveTargetPath(const TargetTree &tree, void *object, const char *path);

// The value of the leading decimal digits (0 when there are none), held at
// 0x7FFFFFFF.
int32_t ParseDecimal(const char *text);
// The level a target such as "_level3" or "_vimbrel3" names (case aside),
// held at 32767; -1 for any other text.
int16_t LevelOfTarget(const char *text);

}  // namespace vp

#endif
