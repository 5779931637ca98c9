// prefsave.cpp: writing the user file from the table, and the HTML listing
// of every preference.
//
// The user file is written in text mode (each "\n" becomes CR LF) under a
// name beside the old file; only once it is complete and closed does it
// take the old file's place, so a failed save leaves the old file whole.
#include <strings.h>

#include <cctype>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "basert16/prhost.h"
#include "basert16/prprf.h"
#include "optstore/prefapi.h"
#include "prefpriv.h"
#include "win16/dosfile.h"

namespace {

const char kDefaultHeader[] = "// Corvane User Preferences\n";
const char kSecondHeader[] = "// This is a generated file!  Do not edit.\n\n";
constexpr uint32 kListingStart = 8192;

struct SaveLines {
  char **lines;       // slot i: the line of the i-th entry enumerated, or null
  bool outOfMemory;
};

struct Listing {
  char *text;
  uint32 capacity;
};

const char *headerLine() {
  return pref_state.headerLine != nullptr ? pref_state.headerLine : kDefaultHeader;
}

// Bytes a text takes in the file: a text-mode write adds a CR to each LF.
uint32 bytesOnDisk(const char *text) {
  uint32 size = 0;
  for (const char *p = text; *p != '\0'; ++p) size += *p == '\n' ? 2 : 1;
  return size;
}

uint32 headerBytes() { return bytesOnDisk(headerLine()) + bytesOnDisk(kSecondHeader); }

char *saveLine(const char *quotedName, const PrefValue &v, PrefFlags kind) {
  switch (kind) {
    case PrefKindString: {
      char *quoted = pref_QuoteString(v.stringValue);
      char *line = quoted != nullptr
                       ? PR_smprintf("user_pref(\"%s\", \"%s\");\n", quotedName, quoted)
                       : nullptr;
      rt_free(quoted);
      return line;
    }
    case PrefKindInt:
      return PR_smprintf("user_pref(\"%s\", %ld);\n", quotedName, static_cast<long>(v.intValue));
    default:
      return PR_smprintf("user_pref(\"%s\", %s);\n", quotedName, v.boolValue ? "true" : "false");
  }
}

// The error number of the C library's last failure (ENOSPC for a short
// write that set none).
int16 lastError() { return static_cast<int16>(errno != 0 ? errno : ENOSPC); }

// A path cut where its last name begins and where that name's extension
// (its first dot) begins.
struct PathParts {
  const char *base;
  const char *dot;  // null without an extension
};

PathParts pathParts(const char *fileName) {
  const char *base = fileName;
  for (const char *p = fileName; *p != '\0'; ++p)
    if (*p == '\\' || *p == '/' || *p == ':') base = p + 1;
  return {base, std::strchr(base, '.')};
}

// The extension to give a sibling: `wanted`, or `other` when the file
// already has that extension (so the sibling is never the file itself).
const char *siblingExtension(PathParts parts, const char *wanted, const char *other) {
  return parts.dot != nullptr && strcasecmp(parts.dot + 1, wanted) == 0 ? other : wanted;
}

// The file's sibling with its extension replaced, for the new file while
// it is written.
char *siblingName(const char *fileName) {
  PathParts parts = pathParts(fileName);
  const char *end = parts.dot != nullptr ? parts.dot : parts.base + std::strlen(parts.base);
  return PR_smprintf("%.*s.%s", static_cast<int>(end - fileName), fileName,
                     siblingExtension(parts, "$$$", "$$1"));
}

constexpr size_t kDosStemLength = 8;
constexpr UINT kCopyPiece = 16384;

// Copies a file byte for byte: false (and no copy left) when it cannot.
bool copyFile(const char *from, const char *to) {
  INT16 in = dos_open(from, DOS_O_RDONLY | DOS_O_BINARY, 0);
  if (in < 0) return false;
  INT16 out = dos_open(to, DOS_O_WRONLY | DOS_O_CREAT | DOS_O_TRUNC | DOS_O_BINARY,
                       DOS_S_IREAD | DOS_S_IWRITE);
  bool ok = out >= 0;
  auto *piece = ok ? static_cast<char *>(rt_malloc(kCopyPiece)) : nullptr;
  ok = piece != nullptr;
  for (LONG n; ok && (n = dos_read(in, piece, kCopyPiece)) != 0;)
    ok = n > 0 && dos_write(out, piece, static_cast<UINT>(n)) == n;
  rt_free(piece);
  dos_close(in);
  if (out >= 0 && dos_close(out) != 0) ok = false;
  if (!ok && out >= 0) dos_unlink(to);
  return ok;
}

// The line of a preference (a string with a text), or null: *result is
// then -1 when the name or value is too long to be read back from a file,
// or -5 when memory ran out.
char *saveableLine(const char *name, PrefValue value, PrefFlags kind, PrefResult *result) {
  *result = PrefFailed;
  if (std::strlen(name) > kPrefMaxTextLength) return nullptr;
  if (kind == PrefKindString && std::strlen(value.stringValue) > kPrefMaxTextLength) return nullptr;
  char *quotedName = pref_QuoteString(name);
  char *line = quotedName != nullptr ? saveLine(quotedName, value, kind) : nullptr;
  rt_free(quotedName);
  *result = line != nullptr ? PrefOK : PrefOutOfMemory;
  if (line != nullptr && headerBytes() + bytesOnDisk(line) > kPrefMaxFileSize) {
    rt_free(line);
    line = nullptr;
    *result = PrefFailed;
  }
  return line;
}

// Writes the header and the lines to a new file: 0 or an error number.
int16 writeFile(const char *fileName, char **lines, uint16 count) {
  errno = 0;
  INT16 handle = dos_open(fileName, DOS_O_WRONLY | DOS_O_CREAT | DOS_O_TRUNC,
                          DOS_S_IREAD | DOS_S_IWRITE);
  if (handle < 0) return lastError();
  bool ok = true;
  // A line may pass what one write's 16-bit count carries.
  auto put = [&](const char *text) {
    constexpr size_t kPiece = 32768;
    for (size_t left = std::strlen(text); ok && left > 0;) {
      UINT length = static_cast<UINT>(std::min(kPiece, left));
      ok = dos_write(handle, text, length) == static_cast<LONG>(length);
      text += length;
      left -= length;
    }
  };
  put(headerLine());
  put(kSecondHeader);
  for (uint16 i = 0; i < count; ++i)
    if (lines[i] != nullptr) put(lines[i]);
  int16 error = ok ? 0 : lastError();
  if (dos_close(handle) != 0 && error == 0) error = lastError();
  return error;
}

// The new file takes the old one's place: 0 or an error number.  When the
// old file cannot go, the new one goes instead; when only the rename fails,
// the new file stays beside, the one complete copy.
int16 replaceFile(const char *written, const char *fileName) {
  errno = 0;
  if (dos_access(fileName, DOS_F_OK) == 0 && dos_unlink(fileName) != 0) {
    int16 error = lastError();
    dos_unlink(written);
    return error;
  }
  return dos_rename(written, fileName) == 0 ? 0 : lastError();
}

// Whether the file of these lines stays within what the store reads.
bool fileFits(char **lines, uint16 count) {
  uint32 size = headerBytes();
  for (uint16 i = 0; i < count; ++i)
    if (lines[i] != nullptr) size += bytesOnDisk(lines[i]);
  return size <= kPrefMaxFileSize;
}

int16 saveLines(const char *fileName, char **lines, uint16 count) {
  // A file the store could not read back is not written.
  if (!fileFits(lines, count)) return EFBIG;
  // A file the user made read-only is refused, as an open for writing would.
  if (dos_access(fileName, DOS_F_OK) == 0 && dos_access(fileName, DOS_W_OK) != 0)
    return lastError();
  char *written = siblingName(fileName);
  if (written == nullptr) return PrefOutOfMemory;
  int16 error = writeFile(written, lines, count);
  if (error == 0) error = replaceFile(written, fileName);
  else dos_unlink(written);
  rt_free(written);
  return error;
}

const char *listingColour(const PrefEntry *e) {
  if (e->flags & PrefLocked) return "red";
  if (e->flags & PrefSetByConfig) return "black";
  return "green";
}

// The listing line of one preference, names and texts escaped for HTML.
char *listingLine(const char *name, const PrefEntry *e) {
  char *escapedName = pref_EscapeHTML(name);
  if (escapedName == nullptr) return nullptr;
  bool user = pref_UserValueDiffers(e) && !(e->flags & PrefLocked);
  const PrefValue &v = user ? e->userValue : e->defaultValue;
  char *start = user ? PR_smprintf("<font color=\"blue\">%s = ", escapedName)
                     : PR_smprintf("<font color=\"%s\">%s = ", listingColour(e), escapedName);
  rt_free(escapedName);
  if (start == nullptr) return nullptr;
  char *line = nullptr;
  switch (pref_Kind(e)) {
    case PrefKindString:
      if (char *text = pref_EscapeHTML(v.stringValue != nullptr ? v.stringValue : "")) {
        line = PR_smprintf("%s %s</font><br>", start, text);
        rt_free(text);
      }
      break;
    case PrefKindInt:
      line = PR_smprintf("%s %ld</font><br>", start, static_cast<long>(v.intValue));
      break;
    default:
      line = PR_smprintf("%s %s</font><br>", start, v.boolValue ? "true" : "false");
      break;
  }
  rt_free(start);
  return line;
}

// Makes room for `more` bytes and the NUL, tripling the capacity; false
// when the text cannot grow.
bool growListing(Listing *r, size_t more) {
  size_t needed = std::strlen(r->text) + more + 1;
  size_t capacity = r->capacity;
  while (needed > capacity) capacity *= 3;
  if (capacity == r->capacity) return true;
  if (capacity > UINT32_MAX) return false;
  char *grown = static_cast<char *>(rt_realloc(r->text, capacity));
  if (grown == nullptr) return false;
  r->text = grown;
  r->capacity = static_cast<uint32>(capacity);
  return true;
}

}  // namespace

