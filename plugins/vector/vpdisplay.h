/*
 * vpdisplay.h: the display list, what is on the stage.
 *
 * A DisplayList holds a tree of placed characters (DisplayObject) under
 * one root object; each object's children are a singly linked list sorted
 * by ascending depth, a new object going before those already at its depth
 * (so it is drawn below them).  The timelines place, modify and remove
 * objects through the movie hooks (SetDisplayListHooks); a sprite object
 * owns the Timeline that plays its own frames.  The list maps movie twips
 * to raster units (pixels, or quarter pixels when anti-aliased) by the view
 * transform, keeps every drawn object's bounds, gathers the areas that
 * changed as at most four dirty rectangles and redraws only those, one
 * rasterizer pass each, the background first and masks as clipping layers.
 *
 * Invariants: the list owns every object under its root and each object
 * its edges, fills and (a sprite) its timeline; characters and names point
 * into the movie, which outlives its objects and keeps a freed character
 * while an object or a fill shows it.  An object's geometry is
 * built for its whole transform chain and dropped when that changes; its
 * bounds are in raster units and were added to the dirty area when it was
 * drawn.  After each AddDirtyRect at most three rectangles are pending;
 * RedrawDirty draws no pixel twice.
 */
#ifndef VECPLAY_VPDISPLAY_H
#define VECPLAY_VPDISPLAY_H

#include <cstdint>

#include "vpcolor.h"
#include "vpgeom.h"
#include "vpmovie.h"
#include "vppool.h"
#include "vpraster.h"
#include "vpshape.h"
#include "vpsurface.h"

