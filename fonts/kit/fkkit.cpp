// fkkit.cpp: the font kit's renderers, fonts, selection, measuring and
// drawing over FreeType.
//
// Every renderer owns a FreeType library and its fonts; a font owns the
// bytes FreeType reads (the whole font, read at open) and its face.  The
// renderers live in one table indexed by handle - 1, a destroyed one
// leaving its slot empty.
#include "fontkit/fontkit.h"

#include "win16/gdidraw.h"
#include "win16/gdirgn.h"

#include <freetype2/ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_FONT_FORMATS_H
#include FT_TRUETYPE_TABLES_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace fk {
namespace {

// The fixed header, big-endian, as readFont takes it apart: an 8-byte mark, the header length at
// 8, the character-set byte at 10, the extra data's kind at 12 and length at 14, and the sfnt
// length at 16. The extra data and then the sfnt follow.
constexpr uint32_t kContainerHeader = 20;
constexpr LONG kReadStep = 4096;

// The faces open in every renderer, which the tests see released.
LONG &openFaces() {
  static LONG count = 0;
  return count;
}

struct Font {
  WORD id = 0;
  // FreeType reads a memory face in place without copying it, so these bytes must neither change
  // nor move once openFace has run.
  std::vector<BYTE> bytes;  // what FreeType reads: the sfnt or the PFR
  std::vector<BYTE> extra;  // the container's extra data
  WORD extraKind = 0;
  BYTE charset = 0;
  FT_Face face = nullptr;
  ~Font() {
    if (face == nullptr) return;
    // The destructor's body runs before the members go, so the face is closed while the bytes it
    // reads still exist.
    FT_Done_Face(face);
    --openFaces();
  }
};

struct Renderer {
  FT_Library library = nullptr;
  std::vector<std::unique_ptr<Font>> fonts;  // opening order
  // Points into `fonts` and owns nothing: null until a selection succeeds, and cleared again when
  // that font is closed.
  Font *current = nullptr;
  WORD nextId = 1;
  INT16 lastError = FK_OK;
  HDC device = 0;
  INT16 mode = 0;
  double parameter = 0;
  INT16 output[FK_OUTPUT_VALUES] = {};
  ~Renderer() {
    // The faces must go before the library: FT_Done_FreeType frees the faces still open in it, and
    // ~Font would then close them a second time. Members are destroyed only after this body, hence
    // the explicit clear.
    fonts.clear();
    if (library != nullptr) FT_Done_FreeType(library);
  }
};

std::vector<std::unique_ptr<Renderer>> &renderers() {
  static std::vector<std::unique_ptr<Renderer>> table;
  return table;
}

// Null for handle 0, for one past the table, and for a destroyed renderer, whose slot holds a null
// pointer. The exported calls reach their renderer through here.
Renderer *find(WORD handle) {
  auto &table = renderers();
  if (handle == 0 || handle > table.size()) return nullptr;
  return table[handle - 1].get();
}

// Does `f` to the renderer: FK_OK, or FK_ERR_HANDLE when there is none.
template <class F>
INT16 onRenderer(WORD handle, F f) {
  Renderer *r = find(handle);
  if (r == nullptr) return FK_ERR_HANDLE;
  f(*r);
  return FK_OK;
}

Font *findFont(Renderer &r, WORD id) {
  for (auto &f : r.fonts)
    if (f->id == id) return f.get();
  return nullptr;
}

// ---- reading a font ----

// Reads exactly `count` bytes of the source into `out`, asking again after
// a short delivery; false when the source ends or fails first.
class Source {
 public:
  Source(INT16 kind, void *context, FkSource source) : kind_(kind), context_(context), source_(source) {}

  bool read(BYTE *out, LONG count) {
    while (count > 0) {
      LONG n = deliver(out, count);
      // A delivery of nothing means the source ended too early. One larger than asked is refused
      // too, as it would take `count` below zero.
      if (n <= 0 || n > count) return false;
      out += n;
      count -= n;
    }
    return true;
  }

