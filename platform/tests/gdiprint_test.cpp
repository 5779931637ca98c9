// The printer: its contexts over a page of their own, their capabilities,
// the order of a print job's calls, and what each call records.
#include "gdi_fixture.h"

#include <string>

namespace {

// The attached printer is shared by the whole process and outlives a test. The default one is put
// back after each test, so that the next can rely on PSCRIPT at 150 dots per inch, whatever this
// one attached.
class PrintTest : public GdiTest {
 protected:
  void TearDown() override {
    W16PrinterConfig standard = w16_DefaultPrinter();
    ASSERT_TRUE(w16_SetPrinter(&standard));
    GdiTest::TearDown();
  }
};

TEST_F(PrintTest, OnlyThePrintersDriverAndDeviceMakeAPrinterContext) {
  struct Case {
    const char *driver;
    const char *device;
    bool printer;
  };
  // Both names are compared without regard to case. A null device accepts the driver's printer,
  // but a wrong one is refused, and a null or empty driver never matches.
  const Case cases[] = {
      {"PSCRIPT", "Corvane Printer", true}, {"pscript", nullptr, true},        {"PSCRIPT", "CORVANE PRINTER", true},
      {"PSCRIPT", "Other Printer", false},  {"HPPCL", "Corvane Printer", false}, {nullptr, nullptr, false},
      {"", nullptr, false},
  };
  for (const Case &c : cases) {
    HDC dc = CreateDC(c.driver, c.device, "LPT1:", nullptr);
    EXPECT_EQ(dc != 0, c.printer) << (c.driver ? c.driver : "null") << " / " << (c.device ? c.device : "null");
    if (dc == 0) continue;
    EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
    EXPECT_NE(w16_PrinterPage(dc), 0);
    // Exactly one context and one bitmap in each round also proves that DeleteDC freed the page of
    // the round before.
    EXPECT_EQ(w16_GdiObjectCount(W16_GDI_DC), 1u);
    EXPECT_EQ(w16_GdiObjectCount(W16_GDI_BITMAP), 1u) << "the page is a live object";
    EXPECT_TRUE(DeleteDC(dc));
  }
  HDC screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  EXPECT_EQ(GetDeviceCaps(screen, TECHNOLOGY), DT_RASDISPLAY);
  EXPECT_EQ(w16_PrinterPage(screen), 0);
  DeleteDC(screen);
}

TEST_F(PrintTest, CapabilitiesDescribeThePrinterAndOfferNoBanding) {
  struct Case {
    W16PrinterConfig config;
    INT16 colours;
    INT16 widthMm, heightMm;
  };
  // The sizes in millimetres are pixels * 25.4 / dpi with the fraction dropped: 1275 at 150 is
  // 215.9, giving 215, and 48 at 96 is 12.7, giving 12. The second and third cases have unequal
  // resolutions or sizes, so swapped axes would show. The colours are 2 to the power of the depth
  // up to 8 bits, and -1 for the default printer.
  const Case cases[] = {
      {w16_DefaultPrinter(), -1, 215, 279},
      {{"LASER", "Laser", "LPT2:", 300, 600, 2400, 3000, 1}, 2, 203, 127},
      {{"LASER", "Laser", "LPT2:", 96, 96, 96, 48, 8}, 256, 25, 12},
      {{"LASER", nullptr, nullptr, 72, 72, 720, 72, 4}, 16, 254, 25},
  };
  for (const Case &c : cases) {
    ASSERT_TRUE(w16_SetPrinter(&c.config));
    // The device is left null because the last case has no device name to match.
    HDC dc = CreateDC(c.config.driver, nullptr, nullptr, nullptr);
    ASSERT_NE(dc, 0) << c.config.driver;
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), c.config.pageWidth);
    EXPECT_EQ(GetDeviceCaps(dc, VERTRES), c.config.pageHeight);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), c.config.dpiX);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), c.config.dpiY);
    EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), c.config.bitsPixel);
    EXPECT_EQ(GetDeviceCaps(dc, PLANES), 1);
    EXPECT_EQ(GetDeviceCaps(dc, NUMCOLORS), c.colours);
    EXPECT_EQ(GetDeviceCaps(dc, HORZSIZE), c.widthMm);
    EXPECT_EQ(GetDeviceCaps(dc, VERTSIZE), c.heightMm);
    EXPECT_EQ(GetDeviceCaps(dc, RASTERCAPS) & RC_BANDING, 0);
    EXPECT_NE(GetDeviceCaps(dc, RASTERCAPS) & RC_BITBLT, 0);
    BITMAP bm;
    // The page behind the context is an ordinary bitmap that must have the full printer size and
    // depth, in keeping with the absence of banding.
    ASSERT_GT(GetObject(w16_PrinterPage(dc), sizeof bm, &bm), 0);
    EXPECT_EQ(bm.bmWidth, c.config.pageWidth);
    EXPECT_EQ(bm.bmHeight, c.config.pageHeight);
    EXPECT_EQ(bm.bmBitsPixel, c.config.bitsPixel);
    DeleteDC(dc);
  }
}

