// awtfont.cpp: the face map, the font cache, and the natives of Font and
// WFontMetrics (beanui16/awtfont.h).
#include "beanui16/awtfont.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "awtbutton.h"
#include "awtintl.h"
#include "awtlist.h"
#include "awtmenu.h"
#include "basert16/prhost.h"
#include "basert16/prprf.h"
#include "beanvm16/jvbasis.h"
#include "beanvm16/jvexcept.h"
#include "beanvm16/jvexec.h"
#include "beanvm16/jvobject.h"
#include "win16/gdi.h"
#include "win16/paint.h"
#include "win16/window.h"

namespace {

// The bodies the natives read (checked against the classes by name).
struct FontFields {
  // 0 until GetFontEntry first succeeds for this font, and again after dispose; in between the
  // font holds one reference to the entry.
  int32 pData;  // FontEntry address
  Hjava_lang_String *name;
  Hjava_lang_String *family;
  int32 style;  // bit 0 bold, bit 1 italic
  int32 size;   // points, used as pixels
};
// Laid over the Java object's body, so the order is fixed. With 4-byte pointers ascent lies at 8
// and maxAdvance at 36, and the table below has the loaded class compared with such offsets.
struct MetricsFields {
  HObject *font;
  HArray *widths;  // 256 advances, null until loaded
  int32 ascent, descent, leading, height;
  int32 maxAscent, maxDescent, maxHeight, maxAdvance;
};

// Pairs a field's name and signature with the offset compiled into this code. A field read through
// one of these structs needs a row, or a class with another layout would be misread without
// notice.
constexpr AwtFieldOffset kFontFieldOffsets[] = {
    {"java/awt/Font", "pData", "I", offsetof(FontFields, pData)},
    {"java/awt/Font", "name", "Ljava/lang/String;", offsetof(FontFields, name)},
    {"java/awt/Font", "family", "Ljava/lang/String;", offsetof(FontFields, family)},
    {"java/awt/Font", "style", "I", offsetof(FontFields, style)},
    {"java/awt/Font", "size", "I", offsetof(FontFields, size)},
    {JV_WFONT_METRICS, "font", "Ljava/awt/Font;", offsetof(MetricsFields, font)},
    {JV_WFONT_METRICS, "widths", "[I", offsetof(MetricsFields, widths)},
    {JV_WFONT_METRICS, "ascent", "I", offsetof(MetricsFields, ascent)},
    {JV_WFONT_METRICS, "descent", "I", offsetof(MetricsFields, descent)},
    {JV_WFONT_METRICS, "leading", "I", offsetof(MetricsFields, leading)},
    {JV_WFONT_METRICS, "height", "I", offsetof(MetricsFields, height)},
    {JV_WFONT_METRICS, "maxAscent", "I", offsetof(MetricsFields, maxAscent)},
    {JV_WFONT_METRICS, "maxDescent", "I", offsetof(MetricsFields, maxDescent)},
    {JV_WFONT_METRICS, "maxHeight", "I", offsetof(MetricsFields, maxHeight)},
    {JV_WFONT_METRICS, "maxAdvance", "I", offsetof(MetricsFields, maxAdvance)},
    // Menus
    {JV_WMENUBAR_PEER, "pData", "I", offsetof(MenuPeerFields, pData)},
    {JV_WMENU_PEER, "pData", "I", offsetof(MenuPeerFields, pData)},
    {JV_WMENUITEM_PEER, "id", "I", offsetof(ItemPeerFields, id)},
    // Scrollbars
    {"java/awt/Scrollbar", "orientation", "I", offsetof(JavaScrollbarFields, orientation)},
    // Checkboxes
    {"java/awt/Checkbox", "group", "Ljava/awt/CheckboxGroup;", offsetof(JavaCheckboxFields, group)},
};

// familyId goes to CreateMultilingualFont and is separate from the face: Dialog and DialogInput
// share MS Sans Serif but have the ids 3 and 4.
struct FaceName {
  const char *java;
  const char *windows;
  int16 familyId;
};
constexpr FaceName kFaceMap[] = {
    {"Helvetica", "Arial", 0},        {"TimesRoman", "Times New Roman", 1}, {"Courier", "Courier New", 2},
    {"Dialog", "MS Sans Serif", 3},   {"DialogInput", "MS Sans Serif", 4},  {"ZapfDingbats", "WingDings", 5},
};
// For names missing from the map; FontFamilyIdOf answers 0 for them, the id of the Arial row.
constexpr char kDefaultFace[] = "Arial";
constexpr int kNameBytes = 256;
// One width for each value of a byte; characters from 256 up are measured in runs instead.
constexpr int32 kWidthTableLength = 256;

// The match is exact, case included, so "courier" is not found and ends up as Arial.
const FaceName *faceOf(const char *javaName) {
  if (javaName == nullptr) return nullptr;
  for (const FaceName &face : kFaceMap)
    if (std::strcmp(face.java, javaName) == 0) return &face;
  return nullptr;
}

// A circular list with head as sentinel: an empty list points at itself, so linking and unlinking
// need no null checks. The destructor resets the links without freeing entries; EmptyFontCache
// does that.
struct FontCache {
  FontEntry head;
  FontCache() { makeEmpty(); }
  ~FontCache() { makeEmpty(); }
  void makeEmpty() { head.next = head.prev = &head; }
};
FontCache g_cache;

FontFields *fontFields(HObject *font) { return static_cast<FontFields *>(font->body); }
MetricsFields *metricsFields(HObject *metrics) { return static_cast<MetricsFields *>(metrics->body); }

// Widened as unsigned, so an address with its top bit set is not sign-extended. 0 becomes null, on
// which java_awt_Font_dispose relies.
FontEntry *entryAt(int32 address) { return reinterpret_cast<FontEntry *>(static_cast<uintptr_t>(static_cast<uint32>(address))); }
int32 addressOf(FontEntry *entry) { return static_cast<int32>(reinterpret_cast<uintptr_t>(entry)); }

void linkAtTail(FontEntry *entry) {
  entry->next = &g_cache.head;
  entry->prev = g_cache.head.prev;
  g_cache.head.prev->next = entry;
  g_cache.head.prev = entry;
}

// Expects a linked entry, since it writes through both neighbours; one fresh from createEntry
// still has null links. The system font is a stock object that this cache does not own, so it is
// not deleted.
void freeEntry(FontEntry *entry) {
  entry->next->prev = entry->prev;
  entry->prev->next = entry->next;
  if (entry->font != GetStockObject(SYSTEM_FONT)) DeleteObject(entry->font);
  DestroyMultilingualFont(entry->multilingual);
  rt_free(entry);
}

FontEntry *findEntry(const char *key) {
  for (FontEntry *e = g_cache.head.next; e != &g_cache.head; e = e->next)
    if (std::strcmp(e->key, key) == 0) return e;
  return nullptr;
}

// The ascent and descent of whatever font `font` is, on the desktop.
void readAscentDescent(FontEntry *entry, HGDIOBJ font) {
  HDC dc = GetDC(GetDesktopWindow());
  if (dc == 0) return;
  HGDIOBJ previous = SelectObject(dc, font);
  TEXTMETRIC tm = {};
  if (GetTextMetrics(dc, &tm)) {
    entry->ascent = tm.tmAscent;
    entry->descent = tm.tmDescent;
  }
  SelectObject(dc, previous);
  ReleaseDC(GetDesktopWindow(), dc);
}

// The entry starts out with the system font and its metrics and changes to the wanted font if that
// can be made, so a failure leaves a usable entry. The result carries one reference but is not yet
// in the cache; the caller links it.
FontEntry *createEntry(const char *javaName, int32 style, int32 size, const char *key) {
  auto *entry = static_cast<FontEntry *>(rt_malloc(sizeof(FontEntry)));
  if (entry == nullptr) return nullptr;
  std::memset(entry, 0, sizeof *entry);
  entry->refCount = 1;
  entry->font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
  readAscentDescent(entry, entry->font);
  LOGFONT lf = {};
  // A negative height asks for the character height rather than the cell height, which includes
  // internal leading: size 12 gives -12.
  lf.lfHeight = static_cast<INT16>(-size);
  // The style bits are independent, so style 3 gives both bold and italic.
  lf.lfWeight = (style & 1) != 0 ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = (style & 2) != 0 ? 1 : 0;
  // lf was zeroed and its last byte is not written, so a name cut to fit still ends in a zero.
  std::strncpy(lf.lfFaceName, WindowsFaceOf(javaName), LF_FACESIZE - 1);
  if (IntlFunctionsAvailable())
    entry->multilingual = CreateMultilingualFont(lf.lfHeight, lf.lfWeight, lf.lfItalic, FontFamilyIdOf(javaName));
  // Without a font of its own the entry keeps the system font.
  if (HFONT made = CreateFontIndirect(&lf)) {
    entry->font = made;
    readAscentDescent(entry, made);
  }
  std::strcpy(entry->key, key);
  return entry;
}

// A Java char or byte array's element i (the range checked by the caller).
unicode charAt(HArray *chars, int32 i) { return *static_cast<unicode *>(ArrayElementAddress(chars, i)); }
int32 intAt(HArray *ints, int32 i) { return *static_cast<int32 *>(ArrayElementAddress(ints, i)); }
uint8 byteAt(HArray *bytes, int32 i) { return *static_cast<uint8 *>(ArrayElementAddress(bytes, i)); }

// Whether [offset, offset + length) lies in the array, without overflow.
bool rangeFits(HArray *array, int32 offset, int32 length) {
  // The length is subtracted from the array's instead of added to the offset, whose sum could
  // overflow. With 10 elements, offset 8 and length 5 the test is 8 <= 5 and fails; offset 5 with
  // length 5 just fits.
  return offset >= 0 && length >= 0 && offset <= ArrayLength(array) - length;
}

void signalBadRange() { SignalError(EE(), "java/lang/ArrayIndexOutOfBoundsException", nullptr); }

// The run-by-run measure of text with characters beyond the width table,
// on the desktop.  The runs come from the shell's text functions; without
// them a compound string is empty and such text measures 0.
// Text longer than the shell takes at once goes in slices.
constexpr int32 kRunSliceChars = 16384;

int32 measureRuns(FontEntry *entry, HArray *chars, int32 offset, int32 length) {
  HDC dc = GetDC(GetDesktopWindow());
  if (dc == 0) return 0;
  HGDIOBJ previous = SelectObject(dc, entry->font);
  int32 width = 0;
  // 40000 characters go in slices of 16384, 16384 and 7232, and their widths are added up.
  for (int32 done = 0; done < length; done += kRunSliceChars)
    width += RunsWidth(dc, entry, CompoundString(chars, offset + done, std::min(kRunSliceChars, length - done)), nullptr);
  // The previous font goes back before the release, so entry->font is not left selected and can be
  // deleted later.
  SelectObject(dc, previous);
  ReleaseDC(GetDesktopWindow(), dc);
  return width;
}

// The Java metrics grown to hold every character set's font.
void combineMetrics(HDC dc, FontEntry *entry, MetricsFields *m) {
  CharsetFontsMetrics largest;
  // On failure the metrics of the entry's single font stay as they are.
  if (!CombineCharsetMetrics(dc, entry->multilingual, &largest)) return;
  // Values can grow but not shrink: against an ascent of 12, a largest of 14 gives 14 and one of
  // 10 leaves 12.
  m->ascent = m->maxAscent = std::max<int32>(m->ascent, largest.ascent);
  m->descent = m->maxDescent = std::max<int32>(m->descent, largest.descent);
  m->leading = std::max<int32>(m->leading, largest.leading);
  m->height = m->maxHeight = std::max<int32>(m->height, largest.height);
  m->maxAdvance = std::max<int32>(m->maxAdvance, largest.maxCharWidth);
  // The entry follows the Java object, so code that reads ascent and descent from either gets the
  // same figures.
  entry->ascent = static_cast<int16>(m->ascent);
  entry->descent = static_cast<int16>(m->descent);
}

// The entry of a metrics object's font, or null.
FontEntry *entryOfMetrics(HObject *metrics) {
  // The entry is borrowed: its reference belongs to the Font object, so callers here must not
  // release it.
  HObject *font = metricsFields(metrics)->font;
  return font != nullptr ? GetFontEntry(font) : nullptr;
}

HArray *loadedWidths(HObject *metrics) {
  // Loads on first use. The table can still be null afterwards, when the array could not be
  // allocated or the font has no entry, so callers have to check.
  if (metricsFields(metrics)->widths == nullptr) basis_awt_windows_WFontMetrics_loadFontMetrics(metrics);
  return metricsFields(metrics)->widths;
}

// The character rule: the table's widths while every character is below
// its length, else the whole range run by run.
int32 charsRuleWidth(HObject *metrics, HArray *chars, int32 offset, int32 length) {
  FontEntry *entry = entryOfMetrics(metrics);
  if (entry == nullptr) return 0;
  HArray *widths = loadedWidths(metrics);
  if (widths == nullptr) return measureRuns(entry, chars, offset, length);
  const int32 tableLength = ArrayLength(widths);
  int32 sum = 0;
  for (int32 i = offset; i < offset + length; ++i) {
    const unicode c = charAt(chars, i);
    // The sum so far is dropped and the range measured again from its start, so one text never
    // mixes the two methods. With 256 widths, U+00FF still uses the table and U+0100 is the first
    // character to leave it.
    if (c >= tableLength) return measureRuns(entry, chars, offset, length);
    sum += intAt(widths, c);
  }
  return sum;
}

const ClassBlock *superOf(const ClassBlock *cb) {
  return cb->superclass != nullptr ? unhand_class(cb->superclass) : nullptr;
}

// Climbs from the class through its superclasses, because inherited fields lie in the same body.
// Static fields are skipped as they have no place there. Name and signature must both match, so a
// field whose type changed counts as missing.
const FieldBlock *instanceField(const ClassBlock *cb, const char *name, const char *signature) {
  for (; cb != nullptr; cb = superOf(cb))
    for (uint16 i = 0; i < cb->fields_count; ++i) {
      const FieldBlock &f = cb->fields[i];
      if ((f.access & ACC_STATIC) == 0 && std::strcmp(f.name, name) == 0 && std::strcmp(f.signature, signature) == 0)
        return &f;
    }
  return nullptr;
}

bool checkRow(ExecEnv *ee, const AwtFieldOffset &row) {
  ClassHandle *cls = FindClass(ee, row.className, PR_TRUE);
  char message[200];
  if (cls == nullptr) {
    // An exception left by FindClass is kept, as it tells more than the InternalError below.
    if (exceptionOccurred(ee)) return false;
    PR_snprintf(message, sizeof message, "the toolkit cannot find %s", row.className);
    SignalError(ee, "java/lang/InternalError", message);
    return false;
  }
  const FieldBlock *field = instanceField(unhand_class(cls), row.field, row.signature);
  if (field != nullptr && field->u.offset == row.offset) return true;
  if (field == nullptr)
    PR_snprintf(message, sizeof message, "the toolkit reads %s.%s (%s), which the class lacks", row.className,
                row.field, row.signature);
  else
    PR_snprintf(message, sizeof message, "the toolkit reads %s.%s at offset %u, the class has it at %u",
                row.className, row.field, static_cast<unsigned>(row.offset), static_cast<unsigned>(field->u.offset));
  SignalError(ee, "java/lang/InternalError", message);
  return false;
}

}  // namespace