  // Everything up to the source's end (a delivery of nothing), within the
  // kit's limit: false past it or on an error.
  bool readRest(std::vector<BYTE> &out) {
    for (;;) {
      size_t at = out.size();
      // Tested before each delivery, so a source that has already given FK_MAX_FONT_BYTES is
      // refused without asking whether it had ended.
      if (at >= FK_MAX_FONT_BYTES) return false;
      out.resize(at + kReadStep);
      LONG n = deliver(out.data() + at, kReadStep);
      if (n < 0 || n > kReadStep) return false;
      // Cuts off what the delivery did not fill, so the next one continues without a gap: 8 bytes
      // grow to 4104, a delivery of 100 leaves 108, and the next starts at 108.
      out.resize(at + n);
      if (n == 0) return true;
    }
  }

 private:
  // `context` goes to the reader alone; a file is read from its current position, which
  // fk_OpenFont has set to the start.
  LONG deliver(BYTE *out, LONG count) {
    if (kind_ == FK_SOURCE_READER) return source_.reader(context_, out, count);
    return static_cast<LONG>(_hread(source_.file, out, count));
  }

  INT16 kind_;
  void *context_;
  FkSource source_;
};

uint32_t be16(const BYTE *p) { return (uint32_t(p[0]) << 8) | p[1]; }
uint32_t be32(const BYTE *p) { return (be16(p) << 16) | be16(p + 2); }

// Fills the font's bytes from the source: the container's parts, or the
// whole of anything else (a PFR, as FreeType will tell).
INT16 readFont(Source &in, Font &font, bool &container) {
  BYTE head[kContainerHeader];
  // Eight bytes tell a container from the rest. A reader cannot be rewound, so for anything else
  // these bytes are put back as the start of the font before the rest is read.
  if (!in.read(head, 8)) return FK_ERR_READ;
  container = std::memcmp(head, "PFR0CVFK", 8) == 0;
  if (!container) {
    font.bytes.assign(head, head + 8);
    return in.readRest(font.bytes) ? FK_OK : FK_ERR_FORMAT;
  }
  if (!in.read(head + 8, kContainerHeader - 8)) return FK_ERR_READ;
  const uint32_t headerLength = be16(head + 8);
  const uint32_t extraLength = be16(head + 14);
  const uint32_t sfntLength = be32(head + 16);
  // The header length counts the extra data: 12 extra bytes require a header length of 32. The
  // sfnt must hold at least its own 12-byte offset table, and its length is checked before memory
  // of that size is asked for.
  if (headerLength != kContainerHeader + extraLength || sfntLength < 12 || sfntLength > FK_MAX_FONT_BYTES)
    return FK_ERR_FORMAT;
  font.charset = head[10];
  font.extra.resize(extraLength);
  font.bytes.resize(sfntLength);
  // The order is the container's: extra data, then sfnt. Without extra data the first read
  // succeeds at once and leaves the source alone; bytes after the sfnt are not read.
  if (!in.read(font.extra.data(), extraLength) || !in.read(font.bytes.data(), sfntLength)) return FK_ERR_READ;
  font.extraKind = static_cast<WORD>(be16(head + 12));
  return FK_OK;
}

// A container holds an sfnt (TrueType or CFF outlines); anything else
// must be what FreeType's PFR driver reads.
bool acceptedFormat(FT_Face face, bool container) {
  const char *format = FT_Get_Font_Format(face);
  if (format == nullptr) return false;
  if (!container) return std::strcmp(format, "PFR") == 0;
  return std::strcmp(format, "TrueType") == 0 || std::strcmp(format, "CFF") == 0;
}

INT16 openFace(Renderer &r, Font &font, bool container) {
  FT_Face face = nullptr;
  if (FT_New_Memory_Face(r.library, font.bytes.data(), static_cast<FT_Long>(font.bytes.size()), 0, &face) != 0)
    return FK_ERR_FORMAT;
  // The font takes the face before the checks below, so that a refused font still closes it, and
  // lowers the count, when fk_OpenFont drops it.
  font.face = face;
  ++openFaces();
  if (!acceptedFormat(face, container) || !FT_IS_SCALABLE(face)) return FK_ERR_FORMAT;
  // FreeType selects a Unicode map by itself when it finds one, so this is reached only when it
  // chose none. Without any map every code leads to glyph 0.
  if (face->charmap == nullptr) FT_Select_Charmap(face, FT_ENCODING_UNICODE);
  return FK_OK;
}

// Id 0 is left out because fk_OpenFont answers it for failure. After 65535 the counter wraps to 0
// and is set to 1, and ids of fonts still open are passed over.
WORD nextFontId(Renderer &r) {
  for (;;) {
    WORD id = r.nextId++;
    if (r.nextId == 0) r.nextId = 1;
    if (id != 0 && findFont(r, id) == nullptr) return id;
  }
}

// ---- information and selection ----

INT16 roundUp26(FT_Pos v) { return static_cast<INT16>((v + 63) >> 6); }

// The OS/2 weight counts only within 1 to 1000. A font without that table, or with a value outside
// the range, is 700 or 400 by its bold flag.
INT16 weightOf(const Font &font) {
  auto *os2 = static_cast<const TT_OS2 *>(FT_Get_Sfnt_Table(font.face, FT_SFNT_OS2));
  if (os2 != nullptr && os2->usWeightClass >= 1 && os2->usWeightClass <= 1000)
    return static_cast<INT16>(os2->usWeightClass);
  return (font.face->style_flags & FT_STYLE_FLAG_BOLD) ? 700 : 400;
}

bool italicOf(const Font &font) { return (font.face->style_flags & FT_STYLE_FLAG_ITALIC) != 0; }

void fillInfo(const Font &font, FkFontInfo &info) {
  info = FkFontInfo{};
  const FT_Face face = font.face;
  // A face has no metrics until fk_SelectFont has given it a size; until then ascent, descent and
  // width stay 0.
  if (face->size != nullptr && face->size->metrics.y_ppem != 0) {
    // FreeType's metrics are in 64ths of a pixel, rounded up here: 64 gives 1 and 65 gives 2. The
    // descender is negative below the baseline, so its sign is turned to make the descent
    // positive.
    info.ascent = roundUp26(face->size->metrics.ascender);
    info.descent = roundUp26(-face->size->metrics.descender);
    info.maxWidth = roundUp26(face->size->metrics.max_advance);
  }
  info.weight = weightOf(font);
  info.italic = italicOf(font) ? 1 : 0;
  info.charset = font.charset;
  if (face->family_name != nullptr) {
    // One byte less than the field is copied; as `info` was zeroed above, a longer name is cut but
    // still ends in a zero.
    std::strncpy(info.faceName, face->family_name, sizeof info.faceName - 1);
  }
  info.extraKind = font.extraKind;
  info.extraLength = static_cast<WORD>(font.extra.size());
  // The address lies inside the font's own vector, so it holds only until the font is closed or
  // its renderer destroyed.
  info.extraData = font.extra.empty() ? nullptr : font.extra.data();
}

// Only the letters A to Z are folded. The loop stops at the shorter name's end, and the last
// comparison then tells "Arial" from "Arial Bold".
bool sameName(const char *a, const char *b) {
  for (; *a != 0 && *b != 0; ++a, ++b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (lower(*a) != lower(*b)) return false;
  }
  return *a == *b;
}

// How far a font is from the attributes: italic mismatch first, then the
// distance of the weights.
int distance(const Font &font, const FkFontAttributes &a) {
  // A weight of 0 asks for normal, 400. If 700 italic is wanted, an upright 700 scores 10000 and
  // an italic 400 scores 300, so the italic one is nearer.
  const int wanted = a.weight == 0 ? 400 : a.weight;
  const bool italic = (a.style & FK_STYLE_ITALIC) != 0;
  return (italicOf(font) != italic ? 10000 : 0) + std::abs(weightOf(font) - wanted);
}

// ---- measuring and drawing ----

INT16 advanceOf(Font &font, FT_ULong code) {
  FT_Fixed advance = 0;
  const FT_UInt glyph = FT_Get_Char_Index(font.face, code);
  if (FT_Get_Advance(font.face, glyph, FT_LOAD_NO_HINTING, &advance) != 0) return 0;
  // The advance comes in 16.16 fixed point and is rounded to the nearest pixel: 5.5 is 0x58000,
  // plus 0x8000 is 0x60000, which gives 6.
  return static_cast<INT16>((advance + 0x8000) >> 16);
}

// Needs both a selected font and a size set on its face. Callers test this before they touch
// `current` or its metrics.
bool drawable(const Renderer &r) {
  return r.current != nullptr && r.current->face->size != nullptr && r.current->face->size->metrics.y_ppem != 0;
}

COLORREF blend(COLORREF under, COLORREF over, unsigned alpha) {
  auto mix = [&](int shift) {
    unsigned u = (under >> shift) & 0xFF, o = (over >> shift) & 0xFF;
    // The 127 rounds the division to the nearest value. With 100 under, 200 over and alpha 128:
    // (25600 + 12700 + 127) / 255 gives 150.
    return ((o * alpha + u * (255 - alpha) + 127) / 255) << shift;
  };
  return mix(0) | mix(8) | mix(16);
}

// A glyph box (device pixels) larger than this is not drawn: no device
// the stand-in makes is that large, and rasterising it would take long.
constexpr int kLargestGlyph = 4096;

// The part of a box inside another, empty (right <= left) when none.
struct Span {
  int left, top, right, bottom;
  Span within(const Span &o) const {
    return {std::max(left, o.left), std::max(top, o.top), std::min(right, o.right), std::min(bottom, o.bottom)};
  }
  bool empty() const { return right <= left || bottom <= top; }
};

// Puts one rendered glyph on the device with its top-left at (left, top),
// only where it meets the clip box.
void putGlyph(HDC dc, const FT_Bitmap &bitmap, int left, int top, COLORREF color, const Span &clip) {
  const Span glyph{left, top, left + static_cast<int>(bitmap.width), top + static_cast<int>(bitmap.rows)};
  const Span seen = glyph.within(clip);
  if (seen.empty()) return;
  for (int y = seen.top; y < seen.bottom; ++y) {
    // Rows and columns count from the glyph's own corner, not from the visible part's, so a
    // clipped glyph skips its hidden rows. The pitch is the distance between rows in bytes, which
    // may exceed the width.
    const BYTE *line = bitmap.buffer + static_cast<ptrdiff_t>(y - top) * bitmap.pitch;
    for (int x = seen.left; x < seen.right; ++x) {
      const int col = x - left;
      unsigned alpha;
      // A mono bitmap packs eight pixels to a byte, leftmost in the highest bit: column 10 is byte
      // 1, mask 0x20.
      if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
        alpha = (line[col >> 3] & (0x80 >> (col & 7))) ? 255 : 0;
      else
        alpha = line[col];
      if (alpha == 0) continue;
      const INT16 px = static_cast<INT16>(x), py = static_cast<INT16>(y);
      if (alpha == 255) {
        SetPixel(dc, px, py, color);
        continue;
      }
      const COLORREF under = GetPixel(dc, px, py);
      // Where the device cannot tell the pixel there is nothing to blend with, so it is left
      // alone.
      if (under != CLR_INVALID) SetPixel(dc, px, py, blend(under, color, alpha));
    }
  }
}

// Whether the loaded glyph, with its origin at (x, y), is worth
// rasterising: it meets the clip box and is not absurdly large.
bool worthRendering(FT_GlyphSlot slot, int x, int y, const Span &clip) {
  // Only an outline has a box to measure before rendering; other formats pass, and putGlyph clips
  // them.
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return true;
  FT_BBox box;
  FT_Outline_Get_CBox(&slot->outline, &box);
  // Outline coordinates are 64ths of a pixel with y upwards, device y runs downwards, so yMax
  // gives the top. With y 100, yMax 650 gives top 89 and yMin -130 gives bottom 104, which
  // includes one pixel of margin.
  const Span glyph{x + static_cast<int>(box.xMin >> 6), y - static_cast<int>((box.yMax + 63) >> 6),
                   x + static_cast<int>((box.xMax + 63) >> 6) + 1, y - static_cast<int>(box.yMin >> 6) + 1};
  if (glyph.right - glyph.left > kLargestGlyph || glyph.bottom - glyph.top > kLargestGlyph) return false;
  return !glyph.within(clip).empty();
}

// `y` is the baseline: the box runs from the ascent above it to the descent below.
void fillBackground(Renderer &r, int x, int y, int width) {
  if (GetBkMode(r.device) != OPAQUE || width <= 0) return;
  const FT_Size_Metrics &m = r.current->face->size->metrics;
  RECT box{static_cast<INT16>(x), static_cast<INT16>(y - roundUp26(m.ascender)), static_cast<INT16>(x + width),
           static_cast<INT16>(y + roundUp26(-m.descender))};
  HBRUSH brush = CreateSolidBrush(GetBkColor(r.device));
  FillRect(r.device, &box, brush);
  DeleteObject(brush);
}

template <class Code>
INT16 drawCodes(WORD handle, INT16 x, INT16 y, const Code *codes, INT16 count) {
  Renderer *r = find(handle);
  if (r == nullptr) return FK_ERR_HANDLE;
  // Having nothing to draw, no device or no sized font counts as success, not as an error.
  if (!drawable(*r) || r->device == 0 || count <= 0 || codes == nullptr) return FK_OK;
  Font &font = *r->current;
  // Goes through the unsigned type because a plain char may be signed: byte 0xE9 must become code
  // 233, not a huge number made from -23.
  auto code = [&](int i) { return static_cast<FT_ULong>(static_cast<std::make_unsigned_t<Code>>(codes[i])); };
  int width = 0;
  for (int i = 0; i < count; ++i) width += advanceOf(font, code(i));
  // The whole run's background is filled before the first glyph; filling glyph by glyph would wipe
  // out parts that reach over from a neighbour.
  fillBackground(*r, x, y, width);
  const COLORREF color = GetTextColor(r->device);
  const bool mono = r->mode == FK_MODE_MONO;
  const FT_Int32 load = FT_LOAD_NO_HINTING | (mono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL);
  RECT box{};
  GetClipBox(r->device, &box);  // an empty box for a context without one
  const Span clip{box.left, box.top, box.right, box.bottom};
  int pen = x;
  for (int i = 0; i < count; ++i) {
    const FT_UInt glyph = FT_Get_Char_Index(font.face, code(i));
    // The face has a single slot that the next load overwrites, so each glyph is put on the device
    // before the loop moves on.
    const FT_GlyphSlot slot = font.face->glyph;
    if (FT_Load_Glyph(font.face, glyph, load) == 0 && worthRendering(slot, pen, y, clip) &&
        FT_Render_Glyph(slot, mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) == 0)
      putGlyph(r->device, slot->bitmap, pen + slot->bitmap_left, y - slot->bitmap_top, color, clip);
    // The pen moves even when the glyph was not drawn, so the rest keep their places. The step is
    // the same rounded advance fk_GetWidths reports, which keeps drawing in line with measuring.
    pen += advanceOf(font, code(i));
  }
  return FK_OK;
}

}  // namespace
}  // namespace fk

