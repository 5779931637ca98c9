// gdifont.cpp: fonts from the built-in design, the written metric rule,
// TextOut, USER's DrawText and EnumFontFamilies (gdifont.h).
#include "gdiglyph.h"
#include "w16gdi.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <string>

using namespace w16gdi;

namespace {

// The tallest character height, so that tmHeight still fits 16 bits.
constexpr int kLargestCharacterHeight = 28000;

// Characters 32 to 126 index kGlyphs from the space, so 'A' (65) takes entry 33; every other code
// shows as the box.
const char *artOf(unsigned char c) { return c >= 32 && c <= 126 ? kGlyphs[c - 32] : kBoxGlyph; }

// Each row of the art holds `width` characters and one separator, hence the stride of width + 1:
// with width 5, row 2 and column 3 read art[15]. A column past the width is blank, which gives the
// gap between letters.
bool ink(const char *art, int row, int column) {
  int width = glyphWidth(art);
  return column < width && art[row * (width + 1) + column] == '#';
}

bool fixedPitch(const LOGFONT &log) {
  return strcasecmp(log.lfFaceName, "Courier New") == 0 || (log.lfPitchAndFamily & 3) == FIXED_PITCH;
}

// Adds up the same advances that drawRun steps by, so measured and drawn widths agree. With length
// 0 the text is not read.
int textWidth(const FontMetrics &m, const char *text, int length) {
  int width = 0;
  for (int i = 0; i < length; ++i) width += advance(m, static_cast<unsigned char>(text[i]));
  return width;
}

// Draws text with its cell's top left at device (x, y); `underline` is the
// index of a character to underline, or -1.
void drawRun(Target &t, const FontMetrics &m, int x, int y, const char *text, int length,
             int underline) {
  DC &dc = t.dc();
  const TEXTMETRIC &tm = m.tm;
  // The background of the whole run is filled before any glyph; filling cell by cell would wipe
  // out the extra bold column that reaches into the next cell.
  if (dc.bkMode == OPAQUE)
    t.fill(x, y, x + textWidth(m, text, length), y + tm.tmHeight, deviceValue(dc, dc.bkColor));
  uint32_t colour = deviceValue(dc, dc.textColor);
  // Only the cell rows and columns the clip shows are visited (bold ink
  // reaches one column further).
  RECT clip = t.clipBox();
  // Rows count from the top of the cell, and ink starts below the internal leading, so the clip
  // edges are shifted by y before they are compared.
  int firstRow = std::max<int>(tm.tmInternalLeading, clip.top - y);
  int endRow = std::min<int>(tm.tmInternalLeading + m.ch, clip.bottom - y);
  for (int i = 0; i < length; ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    const char *art = artOf(c);
    int cell = advance(m, c);
    // Worked out again for each character because x moves. The extra column to the left of the
    // clip is visited because its bold ink may land inside.
    int firstColumn = std::max(0, clip.left - x - 1), endColumn = std::min(cell, clip.right - x);
    for (int r = firstRow; r < endRow; ++r)
      for (int col = firstColumn; col < endColumn; ++col) {
        // Maps a cell pixel back to the 8-row design: at a character height of 14, row 7 below the
        // leading reads design row 7 * 8 / 14 = 4. Columns use the same scale, so in a fixed-pitch
        // cell the glyph sits at the left and the rest is blank.
        if (!ink(art, (r - tm.tmInternalLeading) * 8 / m.ch, col * 8 / m.ch)) continue;
        t.put(x + col, y + r, colour);
        if (m.bold) t.put(x + col + 1, y + r, colour);
      }
    if (i == underline || tm.tmUnderlined)
      t.fill(x, y + tm.tmAscent, x + cell, y + tm.tmAscent + 1, colour);
    if (tm.tmStruckOut) {
      // A third of the way from the baseline to the top of the letters: with ascent 13 and leading
      // 2 that is 13 - 11 / 3 = row 10.
      int row = y + tm.tmAscent - (tm.tmAscent - tm.tmInternalLeading) / 3;
      t.fill(x, row, x + cell, row + 1, colour);
    }
    x += cell;
  }
}

// One line of DrawText: the text shown, and the character "&" underlines.
struct Line {
  std::string text;
  int underline = -1;
};

// A single "&" is dropped and marks the next character, "&&" gives one plain "&", and an "&" at
// the very end stays as text. The last mark wins: "a&b&c" becomes "abc" with underline 2.
Line prefixed(const char *text, int length, bool prefixes) {
  Line line;
  for (int i = 0; i < length; ++i) {
    if (prefixes && text[i] == '&' && i + 1 < length) {
      ++i;
      if (text[i] != '&') line.underline = static_cast<int>(line.text.size());
    }
    line.text += text[i];
  }
  return line;
}

int lineWidth(const FontMetrics &m, const Line &line) {
  return textWidth(m, line.text.data(), static_cast<int>(line.text.size()));
}

// The part [from, to) of a line, keeping its underline when it falls there.
Line piece(const Line &line, size_t from, size_t to) {
  Line p;
  p.text = line.text.substr(from, to - from);
  // The index is rebased to the piece: underline 7 in the part [6, 10) becomes 1. A line without
  // one (-1) fails the first test and the piece keeps -1.
  if (line.underline >= static_cast<int>(from) && line.underline < static_cast<int>(to))
    p.underline = line.underline - static_cast<int>(from);
  return p;
}

// DT_WORDBREAK: the line broken between words so that each piece fits
// `width` (a word wider than that stands alone); the spaces at a break go.
void wrapInto(std::vector<Line> &lines, const FontMetrics &m, const Line &line, int width) {
  const std::string &t = line.text;
  // `start` is where the current piece begins, `end` is the end of the last word accepted into it,
  // and `at` is the next word to try.
  size_t start = 0, end = 0, at = t.find_first_not_of(' ');
  // An empty or blank line is kept as it is, so it still takes up one line of height.
  if (at == std::string::npos) {
    lines.push_back(line);
    return;
  }
  // The first word is accepted without being measured, so no piece is ever without a word. Leading
  // spaces stay, as `start` is still 0.
  end = t.find(' ', at);
  end = end == std::string::npos ? t.size() : end;
  while ((at = t.find_first_not_of(' ', end)) != std::string::npos) {
    size_t wordEnd = std::min(t.find(' ', at), t.size());
    // Measures from the start of the piece through the new word, inner spaces included. If "one
    // two three" has room only for "one two", the pieces are [0, 7) and [8, 13).
    if (textWidth(m, t.data() + start, static_cast<int>(wordEnd - start)) > width) {
      lines.push_back(piece(line, start, end));
      start = at;
    }
    end = wordEnd;
  }
  lines.push_back(piece(line, start, end));
}

std::vector<Line> linesOf(const FontMetrics &m, const char *text, int length, UINT format, int width) {
  std::vector<Line> lines;
  bool prefixes = !(format & DT_NOPREFIX);
  // Line ends are not looked for here, so any in the text stay in the one line.
  if (format & DT_SINGLELINE) {
    lines.push_back(prefixed(text, length, prefixes));
    return lines;
  }
  int start = 0;
  // Runs one step past the text so that the last line is stored too. Empty text therefore gives
  // one empty line, and text ending in a newline gives an empty line after it.
  for (int i = 0; i <= length; ++i) {
    if (i < length && text[i] != '\n') continue;
    // A carriage return before the break is dropped; i > start keeps the look back inside the
    // current line.
    int end = i > start && text[i - 1] == '\r' ? i - 1 : i;
    // Prefixes are taken out before wrapping, so a dropped "&" adds nothing to the measured width.
    Line line = prefixed(text + start, end - start, prefixes);
    if (format & DT_WORDBREAK)
      wrapInto(lines, m, line, width);
    else
      lines.push_back(std::move(line));
    start = i + 1;
  }
  return lines;
}

FontMetrics metricsOf(const DC &dc) {
  BYTE charSet;
  const LOGFONT &log = selectedFont(dc, &charSet);
  return fontMetrics(log, charSet);
}

}  // namespace

