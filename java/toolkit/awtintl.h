/*
 * awtintl.h: Java text (UCS-2) in the 8-bit and multibyte character sets of
 * Windows fonts, through the shell's fifteen text functions
 * (awtintl.tbl), and the menu font's character set through
 * CHARMAPS.
 *
 * When the shell offers every function and CHARMAPS answers its two menu
 * questions (IntlFunctionsAvailable, decided once for the library's life),
 * text is a CompoundString: the shell splits it into runs, each a
 * zero-terminated string with its character-set id, and the runs are
 * measured and drawn one after the other, each in the font of its set (a
 * FontEntry's MultilingualFont makes one Windows font per set on first
 * use).  Without them a CompoundString has no runs: it measures (0, 0) and
 * draws nothing, and callers use plain 8-bit text; AwtTextExtent and
 * AwtTextOut make that choice for them.  Each function is looked up by name
 * in the program's module once, on first use; a missing one answers 0.
 *
 * Drawing takes y as the bottom of the character cells (TA_BOTTOM) and
 * puts the device context's alignment back; measuring and drawing with a
 * FontEntry leave the entry's own font selected, the menu routines the
 * font they found.
 */
#ifndef AWTINTL_H
#define AWTINTL_H

#include "basert16/prtypes.h"
#include "beanui16/awtfont.h"
#include "beanvm16/jvstring.h"
#include "win16/gdi.h"
#include "win16/gdibits.h"
#include "win16/gdifont.h"

// CHARMAPS's id of the Western set, the one every font's own face shows.
constexpr uint16 kWesternCsid = 2;

// Whether the shell's functions and CHARMAPS's menu-font exports are all
// there; checked on first call and never again.
PR_VISIBLE bool16 IntlFunctionsAvailable();
// The menu font's character set (2 when CHARMAPS or its export is missing)
// and its stock-object number (13 likewise), asked of CHARMAPS once.
PR_VISIBLE uint16 MenuFontCsid();
PR_VISIBLE int16 MenuFontId();
// The shell's default character set (0 without the shell's function).
PR_VISIBLE uint16 DefaultCharsetId();

// Java text as the shell's runs, for one measuring or drawing operation.
// The shell's handle is null when the shell made none (its functions
// absent): then there are no runs.  The separator flag marks a string made
// of exactly one '-', which menus draw as a separator line.
class PR_VISIBLE CompoundString {
 public:
  explicit CompoundString(Hjava_lang_String *string);
  // A range of a Java char array the caller has checked.
  CompoundString(HArray *chars, int32 offset, int32 length);
  // Zero-terminated UCS-2 text (its length from the shell).
  explicit CompoundString(const unicode *text);
  CompoundString(const CompoundString &other);
  CompoundString &operator=(const CompoundString &) = delete;
  virtual ~CompoundString();
  virtual bool16 isSeparator() const { return separator_; }

  void *handle() const { return handle_; }
  // The runs in order: first() then next() until either answers false.
  struct Run {
    uint16 csid;
    const char *text;
    void *iterator;  // the shell's, 0 after the last run
  };
  bool first(Run *run) const;
  bool next(Run *run) const;

 private:
  void fromUnicode(const unicode *text, int32 length);
  void *handle_ = nullptr;
  bool16 separator_ = 0;
};

// A menu item's label, which lives with its item.
class PR_VISIBLE MenuLabel : public CompoundString {
 public:
  MenuLabel(Hjava_lang_String *label, void *menuObject) : CompoundString(label), menu(menuObject) {}
  void *menu;  // the native menu object the label was made for
};

// One Windows font per character set the shell splits text into, made on
// first use from the font's height, weight and italic flag, with the face
// and Windows character set the shell names for the set and family.
struct CharsetFontSlot {
  uint16 csid;
  HFONT font;  // 0 until made
};
struct MultilingualFont {
  int32 height;    // a LOGFONT height, negative for a character height
  int32 weight;
  int16 italic;
  int16 familyId;  // the Java family's id (0 for the menu font)
  int16 count;     // 0 when the shell listed no sets or no memory was left
  CharsetFontSlot *slots;  // the shell's list, copied when the record was made
};

