// awtintl.cpp: the shell's text functions, compound strings, the fonts of
// each character set, measuring and drawing by runs, and the menu text
// (awtintl.h).
#include "awtintl.h"

#include <algorithm>
#include <cstring>

#include "basert16/prhost.h"
#include "basert16/prlink.h"
#include "beanvm16/jvobject.h"
#include "win16/module.h"

namespace {

// ---- The shell's functions, looked up once each -------------------------

enum class Intl {
// The table is expanded once here for the enumerators and again below for the function types and
// for g_host. Because the same table feeds both, an enumerator's value is also its function's
// index in g_host.
#define INTL_FUNCTION(slot, name, result, parameters) slot,
#include "awtintl.tbl"
#undef INTL_FUNCTION
};

// Gives a table entry its own function pointer type, the slot name followed by Fn, which the HOST
// macro pastes together to call the function with its proper signature.
#define INTL_FUNCTION(slot, name, result, parameters) using slot##Fn = result(*) parameters;
#include "awtintl.tbl"
#undef INTL_FUNCTION

// A function of the shell: its address once looked up.
struct HostFunction {
  const char *name;
  FARPROC address;
  // Kept apart from address so that a name the shell lacks is remembered too: a null address with
  // lookedUp set means not found, and is not searched for again.
  bool lookedUp;
};
HostFunction g_host[] = {
#define INTL_FUNCTION(slot, name, result, parameters) {name, nullptr, false},
#include "awtintl.tbl"
#undef INTL_FUNCTION
};

// Answers the address of one shell function, asking the module only on the first call. The index
// is valid only while the enum and g_host are expanded from the same table.
FARPROC lookUp(Intl which) {
  HostFunction &f = g_host[static_cast<int>(which)];
  if (!f.lookedUp) {
    f.address = GetProcAddress(0, f.name);
    f.lookedUp = true;
  }
  return f.address;
}

// Calls the shell's function, or answers 0 (null) when it has none.
template <typename Fn, typename... Args>
auto callHost(Intl which, Args... args) {
  // The result type is taken from the function's own signature, so a missing function yields 0, a
  // null pointer or nothing at all, whichever fits. Callers therefore treat 0 and null as an
  // ordinary answer.
  auto function = reinterpret_cast<Fn>(lookUp(which));
  using Result = decltype(function(args...));
  if (function == nullptr) return Result();
  return function(args...);
}
#define HOST(slot, ...) callHost<slot##Fn>(Intl::slot, __VA_ARGS__)

// ---- CHARMAPS and the verdict ---------------------------------------------

enum class Verdict { Unchecked, Available, Unavailable };
// Settled by the first IntlFunctionsAvailable and then kept, so text is measured and drawn by the
// same route until ForgetIntlLookups resets it.
Verdict g_verdict = Verdict::Unchecked;
PRLibrary *g_charmaps = nullptr;

// One of CHARMAPS's menu-font exports and the answer kept from it.
struct MenuQuestion {
  const char *name;
  int16 fallback;
  void *address;
  bool lookedUp;
  int16 answer;  // 0 until asked
};
// The fallbacks make the menu font count as Western and as the stock system font when the library
// or its export cannot be had.
MenuQuestion g_menuCsid = {"_UNICODE_MENUFONTCSID", kWesternCsid, nullptr, false, 0};
MenuQuestion g_menuId = {"_UNICODE_MENUFONTID", SYSTEM_FONT, nullptr, false, 0};

// Loads the library on first need and keeps it. A failed load leaves the pointer null, so the next
// call tries again.
PRLibrary *charmaps() {
  if (g_charmaps == nullptr) g_charmaps = PR_LoadLibrary("CHARMAPS.DLL");
  return g_charmaps;
}

// Searches in g_charmaps as it stands, so charmaps() must have succeeded first; ask and
// everyFunctionFound both call it beforehand.
void *menuExport(MenuQuestion &q) {
  if (!q.lookedUp) {
    q.address = PR_FindSymbol(q.name, g_charmaps);
    q.lookedUp = true;
  }
  return q.address;
}

// Puts a menu question to the library once and keeps a nonzero answer. The fallback is returned
// without being stored, so a later call can still get the real answer. A kept answer is returned
// before the library is touched, so it outlives the unloading in ReleaseIntlResources.
int16 ask(MenuQuestion &q) {
  if (q.answer != 0) return q.answer;
  if (charmaps() == nullptr) return q.fallback;
  auto question = reinterpret_cast<int16 (*)()>(menuExport(q));
  if (question == nullptr) return q.fallback;
  q.answer = question();
  return q.answer;
}

// One missing function is enough for a no, since the compound string code needs the shell and the
// library together. The order of the tests matters: charmaps() loads the library that the two
// menuExport calls search. Lookups made here stay cached for the later HOST calls.
bool everyFunctionFound() {
  if (lookUp(Intl::GetJavaFaceName) == nullptr || lookUp(Intl::GetJavaCharset) == nullptr) return false;
  if (charmaps() == nullptr || menuExport(g_menuCsid) == nullptr || menuExport(g_menuId) == nullptr) return false;
  for (int i = 0; i < static_cast<int>(sizeof g_host / sizeof g_host[0]); ++i)
    if (lookUp(static_cast<Intl>(i)) == nullptr) return false;
  return true;
}

// ---- Java text as UCS-2 ---------------------------------------------------

// The host's lengths are 16-bit: longer text is taken up to this many
// characters.
constexpr int32 kLongestText = 32767;

// A contiguous copy of Java characters (value arrays may be pieced).
class Ucs2Copy {
 public:
  // Null or empty input leaves text() null and length() 0, and a failed allocation ends in the
  // same state, so users need to cope with a null text. Otherwise the copy ends with a zero
  // character that length() does not count.
  Ucs2Copy(HArray *chars, int32 offset, int32 length) {
    if (chars == nullptr || length <= 0) return;
    length_ = static_cast<int16>(std::min(length, kLongestText));
    text_ = static_cast<unicode *>(rt_malloc(sizeof(unicode) * (length_ + 1)));
    if (text_ == nullptr) {
      length_ = 0;
      return;
    }
    // Each element's address is asked for separately because a pieced array is not contiguous. The
    // 16-bit index is enough: length_ is at most 32767, so the loop stops before the index could
    // overflow.
    for (int16 i = 0; i < length_; ++i) text_[i] = *static_cast<unicode *>(ArrayElementAddress(chars, offset + i));
    text_[length_] = 0;
  }
  explicit Ucs2Copy(Hjava_lang_String *string) : Ucs2Copy(valueOf(string), offsetOf(string), countOf(string)) {}
  ~Ucs2Copy() { rt_free(text_); }
  Ucs2Copy(const Ucs2Copy &) = delete;
  Ucs2Copy &operator=(const Ucs2Copy &) = delete;