using namespace fk;

WORD fk_CreateRenderer(WORD) {
  auto r = std::make_unique<Renderer>();
  if (FT_Init_FreeType(&r->library) != 0) return 0;
  auto &table = renderers();
  for (size_t i = 0; i < table.size(); ++i)
    if (table[i] == nullptr) {
      // The first empty slot is reused, so the handle of a destroyed renderer can come to name a
      // new one.
      table[i] = std::move(r);
      return static_cast<WORD>(i + 1);
    }
  // Handles are 16-bit and 0 means failure, which leaves room for 65535 renderers.
  if (table.size() >= 0xFFFF) return 0;
  table.push_back(std::move(r));
  return static_cast<WORD>(table.size());
}

INT16 fk_DestroyRenderer(WORD handle) {
  Renderer *r = find(handle);
  if (r == nullptr) return FK_ERR_HANDLE;
  // Only the slot is emptied, not erased: erasing would shift the later renderers and change their
  // handles.
  renderers()[handle - 1].reset();
  return FK_OK;
}

INT16 fk_SetParameter(WORD handle, double value) {
  return onRenderer(handle, [&](Renderer &r) { r.parameter = value; });
}

INT16 fk_ConfigureOutput(WORD handle, const INT16 values[FK_OUTPUT_VALUES]) {
  return onRenderer(handle, [&](Renderer &r) { std::copy(values, values + FK_OUTPUT_VALUES, r.output); });
}

