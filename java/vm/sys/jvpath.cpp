// jvpath.cpp: the class path, its entries and Windows paths (see
// sys/jvpath.h).

#include "sys/jvpath.h"

#include <cctype>
#include <cstring>
#include <string>

#include "basert16/prhost.h"
#include "basert16/prprf.h"
#include "jvhooks.h"
#include "win16/dosfile.h"

namespace {

constexpr const char kDefaultClassPath[] = ".;classes";
constexpr int32 kMaxPath = 260;

// The archives of the product's own Java classes.
constexpr const char *kSystemArchives[] = {
    "basis40.jar", "orbit10.jar", "vexa40.jar",   "kelp40.jar",   "wicker11.jar", "tracer10.jar",
    "plume10.jar", "plumev10.jar", "tundra10.jar", "halyard.zip", "quirt.zip",
};

char *g_classPath = nullptr;
// The entry list and the copy of the class path its paths point into.
cpe_t **g_entries = nullptr;
char *g_entryText = nullptr;

bool endsWithIgnoringCase(const char *name, const char *suffix) {
  size_t length = std::strlen(name), suffixLength = std::strlen(suffix);
  if (length < suffixLength) return false;
  const char *tail = name + length - suffixLength;
  for (size_t i = 0; i < suffixLength; ++i)
    if (std::tolower(static_cast<unsigned char>(tail[i])) !=
        std::tolower(static_cast<unsigned char>(suffix[i])))
      return false;
  return true;
}

// The entry of one class path element, or null when the element names a
// regular file that is not an archive (*dropped set) or memory ran out.
cpe_t *makeEntry(char *element, bool *dropped) {
  *dropped = false;
  W16Stat status;
  bool regular = dos_stat(element, &status) == 0 && (status.mode & DOS_S_IFMT) == DOS_S_IFREG;
  int16 type = CPE_DIR;
  if (regular) {
    if (std::strlen(element) <= 4 ||
        (!endsWithIgnoringCase(element, ".jar") && !endsWithIgnoringCase(element, ".zip"))) {
      *dropped = true;
      return nullptr;
    }
    type = CPE_ZIP;
  }
  auto *entry = static_cast<cpe_t *>(rt_calloc(1, sizeof(cpe_t)));
  if (entry == nullptr) return nullptr;
  entry->type = type;
  entry->path = element;
  return entry;
}

void freeEntry(cpe_t *entry) {
  if (entry->zip != nullptr) {
    zip_close(entry->zip);
    entry->zip = nullptr;
  }
  if (entry->zig != 0) {
    if (GetSystemZig() == entry->zig) SetSystemZig(0);
    CallDestroyZigHook(entry->zig);
    entry->zig = 0;
  }
  if (entry->monitor != nullptr) {
    PR_DestroyMonitor(entry->monitor);
    entry->monitor = nullptr;
  }
  entry->zigState = ZIG_NOT_MADE;
  rt_free(entry);
}

void freeList(cpe_t **entries, char *text) {
  for (cpe_t **e = entries; *e != nullptr; ++e) freeEntry(*e);
  rt_free(entries);
  rt_free(text);
}

bool isSeparator(char c) { return c == '/' || c == '\\'; }
bool isDrive(const char *p) { return std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':'; }

// Appends `piece` to the output, failing when it and the zero would not fit.
bool append(std::string *out, const std::string &piece, int32 size) {
  if (static_cast<int32>(out->size() + piece.size()) + 1 > size) return false;
  *out += piece;
  return true;
}

}  // namespace

char *CLASSPATH(void) { return g_classPath; }

char *setCLASSPATH(char *text) {
  rt_free(g_classPath);
  g_classPath = text;
  return text;
}

char *sysAddToClassPath(const char *text) {
  if (text == nullptr) return g_classPath;
  char *joined = g_classPath != nullptr ? PR_smprintf("%s%c%s", g_classPath, ';', text) : rt_strdup(text);
  if (joined == nullptr) return g_classPath;
  return setCLASSPATH(joined);
}