namespace w16gdi {

// Either sign of lfHeight gives the character height without leading, and 0 means 14. For -14 the
// leading is 2, tmHeight 16, tmDescent 3 and tmAscent 13. ch, fixed and bold must be set before
// the widths, because advance reads them.
FontMetrics fontMetrics(const LOGFONT &log, BYTE charSet) {
  FontMetrics m{};
  int height = log.lfHeight < 0 ? -log.lfHeight : log.lfHeight;
  m.ch = height == 0 ? 14 : std::min(height, kLargestCharacterHeight);
  m.fixed = fixedPitch(log);
  m.bold = log.lfWeight >= 600;
  TEXTMETRIC &tm = m.tm;
  tm.tmInternalLeading = static_cast<INT16>(m.ch / 6);
  tm.tmHeight = static_cast<INT16>(m.ch + tm.tmInternalLeading);
  // At least one row is left below the baseline, which is where drawRun puts the underline.
  tm.tmDescent = static_cast<INT16>(std::max(1, tm.tmHeight / 5));
  tm.tmAscent = static_cast<INT16>(tm.tmHeight - tm.tmDescent);
  tm.tmExternalLeading = 0;
  tm.tmAveCharWidth = static_cast<INT16>(advance(m, 'x'));
  int widest = 0;
  for (int c = 32; c <= 255; ++c) widest = std::max(widest, advance(m, static_cast<unsigned char>(c)));
  tm.tmMaxCharWidth = static_cast<INT16>(widest);
  tm.tmWeight = log.lfWeight != 0 ? log.lfWeight : FW_NORMAL;
  tm.tmItalic = log.lfItalic;
  tm.tmUnderlined = log.lfUnderline;
  tm.tmStruckOut = log.lfStrikeOut;
  tm.tmFirstChar = 32;
  tm.tmLastChar = 255;
  tm.tmDefaultChar = 127;
  tm.tmBreakChar = 32;
  // TMPF_FIXED_PITCH is inverted in Windows: the bit is set for a variable-pitch font. The upper
  // four bits, the family, are passed on.
  tm.tmPitchAndFamily = static_cast<BYTE>((log.lfPitchAndFamily & 0xF0) | (m.fixed ? 0 : TMPF_FIXED_PITCH));
  tm.tmCharSet = charSet;
  tm.tmDigitizedAspectX = 96;
  tm.tmDigitizedAspectY = 96;
  return m;
}

// Fixed pitch is three fifths of the height, rounded: 14 gives 44 / 5 = 8. Otherwise it is the
// design width and one blank column, in eighths of the height: width 5 at 14 gives 6 * 14 / 8 =
// 10. Bold adds the column its second stroke needs.
int advance(const FontMetrics &m, unsigned char c) {
  int base = m.fixed ? (3 * m.ch + 2) / 5 : (glyphWidth(artOf(c)) + 1) * m.ch / 8;
  return base + (m.bold ? 1 : 0);
}

// The character set is answered apart from the LOGFONT because some stock fonts take it from the
// display. The reference points into the font object and is good only while that object exists.
const LOGFONT &selectedFont(const DC &dc, BYTE *charSet) {
  auto *f = find<Font>(dc.font, Kind::Font);
  // A handle that finds no font falls back to the system font, which removeObject leaves in place.
  if (f == nullptr) f = find<Font>(GetStockObject(SYSTEM_FONT), Kind::Font);
  *charSet = f->displayCharSet ? display().systemFontCharSet : f->log.lfCharSet;
  return f->log;
}

}  // namespace w16gdi