char *pref_BackupName(const char *fileName) {
  PathParts parts = pathParts(fileName);
  size_t stem = (parts.dot != nullptr ? parts.dot : parts.base + std::strlen(parts.base)) -
                parts.base;
  char *name = PR_smprintf("%.*s%.*s.%s", static_cast<int>(parts.base - fileName), fileName,
                           static_cast<int>(stem < kDosStemLength ? stem : kDosStemLength),
                           parts.base, siblingExtension(parts, "BAK", "BA1"));
  if (name == nullptr) return nullptr;
  for (char *p = name + (parts.base - fileName); *p != '\0'; ++p)
    *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
  return name;
}

PrefResult pref_CheckSaveable(const char *name, PrefValue value, PrefFlags kind) {
  if (kind == PrefKindString && value.stringValue == nullptr) return PrefOK;  // saved as no line
  PrefResult result;
  rt_free(saveableLine(name, value, kind, &result));
  return result;
}

PRBool pref_KeepBackup(const char *fileName, const char *backup) {
  if (copyFile(fileName, backup)) return PR_TRUE;
  // A file that cannot be read (or a disk without room for a copy): the
  // file itself becomes the backup.
  if (dos_access(backup, DOS_F_OK) == 0) dos_unlink(backup);
  return dos_rename(fileName, backup) == 0 ? PR_TRUE : PR_FALSE;
}

