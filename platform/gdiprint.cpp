// gdiprint.cpp: the one printer: its configuration, its contexts over a
// page bitmap each, their capabilities and the print jobs they record.
#include "w16gdi.h"

#include <strings.h>

#include <string>

using namespace w16gdi;

namespace {

// The printer attached: its configuration, whose names are the strings kept.
struct Printer {
  W16PrinterConfig config;
  std::string driver, device, port;

  void set(const W16PrinterConfig &c) {
    // The driver name must not be null here: w16_SetPrinter refuses one before it calls. A null
    // device or port is kept as an empty string.
    driver = c.driver;
    device = c.device != nullptr ? c.device : "";
    port = c.port != nullptr ? c.port : "";
    config = c;
    // The struct copy brought the caller's pointers along. Pointing them at the kept strings lets
    // the caller's buffers go once set returns.
    config.driver = driver.c_str();
    config.device = device.c_str();
    config.port = port.c_str();
  }
};

// First use installs the default printer, so a context can be made without any call to
// w16_SetPrinter.
Printer &printer() {
  static Printer p = [] {
    Printer fresh;
    fresh.set(w16_DefaultPrinter());
    return fresh;
  }();
  return p;
}

struct Jobs {
  W16PrintRecord record{};
  std::string lastDocName;  // what record.lastDocName points at
  INT16 lastJob = 0;
};

Jobs &jobs() {
  static Jobs j;
  return j;
}

bool validDepth(BYTE bits) { return bits == 1 || bits == 4 || bits == 8 || bits == 24; }

// A bitmap holds at most 16M pixels (gdibits.h).
bool validPage(INT16 width, INT16 height) {
  return width > 0 && height > 0 && static_cast<long>(width) * height <= 16L * 1024 * 1024;
}

// The printer's context of a handle, or null; a call out of turn is counted.
PrinterState *printerOf(HDC hdc) {
  DC *dc = findDC(hdc);
  if (dc == nullptr || !dc->printer) return nullptr;
  return &*dc->printer;
}

// Counts the misuse and hands back the error, so a print call can refuse in one return. A handle
// with no printer context counts as well.
INT16 outOfTurn() {
  ++jobs().record.errors;
  return SP_ERROR;
}

// 25.4 mm to the inch in whole numbers, rounded down: 1275 pixels at 150 dpi give 323850 / 1500 =
// 215.
INT16 millimetres(INT16 pixels, INT16 dpi) { return static_cast<INT16>(static_cast<long>(pixels) * 254 / (dpi * 10L)); }

}  // namespace

namespace w16gdi {

HDC makePrinterDC(const char *driver, const char *device, bool drawing) {
  const Printer &p = printer();
  if (driver == nullptr || strcasecmp(driver, p.driver.c_str()) != 0) return 0;
  if (device != nullptr && strcasecmp(device, p.device.c_str()) != 0) return 0;
  HDC hdc = CreateCompatibleDC(0);
  if (hdc == 0) return 0;
  HBITMAP page = CreateBitmap(p.config.pageWidth, p.config.pageHeight, 1, p.config.bitsPixel, nullptr);
  if (page == 0 || SelectObject(hdc, page) == 0) {
    DeleteDC(hdc);
    if (page != 0) DeleteObject(page);
    return 0;
  }
  PatBlt(hdc, 0, 0, p.config.pageWidth, p.config.pageHeight, WHITENESS);
  DC *dc = findDC(hdc);
  dc->memory = false;  // the page stays: no other bitmap is selected into it
  dc->drawing = drawing;
  // The context keeps its own copy of the configuration, so a later w16_SetPrinter leaves its page
  // size and depth alone. The names are cleared because they point at strings which that call
  // overwrites.
  dc->printer = PrinterState{p.config};
  dc->printer->config.driver = dc->printer->config.device = dc->printer->config.port = nullptr;
  return hdc;
}

INT16 printerCaps(const PrinterState &state, INT16 index) {
  const W16PrinterConfig &c = state.config;
  switch (index) {
    case TECHNOLOGY: return DT_RASPRINTER;
    case HORZRES: return c.pageWidth;
    case VERTRES: return c.pageHeight;
    case HORZSIZE: return millimetres(c.pageWidth, c.dpiX);
    case VERTSIZE: return millimetres(c.pageHeight, c.dpiY);
    case LOGPIXELSX: return c.dpiX;
    case LOGPIXELSY: return c.dpiY;
    case BITSPIXEL: return c.bitsPixel;
    case PLANES: return 1;
    case RASTERCAPS: return static_cast<INT16>(RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP);
    case NUMCOLORS: return c.bitsPixel == 24 ? -1 : static_cast<INT16>(1 << c.bitsPixel);
    default: return 0;
  }
}

// The context must still have its printer state. A document left open counts as aborted.
void forgetPrinterDC(DC &dc) {
  if (dc.printer->inDoc) ++jobs().record.docsAborted;
  dc.printer.reset();
}

}  // namespace w16gdi