  const unicode *text() const { return text_; }
  int16 length() const { return length_; }

  // Public, with offsetOf, so that JavaStringToCharset can copy one stretch of a long string
  // without copying the whole.
  static HArray *valueOf(Hjava_lang_String *s) { return body(s) != nullptr ? body(s)->value : nullptr; }
  static int32 offsetOf(Hjava_lang_String *s) { return body(s) != nullptr ? body(s)->offset : 0; }

 private:
  static Classjava_lang_String *body(Hjava_lang_String *s) {
    return s != nullptr ? static_cast<Classjava_lang_String *>(s->body) : nullptr;
  }
  static int32 countOf(Hjava_lang_String *s) { return body(s) != nullptr ? body(s)->count : 0; }

  unicode *text_ = nullptr;
  int16 length_ = 0;
};

// Recognises the text that fromUnicode marks as a separator: exactly one character, a hyphen.
// Longer text that begins with a hyphen does not count.
bool isSingleHyphen(const unicode *text, int32 length) { return length == 1 && text != nullptr && text[0] == '-'; }

// The GDI calls take 16-bit lengths.
int16 runLength(const char *text) {
  return static_cast<int16>(std::min<size_t>(std::strlen(text), static_cast<size_t>(kLongestText)));
}

// Limits a 32-bit coordinate or size to what GDI takes. A bare cast would wrap, turning 40000 into
// -25536 and throwing text to the far side; here it becomes 32767.
int16 clamp16(int32 v) { return static_cast<int16>(std::clamp<int32>(v, -32768, 32767)); }

// Measures in whatever font the device context holds, so the caller selects the font first. The
// size starts at zero, which is what a failed call leaves behind.
SIZE extentOf(HDC dc, const char *text, int16 length) {
  SIZE size = {0, 0};
  GetTextExtentPoint(dc, text, length, &size);
  return size;
}

// A long run is measured in slices of whole characters (the shell counts
// their bytes), so that no extent passes GDI's 16 bits.
constexpr int16 kSliceChars = 128;
// The byte length up to which a remainder is measured in one go, without asking the shell where a
// character ends.
constexpr int32 kSliceBytes = 2 * kSliceChars;

// Adds up the widths of the slices in 32 bits and raises *height to the tallest, so the caller
// must set *height beforehand. For 300 bytes of single-byte text the first slice is 128 bytes; the
// 172 left are within kSliceBytes and are measured whole.
int32 runWidth(HDC dc, const CompoundString::Run &run, int32 *height) {
  const char *text = run.text;
  int32 left = static_cast<int32>(std::strlen(text)), width = 0;
  while (left > 0) {
    int32 slice = left <= kSliceBytes ? left : HOST(TextCharLenToByteCount, run.csid, text, kSliceChars);
    // An answer of 0, or one past the end of the run, would stall the loop or read beyond the
    // text, so a plain byte count replaces it.
    if (slice <= 0 || slice > left) slice = std::min(left, kSliceBytes);
    const SIZE extent = extentOf(dc, text, static_cast<int16>(slice));
    width += extent.cx;
    *height = std::max<int32>(*height, extent.cy);
    text += slice;
    left -= slice;
  }
  return width;
}

// ---- Library-wide menu things ---------------------------------------------

HDC g_displayIC = 0;
MultilingualFont *g_menuFont = nullptr;
HBITMAP g_checkMark = 0;

// Eight rows of one byte each, padded to 16-bit words; set bits are the
// background.
constexpr BYTE kCheckMarkRows[] = {0xFF, 0xFE, 0xFC, 0xB8, 0x91, 0x83, 0xC7, 0xEF};

HFONT stockMenuFont() { return static_cast<HFONT>(GetStockObject(MenuFontId())); }

// The pieces of one run of menu text, each with the font it shows in.
template <typename Visit>
void forEachMenuPiece(MultilingualFont *record, const CompoundString::Run &run, Visit visit) {
  const uint16 menuCsid = MenuFontCsid();
  const int16 length = runLength(run.text);
  // A run in the menu font's own character set needs no splitting and shows in the stock font. The
  // next case, a Western menu font with a run of another set, gives the whole run that set's font.
  if (run.csid == menuCsid) return visit(stockMenuFont(), run.text, length);
  if (menuCsid == kWesternCsid) return visit(CreateCharsetFont(run.csid, record), run.text, length);
  // Bytes with the high bit set are Western text in the Western font; the
  // others show in the menu font.
  for (int16 start = 0; start < length;) {
    // Splits the run where the high bit changes. With the bytes 41 42 E9 43 (hexadecimal), the
    // visits are 41 42 in the menu font, E9 in the Western font and 43 in the menu font again. The
    // byte at start matches its own flag, so a piece has at least one byte and the loop advances.
    const bool high = (static_cast<uint8>(run.text[start]) & 0x80) != 0;
    int16 end = start;
    while (end < length && ((static_cast<uint8>(run.text[end]) & 0x80) != 0) == high) ++end;
    visit(high ? CreateCharsetFont(kWesternCsid, record) : stockMenuFont(), run.text + start,
          static_cast<int16>(end - start));
    start = end;
  }
}

// Selects fonts into a device context and puts its first font back.
class FontSelection {
 public:
  explicit FontSelection(HDC dc) : dc_(dc) {}
  ~FontSelection() {
    if (previous_ != 0) SelectObject(dc_, previous_);
  }
  void select(HFONT font) {
    HGDIOBJ was = SelectObject(dc_, font);
    // Only the first font replaced is remembered; later calls replace fonts selected here. Putting
    // that one back also frees the cached fonts from the device context, which GDI requires before
    // they can be deleted.
    if (previous_ == 0) previous_ = was;
  }