const char *WindowsFaceOf(const char *javaName) {
  const FaceName *face = faceOf(javaName);
  return face != nullptr ? face->windows : kDefaultFace;
}

int16 FontFamilyIdOf(const char *javaName) {
  const FaceName *face = faceOf(javaName);
  return face != nullptr ? face->familyId : 0;
}

// Tries the entry stored in the font, then one shared by key, then a new one. The reference taken
// in the last two cases belongs to the Font object and is dropped by java_awt_Font_dispose, so a
// caller that keeps the entry longer must add its own. Null means no font or no memory.
FontEntry *GetFontEntry(HObject *font) {
  if (font == nullptr) return nullptr;
  FontFields *fields = fontFields(font);
  if (fields->pData != 0) return entryAt(fields->pData);
  char name[kNameBytes] = "";
  if (fields->name != nullptr) javaString2CString(fields->name, name, sizeof name);
  char key[AWT_FONT_KEY_SIZE];
  // Built from the Windows face, so Java names that map to one face share an entry: Helvetica and
  // an unknown name, both bold at size 12, give "Arial-1-12".
  PR_snprintf(key, sizeof key, "%s-%d-%d", WindowsFaceOf(name), static_cast<int>(fields->style),
              static_cast<int>(fields->size));
  FontEntry *entry = findEntry(key);
  if (entry != nullptr) {
    AddFontReference(entry);
  } else {
    entry = createEntry(name, fields->style, fields->size, key);
    if (entry == nullptr) return nullptr;
    linkAtTail(entry);
  }
  // Fetched again through the handle, so that a body moved during the calls above is not written
  // at its old address.
  fields = fontFields(font);
  fields->pData = addressOf(entry);
  return entry;
}

