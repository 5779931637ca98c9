/*
 * Checks the caches of pens and brushes and the wrapper that lends a device context to drawing
 * code. Two fake owners supply contexts: ImageOwner holds one for its life, WindowOwner takes one
 * for each operation. AcquireDc asks the owner when the wrapper has no context, and lets a Client
 * configure it unless that client is already the current one; ReleaseDc passes the context to the
 * owner's releaseDc. The tests watch call counters, settings read back from GDI, and the number of
 * live GDI objects, which must return to its starting value once references are dropped and the
 * caches emptied.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "awt_fixture.h"
#include "awtdc.h"
#include "beanui16/awtlib.h"
#include "beanui16/awtpalette.h"
#include "beanui16/awttoolkit.h"
#include "win16/gdi.h"
#include "win16/gdibits.h"
#include "win16/gdipal.h"
#include "win16/gdirgn.h"
#include "win16/harness.h"
#include "win16/module.h"
#include "win16/paint.h"
#include "win16/window.h"

using namespace tk;

namespace {

// An offscreen image's side: its memory device context held for its life.
class ImageOwner : public DcOwner {
 public:
  // The bitmap is made to match the screen's context, because a new memory context holds a
  // monochrome bitmap and one compatible with it would be monochrome too.
  ImageOwner() : dc(CreateCompatibleDC(0)) {
    HDC screen = GetDC(0);
    bitmap = CreateCompatibleBitmap(screen, 8, 8);
    ReleaseDC(0, screen);
    SelectObject(dc, bitmap);
  }
  // The context goes first, since a bitmap should not be deleted while it is selected into one.
  ~ImageOwner() {
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
  DcState *getDcState() override { return state; }
  HDC initialDc() override { return dc; }
  // The context was handed over at creation and there is none to take later, so AcquireDc yields 0
  // once the image is detached.
  HDC acquireDc() override { return 0; }
  // Stock objects replace what was drawn with, so that no cached pen or brush stays selected here.
  // The client is not cleared, which is why the same client isn't applied twice in a row.
  void releaseDc(HDC held) override {
    SelectObject(held, GetStockObject(NULL_PEN));
    SelectObject(held, GetStockObject(NULL_BRUSH));
    SelectObject(held, GetStockObject(DEVICE_DEFAULT_FONT));
  }
  HBRUSH backgroundBrush() override { return static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)); }
  HWND windowHandle() override { return 0; }

  HDC dc;
  HBITMAP bitmap;
  DcState *state = nullptr;
};

// A peer's side: a device context of its window for each operation.
class WindowOwner : public DcOwner {
 public:
  explicit WindowOwner(HWND hwnd) : window(hwnd) {}
  DcState *getDcState() override { return state; }
  HDC initialDc() override { return 0; }
  // Counts the attempt before it can fail, so `acquired` is the number of calls and not of
  // contexts obtained.
  HDC acquireDc() override {
    ++acquired;
    return fails ? 0 : GetDC(window);
  }
  // The wrapper forgets its client and lets go of its pen, font and context while that context
  // still exists, and then the context goes back to the window. Clearing the client makes the next
  // operation configure its new context.
  void releaseDc(HDC held) override {
    ClearDcClient(state);
    DetachDc(state);
    if (held != 0) ReleaseDC(window, held);
    ++released;
  }
  HBRUSH backgroundBrush() override { return brush; }
  HWND windowHandle() override { return window; }

  HWND window;
  HBRUSH brush = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
  DcState *state = nullptr;
  bool fails = false;
  int acquired = 0, released = 0;
};

// A graphics context's side: records when it configures the context.
class Client : public DcClient {
 public:
  explicit Client(INT16 rop) : mode(rop) {}
  // The raster mode can be read back with GetROP2, so a test can tell which client configured the
  // context last.
  void applyState(HDC dc) override {
    ++applied;
    SetROP2(dc, mode);
  }
  INT16 mode;
  int applied = 0;
};

// Registering the same class name again would fail, so the flag limits it to the first call. The
// caller destroys the window.
HWND testWindow() {
  static bool registered = false;
  if (!registered) {
    WNDCLASS wc = {};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "DcTestWindow";
    RegisterClass(&wc);
    registered = true;
  }
  return CreateWindow("DcTestWindow", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 80, 0, 0, 0, nullptr);
}

// GetObject returns 0 for a deleted handle. The buffer is larger than a pen's or a brush's record,
// so one call serves both.
bool alive(HGDIOBJ object) {
  LOGPEN any[4];
  return object != 0 && GetObject(object, sizeof any, any) != 0;
}

// Holds the functions of one cache, so that a test can run the same checks over pens and brushes.
struct CacheKind {
  const char *name;
  GdiCacheEntry *(*get)(COLORREF);
  void (*release)(GdiCacheEntry *);
  GdiCacheCounts (*counts)();
};
const CacheKind kCaches[] = {
    {"pens", GetCachedPen, ReleaseCachedPen, PenCacheCounts},
    {"brushes", GetCachedBrush, ReleaseCachedBrush, BrushCacheCounts},
};

// The top byte 2 marks a palette-relative colour. For the values used here the product stays below
// that byte, as in 50 x 0x010203 = 0x326496, and different i give different colours.
COLORREF paletteRelative(int i) { return 0x02000000u | static_cast<COLORREF>(i * 0x010203); }

}  // namespace

TEST(GdiCaches, OneColourIsOneEntryThatStaysIdleWithItsObject) {
  for (const CacheKind &cache : kCaches) {
    EmptyPenAndBrushCaches();
    const DWORD objects = w16h_LiveGdiObjects();
    GdiCacheEntry *a = cache.get(0x020000FF);
    GdiCacheEntry *b = cache.get(0x020000FF);
    ASSERT_NE(a, nullptr) << cache.name;
    EXPECT_EQ(a, b) << cache.name;
    EXPECT_EQ(a->refCount, 2) << cache.name;
    EXPECT_EQ(w16h_LiveGdiObjects(), objects + 1) << cache.name;
    EXPECT_NE(cache.get(0x000000FF), a) << cache.name << ": colours compare exactly, palette flag included";
    // Two gets need two releases. The count then reaches 0 and the entry turns idle, but it can
    // still be found by its colour.
    cache.release(a);
    cache.release(a);
    EXPECT_EQ(a->refCount, 0);
    EXPECT_TRUE(alive(a->object)) << cache.name << ": an idle entry keeps its object";
    EXPECT_EQ(cache.counts().idle, 1) << cache.name;
    const HGDIOBJ object = a->object;
    EXPECT_EQ(cache.get(0x020000FF), a) << cache.name;
    EXPECT_EQ(a->object, object) << cache.name << ": reused without a new object";
    EXPECT_EQ(cache.counts().idle, 0) << cache.name;
    // Emptying also deletes the objects of entries in use: both colours still have a reference
    // here, yet the object count returns to its start. The entry pointers are not used afterwards.
    EmptyPenAndBrushCaches();
    EXPECT_EQ(w16h_LiveGdiObjects(), objects) << cache.name;
  }
}

TEST(GdiCaches, PastSixteenIdleTheOldestIdleObjectGoesAndItsEntryIsReused) {
  for (const CacheKind &cache : kCaches) {
    EmptyPenAndBrushCaches();
    const DWORD objects = w16h_LiveGdiObjects();
    std::vector<GdiCacheEntry *> entries;
    for (int i = 1; i <= 17; ++i) entries.push_back(cache.get(paletteRelative(i)));
    // This makes 18 active entries, since idle ones still count as active. It is never released,
    // so it shows that eviction leaves entries in use alone.
    GdiCacheEntry *busy = cache.get(paletteRelative(40));
    for (int i = 0; i < 16; ++i) cache.release(entries[i]);
    EXPECT_EQ(cache.counts().idle, 16) << cache.name;
    EXPECT_EQ(cache.counts().free, 0) << cache.name;
    // The handle is copied now, because the entry loses its object at the next release.
    const HGDIOBJ oldest = entries[0]->object;
    // This would make 17 idle entries, so the one released first is evicted. Of the 18 active
    // entries 17 are left: 16 idle and `busy`.
    cache.release(entries[16]);
    const GdiCacheCounts after = cache.counts();
    EXPECT_EQ(after.idle, 16) << cache.name;
    EXPECT_EQ(after.free, 1) << cache.name;
    EXPECT_EQ(after.active, 17) << cache.name;
    EXPECT_FALSE(alive(oldest)) << cache.name << ": the oldest idle entry's object was deleted";
    EXPECT_TRUE(alive(entries[16]->object)) << cache.name << ": the entry just released stays";
    EXPECT_TRUE(alive(busy->object));
    EXPECT_EQ(w16h_LiveGdiObjects(), objects + 17) << cache.name;
    GdiCacheEntry *fresh = cache.get(paletteRelative(50));
    EXPECT_EQ(fresh, entries[0]) << cache.name << ": the free entry's memory is reused";
    EXPECT_EQ(fresh->colour, paletteRelative(50));
    EXPECT_TRUE(alive(fresh->object));
    EXPECT_EQ(cache.counts().free, 0) << cache.name;
    // Asking for the evicted colour again makes a new object.
    GdiCacheEntry *back = cache.get(paletteRelative(1));
    EXPECT_EQ(back->colour, paletteRelative(1));
    EXPECT_TRUE(alive(back->object));
    EmptyPenAndBrushCaches();
    EXPECT_EQ(w16h_LiveGdiObjects(), objects) << cache.name;
  }
}

TEST(GdiCaches, PensAreSolidAndOnePixelWideAndBrushesSolidOfTheColour) {
  EmptyPenAndBrushCaches();
  // GetObject reports what the pen was created with, so the colour must come back with its palette
  // flag intact.
  GdiCacheEntry *pen = GetCachedPen(0x02123456);
  LOGPEN lp = {};
  ASSERT_NE(GetObject(pen->object, sizeof lp, &lp), 0);
  EXPECT_EQ(lp.lopnStyle, static_cast<UINT>(PS_SOLID));
  EXPECT_EQ(lp.lopnWidth.x, 1);
  EXPECT_EQ(lp.lopnColor, 0x02123456u);
  GdiCacheEntry *brush = GetCachedBrush(0x02654321);
  LOGBRUSH lb = {};
  ASSERT_NE(GetObject(brush->object, sizeof lb, &lb), 0);
  EXPECT_EQ(lb.lbStyle, static_cast<UINT>(BS_SOLID));
  EXPECT_EQ(lb.lbColor, 0x02654321u);
  EmptyPenAndBrushCaches();
}

TEST(DeviceContexts, AnImagesWrapperKeepsItsContextAndReappliesOnlyOnAClientChange) {
  ImageOwner image;
  // Both settings start at values other than the wrapper's, so the checks below prove that
  // creating it sets them.
  SetTextColor(image.dc, 0xFF);
  SetBkMode(image.dc, OPAQUE);
  image.state = CreateDcState(&image);
  ASSERT_NE(image.state, nullptr);
  EXPECT_EQ(image.state->dc, image.dc);
  EXPECT_EQ(GetBkMode(image.dc), TRANSPARENT);
  EXPECT_EQ(GetTextColor(image.dc), 0u);
  // SelectObject returns the object it replaces, which reveals that the null pen, and below it the
  // null brush, had been selected.
  EXPECT_EQ(SelectObject(image.dc, GetStockObject(BLACK_PEN)), GetStockObject(NULL_PEN));
  EXPECT_EQ(SelectObject(image.dc, GetStockObject(BLACK_BRUSH)), GetStockObject(NULL_BRUSH));
  EXPECT_EQ(DcWindowHandle(image.state), 0);
  EXPECT_EQ(DcBackgroundBrush(image.state), GetStockObject(WHITE_BRUSH));

  Client a(R2_XORPEN), b(R2_NOT);
  // Using `a` twice applies it once. Once `b` has come in between, `a` has to be applied again,
  // which takes its count to 2, where the last step leaves it.
  const struct {
    Client *client;
    int aApplied, bApplied;
  } steps[] = {{&a, 1, 0}, {&a, 1, 0}, {&b, 1, 1}, {&a, 2, 1}, {&a, 2, 1}};
  for (const auto &s : steps) {
    EXPECT_EQ(AcquireDc(s.client, image.state), image.dc);
    EXPECT_EQ(GetROP2(image.dc), s.client->mode);
    ReleaseDc(image.state);
    EXPECT_EQ(a.applied, s.aApplied);
    EXPECT_EQ(b.applied, s.bApplied);
  }
  // Only the current client changes the raster mode and the clip.
  SetDcRasterMode(&b, R2_COPYPEN, image.state);
  EXPECT_EQ(GetROP2(image.dc), R2_XORPEN);
  SetDcRasterMode(&a, R2_COPYPEN, image.state);
  EXPECT_EQ(GetROP2(image.dc), R2_COPYPEN);
  RECT box = {};
  SetDcClip(&a, RECT{1, 2, 5, 6}, image.state);
  GetClipBox(image.dc, &box);
  EXPECT_EQ(std::to_string(box.left) + "," + std::to_string(box.top) + "," + std::to_string(box.right) + "," +
                std::to_string(box.bottom),
            "1,2,5,6");
  SetDcClip(&b, RECT{0, 0, 2, 2}, image.state);
  GetClipBox(image.dc, &box);
  EXPECT_EQ(box.right, 5) << "a client that is not current changed the clip";

  // Detaching hands the context back to the image, whose destructor deletes it. The wrapper lives
  // on without an owner until its reference is released.
  EXPECT_EQ(DetachImageDc(image.state), image.dc);
  EXPECT_EQ(image.state->owner, nullptr);
  EXPECT_EQ(AcquireDc(&a, image.state), 0) << "a detached image draws nothing";
  ReleaseDcReference(image.state);
}

TEST(DeviceContexts, AWindowsWrapperTakesAContextPerOperationAndAppliesEveryTime) {
  HWND hwnd = testWindow();
  ReleasePaletteReference(GetScreenPaletteState());  // made once, kept until shut-down
  // Counted once the window and the screen palette exist, so that the final comparison covers just
  // what the wrapper and the operations create.
  const DWORD objects = w16h_LiveGdiObjects();
  WindowOwner owner(hwnd);
  owner.state = CreateDcState(&owner);
  ASSERT_NE(owner.state, nullptr);
  EXPECT_EQ(owner.state->dc, 0) << "a window's context is taken on demand";
  EXPECT_EQ(owner.acquired, 0);
  EXPECT_EQ(DcWindowHandle(owner.state), hwnd);
  EXPECT_EQ(DcBackgroundBrush(owner.state), owner.brush);
  Client a(R2_XORPEN);
  for (int op = 1; op <= 3; ++op) {
    HDC dc = AcquireDc(&a, owner.state);
    ASSERT_NE(dc, 0);
    // The second request is served from the wrapper without asking the owner, which is why
    // `acquired` ends at 3 after six calls.
    EXPECT_EQ(AcquireDc(&a, owner.state), dc) << "one context for the whole operation";
    EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
    EXPECT_EQ(GetROP2(dc), R2_XORPEN);
    // The operation's pen and font are held by the wrapper until it lets go.
    owner.state->pen = GetCachedPen(0x020000FF);
    SelectDcPen(owner.state, owner.state->pen);
    HObject *f = New("java/awt/Font", "(Ljava/lang/String;II)", nullptr, 0, 12);
    owner.state->font = GetFontEntry(f);
    // This reference belongs to the wrapper and keeps the entry alive when the Java font is
    // disposed while still selected. ReleaseDc then drops the last one and the entry leaves the
    // cache.
    AddFontReference(owner.state->font);
    SelectDcFont(owner.state, owner.state->font);
    java_awt_Font_dispose(f);
    ReleaseDc(owner.state);
    EXPECT_EQ(owner.state->dc, 0);
    EXPECT_EQ(owner.state->pen, nullptr);
    EXPECT_EQ(owner.state->font, nullptr);
    EXPECT_EQ(PenCacheCounts().idle, 1) << "the detached pen went idle";
    EXPECT_EQ(FontCacheCount(), 0) << "the detached font went";
    EXPECT_EQ(a.applied, op) << "releasing forgot the client, so each operation applies it";
  }
  EXPECT_EQ(owner.acquired, 3);
  EXPECT_EQ(owner.released, 3);

  owner.fails = true;
  Client b(R2_NOT);
  EXPECT_EQ(AcquireDc(&b, owner.state), 0);
  EXPECT_EQ(b.applied, 0) << "no context, nothing to configure";
  ReleaseDcReference(owner.state);
  EmptyPenAndBrushCaches();
  EXPECT_EQ(w16h_LiveGdiObjects(), objects) << "the clip region went with the wrapper";
  DestroyWindow(hwnd);
}

TEST(DeviceContexts, AWrapperWithoutOwnerHasNoContextAndDropsItsReferencesLast) {
  const DWORD objects = w16h_LiveGdiObjects();
  DcState *state = CreateDcState(nullptr);
  ASSERT_NE(state, nullptr);
  Client a(R2_XORPEN);
  EXPECT_EQ(AcquireDc(&a, state), 0);
  EXPECT_EQ(a.applied, 0);
  // Without an owner to ask, the wrapper answers with the white stock brush and, below, with no
  // window.
  EXPECT_EQ(DcBackgroundBrush(state), GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(DcWindowHandle(state), 0);
  SetDcRasterMode(&a, R2_COPYPEN, state);
  ReleaseDc(state);
  // A new wrapper has one reference and this makes two. The first release leaves it alive, so its
  // brush can still be read; the second ends it and lets the brush go idle.
  AddDcReference(state);
  state->brush = GetCachedBrush(0x02010203);
  ReleaseDcReference(state);
  EXPECT_EQ(state->brush->refCount, 1) << "a wrapper with references left keeps its brush";
  ReleaseDcReference(state);
  EXPECT_EQ(BrushCacheCounts().idle, 1) << "the last reference released the held brush";
  EmptyPenAndBrushCaches();
  EXPECT_EQ(w16h_LiveGdiObjects(), objects);
}

// The shell's palette fills the system palette first, then a window's context is acquired and the
// system entries are compared. A palette realised in the foreground replaces entries, while one in
// the background has to make do with those already there.
TEST(DeviceContexts, TheScreenPaletteGoesInTheBackgroundExactlyWhenTheShellManagesThePalette) {
  static const W16Export shell[] = {{"GET_APPLICATION_PALETTE", reinterpret_cast<FARPROC>(+[] {})},
                                    {nullptr, nullptr}};
  const struct {
    const W16Export *exports;
    bool background;
  } cases[] = {{nullptr, false}, {shell, true}};
  for (const auto &c : cases) {
    // Set before the toolkit is initialised. The shut-down at the end of the round lets the next
    // case start with a new toolkit.
    w16_SetProgramExports(c.exports);
    basis_awt_windows_WToolkit_init(JavaToolkit(), nullptr);
    ASSERT_NE(AwtToolkit(), nullptr);
    // The shell's own palette holds every free system entry.
    std::vector<uint8> block(sizeof(LOGPALETTE) + 236 * sizeof(PALETTEENTRY));
    auto *lp = reinterpret_cast<LOGPALETTE *>(block.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = 236;
    // The 236 entries are the 256 of the system palette less its 20 static colours. PC_NOCOLLAPSE
    // gives an entry a slot of its own instead of matching it to a colour already present.
    for (int i = 0; i < 236; ++i) lp->palPalEntry[i] = {static_cast<BYTE>(i), 7, 9, PC_NOCOLLAPSE};
    HPALETTE shellPalette = CreatePalette(lp);
    HDC screen = GetDC(0);
    SelectPalette(screen, shellPalette, FALSE);
    RealizePalette(screen);
    PALETTEENTRY before[256], after[256];
    GetSystemPaletteEntries(screen, 0, 256, before);

    HWND hwnd = testWindow();
    WindowOwner owner(hwnd);
    owner.state = CreateDcState(&owner);
    // A null client still gets a context; there is just nobody to configure it.
    HDC dc = AcquireDc(nullptr, owner.state);
    ASSERT_NE(dc, 0);
    GetSystemPaletteEntries(screen, 0, 256, after);
    PaletteState *screenState = GetScreenPaletteState();
    // SelectPalette returns the palette it replaces, which shows that AcquireDc had selected the
    // toolkit's. This comes after the system entries were read, so it can't disturb the
    // comparison.
    EXPECT_EQ(SelectPalette(dc, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE),
              screenState->palette);
    ReleasePaletteReference(screenState);
    int changed = 0;
    for (int i = 0; i < 256; ++i)
      if (before[i].peRed != after[i].peRed || before[i].peGreen != after[i].peGreen ||
          before[i].peBlue != after[i].peBlue)
        ++changed;
    if (c.background)
      EXPECT_EQ(changed, 0) << "a background palette took the shell's entries";
    else
      EXPECT_GT(changed, 0) << "the toolkit's palette did not take the foreground";
    ReleaseDc(owner.state);
    ReleaseDcReference(owner.state);
    // The shell's palette is taken out of the screen's context before it is deleted, as a selected
    // palette must not be.
    SelectPalette(screen, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
    ReleaseDC(0, screen);
    DeleteObject(shellPalette);
    DestroyWindow(hwnd);
    shutdownDLL();
  }
  w16_SetProgramExports(nullptr);
}

TEST(DeviceContexts, ShutDownEmptiesThePenAndBrushCaches) {
  JavaToolkit();
  ASSERT_NE(AwtToolkit(), nullptr);
  GdiCacheEntry *pen = GetCachedPen(0x02000001);
  GdiCacheEntry *brush = GetCachedBrush(0x02000002);
  // The handles are copied because the entries are not to be read after the shut-down. The pen is
  // still referenced and the brush becomes idle, so both states are covered.
  const HGDIOBJ objects[] = {pen->object, brush->object};
  ReleaseCachedBrush(brush);
  shutdownDLL();
  EXPECT_EQ(PenCacheCounts().active, 0);
  EXPECT_EQ(BrushCacheCounts().active, 0);
  EXPECT_EQ(BrushCacheCounts().idle, 0);
  for (HGDIOBJ o : objects) EXPECT_FALSE(alive(o));
}