 private:
  HDC dc_;
  HGDIOBJ previous_ = 0;
};

// Text alignment TA_BOTTOM while it lives.
class BottomAligned {
 public:
  // With this alignment the y given to TextOut is the bottom edge of the text, so runs in fonts of
  // different heights share one bottom line. The former alignment is put back on leaving the
  // scope.
  explicit BottomAligned(HDC dc) : dc_(dc), previous_(SetTextAlign(dc, TA_BOTTOM)) {}
  ~BottomAligned() { SetTextAlign(dc_, previous_); }

 private:
  HDC dc_;
  UINT previous_;
};

// ---- Plain 8-bit text -----------------------------------------------------

// The low bytes of a Java string's characters.
class LowBytes {
 public:
  explicit LowBytes(Hjava_lang_String *string) : chars_(string) {
    bytes_ = static_cast<char *>(rt_malloc(static_cast<size_t>(chars_.length()) + 1));
    if (bytes_ == nullptr) return;
    // Drops the high byte: character 0x0141 becomes 0x41. The bytes get no terminator, so they are
    // to be used with length(), which stays 0 if the allocation failed.
    for (int16 i = 0; i < chars_.length(); ++i) bytes_[i] = static_cast<char>(chars_.text()[i]);
    length_ = chars_.length();
  }
  ~LowBytes() { rt_free(bytes_); }
  LowBytes(const LowBytes &) = delete;
  LowBytes &operator=(const LowBytes &) = delete;
  const char *bytes() const { return bytes_; }
  int16 length() const { return length_; }

