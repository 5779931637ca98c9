/*
 * vpraster.h: the scan-line rasterizer that fills shapes given as edges.
 *
 * A pass runs over one rectangle of the surface: RasterizerBegin clips it,
 * RasterizerClearBuckets readies the rows, RasterizerAddShape buckets each
 * shape's edges by their first row (bottom shape first) and RasterizerRender
 * walks the rows.  Each row's active edges stay sorted by x; at each
 * crossing the fills on the edge's sides enter or leave a stack ordered by
 * depth, and the span that ends there is painted from the fills visible on
 * the stack.  Clipping layers are fills that paint nothing and hide the
 * fills that name them while they are inactive.  With anti-aliasing the
 * scene is scanned at four times the resolution both ways; each pixel row's
 * four sub-rows are recorded as runs of fills and then resolved, interiors
 * as plain spans and edge pixels from their samples.
 *
 * Invariants: edges are monotonic in y with y0 < y1 (raster units, 16-bit);
 * edges and fill layers belong to their shapes and live through the pass;
 * the fill stack, active edges and coverage runs live only inside
 * RasterizerRender; a pass always completes, leaving out what the pools or
 * the heap could not hold.
 */
#ifndef VECPLAY_VPRASTER_H
#define VECPLAY_VPRASTER_H

#include <cstdint>

#include "vpcurve.h"
#include "vppixel.h"
#include "vppool.h"

