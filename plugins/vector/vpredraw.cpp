// vpredraw.cpp: the display list's geometry and drawing: each object's
// edges and fills built by its character's kind, the geometry update that
// dirties what moved, and the passes over the dirty rectangles with the
// background first and masks as clipping layers.
#include "vpdisplay.h"

#include <algorithm>
#include <cstring>

namespace vp {

namespace {

// The largest raster coordinate an edge holds.
constexpr int32_t kEdgeCoordinateMax = INT16_MAX;

// What a build's bitmap and font lookups need.
struct LookupContext {
  // The display list supplies the hooks, the movie the characters.
  DisplayList *dl;
  MoviePlayer *movie;
};

BitmapImage *FindBitmap(void *context, uint16_t id) {
  auto &c = *static_cast<LookupContext *>(context);
  Character *bitmap = FindCharacter(*c.movie, id);
  if (bitmap == nullptr || bitmap->kind != kCharacterBitmap) return nullptr;
  const DisplayHooks &h = c.dl->hooks;
  // Once set, the hook decides alone: its answer is returned even if null, without falling back to
  // the character's own image.
  if (h.bitmapImage != nullptr) return h.bitmapImage(h.context, *bitmap);
  return static_cast<BitmapImage *>(bitmap->bitmapImage);
}

const Character *FindFont(void *context, uint16_t id) {
  auto &c = *static_cast<LookupContext *>(context);
  const Character *font = FindCharacter(*c.movie, id);
  return font != nullptr && font->kind == kCharacterFont ? font : nullptr;
}

// The target starts from the object's present lists and the display list's pools, so that building
// and freeing work on the same storage. It is a copy: callers write the resulting edges and fills
// back to the object.
ShapeTarget TargetOf(DisplayObject &o) {
  DisplayList &dl = *o.displayList;
  ShapeTarget t{};
  t.edges = o.edges;
  t.fills = o.fills;
  t.edgePool = &dl.edgePool;
  t.fillPool = &dl.fillPool;
  t.isMask = o.clipDepth != 0 ? 1 : 0;
  return t;
}

FixedRect RectLerp(const FixedRect &a, const FixedRect &b, Fixed t) {
  // With either rectangle empty there is nothing to blend, and the start bounds stand for every
  // ratio.
  if (RectIsEmpty(a) || RectIsEmpty(b)) return a;
  return {Lerp(a.xmin, b.xmin, t), Lerp(a.xmax, b.xmax, t), Lerp(a.ymin, b.ymin, t),
          Lerp(a.ymax, b.ymax, t)};
}

// Rebuilds what changed under the parent's matrix, dirtying the old and
// the new bounds.
void UpdateObjectGeometry(const FixedMatrix &parent, bool forced, DisplayObject &o) {
  DisplayList &dl = *o.displayList;
  FixedMatrix m = MatrixConcat(o.placement.matrix, parent);
  bool changed = forced || o.changed;
  if (changed) {
    // The edges were built under the old matrix. Dropping them makes BuildObjectGeometry, which
    // keeps existing geometry, build again at the next draw.
    FreeGeometry(o);
    // The old area is dirtied before bounds is overwritten, and only if the object was drawn
    // there.
    if (o.drawn) {
      AddDirtyRect(o.bounds, dl);
      o.drawn = 0;
    }
    o.bounds = ObjectBounds(m, o);
    AddDirtyRect(o.bounds, dl);
    o.changed = 0;
  }
  // Children are visited even when this object is unchanged, since one of them may carry its own
  // flag. A change here forces them all, because their matrices include this one.
  for (DisplayObject *c = o.children; c != nullptr; c = c->next) UpdateObjectGeometry(m, changed, *c);
}

FixedRect RasterClip(const Rasterizer &r) { return {r.xmin, r.xmax, r.ymin, r.ymax}; }

void AddGeometry(DisplayObject &o, FillLayer *chain) {
  Rasterizer &r = o.displayList->raster;
  RasterizerAddShape(o.edges, o.fills, chain, r);
}

DisplayObject *DrawMaskRange(DisplayObject &mask, FillLayer *chain, const Placement &context);

void DrawObject(DisplayObject &o, FillLayer *chain, const Placement &context) {
  Placement here = PlacementConcat(o.placement, context);
  Rasterizer &r = o.displayList->raster;
  // Bounds and clip are both in raster units. Only the object's own shape is skipped; its children
  // are tested by their own bounds.
  if (o.character != nullptr && RectsOverlap(o.bounds, RasterClip(r))) {
    BuildObjectGeometry(here, o);
    AddGeometry(o, chain);
    o.drawn = 1;
  }
  // The loop has no step of its own, because a mask consumes several siblings and returns the one
  // to go on with.
  for (DisplayObject *c = o.children; c != nullptr;) {
    if (c->clipDepth != 0) {
      c = DrawMaskRange(*c, chain, here);
    } else {
      DrawObject(*c, chain, here);
      c = c->next;
    }
  }
}

// Draws the siblings after the mask up to its clip depth inside it; the
// first sibling after the range.
DisplayObject *DrawMaskRange(DisplayObject &mask, FillLayer *chain, const Placement &context) {
  Placement here = PlacementConcat(mask.placement, context);
  BuildObjectGeometry(here, mask);
  // A mask without fills clips nothing: its siblings go back to the caller and are drawn as
  // ordinary objects.
  if (mask.fills == nullptr) return mask.next;
  mask.drawn = 1;
  DisplayObject *s = mask.next;
  // Relies on siblings being in depth order. A mask at depth 5 with clipDepth 8 covers those at 6
  // to 8, and one at 9 is returned.
  while (s != nullptr && s->depth <= mask.clipDepth) {
    if (s->clipDepth != 0) {
      // Siblings take context, not here, because the mask's own placement must not move them.
      s = DrawMaskRange(*s, mask.fills, context);
    } else {
      DrawObject(*s, mask.fills, context);
      s = s->next;
    }
  }
  // The mask's shape is added after its contents. With no outer mask it passes kClipChainEnd, as a
  // null chain is what ordinary unclipped objects pass.
  AddGeometry(mask, chain != nullptr ? chain : kClipChainEnd);
  return s;
}

// The background's solid fill, bound to the pass.
void PrepareBackground(uint32_t color, Rasterizer &r, StyledFill &fill) {
  std::memset(&fill, 0, sizeof fill);
  FillLayerInit(r, fill.layer);
  // The layer points into its own StyledFill, so the fill must not be copied or moved after this.
  fill.layer.kindData = &fill.data;
  fill.layer.sampleX = fill.layer.sampleY = -32768;
  // The low 24 bits are red, green and blue: 0x336699 gives 0x33, 0x66 and 0x99. The top byte is
  // ignored and alpha is always 255.
  fill.layer.color = {static_cast<uint16_t>((color >> 16) & 0xFF),
                      static_cast<uint16_t>((color >> 8) & 0xFF),
                      static_cast<uint16_t>(color & 0xFF), 255};
  fill.data.type = kStyleSolid;
  FillPrepare(fill.layer);
}

// A vertical edge over the full height of the pass, its control point halfway down. The casts need
// coordinates within 16 bits, which PaintBackground checks.
RasterEdge SideEdge(int32_t x, const Rasterizer &r, FillLayer *fill) {
  RasterEdge e{};
  e.leftFill = fill;
  e.x0 = e.cx = e.x1 = static_cast<int16_t>(x);
  e.y0 = static_cast<int16_t>(r.ymin);
  e.y1 = static_cast<int16_t>(r.ymax);
  e.cy = static_cast<int16_t>((r.ymin + r.ymax) >> 1);
  e.straight = 1;
  e.rule = kCrossOneSided;
  e.direction = 1;
  return e;
}

// The background under everything: two edges along the sides of the
// pass, or, where those would not fit an edge's 16-bit fields, painted row
// by row before the pass, which then reads what is below its shapes.
void PaintBackground(FillLayer &fill, RasterEdge (&sides)[2], Rasterizer &r) {
  if (r.xmax <= kEdgeCoordinateMax && r.ymax <= kEdgeCoordinateMax) {
    sides[0] = SideEdge(r.xmin, r, &fill);
    sides[1] = SideEdge(r.xmax, r, &fill);
    sides[0].next = &sides[1];
    RasterizerAddShape(&sides[0], &fill, nullptr, r);
    return;
  }
  // This path works in pixels through pixelClip, not in the raster units used for the edges.
  for (int32_t y = r.pixelClip.ymin; y < r.pixelClip.ymax; ++y) {
    PixelRowSelect(static_cast<uint16_t>(y), r.pixels);
    fill.direct(fill, r.pixelClip.xmin, r.pixelClip.xmax);
  }
  r.readDestination = 1;
}

void DrawRect(const FixedRect &pixels, DisplayList &dl) {
  Surface &s = *dl.surface;
  if (!SurfaceLock(s)) return;
  Rasterizer &r = dl.raster;
  RasterizerBegin(&s, &pixels, dl.antialias != 0, r);
  RasterizerClearBuckets(r);
  // The fill and edges live on this stack frame and are used by the render, so both must last
  // until RasterizerRender returns.
  StyledFill background;
  RasterEdge sides[2];
  // Colour 0 means no background, so the surface's old pixels show through. A black background
  // needs a bit set above the low 24. PaintBackground may still raise this flag later.
  r.readDestination = dl.background == 0 ? 1 : 0;
  if (dl.background != 0) {
    PrepareBackground(dl.background, r, background);
    PaintBackground(background.layer, sides, r);
  }
  DrawObject(dl.root, nullptr, dl.view);
  RasterizerRender(r);
  if (dl.background != 0) FillRelease(background.layer);
  SurfaceUnlock(s);
}

// With antialiasing, dirty rectangles are in quarter pixels: an xmax of 800 becomes 200.
FixedRect ToPixels(const FixedRect &r, bool antialias) {
  if (!antialias || RectIsEmpty(r)) return r;
  return {r.xmin / 4, r.xmax / 4, r.ymin / 4, r.ymax / 4};
}

}  // namespace

void UpdateGeometry(DisplayList &dl) {
  if (!dl.geometryChanged) return;
  // Not forced, so a new view matrix reaches only objects marked as changed and their descendants.
  UpdateObjectGeometry(dl.view.matrix, false, dl.root);
  dl.geometryChanged = 0;
}

void RedrawDirty(DisplayList &dl) {
  // Must come first, as it adds the dirty rectangles of whatever moved.
  UpdateGeometry(dl);
  if (dl.dirtyCount > 0 && dl.surface != nullptr) {
    // Repeats until a pass merges nothing more.
    while (MergeDirtyRects(false, dl)) {
    }
    SeparateDirtyRects(dl);
    for (int i = 0; i < dl.dirtyCount; ++i) {
      FixedRect pixels = ToPixels(dl.dirty[i], dl.antialias != 0);
      dl.drawn = RectUnion(dl.drawn, pixels);
      DrawRect(pixels, dl);
    }
  }
  // The list is emptied even without a surface, so old rectangles do not pile up.
  RectSetEmpty(dl.dirtyUnion);
  dl.dirtyCount = 0;
}

FixedRect ObjectBounds(const FixedMatrix &m, const DisplayObject &o) {
  FixedRect r;
  RectSetEmpty(r);
  const Character *c = o.character;
  if (c == nullptr) return r;
  r = c->bounds;
  // A morph's bounds follow its ratio between the start and end bounds.
  if (c->kind == kCharacterMorphShape) r = RectLerp(r, c->endBounds, o.ratio);
  return MatrixTransformRect(m, r);
}

void BuildObjectGeometry(const Placement &context, DisplayObject &o) {
  Character *c = o.character;
  // Existing geometry is kept, so an object crossing several dirty rectangles is built once.
  // FreeGeometry has to run first to get a rebuild.
  if (o.edges != nullptr || o.fills != nullptr || c == nullptr || c->owner == nullptr ||
      c->owner->error != 0)
    return;
  if (c->kind != kCharacterShape && c->kind != kCharacterMorphShape && c->kind != kCharacterText)
    return;
  DisplayList &dl = *o.displayList;
  // Lives on the stack: the target's bitmapContext is valid only during this build.
  LookupContext lookup{&dl, c->owner};
  ShapeTarget target = TargetOf(o);
  target.findBitmap = FindBitmap;
  target.bitmapContext = &lookup;
  Rasterizer *raster = dl.surface != nullptr ? &dl.raster : nullptr;
  bool antialias = dl.antialias != 0;
  const FixedRect *bounds = RectIsEmpty(o.bounds) ? nullptr : &o.bounds;
  if (c->kind == kCharacterText) {
    BuildText(*c, context.matrix, context.cxform, FindFont, &lookup, target, raster, antialias);
  } else {
    ShapeParser p;
    ShapeParserInit(c->data, 0, static_cast<int32_t>(c->end - c->data), context.matrix, target,
                    raster, antialias, p);
    // Set after ShapeParserInit, which prepares the parser, and before the build that uses it.
    p.cxform = context.cxform;
    if (c->kind == kCharacterShape) {
      p.withAlpha = c->tagCode == kTagDefineShape3 ? 1 : 0;
      BuildShape(true, bounds, p);
    } else {
      p.withAlpha = 1;
      p.ratio = o.ratio;
      BuildMorph(bounds, p);
    }
    ShapeParserFree(p);
  }
  o.edges = target.edges;
  o.fills = target.fills;
}

void FreeGeometry(DisplayObject &o) {
  if (o.edges == nullptr && o.fills == nullptr) return;
  ShapeTarget target = TargetOf(o);
  ShapeTargetClear(target);
  // The null pointers are what lets BuildObjectGeometry build this object again.
  o.edges = nullptr;
  o.fills = nullptr;
}

}  // namespace vp