 private:
  Ucs2Copy chars_;
  char *bytes_ = nullptr;
  int16 length_ = 0;
};

}  // namespace

// ---- Availability and the menu font's values ------------------------------

bool16 IntlFunctionsAvailable() {
  if (g_verdict == Verdict::Unchecked) g_verdict = everyFunctionFound() ? Verdict::Available : Verdict::Unavailable;
  return g_verdict == Verdict::Available;
}

uint16 MenuFontCsid() { return static_cast<uint16>(ask(g_menuCsid)); }
int16 MenuFontId() { return ask(g_menuId); }
uint16 DefaultCharsetId() { return HOST(DefaultWinCharsetId, int16{0}); }

// ---- Compound strings -----------------------------------------------------

CompoundString::CompoundString(Hjava_lang_String *string) {
  Ucs2Copy copy(string);
  fromUnicode(copy.text(), copy.length());
}

CompoundString::CompoundString(HArray *chars, int32 offset, int32 length) {
  Ucs2Copy copy(chars, offset, length);
  fromUnicode(copy.text(), copy.length());
}

CompoundString::CompoundString(const unicode *text) {
  // The shell counts the characters here, as a bare pointer carries no length.
  if (text != nullptr) fromUnicode(text, HOST(UnicodeLen, text));
}

// Clones the handle rather than sharing it, because each object destroys its own in the
// destructor.
CompoundString::CompoundString(const CompoundString &other) : separator_(other.separator_) {
  if (other.handle_ != nullptr) handle_ = HOST(CompoundStrClone, other.handle_);
}

CompoundString::~CompoundString() {
  if (handle_ != nullptr) HOST(CompoundStrDestroy, handle_);
}

// Null text, as an empty or null Java string gives, makes no handle; such a string has no runs,
// measures zero and draws nothing. The length must fit 16 bits, which Ucs2Copy sees to for Java
// text.
void CompoundString::fromUnicode(const unicode *text, int32 length) {
  separator_ = isSingleHyphen(text, length) ? 1 : 0;
  if (text != nullptr) handle_ = HOST(CompoundStrFromUnicode, text, static_cast<int16>(length));
}

// Starts the walk over the runs; next continues it from the iterator kept in run. Either returns
// false when the shell gives no iterator or no text, and run is then not to be used.
bool CompoundString::first(Run *run) const {
  run->iterator = handle_ != nullptr ? HOST(CompoundStrFirstStr, handle_, &run->csid, const_cast<char **>(&run->text))
                                     : nullptr;
  return run->iterator != nullptr && run->text != nullptr;
}

bool CompoundString::next(Run *run) const {
  run->iterator = HOST(CompoundStrNextStr, run->iterator, &run->csid, const_cast<char **>(&run->text));
  return run->iterator != nullptr && run->text != nullptr;
}

// ---- The fonts of each character set ---------------------------------------

