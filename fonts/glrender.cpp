// glrender.cpp: the renderable font: one font at one point size, set up
// for one render context, measuring and drawing text of its three classes.
//
// Texts come as 16-bit Unicode, as 8-bit codes used as they are (the
// default character set, or Latin-1 for a font whose character-set byte
// says Latin-1), or in another encoding the broker converts to 16-bit
// codes.  Widths of 8-bit codes and of 16-bit codes below 128 come from the
// table made at set-up; others are asked of the kit's current font.
#include "glyphr.h"

#include "win16/gdi.h"
#include "win16/gdidraw.h"
#include "win16/gdirgn.h"

#include <algorithm>
#include <cstring>

namespace gl {
namespace {

constexpr WORD kDefaultMode = 4;
constexpr WORD kExtraKindModes = 0x8003;

// The point size GETPOINTSIZE answers: one place for every font.
double gPointSize;

// Counts go to the kit as 16-bit numbers: a longer text is cut there.
INT16 kitCount(int32_t n) { return static_cast<INT16>(std::min<int32_t>(n, 0x7FFF)); }

RenderableFont *fontOf(DlmObject *self) { return reinterpret_cast<RenderableFont *>(self); }

// The rendering mode the font's extra data asks for, or the default.
WORD modeOf(const FkFontInfo &info) {
  if (info.extraKind != kExtraKindModes || info.extraData == nullptr || info.extraLength < 2) return kDefaultMode;
  const uint32_t n = (info.extraData[0] << 8) | info.extraData[1];
  if (static_cast<WORD>(info.extraLength) == static_cast<WORD>(4 * n + 8)) return kDefaultMode;
  const uint32_t at = 4 * n + 4;
  return at < info.extraLength ? info.extraData[at] : kDefaultMode;
}

// A text as the font takes it: 16-bit codes (given or converted) or
// 8-bit codes.
class Text {
 public:
  Text(RenderableFont *font, const char *text, int32_t length) {
    if (font->unicode == 1) {
      codes_ = reinterpret_cast<const WORD *>(text);
      count_ = length / 2;
    } else if (eightBit(font)) {
      bytes_ = text;
      count_ = length;
    } else {
      convert(font, text, length);
    }
  }
  ~Text() { Free(converted_); }
  Text(const Text &) = delete;
  Text &operator=(const Text &) = delete;

  int32_t count() const { return count_; }
  bool eightBitCodes() const { return bytes_ != nullptr; }
  const char *bytes() const { return bytes_; }
  const WORD *codes() const { return codes_; }
  WORD code(int32_t i) const { return bytes_ != nullptr ? static_cast<BYTE>(bytes_[i]) : codes_[i]; }

 private:
  static bool eightBit(const RenderableFont *font) {
    const char *e = font->encoding != nullptr ? font->encoding : "DEFAULT_CHARSET";
    return std::strcmp(e, "DEFAULT_CHARSET") == 0 || (std::strcmp(e, "iso-8859-1") == 0 && font->info.charset == 1);
  }

  // The buffer holds as many codes as the conversion may write (the byte
  // length + 1), and only the codes it reports written are used.
  void convert(RenderableFont *font, const char *text, int32_t length) {
    const int32_t n = ConvertedLength(font->broker, font->encoding, text, length);
    const int32_t capacity = length + 1;
    const int32_t room = n > capacity ? n : capacity;
    converted_ = static_cast<WORD *>(Alloc(static_cast<uint32_t>(room) * sizeof(WORD)));
    if (converted_ == nullptr) return;
    const int32_t m = Convert(font->broker, font->encoding, text, length, converted_, capacity);
    codes_ = converted_;
    count_ = m < 0 ? 0 : m > room ? room : m;
  }

  const char *bytes_ = nullptr;
  const WORD *codes_ = nullptr;
  WORD *converted_ = nullptr;
  int32_t count_ = 0;
};

int32_t widthOf(RenderableFont *font, const Text &text, int32_t i) {
  const WORD code = text.code(i);
  if (text.eightBitCodes() || code < 128) return font->widths[code & 0xFF];
  INT16 width = 0;
  fk_GetWidths(font->renderer, code, code, &width);
  return width;
}

// The total width, with the running totals in the positions array's
// first `capacity` entries.
int32_t measure(RenderableFont *font, const char *text, int32_t length, int32_t *positions, int32_t capacity) {
  Text t(font, text, length);
  int32_t total = 0;
  for (int32_t i = 0; i < t.count(); ++i) {
    total += widthOf(font, t, i);
    if (positions != nullptr && i < capacity) positions[i] = total;
  }
  return total;
}

void bindDevice(RenderableFont *font, HDC dc) {
  fk_SetDevice(font->renderer, dc, nullptr);
  fk_SelectFont(font->renderer, &font->attributes);
}

// Makes the background colour the average of the pixels along a diagonal
// of the text's box, clipped: what lies under a transparent text.
void sampleBackground(RenderableFont *font, HDC dc, int32_t x, int32_t y, const char *text, int32_t length) {
  INT16 size[2] = {0, 0};
  fk_TextSize8(font->renderer, text, kitCount(length), size);
  RECT clip;
  GetClipBox(dc, &clip);
  // The clip box's right and bottom are outside it.
  const int32_t right = std::min<int32_t>(x + size[0] - 1, clip.right - 1);
  const int32_t bottom = std::min<int32_t>(y + size[1] - 1, clip.bottom - 1);
  const int32_t left = std::max<int32_t>(x, clip.left);
  const int32_t top = std::max<int32_t>(y, clip.top);
  const int32_t rows = bottom - top + 1;
  if (rows <= 0 || right < left) return;
  const int32_t step = (right - left) / rows;
  uint32_t red = 0, green = 0, blue = 0;
  int32_t column = left;
  for (int32_t row = top; row <= bottom; ++row, column += step) {
    const COLORREF c = GetPixel(dc, static_cast<INT16>(column), static_cast<INT16>(row));
    red += c & 0xFF;
    green += (c >> 8) & 0xFF;
    blue += (c >> 16) & 0xFF;
  }
  SetBkColor(dc, RGB(red / rows, green / rows, blue / rows));
}

}  // namespace

void SetUpRenderable(RenderableFont *font, DlmObject *renderContext) {
  const HDC dc = DeviceOf(renderContext);
  bindDevice(font, dc);
  fk_CurrentFontInfo(font->renderer, &font->info);
  font->mode = modeOf(font->info);
  if (GetDeviceCaps(dc, LOGPIXELSY) >= 300) font->mode = FK_MODE_MONO;
  fk_GetWidths(font->renderer, 0, 255, font->widths);
}

void RenderableCleanUp(DlmObject *self) { FontFinalized(fontOf(self)->broker, self); }

}  // namespace gl