INT16 fk_GetConfiguration(WORD handle, double *value, INT16 values[FK_OUTPUT_VALUES]) {
  Renderer *r = find(handle);
  if (r == nullptr) return FK_ERR_HANDLE;
  *value = r->parameter;
  std::copy(r->output, r->output + FK_OUTPUT_VALUES, values);
  return FK_OK;
}

// Answers the new font's id, or 0 with the reason left for fk_LastError. The whole font is read
// here, so the source is not needed after the call.
WORD fk_OpenFont(WORD handle, INT16 kind, void *context, FkSource source, LONG, LONG) {
  Renderer *r = find(handle);
  if (r == nullptr) return 0;
  if (kind != FK_SOURCE_READER && kind != FK_SOURCE_FILE) {
    r->lastError = FK_ERR_KIND;
    return 0;
  }
  if (kind == FK_SOURCE_READER && source.reader == nullptr) {
    r->lastError = FK_ERR_READ;
    return 0;
  }
  // Rewinds first, because a file that has just been written stands at its end.
  if (kind == FK_SOURCE_FILE && _llseek(source.file, 0, 0) != 0) {
    r->lastError = FK_ERR_READ;
    return 0;
  }
  auto font = std::make_unique<Font>();
  Source in(kind, context, source);
  bool container = false;
  INT16 error;
  // The vectors readFont grows throw when memory runs out; that becomes an error code here instead
  // of leaving the kit as an exception.
  try {
    error = readFont(in, *font, container);
  } catch (const std::bad_alloc &) {
    error = FK_ERR_MEMORY;
  }
  if (error == FK_OK) error = openFace(*r, *font, container);
  r->lastError = error;
  if (error != FK_OK) return 0;
  font->id = nextFontId(*r);
  // Only the pointer moves into the list; the Font stays where it is, so `current` and the face's
  // view of the bytes hold as the list grows.
  r->fonts.push_back(std::move(font));
  return r->fonts.back()->id;
}

