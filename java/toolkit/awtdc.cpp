// awtdc.cpp: the device-context wrapper and the pen and brush caches
// (awtdc.h).
#include "awtdc.h"

#include <cstring>

#include "basert16/prhost.h"
#include "beanui16/awtpalette.h"
#include "beanui16/awttoolkit.h"
#include "win16/gdifont.h"
#include "win16/gdipal.h"
#include "win16/gdirgn.h"

namespace {

// With 16 entries idle the test in releaseEntry fails, so the next release deletes another idle
// entry's object and the total stays at 16.
constexpr int16 kIdleLimit = 15;  // idle entries kept beyond the one being released

using ObjectMaker = HGDIOBJ (*)(COLORREF colour);
HGDIOBJ makePen(COLORREF colour) { return CreatePen(PS_SOLID, 1, colour); }
HGDIOBJ makeBrush(COLORREF colour) { return CreateSolidBrush(colour); }

// Two circular lists around sentinel heads: the active list holds entries in use or idle, searched
// by colour, and the free list holds spare entries without an object. idle must equal the number
// of active entries whose refCount is 0, so code that moves a count to or from 0 has to adjust it.
struct GdiCache {
  GdiCacheEntry active;  // list heads (only their links are used)
  GdiCacheEntry free;
  int16 idle = 0;
  ObjectMaker make;

  explicit GdiCache(ObjectMaker maker) : make(maker) { makeEmpty(); }
  // Resets the links without freeing entries or deleting objects; emptyCache does that work.
  ~GdiCache() { makeEmpty(); }
  void makeEmpty() {
    active.next = active.prev = &active;
    free.next = free.prev = &free;
    idle = 0;
  }
};
GdiCache g_pens(makePen);
GdiCache g_brushes(makeBrush);

void unlinkEntry(GdiCacheEntry *e) {
  e->next->prev = e->prev;
  e->prev->next = e->next;
  e->next = e->prev = e;
}

// Appending keeps the active list in order of insertion, on which releaseEntry depends when it
// takes the first idle entry from the front.
void linkAtTail(GdiCacheEntry *e, GdiCacheEntry *head) {
  e->next = head;
  e->prev = head->prev;
  head->prev->next = e;
  head->prev = e;
}

// The whole COLORREF is compared, so the plain and the palette-relative form of one colour get
// separate entries. Without a match a spare entry from the free list is used before memory is
// allocated.
GdiCacheEntry *getEntry(GdiCache &cache, COLORREF colour) {
  for (GdiCacheEntry *e = cache.active.next; e != &cache.active; e = e->next) {
    if (e->colour != colour) continue;
    // Tested before the increment: a match with count 0 was idle and now leaves that total.
    if (e->refCount == 0) --cache.idle;
    ++e->refCount;
    return e;
  }
  GdiCacheEntry *e = cache.free.next;
  if (e != &cache.free) {
    unlinkEntry(e);
  } else {
    e = static_cast<GdiCacheEntry *>(rt_malloc(sizeof(GdiCacheEntry)));
    if (e == nullptr) return nullptr;
  }
  e->refCount = 1;
  e->object = cache.make(colour);
  e->colour = colour;
  linkAtTail(e, &cache.active);
  return e;
}

void releaseEntry(GdiCache &cache, GdiCacheEntry *entry) {
  if (entry == nullptr || --entry->refCount > 0) return;
  if (cache.idle <= kIdleLimit) {
    ++cache.idle;
    return;
  }
  // Here 16 other entries are already idle. The first of them loses its object and the released
  // one takes its place, so idle stays unchanged. First means longest on the list, not longest
  // idle, because a reused entry keeps its position.
  for (GdiCacheEntry *e = cache.active.next; e != &cache.active; e = e->next) {
    if (e == entry || e->refCount != 0) continue;
    DeleteObject(e->object);
    e->object = 0;
    unlinkEntry(e);
    linkAtTail(e, &cache.free);
    return;
  }
}

void freeList(GdiCacheEntry *head, bool deleteObjects) {
  while (head->next != head) {
    GdiCacheEntry *e = head->next;
    unlinkEntry(e);
    if (deleteObjects && e->object != 0) DeleteObject(e->object);
    rt_free(e);
  }
}

// Entries are freed whatever their counts, so no holder may use or release one afterwards. Objects
// of free-list entries were deleted when they moved there, hence the false.
void emptyCache(GdiCache &cache) {
  freeList(&cache.active, true);
  freeList(&cache.free, false);
  cache.makeEmpty();
}

GdiCacheCounts countsOf(const GdiCache &cache) {
  GdiCacheCounts counts = {0, cache.idle, 0};
  for (const GdiCacheEntry *e = cache.active.next; e != &cache.active; e = e->next) ++counts.active;
  for (const GdiCacheEntry *e = cache.free.next; e != &cache.free; e = e->next) ++counts.free;
  return counts;
}

void selectStockObjects(HDC dc) {
  SelectObject(dc, GetStockObject(NULL_PEN));
  SelectObject(dc, GetStockObject(NULL_BRUSH));
  SelectObject(dc, GetStockObject(DEVICE_DEFAULT_FONT));
}

// Whether a client may change the device context now.
bool configures(DcClient *client, DcState *state) {
  // A client that is not the current one is ignored without an error; its settings go in when
  // AcquireDc next calls its applyState.
  return state != nullptr && client == state->client && state->dc != 0;
}

}  // namespace