TEST_F(PrintTest, APrinterRefusedLeavesTheOneAttached) {
  // The reasons in turn: a null and an empty driver, a resolution of 0 and one of 2401, a width of
  // 0, a negative height, and a depth of 16. The last has acceptable single values but a page of
  // 25 million pixels at 24 bits, 75 million bytes.
  const W16PrinterConfig bad[] = {
      {nullptr, "x", nullptr, 150, 150, 100, 100, 24}, {"", "x", nullptr, 150, 150, 100, 100, 24},
      {"P", "x", nullptr, 0, 150, 100, 100, 24},       {"P", "x", nullptr, 150, 2401, 100, 100, 24},
      {"P", "x", nullptr, 150, 150, 0, 100, 24},       {"P", "x", nullptr, 150, 150, 100, -5, 24},
      {"P", "x", nullptr, 150, 150, 100, 100, 16},     {"P", "x", nullptr, 150, 150, 5000, 5000, 24},
  };
  for (const W16PrinterConfig &c : bad) EXPECT_FALSE(w16_SetPrinter(&c));
  EXPECT_FALSE(w16_SetPrinter(nullptr));
  HDC dc = CreateDC("PSCRIPT", nullptr, nullptr, nullptr);
  ASSERT_NE(dc, 0);
  // 150 is the default printer's resolution, so none of the refused settings was taken over even
  // in part.
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 150);
  DeleteDC(dc);
}