// Null when no memory is left for the record.
PR_VISIBLE MultilingualFont *CreateMultilingualFont(int32 height, int32 weight, int16 italic, int16 familyId);
// Deletes every font made and frees the record (null: nothing).
PR_VISIBLE void DestroyMultilingualFont(MultilingualFont *record);
// The set's font, made on first use; the stock SYSTEM_FONT for a set
// without a slot or when the font cannot be made.
PR_VISIBLE HFONT CreateCharsetFont(uint16 csid, MultilingualFont *record);
// The entry's own font for the Western set or an entry without a
// MultilingualFont, else the set's font.
PR_VISIBLE HFONT FontForCharset(uint16 csid, FontEntry *entry);

// The largest metrics over the fonts of every set but the Western one.
struct CharsetFontsMetrics {
  int16 ascent, descent, leading, height, maxCharWidth;
};
// False when the record has no set but the Western one.
PR_VISIBLE bool CombineCharsetMetrics(HDC dc, MultilingualFont *record, CharsetFontsMetrics *largest);

// Width the sum, height the tallest run; each run in the entry's font of
// its set (null entry: all in the font selected).
PR_VISIBLE void MeasureRuns(HDC dc, FontEntry *entry, SIZE *size, const CompoundString &text);
// The same width past 16 bits (height: the tallest run's, or null).
PR_VISIBLE int32 RunsWidth(HDC dc, FontEntry *entry, const CompoundString &text, int32 *height);
// Draws the runs from x with y the cells' bottom and answers the width;
// nothing and 0 without an entry.
PR_VISIBLE int32 DrawRuns(HDC dc, int16 x, int16 y, FontEntry *entry, const CompoundString &text);
// Centred vertically; alignment 0 left, 1 centred, 2 right (Java's Label).
PR_VISIBLE void DrawRunsInRect(HDC dc, FontEntry *entry, const RECT &rect, int16 alignment,
                               const CompoundString &text);

// The string in the set's bytes, zero-terminated, from rt_malloc (the
// caller frees it); null without the shell's functions or memory.
PR_VISIBLE char *JavaStringToCharset(uint16 csid, Hjava_lang_String *string);
// The set's bytes as a Java string; null without the shell's function.
// Either way text longer than the shell's 16-bit lengths goes in slices.
PR_VISIBLE Hjava_lang_String *JavaStringFromCharset(uint16 csid, const char *text, int32 length);

// Byte counts and character counts of text in the set's bytes, by the
// shell's functions (0 without them), in slices past their 16-bit lengths.
PR_VISIBLE int32 TextBytesToChars(uint16 csid, const char *text, int32 bytes);
PR_VISIBLE int32 TextCharsToBytes(uint16 csid, const char *text, int32 chars);

// A Java string in a device context by runs when the shell's functions are
// there, else as 8-bit text (each character's low byte) in the font
// selected.  The extent's height is the font's cell height.
PR_VISIBLE SIZE AwtTextExtent(HDC dc, FontEntry *entry, Hjava_lang_String *string);
// y is the cells' bottom; answers the width drawn.
PR_VISIBLE int32 AwtTextOut(HDC dc, int16 x, int16 y, FontEntry *entry, Hjava_lang_String *string);

// Menu text, for owner-drawn menu items.  The display's information
// context and the menu font's record are made on first use and kept.
PR_VISIBLE HDC GetDisplayIC();
PR_VISIBLE MultilingualFont *GetMenuFont();
// Runs of the menu font's set in the stock menu font; in a Western menu
// other runs whole in their set's font; otherwise the bytes with the high
// bit set in the Western font and the rest in the stock menu font.
// Nothing (and (0, 0) or 0) without a record.
PR_VISIBLE void MenuMeasureRuns(HDC dc, MultilingualFont *record, SIZE *size, const CompoundString &text);
PR_VISIBLE int32 MenuDrawRuns(HDC dc, int16 x, int16 y, MultilingualFont *record, const CompoundString &text);
// The 8 x 8 monochrome check mark (set bits are the background), made once.
PR_VISIBLE HBITMAP GetCheckMarkBitmap();

// Shut-down: the menu font, the information context, the check mark and
// CHARMAPS go (the verdict and the menu values stay).
PR_VISIBLE void ReleaseIntlResources();
// For tests that offer or withdraw the shell's functions within one run:
// the verdict and every lookup are made again on next use.
PR_VISIBLE void ForgetIntlLookups();

#endif