DcState *CreateDcState(DcOwner *owner) {
  auto *state = static_cast<DcState *>(rt_malloc(sizeof(DcState)));
  if (state == nullptr) return nullptr;
  // Leaves pen, brush and font null, which their release functions accept.
  std::memset(state, 0, sizeof *state);
  state->owner = owner;
  state->dc = owner != nullptr ? owner->initialDc() : 0;
  if (state->dc != 0) {
    SetUpDc(state, state->dc);
    selectStockObjects(state->dc);
  }
  state->refCount = 1;
  state->clip = CreateRectRgn(0, 0, 0, 0);
  return state;
}

void AddDcReference(DcState *state) {
  if (state != nullptr) ++state->refCount;
}

// Drops what the wrapper itself holds at the last reference; dc is left untouched.
void ReleaseDcReference(DcState *state) {
  if (state == nullptr || --state->refCount > 0) return;
  if (state->clip != 0) DeleteObject(state->clip);
  ReleaseCachedPen(state->pen);
  ReleaseCachedBrush(state->brush);
  ReleaseFontReference(state->font);
  rt_free(state);
}

HDC AcquireDc(DcClient *client, DcState *state) {
  if (state == nullptr) return 0;
  // A private wrapper has no owner to ask, so it answers what it holds, even 0, and applies no
  // client.
  if (state->owner == nullptr) return state->dc;
  if (state->dc == 0) {
    state->dc = state->owner->acquireDc();
    if (state->dc == 0) return 0;
    SetUpDc(state, state->dc);
  }
  if (client != nullptr && client != state->client) {
    // Recorded before applyState runs, because SetDcRasterMode and SetDcClip ignore a client other
    // than state->client.
    state->client = client;
    client->applyState(state->dc);
  }
  return state->dc;
}

// What becomes of the device context is up to the owner; state->dc is not cleared here.
void ReleaseDc(DcState *state) {
  if (state != nullptr && state->owner != nullptr) state->owner->releaseDc(state->dc);
}

void DetachDc(DcState *state) {
  if (state == nullptr || state->dc == 0) return;
  // Stock objects go in first, since a pen, brush or font must not be deleted while selected and
  // the releases below give up the references that keep them.
  selectStockObjects(state->dc);
  ReleaseCachedPen(state->pen);
  ReleaseCachedBrush(state->brush);
  ReleaseFontReference(state->font);
  state->pen = state->brush = nullptr;
  state->font = nullptr;
  state->dc = 0;
}

HDC DetachImageDc(DcState *state) {
  if (state == nullptr) return 0;
  // Read before DetachDc sets it to 0.
  const HDC dc = state->dc;
  DetachDc(state);
  state->owner = nullptr;
  return dc;
}

void SetUpDc(DcState *state, HDC dc) {
  SetBkMode(dc, TRANSPARENT);
  PaletteState *screen = GetScreenPaletteState();
  RealizePaletteState(screen, dc, ShellManagesPalette());
  ReleasePaletteReference(screen);
  if (state != nullptr) state->word = 0;
  SetTextColor(dc, 0);
}

void SetDcRasterMode(DcClient *client, INT16 mode, DcState *state) {
  if (configures(client, state)) SetROP2(state->dc, mode);
}

void SetDcClip(DcClient *client, const RECT &rect, DcState *state) {
  if (!configures(client, state)) return;
  // SelectClipRgn uses a copy of the region, so this one can be reshaped for the next clip.
  SetRectRgn(state->clip, rect.left, rect.top, rect.right, rect.bottom);
  SelectClipRgn(state->dc, state->clip);
}

// Neither stores the pen in the state nor changes its count, so the caller must keep it referenced
// while it is selected.
void SelectDcPen(DcState *state, GdiCacheEntry *pen) {
  SelectObject(state->dc, pen != nullptr ? pen->object : GetStockObject(NULL_PEN));
}

void SelectDcBrush(DcState *state, GdiCacheEntry *brush) {
  SelectObject(state->dc, brush != nullptr ? brush->object : GetStockObject(NULL_BRUSH));
}

void SelectDcFont(DcState *state, FontEntry *font) {
  if (font != nullptr) SelectObject(state->dc, font->font);
}

void SetDcTextColour(DcState *state, COLORREF colour) { SetTextColor(state->dc, colour); }

HBRUSH DcBackgroundBrush(DcState *state) {
  return state->owner != nullptr ? state->owner->backgroundBrush() : static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
}

HWND DcWindowHandle(DcState *state) { return state->owner != nullptr ? state->owner->windowHandle() : 0; }

void ClearDcClient(DcState *state) { state->client = nullptr; }

GdiCacheEntry *GetCachedPen(COLORREF colour) { return getEntry(g_pens, colour); }
GdiCacheEntry *GetCachedBrush(COLORREF colour) { return getEntry(g_brushes, colour); }

// For callers that already hold a reference: raising an idle entry from 0 here would leave it in
// the idle total, which getEntry corrects.
void AddCacheReference(GdiCacheEntry *entry) {
  if (entry != nullptr) ++entry->refCount;
}

void ReleaseCachedPen(GdiCacheEntry *entry) { releaseEntry(g_pens, entry); }
void ReleaseCachedBrush(GdiCacheEntry *entry) { releaseEntry(g_brushes, entry); }

void EmptyPenAndBrushCaches() {
  emptyCache(g_pens);
  emptyCache(g_brushes);
}

GdiCacheCounts PenCacheCounts() { return countsOf(g_pens); }
GdiCacheCounts BrushCacheCounts() { return countsOf(g_brushes); }
