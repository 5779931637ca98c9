// Owner-drawn colour and bitmap buttons, painted into a memory bitmap and
// read back pixel by pixel; the button bitmaps of the module's resources.
#include "dlgbase/dlgbase.h"

#include "dlgbtest_fixture.h"

#include "win16/gdibits.h"
#include "win16/gdidraw.h"
#include "win16/harness.h"
#include "win16/input.h"
#include "win16/module.h"
#include "win16/paint.h"
#include "win16/resource.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each test has a button drawn into a 32 by 32 bitmap filled with green beforehand, so a pixel the
// drawing never reached stays recognisable. The drawing functions get a hand-built DRAWITEMSTRUCT,
// without a window or an owner-draw message, and expectSpots then reads chosen pixels of the same
// DC. SetUp counts the GDI objects before making its own and TearDown compares after deleting
// them, so a brush or bitmap left behind fails the test that made it.
constexpr COLORREF kUntouched = RGB(0, 255, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0), kRed = RGB(255, 0, 0),
                   kBlue = RGB(0, 0, 255);
constexpr UINT kFaceBitmap = 300, kDeepBitmap = 301;

// The focus rectangle is drawn by exclusive or, so its dots are the face with each colour byte
// flipped: 0xC0C0C0 would become 0x3F3F3F. The top byte of the COLORREF stays 0, as GetPixel
// returns it.
COLORREF inverted(COLORREF c) { return c ^ 0xFFFFFF; }

class DlgButton : public DlgbtestModule {
 protected:
  HDC dc = 0, memory = 0;
  HBITMAP canvas = 0;
  HGDIOBJ oldCanvas = 0;
  DWORD objects = 0;
  COLORREF face = 0, shadow = 0;

  void SetUp() override {
    DlgbtestModule::SetUp();
    objects = w16h_LiveGdiObjects();
    dc = CreateCompatibleDC(0);
    memory = CreateCompatibleDC(0);
    // A new memory DC holds a monochrome bitmap, and a bitmap made compatible with it would be
    // monochrome too; hence the screen's DC.
    HDC screen = GetDC(0);
    canvas = CreateCompatibleBitmap(screen, 32, 32);  // of the display's colours
    ReleaseDC(0, screen);
    oldCanvas = SelectObject(dc, canvas);
    HBRUSH green = CreateSolidBrush(kUntouched);
    RECT all{0, 0, 32, 32};
    FillRect(dc, &all, green);
    DeleteObject(green);
    face = GetSysColor(COLOR_BTNFACE);
    shadow = GetSysColor(COLOR_BTNSHADOW);
  }
  void TearDown() override {
    // A bitmap still selected into a DC cannot be deleted, so the old one goes back first.
    SelectObject(dc, oldCanvas);
    DeleteObject(canvas);
    DeleteDC(dc);
    DeleteDC(memory);
    EXPECT_EQ(w16h_LiveGdiObjects(), objects) << "every object painting made is gone";
    DlgbtestModule::TearDown();
  }
  DRAWITEMSTRUCT record(INT16 width, INT16 height, UINT state, UINT action = ODA_DRAWENTIRE) {
    // The rectangle starts at the canvas's origin, so a spot's coordinates are also those within
    // the button. Right and bottom are exclusive: a width of 20 ends at column 19.
    return DRAWITEMSTRUCT{ODT_BUTTON, 7, 0, action, state, 0, dc, RECT{0, 0, width, height}, 0};
  }

  void paintColour(UINT state, COLORREF colour, UINT action = ODA_DRAWENTIRE) {
    DRAWITEMSTRUCT r = record(20, 16, state, action);
    HBRUSH brush = CreateSolidBrush(colour);
    DrawColorButton(&r, brush);
    DeleteObject(brush);
  }