void AddFontReference(FontEntry *entry) {
  if (entry != nullptr) ++entry->refCount;
}

// The last release frees the entry and its font at once; unlike pens and brushes, fonts are not
// kept idle.
void ReleaseFontReference(FontEntry *entry) {
  if (entry != nullptr && --entry->refCount <= 0) freeEntry(entry);
}

// Frees entries whatever their counts, so pointers still held by Font objects or device-context
// wrappers must not be used afterwards.
void EmptyFontCache(void) {
  while (g_cache.head.next != &g_cache.head) freeEntry(g_cache.head.next);
}

// Counts entries, not references: two Font objects with the same key count once.
int32 FontCacheCount(void) {
  int32 n = 0;
  for (FontEntry *e = g_cache.head.next; e != &g_cache.head; e = e->next) ++n;
  return n;
}

// Stops at the first row that fails, leaving the exception from checkRow to explain it.
bool16 CheckFieldOffsets(ExecEnv *ee, const AwtFieldOffset *rows, int32 count) {
  for (int32 i = 0; i < count; ++i)
    if (!checkRow(ee, rows[i])) return PR_FALSE;
  return PR_TRUE;
}

bool16 CheckFontFieldOffsets(ExecEnv *ee) {
  return CheckFieldOffsets(ee, kFontFieldOffsets, sizeof kFontFieldOffsets / sizeof kFontFieldOffsets[0]);
}

