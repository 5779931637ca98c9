// Handles, stock objects, selection, live counts and PNG output.
#include "gdi_fixture.h"
#include "win16/debug.h"

#include <png.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

using ObjectTest = GdiTest;

// The process id in the name keeps two test runs at the same time from writing over each other's
// files. Within one process the same name gives the same path, so a file is overwritten by the
// next save under that name.
std::string tempPath(const char *name) {
  const char *dir = std::getenv("TMPDIR");
  return std::string(dir != nullptr ? dir : "/tmp") + "/gdi-" + std::to_string(getpid()) + "-" + name;
}

// The file's pixels as 0xRRGGBB, row by row; empty when it does not decode.
std::vector<DWORD> readPNG(const std::string &path, png_uint_32 *width, png_uint_32 *height) {
  png_image image{};
  // libpng's simplified reader refuses an image whose version is not set, and it needs the other
  // fields zeroed, as the initializer above leaves them.
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  // This has to stand between the two libpng calls. The first fills in the file's own format;
  // replacing it makes the second convert to three bytes a pixel, and PNG_IMAGE_SIZE below
  // computes the buffer from it.
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> bytes(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means rows packed without padding, which the y * w + x index in
  // expectFileShows depends on. A failure here or above returns before width and height are
  // written, so the caller keeps its own values.
  if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) return {};
  *width = image.width;
  *height = image.height;
  std::vector<DWORD> pixels;
  // The bytes 0x0C, 0x22, 0x38 become 0x0C2238, the same layout w16_PixelRGB answers with.
  for (size_t i = 0; i + 2 < bytes.size(); i += 3)
    pixels.push_back((bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2]);
  return pixels;
}

// Decodes the file and compares it pixel by pixel with the live surface, where 0 means the screen.
// The area is in surface coordinates, so the file's pixel 0, 0 belongs to area.left, area.top. A
// failed ASSERT leaves only this helper; the calling test goes on.
void expectFileShows(const std::string &path, HBITMAP surface, const RECT &area) {
  png_uint_32 w = 0, h = 0;
  std::vector<DWORD> pixels = readPNG(path, &w, &h);
  // A file that did not decode leaves w and h at 0 and is caught here, before the empty pixel
  // vector is indexed.
  ASSERT_EQ(w, static_cast<png_uint_32>(area.right - area.left)) << path;
  ASSERT_EQ(h, static_cast<png_uint_32>(area.bottom - area.top)) << path;
  for (png_uint_32 y = 0; y < h; ++y)
    for (png_uint_32 x = 0; x < w; ++x)
      ASSERT_EQ(pixels[y * w + x], w16_PixelRGB(surface, static_cast<INT16>(area.left + x),
                                                static_cast<INT16>(area.top + y)))
          << path << " at " << x << ", " << y;
  // Reached only when every pixel matched; after a mismatch the file stays on disk to be looked
  // at.
  std::remove(path.c_str());
}

}  // namespace