INT16 fk_LastError(WORD handle) {
  Renderer *r = find(handle);
  return r == nullptr ? FK_ERR_HANDLE : r->lastError;
}

INT16 fk_CloseFont(WORD handle, WORD id) {
  Renderer *r = find(handle);
  if (r == nullptr) return FK_ERR_HANDLE;
  auto it = std::find_if(r->fonts.begin(), r->fonts.end(), [&](const auto &f) { return f->id == id; });
  if (it == r->fonts.end()) return FK_ERR_HANDLE;
  // Must come before the erase, which frees the font. Until another is selected, widths are 0 and
  // nothing is drawn.
  if (r->current == it->get()) r->current = nullptr;
  r->fonts.erase(it);
  return FK_OK;
}

INT16 fk_CountFonts(WORD handle) {
  Renderer *r = find(handle);
  return r == nullptr ? 0 : static_cast<INT16>(r->fonts.size());
}

INT16 fk_FontInfoByIndex(WORD handle, FkFontInfo *info, INT16 index) {
  Renderer *r = find(handle);
  if (r == nullptr || info == nullptr || index < 0 || static_cast<size_t>(index) >= r->fonts.size())
    return FK_ERR_HANDLE;
  fillInfo(*r->fonts[index], *info);
  return FK_OK;
}