void java_awt_Font_dispose(HObject *self) {
  if (self == nullptr) return;
  FontFields *fields = fontFields(self);
  FontEntry *entry = entryAt(fields->pData);
  // Cleared before the release, so a second dispose passes null and does nothing, and a later
  // GetFontEntry looks the font up afresh.
  fields->pData = 0;
  ReleaseFontReference(entry);
}

// Fills in the width table and the metrics, either when called as a native or through loadedWidths
// on the first measurement. Without an entry for the font it returns with nothing changed.
void basis_awt_windows_WFontMetrics_loadFontMetrics(HObject *self) {
  if (self == nullptr) return;
  FontEntry *entry = entryOfMetrics(self);
  if (entry == nullptr) return;
  HArray *widths = ArrayAlloc(T_INT, kWidthTableLength);
  if (widths == nullptr) {
    SignalError(EE(), "java/lang/OutOfMemoryError", nullptr);
    return;
  }
  // Characters outside the font's range from tmFirstChar to tmLastChar keep this 0.
  for (int32 c = 0; c < kWidthTableLength; ++c) *static_cast<int32 *>(ArrayElementAddress(widths, c)) = 0;
  // The body is looked up after ArrayAlloc, so a pointer into it is not held across the
  // allocation.
  MetricsFields *m = metricsFields(self);
  m->widths = widths;
  HDC dc = GetDC(GetDesktopWindow());
  if (dc == 0) return;
  HGDIOBJ previous = SelectObject(dc, entry->font);
  TEXTMETRIC tm = {};
  GetTextMetrics(dc, &tm);
  m->ascent = m->maxAscent = entry->ascent = tm.tmAscent;
  m->descent = m->maxDescent = entry->descent = tm.tmDescent;
  m->leading = tm.tmExternalLeading;
  // The distance from line to line, not the character cell alone: a tmHeight of 15 with an
  // external leading of 1 gives 16.
  m->height = m->maxHeight = tm.tmHeight + tm.tmExternalLeading;
  m->maxAdvance = tm.tmMaxCharWidth;
  // Characters are measured one at a time, so a width summed from the table is the total of
  // separate advances.
  for (int32 c = tm.tmFirstChar; c <= tm.tmLastChar; ++c) {
    const char one = static_cast<char>(c);
    SIZE extent = {};
    GetTextExtentPoint(dc, &one, 1, &extent);
    *static_cast<int32 *>(ArrayElementAddress(widths, c)) = extent.cx;
  }
  // Comes after the single font's metrics are stored, because combineMetrics takes the larger of
  // those and its own.
  if (entry->multilingual != nullptr) combineMetrics(dc, entry, m);
  SelectObject(dc, previous);
  ReleaseDC(GetDesktopWindow(), dc);
}