HFONT CreateFontIndirect(const LOGFONT *log) {
  if (log == nullptr) return 0;
  auto f = std::make_unique<Font>();
  f->log = *log;
  // Later code reads the face name as a C string, so it is terminated whatever the caller passed.
  f->log.lfFaceName[LF_FACESIZE - 1] = '\0';
  return addObject(std::move(f));
}

BOOL GetTextMetrics(HDC hdc, TEXTMETRIC *metrics) {
  DC *dc = findDC(hdc);
  if (dc == nullptr || metrics == nullptr) return FALSE;
  *metrics = metricsOf(*dc).tm;
  return TRUE;
}

INT16 GetTextFace(HDC hdc, INT16 size, char *face) {
  DC *dc = findDC(hdc);
  if (dc == nullptr || face == nullptr || size <= 0) return 0;
  BYTE charSet;
  const char *name = selectedFont(*dc, &charSet).lfFaceName;
  // One byte is kept for the terminator, which the answer leaves out: "System" with size 4 gives
  // "Sys" and 3.
  size_t n = std::min(std::strlen(name), static_cast<size_t>(size - 1));
  std::memcpy(face, name, n);
  face[n] = '\0';
  return static_cast<INT16>(n);
}

BOOL GetTextExtentPoint(HDC hdc, const char *text, INT16 length, SIZE *size) {
  DC *dc = findDC(hdc);
  // Null text is accepted with length 0; the extent is then 0 wide and still one line high.
  if (dc == nullptr || size == nullptr || (text == nullptr && length > 0) || length < 0) return FALSE;
  FontMetrics m = metricsOf(*dc);
  *size = {static_cast<INT16>(textWidth(m, text, length)), m.tm.tmHeight};
  return TRUE;
}

DWORD GetTextExtent(HDC hdc, const char *text, INT16 length) {
  SIZE size{0, 0};
  if (!GetTextExtentPoint(hdc, text, length, &size)) return 0;
  return static_cast<DWORD>(MAKELONG(size.cx, size.cy));
}