intn pref_savePref(PRHashEntry *entry, intn index, void *record) {
  auto *r = static_cast<SaveLines *>(record);
  auto *e = static_cast<const PrefEntry *>(entry->value);
  const PrefValue *v;
  if (pref_UserValueDiffers(e)) v = &e->userValue;
  else if (e->flags & PrefLocked) v = &e->defaultValue;
  else return HT_ENUMERATE_NEXT;
  PrefFlags kind = pref_Kind(e);
  if (kind == PrefKindString && v->stringValue == nullptr) return HT_ENUMERATE_NEXT;
  const char *name = static_cast<const char *>(entry->key);
  // A value no file could carry (a locked one; user values are refused
  // when set) is left out rather than make the whole file unreadable.
  PrefResult result;
  r->lines[index] = saveableLine(name, *v, kind, &result);
  if (result == PrefOutOfMemory) r->outOfMemory = true;
  return HT_ENUMERATE_NEXT;
}

int pref_CompareStrings(const void *a, const void *b) {
  const char *x = *static_cast<char *const *>(a);
  const char *y = *static_cast<char *const *>(b);
  if (x == nullptr || y == nullptr) return x == y ? 0 : x == nullptr ? -1 : 1;
  return std::strcmp(x, y);
}

int16 PREF_SavePrefFile(void) {
  if (pref_state.table == nullptr) return PrefNotStarted;
  return PREF_SavePrefFileAs(pref_state.userFileName);
}

int16 PREF_SavePrefFileAs(const char *fileName) {
  if (pref_state.table == nullptr) return PrefNotStarted;
  uint16 count = pref_state.table->nentries;
  auto **lines = static_cast<char **>(rt_calloc(count != 0 ? count : 1, sizeof(char *)));
  if (lines == nullptr) return PrefOutOfMemory;
  int16 result = PrefOK;
  if (fileName != nullptr) {
    SaveLines record = {lines, false};
    PR_HashTableEnumerateEntries(pref_state.table, pref_savePref, &record);
    std::qsort(lines, count, sizeof(char *), pref_CompareStrings);
    result = record.outOfMemory ? PrefOutOfMemory : saveLines(fileName, lines, count);
  }
  for (uint16 i = 0; i < count; ++i) rt_free(lines[i]);
  rt_free(lines);
  return result;
}

intn pref_printDebugInfo(PRHashEntry *entry, intn, void *record) {
  auto *r = static_cast<Listing *>(record);
  char *line = listingLine(static_cast<const char *>(entry->key),
                           static_cast<const PrefEntry *>(entry->value));
  if (line == nullptr || !growListing(r, std::strlen(line))) {
    rt_free(line);
    rt_free(r->text);
    r->text = nullptr;
    return HT_ENUMERATE_STOP;
  }
  std::strcat(r->text, line);
  rt_free(line);
  return HT_ENUMERATE_NEXT;
}

char *PREF_AboutConfig(void) {
  auto *text = static_cast<char *>(rt_malloc(kListingStart));
  if (text == nullptr) return nullptr;
  std::strcpy(text, "<HTML>");
  Listing record = {text, kListingStart};
  if (pref_state.table != nullptr)
    PR_HashTableEnumerateEntries(pref_state.table, pref_printDebugInfo, &record);
  return record.text;
}