using namespace gl;

WIN16_API DlmObject *CRF_GETMATCHINFO(DlmObject *self, int32_t, int32_t *) {
  RenderableFont *font = fontOf(self);
  return MatchInfoOf(font->broker, font->info);
}

WIN16_API const double *CRF_GETPOINTSIZE(DlmObject *self, int32_t, int32_t *) {
  gPointSize = fontOf(self)->pointSize;
  return &gPointSize;
}

WIN16_API int32_t CRF_GETMAXWIDTH(DlmObject *self, int32_t, int32_t *) { return fontOf(self)->info.maxWidth; }
WIN16_API int32_t CRF_GETFONTASCENT(DlmObject *self, int32_t, int32_t *) { return fontOf(self)->info.ascent; }
WIN16_API int32_t CRF_GETFONTDESCENT(DlmObject *self, int32_t, int32_t *) { return fontOf(self)->info.descent; }
WIN16_API int32_t CRF_GETMAXLEFTBEARING(DlmObject *, int32_t, int32_t *) { return 0; }
WIN16_API int32_t CRF_GETMAXRIGHTBEARING(DlmObject *, int32_t, int32_t *) { return 0; }
WIN16_API int32_t CRF_SETTRANSFORMMATRIX(DlmObject *, int32_t, const void *, int32_t *) { return 0; }
WIN16_API const void *CRF_GETTRANSFORMMATRIX(DlmObject *, int32_t, int32_t *) { return nullptr; }

WIN16_API int32_t CRF_MEASURETEXT(DlmObject *self, int32_t, int32_t, int32_t, const char *text, int32_t length,
                                  int32_t *positions, int32_t capacity, int32_t *) {
  if (length <= 0) return 0;
  return measure(fontOf(self), text, length, positions, capacity);
}

WIN16_API int32_t CRF_MEASUREBOUNDINGBOX(DlmObject *self, int32_t, int32_t, int32_t, const char *text,
                                         int32_t length, INT16 *box, int32_t *) {
  if (length <= 0) return 0;
  RenderableFont *font = fontOf(self);
  const int32_t total = measure(font, text, length, nullptr, 0);
  if (box != nullptr) {
    box[0] = static_cast<INT16>(total);
    box[1] = font->info.ascent;
    box[2] = font->info.descent;
    box[3] = 0;
    box[4] = 0;
  }
  return total;
}

WIN16_API int32_t CRF_DRAWTEXT(DlmObject *self, int32_t, DlmObject *renderContext, int32_t x, int32_t y, int32_t,
                               const char *text, int32_t length, int32_t *) {
  RenderableFont *font = fontOf(self);
  const HDC dc = DeviceOf(renderContext);
  if (GetBkMode(dc) == OPAQUE)
    SetBkColor(dc, GetNearestColor(dc, GetBkColor(dc)));
  else
    sampleBackground(font, dc, x, y, text, length);
  y += font->info.ascent;
  fk_SetRenderingMode(font->renderer, static_cast<INT16>(font->mode));
  if (font->drawing == 0) bindDevice(font, dc);
  if (length <= 0) return 0;
  Text t(font, text, length);
  if (t.eightBitCodes())
    fk_DrawText8(font->renderer, static_cast<INT16>(x), static_cast<INT16>(y), t.bytes(), kitCount(t.count()));
  else if (t.codes() != nullptr)
    fk_DrawText16(font->renderer, static_cast<INT16>(x), static_cast<INT16>(y), t.codes(), kitCount(t.count()));
  return 0;
}

WIN16_API int32_t CRF_PREPAREDRAW(DlmObject *self, int32_t, DlmObject *renderContext, int32_t *) {
  RenderableFont *font = fontOf(self);
  bindDevice(font, DeviceOf(renderContext));
  font->drawing = 1;
  return 0;
}

WIN16_API int32_t CRF_ENDDRAW(DlmObject *self, int32_t, int32_t *) {
  fontOf(self)->drawing = 0;
  return 0;
}