  struct Spot {
    INT16 x, y;
    COLORREF colour;
    const char *what;
  };
  void expectSpots(std::initializer_list<Spot> spots) {
    for (const Spot &s : spots)
      EXPECT_EQ(GetPixel(dc, s.x, s.y), s.colour) << s.what << " at " << s.x << "," << s.y;
  }
  // The caller deletes the bitmap. EXPECT stands here because ASSERT needs a function returning
  // void.
  HBITMAP faceBitmap() {
    HBITMAP b = LoadButtonBitmap(module, kFaceBitmap);
    EXPECT_NE(b, 0);
    return b;
  }
};

// On 20 by 16 pixels the frame takes columns 0 and 19 and rows 0 and 15, the shadow column 18 and
// row 14. The swatch's outline runs from (3,3) to (15,11) and its colour from (4,4) to (14,10).
TEST_F(DlgButton, ARaisedColourButtonShowsItsFrameFaceAndSwatch) {
  paintColour(0, kRed);
  expectSpots({{0, 0, kWhite, "upper left of the frame"},
               {0, 14, kWhite, "left edge"},
               {18, 0, kWhite, "top edge"},
               {19, 0, kBlack, "the far corner takes the lower right's colour"},
               {0, 15, kBlack, "lower left corner"},
               {19, 15, kBlack, "lower right"},
               {1, 1, face, "face"},
               {2, 2, face, "no focus rectangle"},
               {1, 14, shadow, "shadow along the bottom"},
               {18, 1, shadow, "shadow along the right"},
               {17, 13, face, "face inside the shadow"},
               {3, 3, kBlack, "the swatch's outline"},
               {15, 11, kBlack, "the swatch's outline, lower right"},
               {4, 4, kRed, "the swatch"},
               {14, 10, kRed, "the swatch"},
               {16, 12, face, "past the swatch"},
               {20, 0, kUntouched, "right of the button"},
               {0, 16, kUntouched, "below the button"}});
}

// Pressing moves the contents one pixel right and down: the outline's corners go from (3,3) and
// (15,11) to (4,4) and (16,12).
TEST_F(DlgButton, APressedColourButtonSinksAndAFocusedOneIsDotted) {
  paintColour(ODS_SELECTED | ODS_FOCUS, kRed);
  expectSpots({{0, 0, kBlack, "pressed: black above and left"},
               {0, 14, kBlack, "left edge"},
               {19, 15, kWhite, "white below and right"},
               {0, 15, kWhite, "lower left corner"},
               {1, 1, shadow, "shadow along the top"},
               {1, 14, shadow, "shadow along the left"},
               {18, 14, face, "no shadow below"},
               {3, 3, inverted(face), "the focus dots, moved with the face"},
               {4, 3, face, "between the dots"},
               {17, 13, inverted(face), "the focus rectangle's far corner"},
               {4, 4, kBlack, "the swatch's outline, moved"},
               {5, 5, kRed, "the swatch"},
               {16, 12, kBlack, "the swatch's outline, lower right"}});
  // Focus alone also draws the rectangle.
  paintColour(0, kBlue, ODA_FOCUS);
  // The state was 0, so the action alone brought the dots, back at (2,2) for a button not pressed.
  // Blue where red was shows that the swatch is repainted as well.
  expectSpots({{2, 2, inverted(face), "the focus dots"}, {4, 4, kBlue, "the swatch"}});
}

TEST_F(DlgButton, ADisabledColourButtonShowsNoSwatch) {
  paintColour(ODS_DISABLED, kRed);
  for (INT16 y = 2; y < 14; y++)
    for (INT16 x = 2; x < 18; x++) ASSERT_EQ(GetPixel(dc, x, y), face) << x << "," << y;
}

