/*
 * awtdc.h: the device-context wrapper between the drawing code and the
 * object that owns a device context, and the pen and brush caches.
 *
 * A DcState belongs to one owner (a peer's window or an image's memory
 * device context; none for a private wrapper) and is shared by reference.
 * A window's device context is held only from AcquireDc to ReleaseDc of
 * one operation, and releasing forgets the current client, so every
 * operation re-applies its client's raster mode and clip; an image's is
 * held for its life and its current client kept.  Every device context the
 * wrapper takes gets the base setup (SetUpDc).
 *
 * The pen and brush caches share entries by exact colour, counted by
 * reference.  An entry whose count falls to 0 stays on the active list
 * with its object, idle; at most 16 are idle, and past that the oldest
 * idle entry's object is deleted and the entry kept on the free list for
 * reuse.  Library shut-down empties both caches.
 */
#ifndef AWTDC_H
#define AWTDC_H

#include "basert16/prtypes.h"
#include "beanui16/awtfont.h"
#include "win16/gdi.h"

struct DcState;

// What a wrapper asks of the object whose device context it wraps.
class DcOwner {
 public:
  virtual DcState *getDcState() = 0;
  // A device context held from creation on, or 0.
  virtual HDC initialDc() = 0;
  // A device context for one operation, or 0 (the owner then draws nothing).
  virtual HDC acquireDc() = 0;
  virtual void releaseDc(HDC dc) = 0;
  virtual HBRUSH backgroundBrush() = 0;
  // 0 for owners without a window.
  virtual HWND windowHandle() = 0;

 protected:
  ~DcOwner() = default;
};

// What draws through a wrapper: it sets its raster mode and clip whenever
// the device context was last configured by another client.
class DcClient {
 public:
  virtual void applyState(HDC dc) = 0;

 protected:
  ~DcClient() = default;
};

// A pen or brush shared by colour.
struct GdiCacheEntry {
  GdiCacheEntry *next, *prev;
  int32 refCount;
  HGDIOBJ object;   // 0 while the entry is on the free list
  COLORREF colour;  // exactly as asked for (usually palette-relative)
};

struct DcState {
  int16 refCount;
  HDC dc;              // 0 while none is held
  DcOwner *owner;      // null for a private wrapper
  DcClient *client;    // the client that last configured dc
  HRGN clip;           // made once, reused for every clip
  GdiCacheEntry *brush, *pen;  // held references, let go when dc is detached
  FontEntry *font;
  int32 word;          // cleared by the base setup
};

// Null when no memory is left.
PR_VISIBLE DcState *CreateDcState(DcOwner *owner);
PR_VISIBLE void AddDcReference(DcState *state);
PR_VISIBLE void ReleaseDcReference(DcState *state);
// A device context set up for the client (null: keep the current one);
// 0 when none could be had.
PR_VISIBLE HDC AcquireDc(DcClient *client, DcState *state);
PR_VISIBLE void ReleaseDc(DcState *state);
// Lets go of the held device context (stock objects selected back, the
// held references released); the image form also forgets the owner and
// answers the device context, which its caller deletes.
PR_VISIBLE void DetachDc(DcState *state);
PR_VISIBLE HDC DetachImageDc(DcState *state);
// The base setup: transparent text background, the screen palette (in the
// background when the shell manages the palette), black text.
PR_VISIBLE void SetUpDc(DcState *state, HDC dc);

PR_VISIBLE void SetDcRasterMode(DcClient *client, INT16 mode, DcState *state);
PR_VISIBLE void SetDcClip(DcClient *client, const RECT &rect, DcState *state);
// Null entries select the stock null pen or brush.
PR_VISIBLE void SelectDcPen(DcState *state, GdiCacheEntry *pen);
PR_VISIBLE void SelectDcBrush(DcState *state, GdiCacheEntry *brush);
PR_VISIBLE void SelectDcFont(DcState *state, FontEntry *font);
PR_VISIBLE void SetDcTextColour(DcState *state, COLORREF colour);
PR_VISIBLE HBRUSH DcBackgroundBrush(DcState *state);
PR_VISIBLE HWND DcWindowHandle(DcState *state);
PR_VISIBLE void ClearDcClient(DcState *state);

// The caches: get answers an entry with one more reference (null when no
// memory is left).
PR_VISIBLE GdiCacheEntry *GetCachedPen(COLORREF colour);
PR_VISIBLE GdiCacheEntry *GetCachedBrush(COLORREF colour);
PR_VISIBLE void AddCacheReference(GdiCacheEntry *entry);
PR_VISIBLE void ReleaseCachedPen(GdiCacheEntry *entry);
PR_VISIBLE void ReleaseCachedBrush(GdiCacheEntry *entry);
PR_VISIBLE void EmptyPenAndBrushCaches();
// What tests and shut-down look at: entries with an object, idle ones, and
// entries on the free list.
struct GdiCacheCounts {
  int32 active, idle, free;
};
PR_VISIBLE GdiCacheCounts PenCacheCounts();
PR_VISIBLE GdiCacheCounts BrushCacheCounts();

#endif