MultilingualFont *CreateMultilingualFont(int32 height, int32 weight, int16 italic, int16 familyId) {
  auto *record = static_cast<MultilingualFont *>(rt_malloc(sizeof(MultilingualFont)));
  if (record == nullptr) return nullptr;
  *record = {height, weight, italic, familyId, 0, nullptr};
  int16 count = 0;
  const uint16 *ids = HOST(GetUnicodeCsidList, &count);
  if (ids == nullptr || count <= 0) return record;
  record->slots = static_cast<CharsetFontSlot *>(rt_malloc(sizeof(CharsetFontSlot) * static_cast<size_t>(count)));
  if (record->slots == nullptr) return record;
  record->count = count;
  for (int16 i = 0; i < count; ++i) record->slots[i] = {ids[i], 0};
  return record;
}

void DestroyMultilingualFont(MultilingualFont *record) {
  if (record == nullptr) return;
  // Only fonts made by CreateCharsetFont are in the slots. The stock system font it may return is
  // not stored there, so no stock object is deleted.
  for (int16 i = 0; i < record->count; ++i)
    if (record->slots[i].font != 0) DeleteObject(record->slots[i].font);
  rt_free(record->slots);
  rt_free(record);
}

// Finds the slot of the character set and creates its font on first use. The record owns the font,
// so callers must not delete it. A null record, an unlisted set or a failed creation gives the
// system font; after a failure the slot stays empty and the next call tries again.
HFONT CreateCharsetFont(uint16 csid, MultilingualFont *record) {
  HFONT system = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
  CharsetFontSlot *slot = nullptr;
  for (int16 i = 0; record != nullptr && i < record->count && slot == nullptr; ++i)
    if (record->slots[i].csid == csid) slot = &record->slots[i];
  if (slot == nullptr) return system;
  if (slot->font == 0) {
    // Zeroed first, so the face name stays terminated: the copy below writes at most LF_FACESIZE -
    // 1 characters.
    LOGFONT lf = {};
    lf.lfHeight = clamp16(record->height);
    lf.lfWeight = clamp16(record->weight);
    lf.lfItalic = static_cast<BYTE>(record->italic);
    lf.lfCharSet = static_cast<BYTE>(HOST(GetJavaCharset, csid, record->familyId));
    if (const char *face = HOST(GetJavaFaceName, csid, record->familyId))
      std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    slot->font = CreateFontIndirect(&lf);
  }
  return slot->font != 0 ? slot->font : system;
}

// Western text uses the entry's main font, as does all text when the entry has no per-set fonts.
// The entry is read at once and must not be null.
HFONT FontForCharset(uint16 csid, FontEntry *entry) {
  if (csid == kWesternCsid || entry->multilingual == nullptr) return entry->font;
  return CreateCharsetFont(csid, entry->multilingual);
}

// Takes the maximum of each measure on its own, so the results may come from different fonts.
// Western is left out, since FontForCharset shows it in the entry's main font. False means nothing
// was measured and the values are zero. Going through the slots creates the fonts still lacking.
bool CombineCharsetMetrics(HDC dc, MultilingualFont *record, CharsetFontsMetrics *largest) {
  *largest = {};
  bool any = false;
  FontSelection fonts(dc);
  for (int16 i = 0; record != nullptr && i < record->count; ++i) {
    if (record->slots[i].csid == kWesternCsid) continue;
    fonts.select(CreateCharsetFont(record->slots[i].csid, record));
    TEXTMETRIC tm = {};
    if (!GetTextMetrics(dc, &tm)) continue;
    any = true;
    largest->ascent = std::max(largest->ascent, tm.tmAscent);
    largest->descent = std::max(largest->descent, tm.tmDescent);
    largest->leading = std::max(largest->leading, tm.tmExternalLeading);
    largest->height = std::max(largest->height, tm.tmHeight);
    largest->maxCharWidth = std::max(largest->maxCharWidth, tm.tmMaxCharWidth);
  }
  return any;
}

// ---- Measuring and drawing by runs ------------------------------------------

int32 RunsWidth(HDC dc, FontEntry *entry, const CompoundString &text, int32 *height) {
  int32 width = 0, tallest = 0;
  CompoundString::Run run;
  for (bool more = text.first(&run); more; more = text.next(&run)) {
    if (entry != nullptr) SelectObject(dc, FontForCharset(run.csid, entry));
    width += runWidth(dc, run, &tallest);
  }
  if (entry != nullptr && text.handle() != nullptr) SelectObject(dc, entry->font);
  if (height != nullptr) *height = tallest;
  return width;
}

