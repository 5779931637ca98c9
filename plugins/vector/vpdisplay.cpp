// vpdisplay.cpp: the display list's objects, timelines, view and dirty
// rectangles; the drawing is in vpredraw.cpp.
#include "vpdisplay.h"

#include <algorithm>
#include <cstring>

#include "vpmem.h"

namespace vp {

namespace {

// Keeps what is on stage as a tree of objects under dl.root, each parent's children linked in
// ascending depth. The movie hooks at the end turn a timeline's requests into changes of that
// tree, and placing a sprite starts a timeline of its own on the same list. Changes set flags for
// the geometry, while disposed objects and view changes add dirty rectangles, which are merged to
// stay within a fixed array. A rewind first detaches an object's children and later reconciles
// them with the rebuilt ones, so that unchanged objects survive. InitDisplayList must run before
// everything else.
constexpr uint32_t kEdgePoolTag = 0x45474445;    // "EDGE"
constexpr uint32_t kObjectPoolTag = 0x4A424F44;  // "DOBJ"
constexpr uint32_t kFillPoolTag = 0x4C4C4946;    // "FILL"
constexpr uint16_t kEdgesPerChunk = 600;
constexpr uint16_t kObjectsPerChunk = 32;
constexpr uint16_t kFillsPerChunk = 64;
// The scale of the no-scale mode: a twip is a twentieth of a raster unit.
constexpr Fixed kTwipScale = 0x0CCC;
// Antialiasing uses four raster units per pixel, so this is 0.2, or 13107 / 65536.
constexpr Fixed kTwipScaleAntialiased = 0x3333;
// Extents are raised to at least this much, which keeps an empty movie rectangle from becoming a
// zero divisor.
constexpr int32_t kMinExtent = 16;

// Links, timeline, flags and button state all start at zero; callers set only what differs.
void InitObject(DisplayObject &o, DisplayList &dl) {
  std::memset(&o, 0, sizeof o);
  o.displayList = &dl;
  o.placement = kIdentityPlacement;
  RectSetEmpty(o.bounds);
}

bool IsSprite(const DisplayObject &o) {
  return o.character != nullptr && o.character->kind == kCharacterSprite;
}

bool IsButton(const DisplayObject &o) {
  return o.character != nullptr && o.character->kind == kCharacterButton;
}

// Entries are blanked in place and the queue is not closed up, so a reader must expect null
// timelines between head and tail.
void ClearActions(ActionQueue &q, const Timeline &t) {
  if (q.timelines == nullptr) return;
  // Head and tail are running counts and the mask turns them into slots: with a mask of 7, count 9
  // is slot 1. Comparing with != still works when the counts wrap round.
  for (uint32_t i = q.head; i != q.tail; ++i) {
    uint32_t k = i & q.mask;
    if (q.timelines[k] != &t) continue;
    q.timelines[k] = nullptr;
    q.actions[k] = nullptr;
    q.ends[k] = nullptr;
  }
}

void InitActionQueue(ActionQueue &q) {
  std::memset(&q, 0, sizeof q);
  q.timelines = static_cast<Timeline **>(MemAlloc(kActionQueueStart * sizeof(Timeline *)));
  q.actions = static_cast<const uint8_t **>(MemAlloc(kActionQueueStart * sizeof(uint8_t *)));
  q.ends = static_cast<const uint8_t **>(MemAlloc(kActionQueueStart * sizeof(uint8_t *)));
  // The three arrays stand or fall together. After a failure they are null and the capacity is 0,
  // which ClearActions checks for.
  if (q.timelines == nullptr || q.actions == nullptr || q.ends == nullptr) {
    MemFree(q.timelines);
    MemFree(q.actions);
    MemFree(q.ends);
    q.timelines = nullptr;
    q.actions = q.ends = nullptr;
    return;
  }
  q.capacity = kActionQueueStart;
  // Serves as a mask only because the starting capacity is a power of two.
  q.mask = kActionQueueStart - 1;
}

void FreeActionQueue(ActionQueue &q) {
  MemFree(q.timelines);
  MemFree(q.actions);
  MemFree(q.ends);
  std::memset(&q, 0, sizeof q);
}

// A sprite's timeline goes with its object: its stream stops and its
// queued actions are cancelled.
void FreeSpriteTimeline(DisplayObject &o, DisplayList &dl) {
  // Other kinds of object merely point at a timeline held elsewhere, so they must not free it.
  if (!IsSprite(o) || o.timeline == nullptr) return;
  Timeline *t = o.timeline;
  StopStream(*t);
  // Takes the timeline out of the list and the action queue, which would otherwise still point at
  // it after the MemFree.
  CancelTimeline(*t, dl);
  ReleaseTimeline(*t);
  MemFree(t);
  o.timeline = nullptr;
}

void FreeChildren(DisplayObject &o, DisplayList &dl);

// Gives back everything an unlinked object holds, and the object.
void DisposeObject(DisplayObject *o, DisplayList &dl) {
  // Only an object that was drawn has left pixels to repaint.
  if (o->drawn) AddDirtyRect(o->bounds, dl);
  // Children go before the timeline, because those that are not sprites point at it.
  FreeChildren(*o, dl);
  FreeGeometry(*o);
  FreeSpriteTimeline(*o, dl);
  // Only the pointer is dropped. The parent, character, depth, ratio and state stay in the
  // tracking, so StartButton can recognise the button when it is placed again.
  if (dl.buttons.hot == o) dl.buttons.hot = nullptr;
  BlockPoolFree(o, dl.objectPool);
}

void FreeChildren(DisplayObject &o, DisplayList &dl) {
  while (o.children != nullptr) {
    DisplayObject *child = o.children;
    // The child is unlinked before it is disposed of, since its block and its next link are gone
    // afterwards.
    o.children = child->next;
    DisposeObject(child, dl);
  }
}

// The link to the first child at or beyond depth.
DisplayObject **LinkAtDepth(DisplayObject &parent, uint16_t depth) {
  DisplayObject **link = &parent.children;
  while (*link != nullptr && (*link)->depth < depth) link = &(*link)->next;
  // Returning the link and not the object lets callers insert or unlink without a previous
  // pointer. With children at 1, 3 and 5, depth 4 gives the next link of 3, which points at 5.
  return link;
}

// Whether the object shows a sprite inside an object of the same sprite,
// which would place itself without end.
bool InsideItself(const DisplayObject &o) {
  for (const DisplayObject *a = o.parent; a != nullptr; a = a->parent)
    if (a->character == o.character) return true;
  return false;
}

// A sprite object's own timeline, built to its first frame; a sprite
// inside itself shows nothing of its own.
void StartSprite(DisplayObject &o, DisplayList &dl) {
  // The object stays in the tree with a null timeline, as it also does when memory runs out below.
  if (InsideItself(o)) return;
  auto *t = static_cast<Timeline *>(MemAlloc(sizeof(Timeline)));
  if (t == nullptr) return;
  InitTimeline(*t);
  StartSpriteTimeline(*t, *o.character->owner, *o.character, o.depth, &o);
  // The list must be set on the timeline before SeekFrame, because the hooks ignore a timeline
  // without one.
  AddTimeline(*t, dl);
  // Also needed before SeekFrame: PlaceObjectAt copies the parent's timeline into children that
  // are not sprites.
  o.timeline = t;
  SeekFrame(*t, 0, false);
}

// A button starts up; one placed where the hot button stood (a rewind
// rebuilds it so) becomes the hot button in its state.
void StartButton(DisplayObject &o, DisplayList &dl) {
  ButtonTracking &b = dl.buttons;
  uint8_t state = kButtonUp;
  // Compares the recorded identity and not the pointer, which may already be null. A state of 0
  // means nothing is recorded.
  if (b.parent == o.parent && b.character == o.character &&
      b.depth == o.depth && b.ratio == o.ratio && b.state != 0) {
    b.hot = &o;
    state = static_cast<uint8_t>(b.state);
  }
  // The hook builds the children for the state as well as storing it; without a hook only the
  // state is kept.
  if (dl.hooks.setButtonState != nullptr)
    dl.hooks.setButtonState(dl.hooks.context, o, state, dl);
  else
    o.buttonState = state;
}

bool PlacementsEqual(const Placement &a, const Placement &b) {
  return a.matrix == b.matrix && a.cxform == b.cxform;
}

// Whether a modify may put the new character in place of the old.
bool MayReplace(const Character &old, const Character &replacement) {
  auto special = [](const Character &c) {
    return c.kind == kCharacterSprite || c.kind == kCharacterButton;
  };
  // Sprites and buttons carry a timeline or a state of their own, so each is replaced only by its
  // own kind; the remaining kinds can stand in for one another.
  return old.kind == replacement.kind || (!special(old) && !special(replacement));
}

// ---- Dirty rectangles ----

int64_t Area(const FixedRect &r) {
  if (RectIsEmpty(r)) return 0;
  // Formed in 64 bits, since sides of 100000 units already give 10^10.
  return (int64_t{r.xmax} - r.xmin) * (int64_t{r.ymax} - r.ymin);
}

int32_t StoredArea(const FixedRect &r) {
  return static_cast<int32_t>(std::min<int64_t>(Area(r), INT32_MAX));
}

void RemoveDirty(int k, DisplayList &dl) {
  for (int i = k; i + 1 < dl.dirtyCount; ++i) {
    dl.dirty[i] = dl.dirty[i + 1];
    dl.dirtyArea[i] = dl.dirtyArea[i + 1];
  }
  --dl.dirtyCount;
}

}  // namespace

// Joins the pair whose union adds the least area beyond their sum. Unforced, it must save area: 10
// by 10 squares at x 0 and x 5 have a union of 150 against 200, so they merge. With a gap of 10
// between them the union is 300, and only a forced call may join them.
bool MergeDirtyRects(bool forced, DisplayList &dl) {
  if (dl.dirtyCount < 2) return false;
  int64_t best = forced ? INT32_MAX : 0;
  int bestJ = -1, bestK = -1;
  for (int j = 0; j < dl.dirtyCount; ++j) {
    for (int k = j + 1; k < dl.dirtyCount; ++k) {
      int64_t cost = Area(RectUnion(dl.dirty[j], dl.dirty[k])) - Area(dl.dirty[j]) -
                     Area(dl.dirty[k]);
      if (cost < best) {
        best = cost;
        bestJ = j;
        bestK = k;
      }
    }
  }
  if (bestJ < 0) return false;
  dl.dirty[bestJ] = RectUnion(dl.dirty[bestJ], dl.dirty[bestK]);
  dl.dirtyArea[bestJ] = StoredArea(dl.dirty[bestJ]);
  // bestK is greater than bestJ, so the removal does not move the merged rectangle.
  RemoveDirty(bestK, dl);
  return true;
}

namespace {

// Rectangles that merely share an edge, such as 0..10 and 10..20, do not overlap.
// SeparateDirtyRects relies on this to come to an end, because split bands touch.
bool StrictlyOverlap(const FixedRect &a, const FixedRect &b) {
  return !RectIsEmpty(a) && !RectIsEmpty(b) && a.xmin < b.xmax && b.xmin < a.xmax &&
         a.ymin < b.ymax && b.ymin < a.ymax;
}

FixedRect Band(int32_t xmin, int32_t xmax, int32_t ymin, int32_t ymax) {
  FixedRect r{xmin, xmax, ymin, ymax};
  // When both rectangles start or end at the same height, the outer band has no height and must
  // count as no area.
  if (ymax <= ymin) RectSetEmpty(r);
  return r;
}

// Two overlapping rectangles as two disjoint ones covering the same area:
// their union cut into three bands, two of which are merged.
void SplitOverlap(FixedRect &a, FixedRect &b) {
  // These refer to a and b themselves, so the three bands have to be complete before either is
  // assigned.
  const FixedRect &upper = a.ymin <= b.ymin ? a : b;
  const FixedRect &lower = a.ymax >= b.ymax ? a : b;
  int32_t innerTop = std::max(a.ymin, b.ymin), innerBottom = std::min(a.ymax, b.ymax);
  FixedRect top = Band(upper.xmin, upper.xmax, upper.ymin, innerTop);
  FixedRect bottom = Band(lower.xmin, lower.xmax, innerBottom, lower.ymax);
  FixedRect middle = Band(std::min(a.xmin, b.xmin), std::max(a.xmax, b.xmax), innerTop,
                          innerBottom);
  // For squares 0..10 and 5..15 on both axes the bands measure 50, 75 and 50, and either merge
  // wastes 25. The tie goes to the bottom, leaving 0..10 by 0..5 and 0..15 by 5..15.
  int64_t saveTop = Area(top) + Area(middle) - Area(RectUnion(top, middle));
  int64_t saveBottom = Area(middle) + Area(bottom) - Area(RectUnion(middle, bottom));
  if (saveTop > saveBottom) {
    a = RectUnion(top, middle);
    b = bottom;
  } else {
    a = top;
    b = RectUnion(middle, bottom);
  }
}

}  // namespace

void SeparateDirtyRects(DisplayList &dl) {
  constexpr int kMaxSplits = 32;
  int splits = 0;
  // Each split starts the scan again, since the new rectangles may overlap ones already passed.
  for (bool again = true; again;) {
    again = false;
    for (int i = 0; i < dl.dirtyCount && !again; ++i) {
      for (int j = i + 1; j < dl.dirtyCount && !again; ++j) {
        if (!StrictlyOverlap(dl.dirty[i], dl.dirty[j])) continue;
        again = true;
        // Splitting can keep producing new overlaps. Past the limit overlapping pairs are united
        // instead, which loses one rectangle each time and so must end.
        if (++splits > kMaxSplits) {
          dl.dirty[i] = RectUnion(dl.dirty[i], dl.dirty[j]);
          dl.dirty[j] = {};
          RectSetEmpty(dl.dirty[j]);
        } else {
          SplitOverlap(dl.dirty[i], dl.dirty[j]);
        }
      }
    }
    // Runs backwards, because RemoveDirty moves the later entries down.
    for (int k = dl.dirtyCount - 1; k >= 0; --k) {
      if (RectIsEmpty(dl.dirty[k]))
        RemoveDirty(k, dl);
      else
        dl.dirtyArea[k] = StoredArea(dl.dirty[k]);
    }
  }
}

Placement PlacementConcat(const Placement &inner, const Placement &outer) {
  Placement p;
  p.matrix = MatrixConcat(inner.matrix, outer.matrix);
  // ColorTransformConcat writes into its outer argument, so it works on a copy of the outer
  // transform.
  p.cxform = outer.cxform;
  ColorTransformConcat(inner.cxform, p.cxform);
  return p;
}

// ---- Lifetime ----

void InitDisplayList(DisplayList &dl) {
  RasterizerInit(dl.raster);
  BlockPoolInit(sizeof(RasterEdge), kEdgesPerChunk, false, kEdgePoolTag, dl.edgePool);
  BlockPoolInit(sizeof(DisplayObject), kObjectsPerChunk, false, kObjectPoolTag, dl.objectPool);
  BlockPoolInit(sizeof(StyledFill), kFillsPerChunk, false, kFillPoolTag, dl.fillPool);
  InitObject(dl.root, dl);
  dl.background = kDefaultBackground;
  // The lowest priority, so the first SetBackground with a priority above 0 takes effect.
  dl.backgroundPriority = 0;
  dl.view = kIdentityPlacement;
  dl.surface = nullptr;
  dl.antialias = 0;
  dl.geometryChanged = 0;
  RectSetEmpty(dl.drawn);
  RectSetEmpty(dl.dirtyUnion);
  dl.dirtyCount = 0;
  // Reads the surface and the antialias setting, which therefore have to be set above.
  UpdateVisibleRect(dl);
  dl.rebuildObject = dl.rebuildChildren = nullptr;
  dl.timelines = nullptr;
  dl.buttons = {};
  InitActionQueue(dl.actions);
  dl.hooks = {};
}

void DestroyDisplayList(DisplayList &dl) {
  // Objects go first: disposing of them still uses the action queue, the timeline list and the
  // pools, all of which are given up below.
  FreeChildren(dl.root, dl);
  FreeGeometry(dl.root);
  FreeActionQueue(dl.actions);
  for (Timeline *t = dl.timelines; t != nullptr;) {
    Timeline *next = t->nextTimeline;
    // Timelines still listed here are not freed, only cut loose; with a null list the hooks do
    // nothing for them.
    t->displayList = nullptr;
    t->nextTimeline = nullptr;
    t = next;
  }
  dl.timelines = nullptr;
  BlockPoolDestroy(dl.edgePool);
  BlockPoolDestroy(dl.objectPool);
  BlockPoolDestroy(dl.fillPool);
  RasterizerFree(dl.raster);
}

void SetSurface(Surface *surface, DisplayList &dl) {
  // Fills are prepared for one surface format: another surface rebuilds them.
  if (surface != dl.surface) MarkChanged(dl.root);
  dl.surface = surface;
  // Must come before InvalidateAll, which marks the visible rectangle as it stands.
  UpdateVisibleRect(dl);
  InvalidateAll(dl);
}

void UpdateVisibleRect(DisplayList &dl) {
  // With antialiasing the raster is four times as fine on both axes: a 550 by 400 surface gives
  // 2200 by 1600.
  int32_t scale = dl.antialias ? 4 : 1;
  int32_t width = kNoSurfaceExtent, height = kNoSurfaceExtent;
  if (dl.surface != nullptr && SurfaceIsValid(*dl.surface)) {
    width = dl.surface->width;
    height = dl.surface->height;
  }
  dl.visible = {0, width * scale, 0, height * scale};
}

void SetViewTransform(const FixedRect &movie, const FixedRect &window, bool antialias,
                      uint16_t mode, DisplayList &dl) {
  FixedRect w = window;
  if (antialias) w = {w.xmin * 4, w.xmax * 4, w.ymin * 4, w.ymax * 4};
  int32_t mw = std::max(movie.xmax - movie.xmin, kMinExtent);
  int32_t mh = std::max(movie.ymax - movie.ymin, kMinExtent);
  int32_t ww = std::max(w.xmax - w.xmin, kMinExtent);
  int32_t wh = std::max(w.ymax - w.ymin, kMinExtent);
  // A movie 11000 units wide in a window of 550 gets a scale of 0.05.
  Fixed sx = FixedDiv(ww, mw), sy = FixedDiv(wh, mh);
  switch (mode & 0x0F) {
    // The smaller scale keeps the whole movie in the window; the larger one, in the next case,
    // fills the window and lets the movie overhang.
    case kScaleShowAll: sx = sy = std::min(sx, sy); break;
    case kScaleNoBorder: sx = sy = std::max(sx, sy); break;
    case kScaleNone: sx = sy = antialias ? kTwipScaleAntialiased : kTwipScale; break;
    default: break;  // exact fit
  }
  // Chooses the same reference, an edge or the middle, in the window and in the movie; the low
  // edge wins if both flags are set.
  auto anchor = [mode](int32_t lo, int32_t hi, uint16_t low, uint16_t high) {
    if (mode & low) return lo;
    if (mode & high) return hi;
    return WrapAdd(lo, hi) >> 1;
  };
  int32_t wx = anchor(w.xmin, w.xmax, kAlignLeft, kAlignRight);
  int32_t mx = anchor(movie.xmin, movie.xmax, kAlignLeft, kAlignRight);
  int32_t wy = anchor(w.ymin, w.ymax, kAlignTop, kAlignBottom);
  int32_t my = anchor(movie.ymin, movie.ymax, kAlignTop, kAlignBottom);
  // The translation puts the movie's anchor on the window's. Centred, with window 0..600, movie
  // 0..11000 and scale 0.05, it is 300 - 275 = 25.
  FixedMatrix m = {sx, 0, 0, sy, WrapSub(wx, FixedMul(mx, sx)), WrapSub(wy, FixedMul(my, sy))};
  uint16_t aa = antialias ? 1 : 0;
  // An unchanged view returns here, which avoids a full redraw and a rebuild of the geometry.
  if (m == dl.view.matrix && aa == dl.antialias) return;
  dl.view.matrix = m;
  dl.antialias = aa;
  dl.raster.storeMode = antialias ? kStoreDiffused : kStoreOrdered;
  UpdateVisibleRect(dl);
  InvalidateAll(dl);
  MarkChanged(dl.root);
}

void SetBackground(uint32_t color, uint16_t priority, DisplayList &dl) {
  // An equal priority does not replace the colour either, so of several calls from the same source
  // the first one holds.
  if (dl.backgroundPriority >= priority) return;
  if (color != dl.background) InvalidateAll(dl);
  dl.background = color;
  dl.backgroundPriority = priority;
}

// ---- Timelines ----

void AddTimeline(Timeline &t, DisplayList &dl) {
  t.displayList = &dl;
  t.nextTimeline = dl.timelines;
  dl.timelines = &t;
}

// The queued actions are cleared even when the timeline is no longer in the list.
void CancelTimeline(Timeline &t, DisplayList &dl) {
  ClearActions(dl.actions, t);
  for (Timeline **link = &dl.timelines; *link != nullptr; link = &(*link)->nextTimeline) {
    if (*link == &t) {
      *link = t.nextTimeline;
      t.nextTimeline = nullptr;
      return;
    }
  }
}

// ---- Objects ----

DisplayObject *PlaceObjectAt(DisplayObject &parent, const PlaceParameters &place,
                             DisplayList &dl) {
  // The link found is the first at or beyond the depth, so a new object goes in front of one
  // already at that depth and later lookups find the new one.
  DisplayObject **link = LinkAtDepth(parent, place.depth);
  auto *o = static_cast<DisplayObject *>(BlockPoolAlloc(dl.objectPool));
  // Nothing has been linked yet, so a failed allocation leaves the tree as it was.
  if (o == nullptr) return nullptr;
  InitObject(*o, dl);
  o->parent = &parent;
  o->character = place.character;
  o->placement = {place.matrix, place.cxform};
  o->depth = place.depth;
  o->ratio = place.ratio;
  o->name = place.name;
  o->nameEnd = place.nameEnd;
  if (place.flags & kPlaceClipDepth) o->clipDepth = place.clipDepth;
  // A sprite gets its own timeline in StartSprite; any other object shares the one that placed it.
  o->timeline = IsSprite(*o) ? nullptr : parent.timeline;
  o->next = *link;
  *link = o;
  MarkChanged(*o);
  // Starting comes after linking and filling in, because StartButton compares the parent and
  // depth, and StartSprite walks up the parents.
  if (IsButton(*o)) StartButton(*o, dl);
  if (IsSprite(*o)) StartSprite(*o, dl);
  return o;
}

DisplayObject *ModifyObjectAt(DisplayObject &parent, const PlaceParameters &place,
                              DisplayList &dl) {
  (void)dl;
  DisplayObject *o = *LinkAtDepth(parent, place.depth);
  if (o == nullptr || o->depth != place.depth) return nullptr;
  MarkChanged(*o);
  // When the kinds do not allow a replacement the old character stays, but the flagged matrix,
  // colour transform and ratio below still apply.
  if ((place.flags & kPlaceCharacter) && place.character != nullptr && o->character != nullptr &&
      MayReplace(*o->character, *place.character))
    o->character = place.character;
  if (place.flags & kPlaceMatrix) o->placement.matrix = place.matrix;
  if (place.flags & kPlaceCxform) o->placement.cxform = place.cxform;
  if (place.flags & kPlaceRatio) o->ratio = place.ratio;
  return o;
}

DisplayObject *FindChildAtDepth(DisplayObject &parent, uint16_t depth) {
  DisplayObject *o = *LinkAtDepth(parent, depth);
  // LinkAtDepth may stop at a deeper object, so the depth has to be compared again.
  return o != nullptr && o->depth == depth ? o : nullptr;
}

void RemoveObjectAtDepth(DisplayObject &parent, uint16_t depth, DisplayList &dl) {
  DisplayObject **link = LinkAtDepth(parent, depth);
  DisplayObject *o = *link;
  if (o == nullptr || o->depth != depth) return;
  *link = o->next;
  DisposeObject(o, dl);
}

void RemoveDisplayObject(DisplayObject &object, DisplayList &dl) {
  if (object.parent == nullptr) return;  // the root stays
  // Searches by address and not by depth, as several children can share one depth.
  for (DisplayObject **link = &object.parent->children; *link != nullptr;
       link = &(*link)->next) {
    if (*link == &object) {
      *link = object.next;
      DisposeObject(&object, dl);
      return;
    }
  }
}

// The old children stay alive outside the tree until ReconcileChildren runs. The list has room for
// one such set, so every detach needs its reconcile before the next.
void DetachChildren(DisplayObject &object, DisplayList &dl) {
  dl.rebuildObject = &object;
  dl.rebuildChildren = object.children;
  object.children = nullptr;
}

void ReconcileChildren(DisplayList &dl) {
  DisplayObject *object = dl.rebuildObject;
  DisplayObject *old = dl.rebuildChildren;
  dl.rebuildObject = dl.rebuildChildren = nullptr;
  if (object == nullptr) return;
  DisplayObject **link = &object->children;  // to the new object n
  // Walks the old and the new children together, both sorted by depth. For old depths 1 and 3 and
  // new depths 1 and 2, the two at 1 are compared, 2 stays as new, and the old 3 is disposed of.
  while (old != nullptr) {
    DisplayObject *o = old;
    DisplayObject *n = *link;
    // Nothing new stands at this depth, so the old object has left the stage.
    if (n == nullptr || o->depth < n->depth) {
      old = o->next;
      DisposeObject(o, dl);
    } else if (o->depth > n->depth) {
      link = &n->next;
    } else if (o->character == n->character && o->ratio == n->ratio &&
               (PlacementsEqual(o->placement, n->placement) || IsSprite(*o))) {
      old = o->next;
      if (!PlacementsEqual(o->placement, n->placement)) {
        MarkChanged(*o);
        o->placement = n->placement;
      }
      // StartButton may have made the rebuilt button the hot one. The pointer has to pass to the
      // kept object before n is disposed of, which would clear it.
      if (dl.buttons.hot == n) dl.buttons.hot = o;
      o->next = n->next;
      *link = o;
      DisposeObject(n, dl);
      link = &o->next;
    } else {
      old = o->next;
      // Same depth but a different object: the new one stays and the old one goes.
      DisposeObject(o, dl);
      link = &n->next;
    }
  }
}

void MarkChanged(DisplayObject &object) {
  object.changed = 1;
  object.displayList->geometryChanged = 1;
}

// ---- Dirty rectangles ----

void AddDirtyRect(const FixedRect &r, DisplayList &dl) {
  FixedRect grown = r;
  // A negative inset widens the rectangle by two pixels on each side, which is 8 raster units when
  // antialiased.
  RectInset(grown, dl.antialias ? -8 : -2);
  if (!StrictlyOverlap(grown, dl.visible)) return;
  FixedRect clipped = RectIntersect(grown, dl.visible);
  // Writes into the next free slot. Filling the last one makes the merge below a forced one, to
  // free a slot for the next call.
  int k = dl.dirtyCount++;
  dl.dirty[k] = clipped;
  dl.dirtyArea[k] = StoredArea(clipped);
  dl.dirtyUnion = RectUnion(dl.dirtyUnion, clipped);
  MergeDirtyRects(dl.dirtyCount == kMaxDirtyRects, dl);
}

void InvalidateAll(DisplayList &dl) { AddDirtyRect(dl.visible, dl); }

// ---- The movie hooks ----

namespace {

DisplayList *ListOf(const Timeline &t) { return static_cast<DisplayList *>(t.displayList); }
DisplayObject *ObjectOf(const Timeline &t) { return static_cast<DisplayObject *>(t.object); }

bool HookPlace(void *, Timeline &t, const PlaceParameters &place) {
  DisplayList *dl = ListOf(t);
  DisplayObject *parent = ObjectOf(t);
  return dl != nullptr && parent != nullptr && PlaceObjectAt(*parent, place, *dl) != nullptr;
}

void HookModify(void *, Timeline &t, const PlaceParameters &place) {
  if (ListOf(t) != nullptr && ObjectOf(t) != nullptr) ModifyObjectAt(*ObjectOf(t), place, *ListOf(t));
}

void HookRemove(void *, Timeline &t, uint16_t depth) {
  if (ListOf(t) != nullptr && ObjectOf(t) != nullptr)
    RemoveObjectAtDepth(*ObjectOf(t), depth, *ListOf(t));
}

void HookBackground(void *, Timeline &t, uint32_t rgb) {
  // The alpha bits are set here to make the movie's colour opaque.
  if (ListOf(t) != nullptr) SetBackground(rgb | 0xFF000000u, kBackgroundFromMovie, *ListOf(t));
}

void *HookPlaceLevelRoot(void *, Timeline &t, Character &root) {
  DisplayList *dl = ListOf(t);
  if (dl == nullptr) return nullptr;
  PlaceParameters place{};
  place.flags = kPlaceCharacter | kPlaceMatrix | kPlaceCxform;
  place.character = &root;
  place.depth = t.depth;
  place.matrix = kIdentityMatrix;
  place.cxform = kIdentityCxform;
  DisplayObject *o = PlaceObjectAt(dl->root, place, *dl);
  // Replaces the timeline taken over from the stage root, so that the level's children belong to
  // this movie's timeline.
  if (o != nullptr) o->timeline = &t;
  return o;
}

void HookRemoveLevelRoot(void *, MoviePlayer &movie) {
  if (ListOf(movie) != nullptr && ObjectOf(movie) != nullptr)
    RemoveDisplayObject(*ObjectOf(movie), *ListOf(movie));
}

void HookDetach(void *, Timeline &t) {
  if (ListOf(t) != nullptr && ObjectOf(t) != nullptr) DetachChildren(*ObjectOf(t), *ListOf(t));
}

void HookReconcile(void *, Timeline &t) {
  if (ListOf(t) != nullptr) ReconcileChildren(*ListOf(t));
}

void HookCancel(void *, Timeline &t) {
  if (ListOf(t) != nullptr) CancelTimeline(t, *ListOf(t));
}

bool UsesImage(const DisplayObject &o, const void *image) {
  // kindData is read as a FillData only after the kind is known to be a bitmap.
  for (const FillLayer *f = o.fills; f != nullptr; f = f->shapeNext)
    if (f->kind == kFillBitmap && static_cast<const FillData *>(f->kindData)->image == image)
      return true;
  return false;
}

// Whether an object of the list, or one of their children, shows c.
bool ShownAmong(const DisplayObject *o, const Character &c) {
  for (; o != nullptr; o = o->next) {
    // A bitmap can be in use without being the character of any object, when a fill draws its
    // image.
    if (o->character == &c || (c.kind == kCharacterBitmap && c.bitmapImage != nullptr &&
                               UsesImage(*o, c.bitmapImage)))
      return true;
    if (ShownAmong(o->children, c)) return true;
  }
  return false;
}

// The stage, the children a rewind put aside, and the button tracking's
// record of who the hot button was.
bool HookCharacterInUse(void *, Timeline &t, const Character &c) {
  const DisplayList *dl = ListOf(t);
  // Detached children may return to the stage, and StartButton still compares the recorded
  // character's address, so both keep the character in use.
  return dl != nullptr && (ShownAmong(dl->root.children, c) ||
                           ShownAmong(dl->rebuildChildren, c) || dl->buttons.character == &c);
}

}  // namespace

// Sets only the entries below and leaves the rest of the hooks alone. The handlers ignore the
// context argument and find the list through the timeline.
void SetDisplayListHooks(MovieHooks &hooks) {
  hooks.placeObject = HookPlace;
  hooks.modifyObject = HookModify;
  hooks.removeObject = HookRemove;
  hooks.setBackground = HookBackground;
  hooks.placeLevelRoot = HookPlaceLevelRoot;
  hooks.removeLevelRoot = HookRemoveLevelRoot;
  hooks.detachChildren = HookDetach;
  hooks.reconcileChildren = HookReconcile;
  hooks.cancelTimeline = HookCancel;
  hooks.characterInUse = HookCharacterInUse;
}

}  // namespace vp
