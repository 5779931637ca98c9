// hostintl.cpp: the shell's text functions over CHARMAPS's tables
// (hostintl.h).
#include "hostintl/hostintl.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "basert16/prtypes.h"
#include "beanvm16/jvstring.h"
#include "win16/gdifont.h"
#include "win16/memory.h"
#include "win16/module.h"

namespace {

// Each row of the table becomes a function pointer type named after its slot. The same rows are
// read again for kExports, where a static_cast to that type stops the build if a function's
// signature differs from its row.
#define INTL_FUNCTION(slot, name, result, parameters) using slot##Fn = result(*) parameters;
#include "awtintl.tbl"
#undef INTL_FUNCTION

constexpr uint16 kWestern = 2;
// Tested as a bit of the set's id, not looked up: 260 is 0x104 and 1292 is 0x50C, so both count as
// multibyte, while 44 and 238-style low ids do not.
constexpr uint16 kMultibyte = 0x100;
// Also the Unicode replacement character, so an unmapped entry of a toUnicode table can go into a
// Java string as it stands.
constexpr uint16 kNoCode = 0xFFFD;
constexpr int32 kLongestText = 32767;
constexpr char kUnknown = '?';

// A set the shell splits text into, in the order it tries them.
struct ShellCharset {
  uint16 csid;
  BYTE windowsCharset;
  const char *face;  // the face of every family in a multibyte set; null: the family's own
};
constexpr ShellCharset kCharsets[] = {
    {2, 0, nullptr},       {44, 238, nullptr},       {41, 204, nullptr},
    {43, 161, nullptr},    {20, 162, nullptr},       {260, 128, "MS Gothic"},
    {264, 134, "SimSun"},  {263, 136, "MingLiU"},    {1292, 129, "Gulim"},
};
// The faces of the toolkit's family ids in the 8-bit sets.
constexpr const char *kFamilyFaces[] = {"Arial", "Times New Roman", "Courier New",
                                        "MS Sans Serif", "MS Sans Serif", "WingDings"};
constexpr int16 kSymbolFamily = 5;

const ShellCharset *charsetOf(uint16 csid) {
  for (const ShellCharset &c : kCharsets)
    if (c.csid == csid) return &c;
  return nullptr;
}

bool isMultibyte(uint16 csid) { return (csid & kMultibyte) != 0; }

// ---- CHARMAPS and its tables ------------------------------------------------

using LoadTableFn = void *(*)(UINT id, INT16 fromUnicode);
using UnloadTableFn = INT16 (*)(UINT id, void *table, INT16 fromUnicode);
using VerifyListFn = INT16 (*)(INT16 count, UINT *list);

// Only a successful load is remembered: a result below 32 is an error code, and the next call
// tries again. The module is never freed here, not even when the tables are dropped.
HINSTANCE charmaps() {
  static HINSTANCE module = 0;
  if (module == 0) {
    HINSTANCE loaded = LoadLibrary("CHARMAPS.DLL");
    if (loaded >= 32) module = loaded;
  }
  return module;
}

template <typename Fn>
Fn charmapsExport(const char *name) {
  return charmaps() != 0 ? reinterpret_cast<Fn>(GetProcAddress(charmaps(), name)) : nullptr;
}

// A table read whole: code -> code, kNoCode where it has none.
using CodeMap = std::vector<uint16>;

// Every item of the table, the first that answers a code winning.
void readItems(const uint16 *w, size_t words, CodeMap *map) {
  // The table opens with four words: the item count, then the word offsets of the format nibbles,
  // the items and the mapping array.
  if (words < 4) return;
  const size_t n = w[0], formats = w[1], items = w[2], mapping = w[3];
  // Formats are packed four to a word, rounded up (5 items take 2 words), and an item is three
  // words. A table too short for its own counts leaves the map untouched.
  if (formats + (n + 3) / 4 > words || items + 3 * n > words) return;
  const auto *nibbles = reinterpret_cast<const uint8 *>(w + formats);
  for (size_t i = 0; i < n; ++i) {
    // The low nibble comes first: item 0 is the low half of byte 0, item 1 its high half.
    const int format = (nibbles[i / 2] >> (4 * (i % 2))) & 0xF;
    const uint16 a = w[items + 3 * i], b = w[items + 3 * i + 1], c = w[items + 3 * i + 2];
    // A format 2 item covers the single code a, so its second word is not used as a range end.
    const unsigned last = format == 2 ? a : b;
    // The counter is wider than 16 bits so that a range ending at 0xFFFF terminates. The size
    // check keeps an 8-bit set's codes inside its 0x100 entries.
    for (unsigned code = a; code <= last && code < map->size(); ++code) {
      uint16 value = kNoCode;
      // Format 0 shifts a range: with a = 0x80 and c = 0x400, code 0x81 gives 0x401. Format 1
      // looks each code up in the mapping array, and an index past the table's end stays kNoCode.
      if (format == 0) value = static_cast<uint16>(c + (code - a));
      else if (format == 1 && mapping + c + (code - a) < words) value = w[mapping + c + (code - a)];
      else if (format == 2) value = c;
      // An item that yields kNoCode leaves the entry open, so a later item may still fill it.
      if ((*map)[code] == kNoCode) (*map)[code] = value;
    }
  }
}

CodeMap loadMap(uint16 csid, bool fromUnicode) {
  CodeMap map(fromUnicode || isMultibyte(csid) ? 0x10000 : 0x100, kNoCode);
  auto load = charmapsExport<LoadTableFn>("_UNICODE_LOADUCS2TABLE");
  auto unload = charmapsExport<UnloadTableFn>("_UNICODE_UNLOADUCS2TABLE");
  // Without the exports the map is all kNoCode, and tablesOf keeps it: text then encodes as '?'
  // until HostOfferIntlFunctions clears the state.
  if (load == nullptr || unload == nullptr) return map;
  void *table = load(csid, fromUnicode ? 1 : 0);
  if (table == nullptr) return map;
  // The values are copied out before the unload below, so nothing points into CHARMAPS's memory
  // afterwards. The block's size in bytes is halved to give words.
  readItems(static_cast<const uint16 *>(table), GlobalSize(GlobalHandle(table)) / 2, &map);
  unload(csid, table, fromUnicode ? 1 : 0);
  return map;
}

// Both directions of a set, read when first needed.
struct SetTables {
  CodeMap fromUnicode, toUnicode;
};

struct ShellState {
  std::vector<uint16> list;
  bool listMade = false;
  // Held by pointer so that a reference from tablesOf survives the vector growing when another set
  // is loaded.
  std::vector<std::pair<uint16, std::unique_ptr<SetTables>>> tables;
};
ShellState g_state;

const SetTables &tablesOf(uint16 csid) {
  for (auto &[id, tables] : g_state.tables)
    if (id == csid) return *tables;
  auto tables = std::make_unique<SetTables>();
  tables->fromUnicode = loadMap(csid, true);
  tables->toUnicode = loadMap(csid, false);
  g_state.tables.emplace_back(csid, std::move(tables));
  return *g_state.tables.back().second;
}

// The set's bytes for a character, empty when the set lacks it.
std::string encode(uint16 csid, unicode c) {
  // NUL is never encoded, whatever the table says, so no run or buffer gets a zero byte from it;
  // encodeOrUnknown turns it into '?'.
  const uint16 code = c != 0 ? tablesOf(csid).fromUnicode[c] : kNoCode;
  if (code == kNoCode) return {};
  // Two-byte codes are written high byte first: 0x82A0 becomes 82 A0, the order MakeJavaString
  // reads back.
  if (code > 0xFF) return {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
  return std::string(1, static_cast<char>(code));
}

std::string encodeOrUnknown(uint16 csid, unicode c) {
  std::string bytes = encode(csid, c);
  return bytes.empty() ? std::string(1, kUnknown) : bytes;
}

// Whether the byte opens a two-byte code of the set: a high byte the set
// does not map by itself.
bool isLeadByte(uint16 csid, uint8 b) {
  return isMultibyte(csid) && b >= 0x80 && tablesOf(csid).toUnicode[b] == kNoCode;
}

// The length in bytes of the character at text[i] (of `length`).
int32 charBytes(uint16 csid, const char *text, int32 i, int32 length) {
  // A lead byte at the very end counts as one byte, so callers stepping by this result never pass
  // the length.
  return isLeadByte(csid, static_cast<uint8>(text[i])) && i + 1 < length ? 2 : 1;
}

const std::vector<uint16> &shellList() {
  if (!g_state.listMade) {
    std::vector<UINT> ids;
    for (const ShellCharset &c : kCharsets) ids.push_back(c.csid);
    INT16 kept = static_cast<INT16>(ids.size());
    // The check works on the array in place and returns how many ids to keep from its front. If
    // the export is missing the whole list stands; a negative result makes it empty.
    if (auto verify = charmapsExport<VerifyListFn>("_UNICODE_VERIFYCSIDLIST"))
      kept = verify(kept, ids.data());
    g_state.list.assign(ids.begin(), ids.begin() + std::max<INT16>(kept, 0));
    g_state.listMade = true;
  }
  return g_state.list;
}

// ---- Compound strings -------------------------------------------------------

struct Compound;
struct Run {
  // A bare Run pointer serves as the iterator, and this is how CompoundStrNextStr finds where the
  // runs end.
  const Compound *owner;
  uint16 csid;
  std::string bytes;
};
struct Compound {
  std::vector<Run> runs;
};

void *answerRun(const Run *run, uint16 *csid, char **text) {
  if (run == nullptr) return nullptr;
  if (csid != nullptr) *csid = run->csid;
  // The text stays the compound's own: it must not be freed by the caller and is gone after
  // CompoundStrDestroy.
  if (text != nullptr) *text = const_cast<char *>(run->bytes.c_str());
  return const_cast<Run *>(run);
}

void appendTo(Compound *compound, uint16 csid, const std::string &bytes) {
  // A new run starts only when the set changes, so neighbouring runs always differ in csid.
  if (compound->runs.empty() || compound->runs.back().csid != csid)
    compound->runs.push_back({compound, csid, std::string()});
  compound->runs.back().bytes += bytes;
}

void splitIntoRuns(Compound *compound, const unicode *text, int32 length) {
  const std::vector<uint16> &list = shellList();
  for (int32 i = 0; i < length; ++i) {
    std::string bytes;
    uint16 csid = 0;
    // The search restarts at the head of the list for each character, so text does not stay in the
    // set of the run before. If only 41 has the second of three characters and 2 has the others,
    // the runs are 2, 41, 2.
    for (uint16 candidate : list)
      if (!(bytes = encode(candidate, text[i])).empty()) {
        csid = candidate;
        break;
      }
    if (bytes.empty()) {
      bytes = kUnknown;
      csid = !compound->runs.empty() ? compound->runs.back().csid : list.empty() ? kWestern : list.front();
    }
    appendTo(compound, csid, bytes);
  }
}

// ---- The fifteen functions ------------------------------------------------------

const char *GetJavaFaceName(uint16 csid, int16 family) {
  const ShellCharset *set = charsetOf(csid);
  if (set != nullptr && set->face != nullptr) return set->face;
  // A family outside the table gets the first face. An unknown csid also ends here, treated like
  // an 8-bit set.
  return family >= 0 && family < static_cast<int16>(std::size(kFamilyFaces)) ? kFamilyFaces[family] : kFamilyFaces[0];
}

int16 GetJavaCharset(uint16 csid, int16 family) {
  const ShellCharset *set = charsetOf(csid);
  if (set == nullptr) return ANSI_CHARSET;
  // Limited to the 8-bit sets because a multibyte set uses its one face for every family, the
  // symbol one included.
  if (!isMultibyte(csid) && family == kSymbolFamily) return SYMBOL_CHARSET;
  return set->windowsCharset;
}

const uint16 *GetUnicodeCsidList(int16 *count) {
  const std::vector<uint16> &list = shellList();
  if (count != nullptr) *count = static_cast<int16>(list.size());
  // The pointer is into the shared list and goes stale when HostOfferIntlFunctions clears it.
  return list.empty() ? nullptr : list.data();
}

int16 UnicodeLen(const unicode *text) {
  // Stops at 32767 so that the int16 result cannot turn negative.
  int32 n = 0;
  while (text != nullptr && n < kLongestText && text[n] != 0) ++n;
  return static_cast<int16>(n);
}

void *CompoundStrFromUnicode(const unicode *text, int16 length) {
  auto *compound = new Compound;
  // Null text still gives a compound, with no runs, which the caller must destroy like any other.
  if (text != nullptr) splitIntoRuns(compound, text, length);
  return compound;
}

void CompoundStrDestroy(void *handle) { delete static_cast<Compound *>(handle); }

void *CompoundStrFirstStr(void *handle, uint16 *csid, char **text) {
  const auto *compound = static_cast<const Compound *>(handle);
  return compound != nullptr && !compound->runs.empty() ? answerRun(&compound->runs.front(), csid, text) : nullptr;
}

void *CompoundStrNextStr(void *iterator, uint16 *csid, char **text) {
  const auto *run = static_cast<const Run *>(iterator);
  // The last run is recognised by address, so the owner must be the compound that really holds
  // this run.
  if (run == nullptr || run == &run->owner->runs.back()) return nullptr;
  return answerRun(run + 1, csid, text);
}

void *CompoundStrClone(void *handle) {
  if (handle == nullptr) return nullptr;
  auto *copy = new Compound(*static_cast<const Compound *>(handle));
  // The copied runs still name the source as owner. Left so, CompoundStrNextStr would compare
  // against the source's last run and step past the end of the copy.
  for (Run &run : copy->runs) run.owner = copy;
  return copy;
}

uint16 DefaultWinCharsetId(int16) { return kWestern; }

int16 TextByteCountToCharLen(uint16 csid, const char *text, int16 bytes) {
  int32 chars = 0;
  // In a multibyte set where 82 is a lead byte, the bytes 82 A0 41 count as two characters.
  for (int32 i = 0; text != nullptr && i < bytes; i += charBytes(csid, text, i, bytes)) ++chars;
  return static_cast<int16>(chars);
}

int16 TextCharLenToByteCount(uint16 csid, const char *text, int16 chars) {
  int32 i = 0;
  const int32 length = text != nullptr ? static_cast<int32>(std::strlen(text)) : 0;
  // Asking for more characters than the text has stops at its NUL, giving the whole length.
  for (int32 n = 0; n < chars && i < length; ++n) i += charBytes(csid, text, i, length);
  return static_cast<int16>(std::min(i, kLongestText));
}

int16 UnicodeToStrLen(uint16 csid, const unicode *text, int16 length) {
  int32 bytes = 0;
  // Measures with the same encoding UnicodeToStr writes, without the terminator: below the cap, a
  // buffer one byte larger holds everything.
  for (int32 i = 0; text != nullptr && i < length; ++i) bytes += static_cast<int32>(encodeOrUnknown(csid, text[i]).size());
  return static_cast<int16>(std::min(bytes, kLongestText));
}

char *UnicodeToStr(uint16 csid, const unicode *text, int16 length, char *buffer, int16 size) {
  if (buffer == nullptr || size <= 0) return buffer;
  int32 used = 0;
  for (int32 i = 0; text != nullptr && i < length; ++i) {
    const std::string bytes = encodeOrUnknown(csid, text[i]);
    // Keeps a byte for the terminator and never splits a character: with size 4 and two-byte
    // characters, the first fits (2 <= 3), the second would reach 4, and the loop ends.
    if (used + static_cast<int32>(bytes.size()) > size - 1) break;
    std::copy(bytes.begin(), bytes.end(), buffer + used);
    used += static_cast<int32>(bytes.size());
  }
  buffer[used] = '\0';
  return buffer;
}

Hjava_lang_String *MakeJavaString(uint16 csid, const char *text, int16 length) {
  std::vector<unicode> chars;
  const CodeMap &toUnicode = tablesOf(csid).toUnicode;
  for (int32 i = 0; text != nullptr && i < length;) {
    const int32 n = charBytes(csid, text, i, length);
    // A pair forms its code high byte first, 82 A0 giving 0x82A0. In an 8-bit set n is always 1,
    // so the code stays within the 0x100 entries of that map.
    const unsigned code = n == 2 ? static_cast<uint8>(text[i]) << 8 | static_cast<uint8>(text[i + 1])
                                 : static_cast<uint8>(text[i]);
    chars.push_back(toUnicode[code]);
    i += n;
  }
  return makeJavaStringOfChars(chars.data(), static_cast<int32>(chars.size()));
}

// The program's exports, by their C names (the toolkit's names without
// the leading underscore), each checked against its row's type.
const W16Export kExports[] = {
#define INTL_FUNCTION(slot, name, result, parameters) {name + 1, reinterpret_cast<FARPROC>(static_cast<slot##Fn>(&slot))},
#include "awtintl.tbl"
#undef INTL_FUNCTION
    {nullptr, nullptr}};

}  // namespace

void HostOfferIntlFunctions(bool on) {
  // References from tablesOf and the pointer from GetUnicodeCsidList end here. Compounds already
  // made hold their own bytes and stay usable.
  g_state.list.clear();
  g_state.listMade = false;
  g_state.tables.clear();
  w16_SetProgramExports(on ? kExports : nullptr);
}