int32 basis_awt_windows_WFontMetrics_stringWidth(HObject *self, Hjava_lang_String *string) {
  if (self == nullptr || string == nullptr) return 0;
  const auto *s = static_cast<Classjava_lang_String *>(string->body);
  // A String is a stretch of a char array given by offset and count. One that does not fit
  // measures 0 without an exception, whereas charsWidth raises one.
  if (s->value == nullptr || !rangeFits(s->value, s->offset, s->count)) return 0;
  return charsRuleWidth(self, s->value, s->offset, s->count);
}

int32 basis_awt_windows_WFontMetrics_charsWidth(HObject *self, HArray *chars, int32 offset, int32 length) {
  if (self == nullptr || chars == nullptr) return 0;
  // Checked before measuring, because charAt reads elements without a check of its own.
  if (!rangeFits(chars, offset, length)) {
    signalBadRange();
    return 0;
  }
  return charsRuleWidth(self, chars, offset, length);
}

int32 basis_awt_windows_WFontMetrics_bytesWidth(HObject *self, HArray *bytes, int32 offset, int32 length) {
  if (self == nullptr || bytes == nullptr) return 0;
  if (!rangeFits(bytes, offset, length)) {
    signalBadRange();
    return 0;
  }
  if (entryOfMetrics(self) == nullptr) return 0;
  HArray *widths = loadedWidths(self);
  // Read after loadedWidths, since that call may be what fills it in.
  const int32 maxAdvance = metricsFields(self)->maxAdvance;
  // Without a table each byte counts as the widest character: 5 bytes with a maxAdvance of 12 give
  // 60.
  if (widths == nullptr) return length * maxAdvance;
  const int32 tableLength = ArrayLength(widths);
  int32 sum = 0;
  for (int32 i = offset; i < offset + length; ++i) {
    // Read as unsigned, so the Java byte -23 looks up width 233 instead of reaching in front of
    // the table.
    const uint8 b = byteAt(bytes, i);
    sum += b < tableLength ? intAt(widths, b) : maxAdvance;
  }
  return sum;
}