void MeasureRuns(HDC dc, FontEntry *entry, SIZE *size, const CompoundString &text) {
  int32 height = 0;
  const int32 width = RunsWidth(dc, entry, text, &height);
  *size = {clamp16(width), clamp16(height)};
}

// Draws the runs side by side and returns their total width. The pen position is tracked in width,
// as TextOut does not move it in this alignment. Each extent is taken while the run's own font is
// selected. Without an entry nothing is drawn, and afterwards the entry's main font stays
// selected.
int32 DrawRuns(HDC dc, int16 x, int16 y, FontEntry *entry, const CompoundString &text) {
  if (entry == nullptr) return 0;
  BottomAligned aligned(dc);
  int32 width = 0;
  CompoundString::Run run;
  for (bool more = text.first(&run); more; more = text.next(&run)) {
    SelectObject(dc, FontForCharset(run.csid, entry));
    const int16 length = runLength(run.text);
    const SIZE extent = extentOf(dc, run.text, length);
    TextOut(dc, clamp16(x + width), y, run.text, length);
    width += extent.cx;
  }
  SelectObject(dc, entry->font);
  return width;
}

void DrawRunsInRect(HDC dc, FontEntry *entry, const RECT &rect, int16 alignment, const CompoundString &text) {
  SIZE size;
  MeasureRuns(dc, entry, &size, text);
  // Gives the bottom edge of vertically centred text, to suit the bottom alignment in DrawRuns.
  // For top 10, bottom 30 and a height of 12, y is 26 and the text fills 14 to 26, with 4 left on
  // either side.
  const int32 y = (rect.top + rect.bottom + size.cy) / 2;
  // Alignment 1 centres, 2 sets the text to the right, and other values to the left. Nothing is
  // clipped: centred text of width 140 in a rectangle from 0 to 100 starts at -20.
  const int32 x = alignment == 1 ? (rect.left + rect.right - size.cx) / 2
                  : alignment == 2 ? rect.right - size.cx
                                   : rect.left;
  DrawRuns(dc, clamp16(x), clamp16(y), entry, text);
}

// ---- Conversions -------------------------------------------------------------

// Text longer than the host's lengths goes in slices: this many characters
// are at most kLongestText bytes in every set.
constexpr int32 kLongSliceChars = kLongestText / 2;

// Converts in slices into one growing block, which the caller must free with rt_free. A string of
// 20000 characters goes as 16383 and then 3617. Null comes back for a null string, a failed
// allocation or a failed conversion, and partial text is freed.
char *JavaStringToCharset(uint16 csid, Hjava_lang_String *string) {
  if (string == nullptr) return nullptr;
  const int32 count = javaStringLength(string);
  auto *bytes = static_cast<char *>(rt_malloc(1));
  if (bytes == nullptr) return nullptr;
  bytes[0] = '\0';
  size_t used = 0;
  int32 done = 0;
  do {
    const int32 n = std::min(count - done, kLongSliceChars);
    Ucs2Copy copy(Ucs2Copy::valueOf(string), Ucs2Copy::offsetOf(string) + done, n);
    const int16 needed = HOST(UnicodeToStrLen, csid, copy.text(), copy.length());
    // One byte more than the shell asks for, so that its terminator always fits.
    auto *grown = needed < 0 ? nullptr : static_cast<char *>(rt_realloc(bytes, used + needed + 1));
    if (grown == nullptr ||
        HOST(UnicodeToStr, csid, copy.text(), copy.length(), grown + used, static_cast<int16>(needed + 1)) == nullptr) {
      // Once rt_realloc has succeeded the old pointer is stale and only grown may be freed; if it
      // failed or was not called, bytes still holds the block.
      rt_free(grown != nullptr ? grown : bytes);
      return nullptr;
    }
    bytes = grown;
    // Counts what was really written, without the terminator, so the next slice begins on top of
    // it and the pieces join into one string.
    used += std::strlen(bytes + used);
    done += n;
  } while (done < count);
  return bytes;
}