// The bitmap's background (entry 3, magenta in the resource) becomes the
// face colour; its black corner and blue square stay.
TEST_F(DlgButton, ABitmapButtonShowsTheBitmapOnTheFace) {
  HBITMAP bitmap = faceBitmap();
  BITMAP info;
  ASSERT_EQ(GetObject(bitmap, sizeof info, &info), static_cast<INT16>(sizeof info));
  EXPECT_EQ(info.bmWidth, 8);
  EXPECT_EQ(info.bmHeight, 6);
  DRAWITEMSTRUCT r = record(14, 12, 0);
  DrawBitmapButton(&r, bitmap, memory);
  // The 8 by 6 picture starts at (2,2) and so ends at (9,7). The square's spot (4,4) is the
  // bitmap's own pixel (2,2).
  expectSpots({{0, 0, kWhite, "frame"},
               {13, 11, kBlack, "frame"},
               {2, 2, kBlack, "the bitmap's corner at the face's corner"},
               {3, 2, face, "the background shows the face colour"},
               {4, 4, kBlue, "the square"},
               {5, 5, kBlue, "the square"},
               {6, 6, face, "past the square"},
               {9, 7, face, "the bitmap's last pixel"},
               {10, 8, face, "beyond the bitmap, the face"},
               {12, 10, shadow, "shadow"}});
  // Pressed, the picture moves a pixel right and down.
  DRAWITEMSTRUCT pressed = record(14, 12, ODS_SELECTED);
  DrawBitmapButton(&pressed, bitmap, memory);
  // The canvas was not cleared between the drawings, so face at (2,2) proves that the old black
  // corner was painted over.
  expectSpots({{3, 3, kBlack, "the corner, moved"}, {2, 2, face, "face"}, {5, 5, kBlue, "the square, moved"}});
  DeleteObject(bitmap);
}

// Disabled, what is not of the face colour is cut in: the button-shadow
// colour where it was, white a pixel right of and below it.
TEST_F(DlgButton, ADisabledBitmapButtonIsEmbossed) {
  HBITMAP bitmap = faceBitmap();
  DRAWITEMSTRUCT r = record(14, 12, ODS_DISABLED);
  DrawBitmapButton(&r, bitmap, memory);
  // The white copy lies one pixel right of and below the shadow copy. The square's shadow covers 4
  // to 5 both ways and its white 5 to 6, so (5,5) belongs to both and shows shadow, while (4,6)
  // lies left of the white.
  expectSpots({{2, 2, shadow, "the corner"},
               {3, 3, kWhite, "the corner's edge"},
               {3, 2, face, "background"},
               {4, 4, shadow, "the square"},
               {5, 5, shadow, "the square wins over the edge"},
               {6, 6, kWhite, "the square's edge"},
               {6, 4, face, "beside the square"},
               {4, 6, face, "below the square's left column, no edge"},
               {5, 6, kWhite, "the edge below the square"}});
  DeleteObject(bitmap);
}

// The object count in TearDown also covers a bitmap that was loaded and then refused.
TEST_F(DlgButton, OnlySixteenColourBitmapsLoad) {
  EXPECT_EQ(LoadButtonBitmap(module, kDeepBitmap), 0);
  EXPECT_EQ(LoadButtonBitmap(module, 999), 0) << "absent";
  EXPECT_EQ(LoadButtonBitmap(module, 1), 0) << "a string's id is no bitmap";
}

// The 4 added to each dimension is two pixels on either side, matching the (2,2) at which
// DrawBitmapButton puts the picture.
TEST_F(DlgButton, AButtonTakesTheBitmapsSizeAndFrameWhereItIs) {
  HWND button = CreateWindow("BUTTON", "", WS_POPUP | BS_OWNERDRAW, 30, 40, 100, 100, 0, 0, module, nullptr);
  ASSERT_NE(button, 0);
  HBITMAP bitmap = faceBitmap();
  SizeButtonToBitmap(button, bitmap);
  RECT r;
  GetWindowRect(button, &r);
  EXPECT_EQ(r.left, 30);
  EXPECT_EQ(r.top, 40);
  EXPECT_EQ(r.right - r.left, 8 + 4);
  EXPECT_EQ(r.bottom - r.top, 6 + 4);
  DeleteObject(bitmap);
  DestroyWindow(button);
}

}  // namespace