BOOL TextOut(HDC hdc, INT16 x, INT16 y, const char *text, INT16 length) {
  DC *dc = drawingDC(hdc);
  if (dc == nullptr || (text == nullptr && length > 0) || length < 0) return FALSE;
  FontMetrics m = metricsOf(*dc);
  int width = textWidth(m, text, length);
  bool updateCP = dc->textAlign & TA_UPDATECP;
  // With TA_UPDATECP the current position replaces the x and y passed in.
  int left = updateCP ? dc->position.x : x;
  int top = updateCP ? dc->position.y : y;
  // TA_CENTER includes the bit of TA_RIGHT, so the field is masked and compared as a whole;
  // TA_BASELINE and TA_BOTTOM below work alike.
  switch (dc->textAlign & TA_CENTER) {
    case TA_RIGHT: left -= width; break;
    case TA_CENTER: left -= width / 2; break;
    default: break;
  }
  switch (dc->textAlign & TA_BASELINE) {
    case TA_BOTTOM: top -= m.tm.tmHeight; break;
    case TA_BASELINE: top -= m.tm.tmAscent; break;
    default: break;
  }
  // The position moves to the far end of the text, its left edge when right-aligned, and stays put
  // when centred. It is stored in logical units, before dx and dy convert.
  if (updateCP && (dc->textAlign & TA_CENTER) != TA_CENTER)
    dc->position.x = static_cast<INT16>((dc->textAlign & TA_CENTER) == TA_RIGHT ? left : left + width);
  Target t(*dc);
  drawRun(t, m, t.dx(left), t.dy(top), text, length, -1);
  return TRUE;
}

INT16 DrawText(HDC hdc, const char *text, INT16 length, RECT *rect, UINT format) {
  DC *dc = findDC(hdc);
  if (dc == nullptr || text == nullptr || rect == nullptr) return 0;
  int n = length < 0 ? static_cast<int>(std::strlen(text)) : length;
  FontMetrics m = metricsOf(*dc);
  // The wrapping width is read here, before DT_CALCRECT overwrites rect->right.
  std::vector<Line> lines = linesOf(m, text, n, format, rect->right - rect->left);
  int lineHeight = m.tm.tmHeight;
  int height = lineHeight * static_cast<int>(lines.size());
  // Measuring comes before the test of dc->drawing, so it also works on a DC that cannot draw.
  // Left and top stay as given.
  if (format & DT_CALCRECT) {
    int widest = 0;
    for (const Line &l : lines) widest = std::max(widest, lineWidth(m, l));
    rect->right = static_cast<INT16>(rect->left + widest);
    rect->bottom = static_cast<INT16>(rect->top + height);
    return static_cast<INT16>(height);
  }
  if (!dc->drawing) return 0;
  Target t(*dc);
  if (!(format & DT_NOCLIP))
    t.limit(t.dx(rect->left), t.dy(rect->top), t.dx(rect->right), t.dy(rect->bottom));
  int top = rect->top;
  if (format & DT_SINGLELINE) {
    // Only a single line is placed vertically: height 16 between 0 and 40 starts at 12.
    if (format & DT_VCENTER) top = (rect->top + rect->bottom - lineHeight) / 2;
    else if (format & DT_BOTTOM) top = rect->bottom - lineHeight;
  }
  for (const Line &l : lines) {
    int width = lineWidth(m, l);
    int left = format & DT_CENTER  ? (rect->left + rect->right - width) / 2
               : format & DT_RIGHT ? rect->right - width
                                   : rect->left;
    drawRun(t, m, t.dx(left), t.dy(top), l.text.data(), static_cast<int>(l.text.size()), l.underline);
    top += lineHeight;
  }
  return static_cast<INT16>(height);
}

// Answers what the callback returned last, or 0 if no family matched; a callback answering 0 ends
// the loop. The structures it receives are locals of one turn and must be copied to be kept.
INT16 EnumFontFamilies(HDC hdc, const char *family, FONTENUMPROC proc, LPARAM data) {
  if (findDC(hdc) == nullptr || proc == nullptr) return 0;
  const W16DisplayConfig &c = display();
  INT16 answer = 0;
  for (UINT i = 0; i < c.familyCount; ++i) {
    const W16FontFamily &f = c.families[i];
    if (family != nullptr && strcasecmp(family, f.faceName) != 0) continue;
    LOGFONT log{};
    log.lfHeight = -14;
    log.lfWeight = FW_NORMAL;
    log.lfCharSet = f.charSet;
    std::strncpy(log.lfFaceName, f.faceName, LF_FACESIZE - 1);
    log.lfPitchAndFamily = strcasecmp(f.faceName, "Courier New") == 0 ? FIXED_PITCH : VARIABLE_PITCH;
    TEXTMETRIC tm = fontMetrics(log, f.charSet).tm;
    // A TrueType family is scalable: its metrics say so, as a raster one's do not.
    if ((f.fontType & TRUETYPE_FONTTYPE) != 0) tm.tmPitchAndFamily |= TMPF_VECTOR | TMPF_TRUETYPE;
    answer = proc(&log, &tm, f.fontType, data);
    if (answer == 0) break;
  }
  return answer;
}