namespace {

// The bytes of a run of whole characters at the start of the text that
// the host's lengths take (it answers at most kLongestText, so a count
// that reaches it may be cut short and is not taken).
int16 wholeSlice(uint16 csid, const char *text, int32 length) {
  if (length <= kLongestText) return static_cast<int16>(length);
  // For 50000 bytes of single-byte text the first count reaches 32767, which may be a cut-off
  // answer, so characters are taken away until the byte count is below it: 32766. Should no usable
  // count come back, the full limit is returned so that the callers' loops still advance.
  int16 chars = HOST(TextByteCountToCharLen, csid, text, static_cast<int16>(kLongestText));
  int16 bytes = HOST(TextCharLenToByteCount, csid, text, chars);
  while (chars > 0 && bytes >= kLongestText) bytes = HOST(TextCharLenToByteCount, csid, text, --chars);
  return bytes > 0 ? bytes : static_cast<int16>(kLongestText);
}

}  // namespace

// Short text goes to the shell in one call. Longer text is made slice by slice, its characters
// gathered in a buffer and turned into one string at the end; 50000 single-byte characters go as
// 32766 and 17234. A slice that fails gives up the whole result.
Hjava_lang_String *JavaStringFromCharset(uint16 csid, const char *text, int32 length) {
  if (text == nullptr) return nullptr;
  if (length <= kLongestText) return HOST(MakeJavaString, csid, text, static_cast<int16>(length));
  // Every character takes a byte at least.
  auto *chars = static_cast<unicode *>(rt_malloc(sizeof(unicode) * static_cast<size_t>(length)));
  if (chars == nullptr) return nullptr;
  int32 made = 0;
  for (int32 at = 0; at < length;) {
    const int16 n = wholeSlice(csid, text + at, length - at);
    Hjava_lang_String *slice = HOST(MakeJavaString, csid, text + at, n);
    if (slice == nullptr) {
      rt_free(chars);
      return nullptr;
    }
    // A slice has at most 32767 bytes and so no more characters than that, which fits the 16-bit
    // count passed below.
    const int32 count = javaStringLength(slice);
    javaString2unicode(slice, chars + made, static_cast<uint16>(count));
    made += count;
    at += n;
  }
  Hjava_lang_String *whole = makeJavaStringOfChars(chars, made);
  rt_free(chars);
  return whole;
}

// Cuts at character boundaries through wholeSlice, so a character of two bytes is not counted once
// in each of two slices. The last stretch of up to 32767 bytes is counted after the loop.
int32 TextBytesToChars(uint16 csid, const char *text, int32 bytes) {
  int32 chars = 0, at = 0;
  while (bytes - at > kLongestText) {
    const int16 n = wholeSlice(csid, text + at, bytes - at);
    chars += HOST(TextByteCountToCharLen, csid, text + at, n);
    at += n;
  }
  return chars + HOST(TextByteCountToCharLen, csid, text + at, static_cast<int16>(bytes - at));
}

// Steps by 16383 characters because their bytes, at most 32766, still fit the shell's 16-bit
// answer. For 20000 characters the loop runs once and the remaining 3617 are counted at the end.
int32 TextCharsToBytes(uint16 csid, const char *text, int32 chars) {
  int32 bytes = 0;
  for (; chars > kLongSliceChars; chars -= kLongSliceChars) {
    const int16 n = HOST(TextCharLenToByteCount, csid, text + bytes, static_cast<int16>(kLongSliceChars));
    // No progress means the text cannot be followed further, so the bytes counted so far are the
    // answer.
    if (n <= 0) return bytes;
    bytes += n;
  }
  return bytes + HOST(TextCharLenToByteCount, csid, text + bytes, static_cast<int16>(chars));
}

// Uses the same availability test as AwtTextOut, so measured and drawn text agree on the route.
// The plain route sends only the low byte of each character, in the entry's main font.
SIZE AwtTextExtent(HDC dc, FontEntry *entry, Hjava_lang_String *string) {
  SIZE size = {0, 0};
  if (IntlFunctionsAvailable()) {
    MeasureRuns(dc, entry, &size, CompoundString(string));
    return size;
  }
  if (entry != nullptr) SelectObject(dc, entry->font);
  LowBytes text(string);
  return extentOf(dc, text.bytes(), text.length());
}

int32 AwtTextOut(HDC dc, int16 x, int16 y, FontEntry *entry, Hjava_lang_String *string) {
  if (IntlFunctionsAvailable()) return DrawRuns(dc, x, y, entry, CompoundString(string));
  if (entry != nullptr) SelectObject(dc, entry->font);
  LowBytes text(string);
  BottomAligned aligned(dc);
  TextOut(dc, x, y, text.bytes(), text.length());
  return extentOf(dc, text.bytes(), text.length()).cx;
}