cpe_t **GetClassPathEntries(void) {
  if (g_entries != nullptr) return g_entries;
  char *text = rt_strdup(g_classPath != nullptr ? g_classPath : kDefaultClassPath);
  if (text == nullptr) return nullptr;
  int32 count = 1;
  for (const char *p = text; *p != '\0'; ++p)
    if (*p == ';') ++count;
  auto **entries = static_cast<cpe_t **>(rt_calloc(static_cast<size_t>(count) + 1, sizeof(cpe_t *)));
  if (entries == nullptr) {
    rt_free(text);
    return nullptr;
  }
  int32 stored = 0;
  // An empty element stands for the current directory: a static "."
  // cannot be written over by sysNativePath, and "." needs no rewriting.
  static char currentDirectory[] = ".";
  for (char *element = text; element != nullptr;) {
    char *next = std::strchr(element, ';');
    if (next != nullptr) *next++ = '\0';
    char *path = *element == '\0' ? currentDirectory : sysNativePath(element);
    bool dropped;
    cpe_t *entry = makeEntry(path, &dropped);
    if (entry == nullptr && !dropped) {
      freeList(entries, text);
      return nullptr;
    }
    if (entry != nullptr) entries[stored++] = entry;
    element = next;
  }
  g_entries = entries;
  g_entryText = text;
  return g_entries;
}

void FreeClassPathEntries(void) {
  if (g_entries == nullptr) return;
  freeList(g_entries, g_entryText);
  g_entries = nullptr;
  g_entryText = nullptr;
}

int16 sysIsSystemZipFile(const char *name) {
  if (name == nullptr) return 0;
  for (const char *archive : kSystemArchives)
    if (endsWithIgnoringCase(name, archive)) return 1;
  return 0;
}

int16 sysIsClassLibraryArchive(const char *path) {
  if (path == nullptr) return 0;
  const char *leaf = path;
  for (const char *c = path; *c != '\0'; ++c)
    if (isSeparator(*c) || *c == ':') leaf = c + 1;
  for (const char *archive : kSystemArchives)
    if (std::strlen(leaf) == std::strlen(archive) && endsWithIgnoringCase(leaf, archive)) return 1;
  return 0;
}

char *sysNativePath(char *path) {
  const char *from = path;
  char *to = path;
  if (isSeparator(*from)) {
    while (isSeparator(*from)) ++from;
    if (!isDrive(from)) *to++ = '\\';
  }
  for (; *from != '\0'; ++from) {
    char c = isSeparator(*from) ? '\\' : *from;
    if (c == '\\' && to > path && to[-1] == '\\') continue;
    *to++ = c;
  }
  const ptrdiff_t written = to - path;
  if (written > 1 && to[-1] == '\\' && !(written == 3 && isDrive(path))) --to;
  *to = '\0';
  return path;
}

int16 sysCanonicalPath(const char *path, char *buffer, int32 size) {
  if (path == nullptr || buffer == nullptr || std::strlen(path) >= kMaxPath) return -1;
  std::string slashed(path);
  for (char &c : slashed)
    if (c == '/') c = '\\';
  char full[kMaxPath];
  if (dos_fullpath(full, slashed.c_str(), sizeof full) == nullptr) return -1;
  const char *rest = std::strchr(full, '\\');
  std::string out(full, rest != nullptr ? static_cast<size_t>(rest - full) : std::strlen(full));
  if (!out.empty()) out[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[0])));
  if (rest == nullptr || rest[1] == '\0') {
    if (!append(&out, "\\", size)) return -1;
  }
  while (rest != nullptr && rest[1] != '\0') {
    const char *name = rest + 1;
    const char *end = std::strchr(name, '\\');
    std::string upTo(full, end != nullptr ? static_cast<size_t>(end - full) : std::strlen(full));
    W16FindData found;
    if (dos_findfirst(upTo.c_str(), DOS_A_SUBDIR | DOS_A_RDONLY, &found) != 0) {
      if (!append(&out, rest, size)) return -1;
      break;
    }
    if (!append(&out, std::string("\\") + found.name, size)) return -1;
    rest = end;
  }
  std::memcpy(buffer, out.c_str(), out.size() + 1);
  return 0;
}