TEST_F(ObjectTest, LiveCountsPerKindFollowCreationAndDeletion) {
  EXPECT_EQ(w16_GdiObjectCount(W16_GDI_ANY), 0u);
  GetStockObject(WHITE_BRUSH);  // stock objects are never counted
  EXPECT_EQ(w16_GdiObjectCount(W16_GDI_ANY), 0u);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
  // A null pen draws nothing but is still an object of its own, which is why two pens are expected
  // below.
  HPEN none = CreatePen(PS_NULL, 0, 0);
  HBRUSH brush = CreateSolidBrush(RGB(4, 5, 6));
  LOGFONT twelve{};
  twelve.lfHeight = -12;
  HFONT font = CreateFontIndirect(&twelve);
  HBITMAP bitmap = CreateBitmap(2, 2, 1, 8, nullptr);
  HRGN region = CreateRectRgn(0, 0, 1, 1);
  LOGPALETTE log{0x300, 1, {{1, 2, 3, 0}}};
  HPALETTE palette = CreatePalette(&log);
  HDC dc = CreateCompatibleDC(0);
  struct Count {
    UINT kind;
    DWORD n;
  };
  for (const Count &c : {Count{W16_GDI_PEN, 2}, Count{W16_GDI_BRUSH, 1}, Count{W16_GDI_FONT, 1},
                         Count{W16_GDI_BITMAP, 1}, Count{W16_GDI_REGION, 1}, Count{W16_GDI_PALETTE, 1},
                         Count{W16_GDI_DC, 1}, Count{W16_GDI_ANY, 8}})
    EXPECT_EQ(w16_GdiObjectCount(c.kind), c.n) << c.kind;
  // Handles of all kinds share one number space: eight objects must give eight different values,
  // none of them 0. The set is kept for the reuse check at the end of the test.
  std::set<HGDIOBJ> handles{pen, none, brush, font, bitmap, region, palette, dc};
  EXPECT_EQ(handles.size(), 8u);
  EXPECT_EQ(handles.count(0), 0u);

  // A selected object is not deleted; once deselected it is.
  HGDIOBJ oldPen = SelectObject(dc, pen);
  // The handle returned is the context's default bitmap. It is needed to deselect the bitmap
  // later, and it also shows that memory contexts share one default, because the second context
  // hands back the same handle.
  HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
  EXPECT_EQ(oldPen, GetStockObject(BLACK_PEN));
  EXPECT_FALSE(DeleteObject(pen));
  EXPECT_FALSE(DeleteObject(bitmap));
  HDC other = CreateCompatibleDC(dc);
  EXPECT_EQ(SelectObject(other, bitmap), 0);  // one context at a time
  // The refusal above concerns the bitmap only. The new context still takes a pen, and its answer
  // shows that it began with the stock black one.
  EXPECT_EQ(SelectObject(other, GetStockObject(BLACK_PEN)), GetStockObject(BLACK_PEN));
  EXPECT_FALSE(DeleteObject(dc));  // contexts go with DeleteDC
  // Selecting the old objects again is what releases pen and bitmap; without these two steps the
  // deletions below would be refused.
  EXPECT_EQ(SelectObject(dc, oldPen), pen);
  EXPECT_EQ(SelectObject(dc, oldBitmap), bitmap);
  // Accepted now because dc has let go of the bitmap, where the same call failed before.
  EXPECT_EQ(SelectObject(other, bitmap), oldBitmap);
  DeleteDC(other);  // frees the bitmap for deletion
  for (HGDIOBJ h : {pen, none, brush, font, bitmap, region, palette}) EXPECT_TRUE(DeleteObject(h));
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_EQ(w16_GdiObjectCount(W16_GDI_ANY), 0u);
  EXPECT_FALSE(DeleteObject(pen));  // gone
  EXPECT_FALSE(DeleteDC(dc));
  // A handle that names nothing is answered with 0 bytes, even though no buffer is passed.
  EXPECT_EQ(GetObject(pen, 0, nullptr), 0);
  EXPECT_EQ(SelectObject(0, GetStockObject(NULL_PEN)), 0);

  // A deleted handle is not given out again at once.
  HPEN next = CreatePen(PS_SOLID, 1, 0);
  // Pen is the same kind as two of the deleted objects, so a table that refilled its first free
  // place would fail here. The delay keeps a stale handle from soon naming a new object.
  EXPECT_EQ(handles.count(next), 0u);
  DeleteObject(next);
}

TEST_F(ObjectTest, StockObjectsAndGetObject) {
  // Number 9 is a gap inside the stock range, while 17 and -1 lie outside it at either end; all
  // three must give 0.
  const struct {
    INT16 number;
    bool exists;
  } stock[] = {{WHITE_BRUSH, true}, {NULL_BRUSH, true}, {NULL_PEN, true}, {9, false},
               {SYSTEM_FONT, true}, {DEFAULT_PALETTE, true}, {SYSTEM_FIXED_FONT, true}, {17, false},
               {-1, false}};
  for (const auto &s : stock) {
    HGDIOBJ h = GetStockObject(s.number);
    EXPECT_EQ(h != 0, s.exists) << s.number;
    if (h != 0) {
      EXPECT_EQ(GetStockObject(s.number), h);
      // Deleting a stock object reports success but does nothing, so the same handle must come
      // back afterwards.
      EXPECT_TRUE(DeleteObject(h));
      EXPECT_EQ(GetStockObject(s.number), h);
    }
  }
  LOGPEN pen;
  EXPECT_EQ(GetObject(GetStockObject(NULL_PEN), sizeof pen, &pen), static_cast<INT16>(sizeof pen));
  EXPECT_EQ(pen.lopnStyle, static_cast<UINT>(PS_NULL));
  LOGBRUSH brush;
  GetObject(GetStockObject(GRAY_BRUSH), sizeof brush, &brush);
  EXPECT_EQ(brush.lbColor, RGB(128, 128, 128));
  LOGFONT font;
  GetObject(GetStockObject(ANSI_VAR_FONT), sizeof font, &font);
  EXPECT_STREQ(font.lfFaceName, "MS Sans Serif");
  // A buffer shorter than the structure is no error: 2 bytes are copied and 2 is the answer.
  EXPECT_EQ(GetObject(GetStockObject(WHITE_BRUSH), 2, &brush), 2);  // cut to the buffer
  EXPECT_EQ(CreatePen(7, 1, 0), 0);
  // Style 2 is a hatched brush. It is refused with 0 rather than replaced by a solid one.
  LOGBRUSH hatched{2, 0, 1};
  EXPECT_EQ(CreateBrushIndirect(&hatched), 0);
}

// Fills the handle table with pens and only then asks for stock objects, so they must not depend
// on a free place in the table at the time of the first request.
TEST_F(ObjectTest, StockObjectsExistWhenTheFirstObjectsUseUpTheTable) {
  std::vector<HPEN> pens;
  for (HPEN p; (p = CreatePen(PS_SOLID, 1, 0)) != 0;) pens.push_back(p);
  // Shows that creation stopped because the table was full, not because of some early failure that
  // would make the rest of the test meaningless.
  ASSERT_GT(pens.size(), 60000u);
  LOGFONT font;
  EXPECT_EQ(GetObject(GetStockObject(SYSTEM_FONT), sizeof font, &font), static_cast<INT16>(sizeof font));
  EXPECT_STREQ(font.lfFaceName, "System");
  EXPECT_NE(GetStockObject(WHITE_BRUSH), 0);
  // Without this the table would stay full and later creations would fail.
  for (HPEN p : pens) DeleteObject(p);
}