// ---- Menu text -----------------------------------------------------------------

HDC GetDisplayIC() {
  if (g_displayIC == 0) g_displayIC = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
  return g_displayIC;
}

MultilingualFont *GetMenuFont() {
  if (g_menuFont != nullptr) return g_menuFont;
  HDC ic = GetDisplayIC();
  TEXTMETRIC tm = {};
  {
    // The inner scope puts the context's former font back as soon as the metrics are read, leaving
    // the shared context as it was.
    FontSelection fonts(ic);
    fonts.select(stockMenuFont());
    GetTextMetrics(ic, &tm);
  }
  // Copies the stock menu font's height, weight and slant, so that fonts made for other character
  // sets match it in the menu. The record is shared and belongs to this module.
  g_menuFont = CreateMultilingualFont(tm.tmHeight, tm.tmWeight, tm.tmItalic, 0);
  return g_menuFont;
}

// Splits the text with forEachMenuPiece just as MenuDrawRuns does, so the size matches what is
// drawn. A null record gives a size of zero, and the device context's own font is back in place on
// return.
void MenuMeasureRuns(HDC dc, MultilingualFont *record, SIZE *size, const CompoundString &text) {
  int32 width = 0, height = 0;
  if (record != nullptr) {
    FontSelection fonts(dc);
    CompoundString::Run run;
    for (bool more = text.first(&run); more; more = text.next(&run))
      forEachMenuPiece(record, run, [&](HFONT font, const char *bytes, int16 length) {
        fonts.select(font);
        const SIZE extent = extentOf(dc, bytes, length);
        width += extent.cx;
        height = std::max<int32>(height, extent.cy);
      });
  }
  *size = {clamp16(width), clamp16(height)};
}

int32 MenuDrawRuns(HDC dc, int16 x, int16 y, MultilingualFont *record, const CompoundString &text) {
  if (record == nullptr) return 0;
  BottomAligned aligned(dc);
  FontSelection fonts(dc);
  int32 width = 0;
  CompoundString::Run run;
  for (bool more = text.first(&run); more; more = text.next(&run))
    forEachMenuPiece(record, run, [&](HFONT font, const char *bytes, int16 length) {
      fonts.select(font);
      TextOut(dc, clamp16(x + width), y, bytes, length);
      width += extentOf(dc, bytes, length).cx;
    });
  return width;
}

HBITMAP GetCheckMarkBitmap() {
  if (g_checkMark == 0) {
    BYTE bits[2 * sizeof kCheckMarkRows] = {};
    // CreateBitmap takes rows padded to 16 bits, so row i goes to byte 2 * i and the byte after it
    // stays zero; with a width of 8 that byte is not shown.
    for (size_t i = 0; i < sizeof kCheckMarkRows; ++i) bits[2 * i] = kCheckMarkRows[i];
    g_checkMark = CreateBitmap(8, 8, 1, 1, bits);
  }
  return g_checkMark;
}

// ---- Library life ------------------------------------------------------------------

void ReleaseIntlResources() {
  DestroyMultilingualFont(g_menuFont);
  g_menuFont = nullptr;
  if (g_displayIC != 0) DeleteDC(g_displayIC);
  g_displayIC = 0;
  if (g_checkMark != 0) DeleteObject(g_checkMark);
  g_checkMark = 0;
  if (g_charmaps != nullptr) PR_UnloadLibrary(g_charmaps);
  g_charmaps = nullptr;
  // These addresses point into the library just unloaded; clearing them makes the next use search
  // the newly loaded one.
  g_menuCsid.lookedUp = g_menuId.lookedUp = false;
  g_menuCsid.address = g_menuId.address = nullptr;
}

// Drops the verdict, the shell's addresses and the menu answers, so the next use asks again; the
// names stay, as the lookup needs them. The loaded library and the GDI objects are left to
// ReleaseIntlResources.
void ForgetIntlLookups() {
  g_verdict = Verdict::Unchecked;
  for (HostFunction &f : g_host) f = {f.name, nullptr, false};
  g_menuCsid.answer = g_menuId.answer = 0;
  g_menuCsid.lookedUp = g_menuId.lookedUp = false;
}