INT16 fk_CurrentFontInfo(WORD handle, FkFontInfo *info) {
  Renderer *r = find(handle);
  if (r == nullptr || info == nullptr) return FK_ERR_HANDLE;
  // The information is cleared even without a font, so a caller that ignores the result reads
  // zeros and not old values.
  if (r->current == nullptr) {
    *info = FkFontInfo{};
    return FK_ERR_NO_FONT;
  }
  fillInfo(*r->current, *info);
  return FK_OK;
}

INT16 fk_SelectFont(WORD handle, const FkFontAttributes *a) {
  Renderer *r = find(handle);
  if (r == nullptr || a == nullptr) return FK_ERR_HANDLE;
  // The name field may be filled to its last byte with no ending zero; the extra byte here
  // supplies one.
  char name[sizeof a->faceName + 1] = {};
  std::memcpy(name, a->faceName, sizeof a->faceName);
  Font *best = nullptr;
  for (auto &f : r->fonts) {
    if (name[0] != 0 && !sameName(f->face->family_name != nullptr ? f->face->family_name : "", name)) continue;
    // An empty name lets every font compete. The comparison is strict, so among equals the font
    // opened first wins.
    if (best == nullptr || distance(*f, *a) < distance(*best, *a)) best = f.get();
  }
  // A failed selection leaves the previous font and its size in force.
  if (best == nullptr) return FK_ERR_NO_FONT;
  r->current = best;
  // The size belongs to the face, so whoever selects the same font through this renderer at
  // another size changes it for the others too; they must select again before measuring or
  // drawing. A size of 0 or less keeps the present one.
  if (a->pixelSize > 0) FT_Set_Pixel_Sizes(best->face, 0, static_cast<FT_UInt>(a->pixelSize));
  return FK_OK;
}