W16PrinterConfig w16_DefaultPrinter(void) {
  return {"PSCRIPT", "Corvane Printer", "LPT1:", 150, 150, 1275, 1650, 24};
}

BOOL w16_SetPrinter(const W16PrinterConfig *config) {
  // The checks come before the set, so a refused configuration leaves the attached printer as it
  // was.
  if (config == nullptr || config->driver == nullptr || *config->driver == '\0') return FALSE;
  if (config->dpiX < 1 || config->dpiX > 2400 || config->dpiY < 1 || config->dpiY > 2400) return FALSE;
  if (!validDepth(config->bitsPixel) || !validPage(config->pageWidth, config->pageHeight)) return FALSE;
  printer().set(*config);
  return TRUE;
}

INT16 StartDoc(HDC hdc, const DOCINFO *info) {
  PrinterState *p = printerOf(hdc);
  if (p == nullptr || p->inDoc) return outOfTurn();
  Jobs &j = jobs();
  p->inDoc = true;
  ++j.record.docs;
  j.lastDocName = info != nullptr && info->lpszDocName != nullptr ? info->lpszDocName : "";
  // Job numbers run from 1 to 0x7FFF and then start again at 1, so a job is never 0 or negative.
  j.lastJob = static_cast<INT16>(j.lastJob == 0x7FFF ? 1 : j.lastJob + 1);
  return j.lastJob;
}

INT16 StartPage(HDC hdc) {
  PrinterState *p = printerOf(hdc);
  if (p == nullptr || !p->inDoc || p->inPage) return outOfTurn();
  p->inPage = true;
  // One bitmap serves every page of the document, so the last page's drawing is wiped here.
  // EndPage leaves it in place, so a page can be read through w16_PrinterPage until the next
  // StartPage.
  PatBlt(hdc, 0, 0, p->config.pageWidth, p->config.pageHeight, WHITENESS);
  return 1;
}

INT16 EndPage(HDC hdc) {
  PrinterState *p = printerOf(hdc);
  if (p == nullptr || !p->inPage) return outOfTurn();
  p->inPage = false;
  ++jobs().record.pages;
  return 1;
}

INT16 EndDoc(HDC hdc) {
  PrinterState *p = printerOf(hdc);
  if (p == nullptr || !p->inDoc) return outOfTurn();
  // A page still open is ended first, so it counts among the pages.
  if (p->inPage) EndPage(hdc);
  p->inDoc = false;
  ++jobs().record.docsEnded;
  return 1;
}

INT16 AbortDoc(HDC hdc) {
  PrinterState *p = printerOf(hdc);
  if (p == nullptr || !p->inDoc) return outOfTurn();
  p->inDoc = false;
  // The open page is dropped without being counted.
  p->inPage = false;
  ++jobs().record.docsAborted;
  return 1;
}

HBITMAP w16_PrinterPage(HDC hdc) {
  DC *dc = findDC(hdc);
  return dc != nullptr && dc->printer ? dc->bitmap : 0;
}

W16PrintRecord w16_PrintRecord(void) {
  W16PrintRecord r = jobs().record;
  // The pointer is good only until the next StartDoc changes the kept name.
  r.lastDocName = jobs().lastDocName.c_str();
  return r;
}
