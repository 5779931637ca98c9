// cmdisplay.cpp: which character sets the display's fonts can show, and the
// set of the menu (system) font.
//
// A set passes when a font family of the display has its Windows font
// character set; a multibyte set also passes by a family whose face name
// ends in the set's suffix, or (Japanese and the Chinese sets) by the
// language's system family.  Western and the two Macintosh sets always
// pass: the shell draws them with fonts of its own.  Every question opens a
// "DISPLAY" information context for its own use and deletes it.
#include <cstring>

#include "charmaps/charmaps.h"
#include "win16/gdi.h"
#include "win16/gdifont.h"

namespace {

// A set the display may show and the character set of Windows fonts for it.
struct CharSetRow {
  UINT id;
  WORD codePage;     // kept for the shell's readers; not read here
  WORD fontCharSet;  // the low byte is the font character set
};

// Searched in order; the menu font takes the first row of its set.
constexpr CharSetRow kCharSets[] = {
    {CM_CSID_WESTERN, 1252, 0},
    {CM_CSID_JAPANESE, 932, 128},
    {CM_CSID_SIMPLIFIED_CHINESE, 936, 134},
    {CM_CSID_TRADITIONAL_CHINESE, 950, 136},
    {CM_CSID_KOREAN, 949, 129},
    {CM_CSID_CYRILLIC, 1251, 204},
    {CM_CSID_CENTRAL_EUROPEAN, 1250, 238},
    {CM_CSID_GREEK, 1253, 161},
    {CM_CSID_TURKISH, 1254, 162},
};

// What a multibyte set may be shown by besides its font character set.
struct MultibyteFallback {
  UINT id;
  const char *faceSuffix;    // the end of a face name made for the set
  const char *systemFamily;  // the language's system family, or null
};

constexpr MultibyteFallback kFallbacks[] = {
    {CM_CSID_JAPANESE, "JDEF", "Jpn System"},
    {CM_CSID_TRADITIONAL_CHINESE, "CDEF", "Chn System"},
    {CM_CSID_SIMPLIFIED_CHINESE, "PDEF", "Chn System"},
    {CM_CSID_KOREAN, "UDEF", nullptr},
};

// The font character set of the id's row; ANSI's (0) for an id without one.
BYTE fontCharSetOf(UINT id) {
  for (const CharSetRow &row : kCharSets)
    if (row.id == id) return static_cast<BYTE>(row.fontCharSet);
  return 0;
}

const MultibyteFallback *fallbackOf(UINT id) {
  for (const MultibyteFallback &f : kFallbacks)
    if (f.id == id) return &f;
  return nullptr;
}

// A search over the display's font families; `found` says whether one
// matched.
struct FamilySearch {
  BYTE charSet;
  const char *suffix;
  bool found;
};

INT16 matchCharSet(const LOGFONT *font, const TEXTMETRIC *, INT16, LPARAM data) {
  auto *search = reinterpret_cast<FamilySearch *>(data);
  search->found = font->lfCharSet == search->charSet;
  return search->found ? 0 : 1;
}

// Byte for byte, with case; a face name as long as the suffix matches.
INT16 matchSuffix(const LOGFONT *font, const TEXTMETRIC *, INT16, LPARAM data) {
  auto *search = reinterpret_cast<FamilySearch *>(data);
  size_t face = strnlen(font->lfFaceName, LF_FACESIZE), suffix = std::strlen(search->suffix);
  search->found = face >= suffix && std::memcmp(font->lfFaceName + face - suffix, search->suffix, suffix) == 0;
  return search->found ? 0 : 1;
}

INT16 matchAny(const LOGFONT *, const TEXTMETRIC *, INT16, LPARAM data) {
  reinterpret_cast<FamilySearch *>(data)->found = true;
  return 0;
}

bool someFamily(HDC ic, const char *family, FONTENUMPROC match, FamilySearch search) {
  EnumFontFamilies(ic, family, match, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

bool displayShows(HDC ic, UINT id) {
  if (id == CM_CSID_WESTERN || id == CM_CSID_MAC_SYMBOL || id == CM_CSID_MAC_DINGBATS) return true;
  if (someFamily(ic, nullptr, matchCharSet, {fontCharSetOf(id), nullptr, false})) return true;
  if ((id & CM_CSID_MULTIBYTE) == 0) return false;
  const MultibyteFallback *f = fallbackOf(id);
  if (f == nullptr) return false;
  if (someFamily(ic, nullptr, matchSuffix, {0, f->faceSuffix, false})) return true;
  return f->systemFamily != nullptr && someFamily(ic, f->systemFamily, matchAny, {0, nullptr, false});
}

}  // namespace

INT16 UNICODE_VERIFYCSIDLIST(INT16 count, UINT *list) {
  if (count < 0) count = 0;
  HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
  if (ic == 0) return count;
  INT16 kept = 0;
  for (INT16 i = 0; i < count; ++i)
    if (displayShows(ic, list[i])) list[kept++] = list[i];
  DeleteDC(ic);
  return kept;
}

UINT UNICODE_MENUFONTCSID(void) {
  HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
  if (ic == 0) return CM_CSID_WESTERN;
  SelectObject(ic, GetStockObject(SYSTEM_FONT));
  TEXTMETRIC metrics{};
  bool measured = GetTextMetrics(ic, &metrics) != FALSE;
  DeleteDC(ic);
  if (!measured) return CM_CSID_WESTERN;
  for (const CharSetRow &row : kCharSets)
    if (static_cast<BYTE>(row.fontCharSet) == metrics.tmCharSet) return row.id;
  return CM_CSID_WESTERN;
}

INT16 UNICODE_MENUFONTID(void) { return SYSTEM_FONT; }