INT16 fk_SetDevice(WORD handle, HDC device, void *) {
  return onRenderer(handle, [&](Renderer &r) { r.device = device; });
}

INT16 fk_SetRenderingMode(WORD handle, INT16 mode) {
  return onRenderer(handle, [&](Renderer &r) { r.mode = mode; });
}

INT16 fk_GetWidths(WORD handle, WORD first, WORD last, INT16 *widths) {
  Renderer *r = find(handle);
  if (r == nullptr || widths == nullptr) return FK_ERR_HANDLE;
  // The counter is wider than WORD because with `last` at 0xFFFF a 16-bit one would wrap and never
  // stop. The caller's array needs last - first + 1 entries.
  for (uint32_t code = first; code <= last; ++code)
    widths[code - first] = drawable(*r) ? advanceOf(*r->current, code) : 0;
  return FK_OK;
}

INT16 fk_TextSize8(WORD handle, const char *text, INT16 length, INT16 size[2]) {
  Renderer *r = find(handle);
  if (r == nullptr || size == nullptr) return FK_ERR_HANDLE;
  size[0] = size[1] = 0;
  if (!drawable(*r)) return FK_OK;
  int width = 0;
  for (INT16 i = 0; i < length; ++i) width += advanceOf(*r->current, static_cast<BYTE>(text[i]));
  const FT_Size_Metrics &m = r->current->face->size->metrics;
  size[0] = static_cast<INT16>(width);
  // Each part is rounded up by itself, so the height equals the ascent plus the descent that
  // fillInfo reports.
  size[1] = static_cast<INT16>(roundUp26(m.ascender) + roundUp26(-m.descender));
  return FK_OK;
}

INT16 fk_DrawText8(WORD handle, INT16 x, INT16 y, const char *text, INT16 count) {
  return drawCodes(handle, x, y, text, count);
}

INT16 fk_DrawText16(WORD handle, INT16 x, INT16 y, const WORD *codes, INT16 count) {
  return drawCodes(handle, x, y, codes, count);
}

// Counts across all renderers, and returns to 0 once every font is closed or its renderer
// destroyed.
LONG fk_OpenFaceCount(void) { return openFaces(); }