namespace vp {

struct Rasterizer;
struct FillLayer;

// The crossing rules of an edge.
enum CrossRule : uint8_t { kCrossTwoSided = 0, kCrossOneSided = 1, kCrossWinding = 2 };

// The kinds of fill.
enum FillKind : uint8_t { kFillSolid = 0, kFillBitmap = 1, kFillGradient = 2, kFillClip = 3 };

// The end of a clip chain: the outermost clipping layer's own chain.
inline FillLayer *const kClipChainEnd = reinterpret_cast<FillLayer *>(1);

// An edge of a shape, as the shape builds it.
struct RasterEdge {
  RasterEdge *next;       // the shape's next edge
  RasterEdge *nextInRow;  // the next edge of the same row bucket
  FillLayer *leftFill;
  FillLayer *rightFill;
  int16_t x0, y0, cx, cy, x1, y1;  // raster units; y0 < y1
  uint8_t straight;
  uint8_t rule;      // CrossRule
  int8_t direction;  // +1 or -1, for the winding rule
};

// Paints [x0, x1) of the current row straight into the surface.
using DirectSpanRoutine = void (*)(FillLayer &fill, int32_t x0, int32_t x1);
// Composites the fill's colours for [x0, x1) over buffer (transparent
// fills), or writes them into it (opaque bitmap and gradient fills).
using BlendRoutine = void (*)(FillLayer &fill, int32_t x0, int32_t x1, WideColor *buffer);
// Takes the fill's colour at pixel (x, y) into its colour (bitmap and
// gradient fills).
using SampleRoutine = void (*)(FillLayer &fill, int32_t x, int32_t y);
// Applies the fill's special mode to the buffer for [x0, x1).
using SpecialRoutine = void (*)(FillLayer &fill, int32_t x0, int32_t x1, WideColor *buffer);

// One fill style of a placed shape; the fill's owner prepares its routines.
struct FillLayer {
  Rasterizer *context;
  FillLayer *stackNext;  // below this one on the fill stack
  FillLayer *shapeNext;  // the shape's next fill
  uint32_t depth;        // shape sequence high, index in the shape low; higher on top
  FillLayer *clip;       // 0 unclipped, else the innermost clipping layer over it
  uint8_t transparent;   // alpha below 255 somewhere
  int8_t state;          // 0 inactive; 1 inside (rules 0, 1); winding count (rule 2)
  uint8_t kind;          // FillKind
  uint8_t prepared;
  DirectSpanRoutine direct;
  BlendRoutine blend;
  SampleRoutine sample;      // null for solid fills
  SpecialRoutine special;    // applies a special mode other than 0
  WideColor color;           // solid colour, or the last sampled one
  uint16_t specialMode;      // 0 none
  int16_t sampleX, sampleY;  // the last sample; -32768 after preparation
  void *kindData;            // what the fill's kind keeps
};

// The active form of an edge during the row walk.
struct ActiveEdge;
using CrossRoutine = void (*)(Rasterizer &r, ActiveEdge &e);
using StepRoutine = void (*)(ActiveEdge &e, int32_t row);
struct ActiveEdge {
  ActiveEdge *next;
  ActiveEdge *previous;
  int32_t pixelX;     // x on the current row
  int32_t endRow;     // y1
  int32_t dx, dy;     // first differences (<< 8); a line's 16.16 slope in dx
  int32_t ddx, ddy;   // second differences (<< 8)
  int32_t x, y;       // 16.16
  int32_t remaining;  // curve steps still to go
  FillLayer *leftFill;
  FillLayer *rightFill;
  int16_t direction;
  CrossRoutine cross;
  StepRoutine step;
};

// At most this many fills of one sub-row are recorded in a coverage run.
constexpr int kRunFills = 12;

// A piece of an anti-aliased pixel row with the fills of each sub-row.
struct CoverageRun {
  int32_t x0, x1;  // raster units, half-open
  CoverageRun *next;
  uint16_t rows;          // sub-rows recorded, 0..4
  uint8_t kinds;          // OR of the recorded fills' kinds
  uint8_t rowsIdentical;  // every recorded row matches the first
  uint8_t transparentSeen;
  uint8_t counts[4];               // fills of each recorded row
  FillLayer *fills[4][kRunFills];  // top first
};

// Called every 32 rows so that sound buffers are refilled during long frames.
using SoundService = void (*)(void *context);

struct Rasterizer {
  uint16_t antialias;        // raster units are quarter pixels
  uint16_t readDestination;  // transparent spans read the surface (no opaque background)
  uint16_t storeMode;        // StoreMode of 8-bit stores; 16-bit stores dither unless 0
  uint16_t solidDither;      // two-colour patterns for palette surfaces
  uint16_t rowsUsed;         // edges have been bucketed
  uint32_t shapeSequence;    // high 16 bits: the shapes added in this pass
  Surface *surface;
  const uint8_t (*colorTable)[4];
  int32_t xmin, xmax, ymin, ymax;  // the raster clip, half-open
  FixedRect pixelClip;             // the same in pixels
  int16_t patternPhase;            // solid patterns' column phase
  int16_t patternOrigin;           // solid patterns' row origin
  FillLayer *stack;                // the top of the fill stack
  int32_t lastX;                   // the last crossing
  PixelRow pixels;                 // the surface during the pass
  ActiveEdge *active;              // the active edge list
  ActiveEdge *lastInserted;        // where the next insertion starts looking
  RasterEdge **buckets;            // one per row, by first row
  uint32_t bucketCapacity;
  uint32_t rowCount;       // ymax - ymin + 1, 0 when not positive
  int32_t y;               // the current row
  CoverageRun *runs;       // the current pixel row's runs
  CoverageRun *runCursor;  // where the next span of the sub-row is laid
  BlockPool edgePool;
  BlockPool runPool;
  BlockPool rampPool;
  BlockPool colorTablePool;
  SpanRead read;  // the depth's, or FillMagenta
  SpanStore store;
  SoundService serviceSound;  // may be null
  void *soundContext;
  // The edge pixel being accumulated (anti-aliasing).
  int32_t pendingPixel;
  uint32_t pendingSum[4];  // blue, green, red, alpha
};

// The sizes of the gradient-ramp and colour-table items of the pools.
constexpr uint16_t kGradientRampBytes = 1028;
constexpr uint16_t kColorTableBytes = 1025;

// Entry i is i * i for i <= 255, 0xFFFF for 256 and 257.
extern uint16_t SquareTable[258];
void RasterTablesInit();

void RasterizerInit(Rasterizer &r);
void RasterizerFree(Rasterizer &r);
void RasterizerPurge(Rasterizer &r);
// Begins a pass on the surface (locked; null for none) clipped to dirty
// (null for the whole surface).
void RasterizerBegin(Surface *surface, const FixedRect *dirty, bool antialias, Rasterizer &r);
void RasterizerClearBuckets(Rasterizer &r);
void RasterizerAddShape(RasterEdge *edges, FillLayer *fills, FillLayer *clip, Rasterizer &r);
void RasterizerRender(Rasterizer &r);
void FillLayerInit(Rasterizer &r, FillLayer &fill);

ActiveEdge *TakeActiveEdge(Rasterizer &r);
void GiveActiveEdge(Rasterizer &r, ActiveEdge *e);
CoverageRun *TakeCoverageRun(Rasterizer &r);
void GiveCoverageRun(Rasterizer &r, CoverageRun *run);
void *TakeGradientRamp(Rasterizer &r);
void GiveGradientRamp(Rasterizer &r, void *ramp);
void *TakeColorTable(Rasterizer &r);
void GiveColorTable(Rasterizer &r, void *table);

// Copies the curve's coordinates (low 16 bits) into the edge, straight when
// its flatness is below 2; rule, direction and fills are left to the caller.
void EdgeFromCurve(const QuadCurve &q, RasterEdge &e);

// Reads [x0, x1) of the current row, blends the colours over it, stores it.
void BlendSpanOver(int32_t x0, int32_t x1, const WideColor *colors, Rasterizer &r);

}  // namespace vp

#endif