// A context keeps the printer it was made for.
TEST_F(PrintTest, AContextKeepsItsPrinterWhenAnotherIsAttached) {
  HDC before = CreateDC("PSCRIPT", nullptr, nullptr, nullptr);
  W16PrinterConfig other{"DOTS", "Dot Matrix", "LPT1:", 72, 72, 612, 792, 1};
  ASSERT_TRUE(w16_SetPrinter(&other));
  // The old driver name stops working for new contexts at once, while the context made earlier
  // goes on answering with its own values.
  EXPECT_EQ(CreateDC("PSCRIPT", nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(GetDeviceCaps(before, LOGPIXELSX), 150);
  EXPECT_EQ(GetDeviceCaps(before, HORZRES), 1275);
  DeleteDC(before);
}

TEST_F(PrintTest, APageIsDrawnAndKeptUntilTheNextPageBegins) {
  W16PrinterConfig small{"PSCRIPT", "Corvane Printer", "LPT1:", 100, 100, 200, 100, 24};
  ASSERT_TRUE(w16_SetPrinter(&small));
  HDC dc = CreateDC("PSCRIPT", nullptr, nullptr, nullptr);
  ASSERT_NE(dc, 0);
  // Fetched before the first page and used for both: StartPage clears this same bitmap rather than
  // making a new one.
  HBITMAP page = w16_PrinterPage(dc);
  DOCINFO info{sizeof(DOCINFO), "Report", nullptr};
  EXPECT_GT(StartDoc(dc, &info), 0);
  EXPECT_EQ(StartPage(dc), 1);
  RECT all{0, 0, 200, 100};
  // 200 by 100 pixels, all white.
  EXPECT_EQ(w16_CountPixels(page, &all, 0xFFFFFF), 20000u) << "a page begins white";
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  RECT r{10, 10, 60, 30};
  FillRect(dc, &r, red);
  DeleteObject(red);
  EXPECT_EQ(EndPage(dc), 1);
  // The rectangle is 50 by 20 pixels, as its right and bottom edges are not filled.
  EXPECT_EQ(w16_CountPixels(page, &all, 0xFF0000), 1000u) << "the ended page keeps its drawing";
  EXPECT_EQ(StartPage(dc), 1);
  EXPECT_EQ(w16_CountPixels(page, &all, 0xFF0000), 0u) << "the next page begins white";
  // Called with the second page still open, on purpose.
  EXPECT_EQ(EndDoc(dc), 1);
  W16PrintRecord record = w16_PrintRecord();
  EXPECT_EQ(record.docs, 1u);
  EXPECT_EQ(record.docsEnded, 1u);
  EXPECT_EQ(record.pages, 2u) << "EndDoc ends the page left open";
  EXPECT_STREQ(record.lastDocName, "Report");
  // The same depth as the page, so the refusal below cannot be blamed on an unsuitable format.
  HBITMAP other = CreateBitmap(8, 8, 1, 24, nullptr);
  EXPECT_EQ(SelectObject(dc, other), 0) << "the page stays selected";
  EXPECT_FALSE(DeleteObject(page)) << "the page is the context's";
  EXPECT_TRUE(DeleteObject(other));
  EXPECT_TRUE(DeleteDC(dc));
  // Deleting the context is the only way the page goes, after DeleteObject refused it above.
  EXPECT_EQ(w16_GdiObjectCount(W16_GDI_BITMAP), 0u);
}

// Calls out of turn answer SP_ERROR and are counted; a context deleted in
// the middle of a document abandons it.
TEST_F(PrintTest, CallsOutOfTurnAreRefusedAndCounted) {
  HDC dc = CreateDC("PSCRIPT", nullptr, nullptr, nullptr);
  HDC memory = CreateCompatibleDC(0);
  // Holds a plain function pointer, so the API functions and the wrapper below fit one table, and
  // a pointer to the handle of the context to call it on.
  struct Step {
    const char *what;
    INT16 (*call)(HDC);
    HDC *on;
    bool ok;
  };
  // StartDoc takes a second argument, so it needs a wrapper; the plus sign in the table turns the
  // lambda into a function pointer. The null DOCINFO is accepted and leaves the document without a
  // name.
  auto start = [](HDC h) { return StartDoc(h, nullptr); };
  // The order matters, as each step starts from the state the one before left. A refused call must
  // change nothing: a page can still begin after the second document was refused, and the abort
  // still works after the page inside a page. The last step leaves a document open for the check
  // after the loop.
  const Step steps[] = {
      {"page before a document", StartPage, &dc, false},
      {"page end before a page", EndPage, &dc, false},
      {"document end before a document", EndDoc, &dc, false},
      {"abort before a document", AbortDoc, &dc, false},
      {"a document on a memory context", +start, &memory, false},
      {"a document", +start, &dc, true},
      {"a second document", +start, &dc, false},
      {"a page", StartPage, &dc, true},
      {"a page inside a page", StartPage, &dc, false},
      {"abort", AbortDoc, &dc, true},
      {"page end after the abort", EndPage, &dc, false},
      {"a document again", +start, &dc, true},
  };
  const W16PrintRecord before = w16_PrintRecord();  // counts since the program started
  DWORD errors = 0;
  for (const Step &s : steps) {
    const INT16 answer = s.call(*s.on);
    if (s.ok) {
      EXPECT_GT(answer, 0) << s.what;
    } else {
      EXPECT_EQ(answer, SP_ERROR) << s.what;
      ++errors;
    }
  }
  // Eight of the twelve steps are refused, and each must add exactly one error.
  EXPECT_EQ(w16_PrintRecord().errors, before.errors + errors);
  EXPECT_EQ(w16_PrintRecord().docsAborted, before.docsAborted + 1);
  // Abandons the document opened by the last step, which brings the aborted ones to two along with
  // the explicit abort.
  DeleteDC(dc);
  EXPECT_EQ(w16_PrintRecord().docsAborted, before.docsAborted + 2) << "deleting the context abandons its open document";
  // Only the two accepted calls count as documents, not the refused ones.
  EXPECT_EQ(w16_PrintRecord().docs, before.docs + 2);
  EXPECT_STREQ(w16_PrintRecord().lastDocName, "");
  DeleteDC(memory);
}

TEST_F(PrintTest, AnInformationContextAnswersAndDrawsNothing) {
  HDC ic = CreateIC("PSCRIPT", nullptr, nullptr, nullptr);
  ASSERT_NE(ic, 0);
  EXPECT_EQ(GetDeviceCaps(ic, LOGPIXELSY), 150);
  HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  RECT r{0, 0, 50, 50};
  FillRect(ic, &r, black);
  RECT all{0, 0, 1275, 1650};
  // The area is the default printer's whole page. The black fill above would have left 2500 pixels
  // had it been drawn.
  EXPECT_EQ(w16_CountPixels(w16_PrinterPage(ic), &all, 0), 0u);
  DeleteDC(ic);
}

}  // namespace