TEST_F(ObjectTest, SavedPngsDecodeToTheSamePixels) {
  // A bitmap with figures and text.
  {
    Canvas canvas(40, 30);
    Ellipse(canvas.dc(), 2, 2, 30, 20);
    SetTextColor(canvas.dc(), RGB(0, 0, 200));
    TextOut(canvas.dc(), 5, 18, "Png", 3);
    std::string path = tempPath("bitmap.png");
    ASSERT_TRUE(w16_SavePNG(canvas.bitmap(), nullptr, path.c_str()));
    expectFileShows(path, canvas.bitmap(), RECT{0, 0, 40, 30});
    // The bottom edge of 60 is cut to the bitmap's height of 30, so the file is 15 by 25 pixels,
    // as the check below expects.
    RECT part{10, 5, 25, 60};  // clipped to the bitmap
    ASSERT_TRUE(w16_SavePNG(canvas.bitmap(), &part, path.c_str()));
    expectFileShows(path, canvas.bitmap(), RECT{10, 5, 25, 30});
  }
  // The screen at 8 bits shows palette colours as they are realized.
  setDisplay(8);
  HDC screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  LOGPALETTE log{0x300, 1, {{12, 34, 56, 0}}};
  HPALETTE p = CreatePalette(&log);
  SelectPalette(screen, p, FALSE);
  // Realizing gives the palette's colour a slot of its own in the system palette. Without it
  // PALETTEINDEX(0) would be drawn in the nearest static colour and the exact value below would
  // not appear.
  RealizePalette(screen);
  HBRUSH custom = CreateSolidBrush(PALETTEINDEX(0));
  RECT square{100, 100, 120, 110};
  FillRect(screen, &square, custom);
  // The entry 12, 34, 56 is 0C, 22, 38 in hexadecimal.
  EXPECT_EQ(w16_PixelRGB(0, 105, 105), 0x0C2238u);
  std::string path = tempPath("screen.png");
  // Five pixels wider than the square on each side, so that the file has to show the background as
  // well as the palette colour.
  RECT area{95, 95, 125, 115};
  ASSERT_TRUE(w16_SavePNG(0, &area, path.c_str()));
  expectFileShows(path, 0, area);
  // Failures say why.
  std::string said;
  // The sink is a plain function pointer, so the lambda captures nothing and reaches the string
  // through closure. It must be taken out again before said goes out of scope.
  w16_SetDebugSink([](const char *text, void *closure) { *static_cast<std::string *>(closure) += text; },
                   &said);
  EXPECT_FALSE(w16_SavePNG(0, &area, "/nonexistent-dir/x.png"));
  EXPECT_NE(said.find("cannot write /nonexistent-dir/x.png"), std::string::npos) << said;
  RECT outside{700, 0, 710, 10};
  EXPECT_FALSE(w16_SavePNG(0, &outside, path.c_str()));
  EXPECT_NE(said.find("no pixel"), std::string::npos) << said;
  w16_SetDebugSink(nullptr, nullptr);
  // The default palette goes back in first so that p is no longer selected when it is deleted.
  SelectPalette(screen, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
  DeleteDC(screen);
  DeleteObject(p);
  DeleteObject(custom);
}

TEST_F(ObjectTest, AreaComparisonAndCounting) {
  Canvas a(10, 10), b(10, 10);
  RECT r{2, 2, 6, 6};
  FillRect(a.dc(), &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  RECT moved{4, 4, 8, 8};
  FillRect(b.dc(), &moved, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  // Compares the square r of the first bitmap with an equally large one at 4, 4 in the second,
  // where the black square was moved to.
  EXPECT_TRUE(w16_SameArea(a.bitmap(), &r, b.bitmap(), 4, 4));
  EXPECT_FALSE(w16_SameArea(a.bitmap(), &r, b.bitmap(), 3, 4));
  // Starting at 8 the 4-pixel square would reach 12, past the edge at 10; that counts as different
  // rather than being clipped.
  EXPECT_FALSE(w16_SameArea(a.bitmap(), &r, b.bitmap(), 8, 8));  // leaves b
  RECT all{0, 0, 10, 10};
  EXPECT_EQ(w16_CountPixels(a.bitmap(), &all, kBlack), 16u);
  // A null area means the whole bitmap: 100 pixels less the 16 black ones.
  EXPECT_EQ(w16_CountPixels(a.bitmap(), nullptr, kWhite), 84u);
  EXPECT_EQ(w16_PixelRGB(a.bitmap(), 10, 0), W16_NO_PIXEL);
  // A handle that names no bitmap gives the same answer as a point outside one.
  EXPECT_EQ(w16_PixelRGB(0x7777, 0, 0), W16_NO_PIXEL);
}
