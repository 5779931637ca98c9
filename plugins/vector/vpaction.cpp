// vpaction.cpp: the action interpreter's pass, its actions and target paths.
#include "vpaction.h"

#include <algorithm>
#include <cstring>

#include "vpmem.h"
#include "vpmovie.h"
#include "vptag.h"

namespace vp {

namespace {

// A GetURL's two strings, copied, waiting for the end of the pass.
struct PendingRequest {
  // Both copies belong to the pass, and RunActions frees them. Either may be null when the read
  // gave no string.
  char *url;
  char *target;
};

// Lives on RunActions' stack and is shared by all lists of one pass, so the request limit counts
// across lists.
struct Pass {
  ActionInterpreter &interpreter;
  PendingRequest requests[kMaxPendingRequests];
  int requestCount;
};

// A null table or a null hook makes the call do nothing, so callers need no tests of their own.
// The table's context always goes first.
template <typename Hook, typename... Args>
void Call(const ActionHooks *hooks, Hook ActionHooks::*hook, Args... args) {
  if (hooks != nullptr && hooks->*hook != nullptr) (hooks->*hook)(hooks->context, args...);
}

// The actions that act on a timeline (the list's own or the target).
void RunTimelineAction(uint8_t code, TagReader &body, Timeline &t, int &skip) {
  switch (code) {
    case kActionNextFrame:
      TimelineGoto(t, static_cast<int16_t>(t.currentFrame + 1));
      break;
    case kActionPreviousFrame:
      TimelineGoto(t, static_cast<int16_t>(t.currentFrame - 1));
      break;
    case kActionPlay:
      TimelinePlay(t, true);
      break;
    case kActionStop:
      TimelineStop(t);
      break;
    case kActionGotoFrame:
      TimelineGoto(t, static_cast<int16_t>(ReadU16(body)));
      break;
    case kActionWaitForFrame: {
      auto frame = static_cast<int16_t>(ReadU16(body));
      uint8_t count = ReadU8(body);
      // The count is in actions, not bytes: with frame 5 not yet loaded and count 2, RunList
      // passes over the next two actions. A timeline without a root movie never skips.
      if (t.rootMovie != nullptr && !FrameLoaded(*t.rootMovie, frame)) skip = count;
      break;
    }
    case kActionGotoLabel: {
      char *label = ReadString(body);
      if (label != nullptr) {
        int16_t frame = FindLabel(t, label);
        // An unknown label gives a negative frame and leaves the timeline where it is.
        if (frame >= 0) TimelineGoto(t, frame);
        MemFree(label);
      }
      break;
    }
    default:
      break;
  }
}

void AddRequest(Pass &pass, TagReader &body) {
  // A request past the limit is dropped unread. The list still continues correctly, because
  // RunList has already moved past this body.
  if (pass.requestCount >= kMaxPendingRequests) return;
  PendingRequest &r = pass.requests[pass.requestCount++];
  r.url = ReadString(body);
  r.target = ReadString(body);
}

// One action list of the entry's timeline.
void RunList(Pass &pass, const QueuedActions &entry) {
  const ActionHooks *hooks = pass.interpreter.hooks;
  const uint8_t *p = entry.actions;
  Timeline *target = nullptr;
  // Kept apart from target because a path that finds nothing must not fall back to the list's own
  // timeline: targetSet is then true with target null, and timeline actions do nothing until the
  // next SetTarget. An empty path returns to the own timeline.
  bool targetSet = false;
  int skip = 0;
  while (p < entry.end && *p != 0) {
    uint8_t code = *p++;
    int32_t length = 0;
    if (code & kActionHasBody) {
      // The length is little-endian: bytes 03 01 give 259. With fewer than two bytes left it
      // counts as 0 and p moves to the end; a length beyond the list is cut to what remains.
      length = entry.end - p < 2 ? 0 : p[0] | p[1] << 8;
      p = std::min(p + 2, entry.end);
      length = std::min<int32_t>(length, static_cast<int32_t>(entry.end - p));
    }
    TagReader body;
    ReaderInit(body, p, 0, length);
    // Moving on before the skip test and before the action runs lets skipped, unknown or partly
    // read actions all end at the next code byte.
    p += length;
    if (skip > 0) {
      skip--;
      continue;
    }
    Timeline *effective = targetSet ? target : entry.timeline;
    // Every code passes through here and then through the switch below. The two handle different
    // codes, which matters because they share one body reader.
    if (effective != nullptr) RunTimelineAction(code, body, *effective, skip);
    switch (code) {
      case kActionToggleQuality:
        Call(hooks, &ActionHooks::toggleQuality);
        break;
      case kActionStopSounds:
        Call(hooks, &ActionHooks::stopSounds);
        break;
      case kActionGetURL:
        AddRequest(pass, body);
        break;
      case kActionSetTarget: {
        char *path = ReadString(body);
        targetSet = path != nullptr && path[0] != '\0';
        target = nullptr;
        // The path starts from the list's own timeline, not from the previous target, so two
        // relative SetTargets in a row do not add up.
        if (targetSet && entry.timeline != nullptr && hooks != nullptr && hooks->tree != nullptr)
          target = ResolveTargetPath(*hooks->tree, entry.timeline->object, path);
        MemFree(path);
        break;
      }
      default:
        break;
    }
  }
}

}  // namespace

void RunActions(ActionInterpreter &interpreter) {
  if (interpreter.running > 0) return;
  interpreter.running++;
  Pass pass{interpreter, {}, 0};
  QueuedActions entry;
  // The limit is tested before QueueTake, so no entry is taken and then lost when it is reached.
  // Taking one entry per round also picks up lists queued by the actions just run.
  for (uint32_t run = 0; run < kMaxListsPerPass && interpreter.queue != nullptr &&
                         QueueTake(*interpreter.queue, entry);
       run++) {
    if (entry.actions != nullptr) RunList(pass, entry);
  }
  // Released before the hooks are called, so a hook that leads back to RunActions can start a new
  // pass; this pass's requests are in its own local array.
  interpreter.running--;
  for (int i = 0; i < pass.requestCount; i++) {
    PendingRequest &r = pass.requests[i];
    // The strings are freed right after the call, so a hook that needs them later has to copy
    // them.
    if (r.url != nullptr && r.target != nullptr)
      Call(interpreter.hooks, &ActionHooks::requestURL, r.url, r.target);
    MemFree(r.url);
    MemFree(r.target);
  }
  // Asked for even when the queue was empty.
  Call(interpreter.hooks, &ActionHooks::invalidate);
}

// Target paths.

namespace {

// Copies the segment at path (up to "/" or the end, at most
// kMaxTargetSegment characters kept) and answers where the next one starts.
const char *NextSegment(const char *path, char (&segment)[kMaxTargetSegment + 1]) {
  const char *stop = path;
  while (*stop != '\0' && *stop != '/') stop++;
  // Only the copy is shortened: of a 200-character segment the first 127 are kept, yet the answer
  // still points past all 200.
  size_t n = std::min<size_t>(static_cast<size_t>(stop - path), kMaxTargetSegment);
  std::memcpy(segment, path, n);
  segment[n] = '\0';
  return *stop == '/' ? stop + 1 : stop;
}

// Level names count only in the first segment of a relative path: "_level2/ball" starts at level
// 2, whereas "/_level2" looks for a sprite child of that name.
void *Step(const TargetTree &tree, void *object, const char *segment, bool first) {
  if (first) {
    int16_t level = LevelOfTarget(segment);
    if (level >= 0) return tree.levelRoot ? tree.levelRoot(tree.context, level) : nullptr;
  }
  if (LabelEquals(segment, ".."))
    return tree.parent ? tree.parent(tree.context, object) : nullptr;
  return tree.spriteChild ? tree.spriteChild(tree.context, object, segment) : nullptr;
}

}  // namespace

Timeline *ResolveTargetPath(const TargetTree &tree, void *object, const char *path) {
  if (object == nullptr || path == nullptr) return nullptr;
  bool relative = true;
  if (*path == '/') {
    object = tree.levelObject ? tree.levelObject(tree.context, object) : nullptr;
    path++;
    relative = false;
  }
  char segment[kMaxTargetSegment + 1];
  // Stops at the first step that finds nothing. With no segments left to walk, "/" alone gives the
  // level object's timeline and an empty path the starting object's own.
  for (bool first = relative; object != nullptr && *path != '\0'; first = false) {
    path = NextSegment(path, segment);
    object = Step(tree, object, segment, first);
  }
  if (object == nullptr || tree.timelineOf == nullptr) return nullptr;
  return tree.timelineOf(tree.context, object);
}

int32_t ParseDecimal(const char *text) {
  int32_t value = 0;
  // The limit works out at 214748363: up to there another digit gives at most 2147483639, and
  // above it the value is held. The held value is itself above the limit, so further digits keep
  // it there.
  for (; *text >= '0' && *text <= '9'; text++)
    value = value > (0x7FFFFFFF - 9) / 10 ? 0x7FFFFFFF : value * 10 + (*text - '0');
  return value;
}

// Only the prefix has to match: "_level12" gives 12, "_level" without digits gives 0, and
// "_level40000" is held at 32767 so that the cast cannot turn negative.
int16_t LevelOfTarget(const char *text) {
  const char *rest = MatchPrefixNoCase(text, "_vimbrel");
  if (rest == nullptr) rest = MatchPrefixNoCase(text, "_level");
  if (rest == nullptr) return -1;
  return static_cast<int16_t>(std::min<int32_t>(ParseDecimal(rest), 0x7FFF));
}

}  // namespace vp