namespace vp {

struct DisplayList;

// The transform from an object's coordinates to its parent's, and the
// colour transform applied to it.
struct Placement {
  FixedMatrix matrix;
  ColorTransform cxform;
};

constexpr Placement kIdentityPlacement = {kIdentityMatrix, kIdentityCxform};

// The inner placement followed by the outer one.
Placement PlacementConcat(const Placement &inner, const Placement &outer);

// The states of a placed button.
enum ButtonState : uint8_t {
  kButtonNotSet = 0,
  kButtonUp = 1,
  kButtonOver = 2,
  kButtonDown = 3,
  kButtonOutDown = 4,
};

struct DisplayObject {
  DisplayList *displayList;
  DisplayObject *parent;    // null for the root object
  DisplayObject *next;      // the next sibling, at the same or a greater depth
  DisplayObject *children;  // by ascending depth
  Character *character;     // null for the root object
  uint16_t depth;
  uint16_t ratio;           // a morph's position, 0..65535
  const char *name;         // inside the placing tag, or null
  const char *nameEnd;      // the tag end, which the name does not pass
  // A sprite's own timeline (owned); for any other object the timeline
  // that placed it.
  Timeline *timeline;
  Placement placement;
  FixedRect bounds;         // raster units, the whole chain; empty without a character
  uint8_t buttonState;      // ButtonState
  uint8_t drawn;            // the bounds are part of what the surface shows
  uint8_t changed;          // placement or character changed since the geometry update
  uint16_t clipDepth;       // nonzero: masks the following siblings up to this depth
  RasterEdge *edges;        // built for the current chain (owned)
  FillLayer *fills;         // StyledFill items, newest first (owned)
};

// The pending action lists of the timelines and buttons, in order.  An
// entry whose timeline and actions are both null was cancelled.
constexpr uint32_t kActionQueueStart = 32;
struct ActionQueue {
  uint32_t capacity;  // a power of two
  uint32_t mask;      // capacity - 1
  Timeline **timelines;
  const uint8_t **actions;  // into the movie buffer
  const uint8_t **ends;     // the end of each list's tag, which reading does not pass
  uint32_t head, tail;      // entries at index & mask; empty when equal
};

// The button the mouse is interacting with, and who it is, so that a
// button rebuilt at the same place (a rewind) takes over its state.
struct ButtonTracking {
  DisplayObject *hot;  // or null
  uint16_t state;      // 1..4
  DisplayObject *parent;
  Character *character;
  uint16_t depth;
  uint16_t ratio;
};

// What the parts above the display list do for it.  Any routine may be
// null.
struct DisplayHooks {
  void *context;
  // Rebuilds a button's children for the state (null: the state is only
  // stored).
  void (*setButtonState)(void *context, DisplayObject &button, uint8_t state, DisplayList &dl);
  // The decoded image of a bitmap character, or null (null routine: the
  // character's bitmapImage as it is).
  BitmapImage *(*bitmapImage)(void *context, Character &bitmap);
};

constexpr int kMaxDirtyRects = 4;
// Before a surface is set, and when it is not valid: the visible area in
// pixels each way.
constexpr int32_t kNoSurfaceExtent = 2000;
// The background colour after initialisation: white, at priority 0.
constexpr uint32_t kDefaultBackground = 0xFFFFFFFF;
// The priorities of a background: the movie's tag, the page's attribute.
constexpr uint16_t kBackgroundFromMovie = 1;
constexpr uint16_t kBackgroundFromPage = 3;

// The scale modes of SetViewTransform: the low nibble, then the anchors.
constexpr uint16_t kScaleShowAll = 0;
constexpr uint16_t kScaleNoBorder = 1;
constexpr uint16_t kScaleExactFit = 2;
constexpr uint16_t kScaleNone = 3;
constexpr uint16_t kAlignLeft = 0x10;
constexpr uint16_t kAlignRight = 0x20;
constexpr uint16_t kAlignTop = 0x40;
constexpr uint16_t kAlignBottom = 0x80;

struct DisplayList {
  Placement view;        // movie twips to raster units; identity colours
  DisplayObject root;
  uint32_t background;   // packed red | green << 8 | blue << 16 | alpha << 24; 0: none
  uint16_t backgroundPriority;
  Surface *surface;      // or null
  uint16_t antialias;    // raster units are quarter pixels
  uint16_t geometryChanged;  // some object's changed flag is set
  FixedRect visible;     // raster units
  FixedRect drawn;       // pixels redrawn since the window last took them
  FixedRect dirtyUnion;
  uint16_t dirtyCount;
  int32_t dirtyArea[kMaxDirtyRects];
  FixedRect dirty[kMaxDirtyRects];  // raster units
  Rasterizer raster;
  // A rewind's rebuild: the object whose children are replayed and the
  // children it had.
  DisplayObject *rebuildObject;
  DisplayObject *rebuildChildren;
  Timeline *timelines;   // every timeline playing here, by nextTimeline
  ButtonTracking buttons;
  BlockPool edgePool;    // RasterEdge
  BlockPool objectPool;  // DisplayObject
  BlockPool fillPool;    // StyledFill
  ActionQueue actions;
  DisplayHooks hooks;
};

// Lifetime and surface.
void InitDisplayList(DisplayList &dl);
void DestroyDisplayList(DisplayList &dl);
// The surface to draw into (null: none); another surface than before has
// every object's fills prepared again for its format.
void SetSurface(Surface *surface, DisplayList &dl);
void UpdateVisibleRect(DisplayList &dl);
// The view from the movie's frame (twips) into the window (pixels) by the
// scale mode and anchors; nothing when neither the matrix nor the
// anti-alias flag changes.
void SetViewTransform(const FixedRect &movie, const FixedRect &window, bool antialias,
                      uint16_t mode, DisplayList &dl);
// Ignored when the priority now held is at least priority.
void SetBackground(uint32_t color, uint16_t priority, DisplayList &dl);

// Timelines.
void AddTimeline(Timeline &t, DisplayList &dl);
// Clears the timeline's queued actions and unlinks it.
void CancelTimeline(Timeline &t, DisplayList &dl);

// Objects.  PlaceObjectAt gives null when no record can be had.
DisplayObject *PlaceObjectAt(DisplayObject &parent, const PlaceParameters &place,
                             DisplayList &dl);
// The object at exactly the depth, changed by the fields the flags give,
// or null when the depth is empty.
DisplayObject *ModifyObjectAt(DisplayObject &parent, const PlaceParameters &place,
                              DisplayList &dl);
void RemoveObjectAtDepth(DisplayObject &parent, uint16_t depth, DisplayList &dl);
// Removes a child of its parent with all it holds.
void RemoveDisplayObject(DisplayObject &object, DisplayList &dl);
// A rewind: the object's children are put aside while its frames are
// replayed, then those that did not change take the place of their copies.
void DetachChildren(DisplayObject &object, DisplayList &dl);
void ReconcileChildren(DisplayList &dl);
void MarkChanged(DisplayObject &object);
// The first child at exactly the depth, or null.
DisplayObject *FindChildAtDepth(DisplayObject &parent, uint16_t depth);

// Dirty areas and drawing (rectangles in raster units).
void AddDirtyRect(const FixedRect &r, DisplayList &dl);
void InvalidateAll(DisplayList &dl);
// Merges the pair of pending rectangles whose union wastes least, when that
// is below nothing (forced: below anything); true when a pair merged.
bool MergeDirtyRects(bool forced, DisplayList &dl);
// Cuts overlapping pending rectangles into disjoint ones covering the same
// area, so that no pixel is drawn twice.
void SeparateDirtyRects(DisplayList &dl);
// The geometry update that starts a redraw: every object whose transform
// chain changed drops its geometry and takes new bounds, the old and the
// new area dirtied.
void UpdateGeometry(DisplayList &dl);
// Updates the geometry, redraws every dirty rectangle, empties the list.
void RedrawDirty(DisplayList &dl);

// Geometry.
// The character's bounds under m (a morph's blended at the ratio); empty
// without a character.
FixedRect ObjectBounds(const FixedMatrix &m, const DisplayObject &object);
// Builds the object's edges and fills for the context (the placement of
// the whole chain down to and including the object) unless it has some or
// its movie is in error.
void BuildObjectGeometry(const Placement &context, DisplayObject &object);
void FreeGeometry(DisplayObject &object);

// Sets the display-list hooks of a movie (placing, modifying, removing,
// backgrounds, level roots, rewinds, cancelling, whether a character is
// still shown): each finds its display
// list through the timeline's, so any context serves.
void SetDisplayListHooks(MovieHooks &hooks);

}  // namespace vp

#endif
