// jcresource.cpp: resources of the system class path (see
// io/jcresource.h).
#include "io/jcresource.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "basert16/prfile.h"
#include "basert16/prhost.h"
#include "jvalloc.h"
#include "sys/jvbinclass.h"
#include "beanvm16/jvcallin.h"
#include "beanvm16/jvexcept.h"
#include "link/jvfind.h"
#include "jvhooks.h"
#include "interp/jvinterp.h"
#include "link/jvlink.h"
#include "sys/jvpath.h"
#include "classes/jcshared.h"
#include "win16/dosfile.h"

namespace {

// Every path, name and URL is built in a buffer of this many bytes.
constexpr size_t kBufferSize = 260;
constexpr uint32 kStored = 0;
constexpr uint32 kDeflated = 8;
// Deflate never expands its input by more than this factor (plus a block).
constexpr uint64 kMostInflation = 1032;
constexpr uint64 kInflationSlack = 64;

// The name as given, or false when it does not fit or could reach outside
// its entry: "..", a leading separator or a drive.
bool acceptedName(Hjava_lang_String *string, std::string *name) {
  if (string == nullptr) return false;
  *name = jc::Utf8Of(string);
  if (name->empty() || name->size() >= kBufferSize) return false;
  const char first = (*name)[0];
  if (first == '/' || first == '\\') return false;
  if (name->size() >= 2 && std::isalpha(static_cast<unsigned char>(first)) && (*name)[1] == ':') return false;
  return name->find("..") == std::string::npos;
}

// The directory entry's normalised path of the name, or false when it
// does not fit.
bool directoryPath(const cpe_t *entry, const std::string &name, std::string *path) {
  std::string joined = std::string(entry->path) + '\\' + name;
  if (joined.size() >= kBufferSize) return false;
  joined.resize(std::strlen(sysNativePath(joined.data())));
  *path = joined;
  return true;
}

bool fileOpens(const std::string &path) {
  const intn fd = PR_OpenFile(path.c_str(), DOS_O_RDONLY | DOS_O_BINARY, 0);
  if (fd < 0) return false;
  PR_CLOSE(fd);
  return true;
}

bool openArchive(cpe_t *entry) {
  EnterClassLoadingLocks();
  const bool open = OpenClassPathArchive(entry) != 0;
  ExitClassLoadingLocks();
  return open;
}

const zip_entry *findMember(const zip_t *zip, const char *name) {
  const zip_entry *first = zip->entries, *last = zip->entries + zip->nel;
  const zip_entry *found = std::lower_bound(
      first, last, name, [](const zip_entry &e, const char *key) { return std::strcmp(e.name, key) < 0; });
  return found != last && std::strcmp(found->name, name) == 0 ? found : nullptr;
}

// Whether the central directory's size is one its compressed size can
// give, so that reading the member never asks for more than that.
bool sizeTrusted(const zip_entry *member) {
  if (member->size > static_cast<uint32>(INT32_MAX)) return false;
  if (member->method == kStored) return member->size == member->csize;
  if (member->method == kDeflated)
    return member->size <= kMostInflation * member->csize + kInflationSlack;
  return true;
}

HObject *fileStream(const std::string &path) {
  ExecEnv *ee = EE();
  ClassHandle *security = FindClass(ee, "java/lang/SecurityException", PR_TRUE);
  if (security == nullptr) return nullptr;
  Hjava_lang_String *text = makeJavaStringUTF(path.c_str());
  if (text == nullptr) return nullptr;
  HObject *stream = execute_java_constructor(ee, "java/io/FileInputStream", nullptr, "(Ljava/lang/String;)", text);
  if (exceptionOccurred(ee) && is_instance_of(ee->exception, security, ee)) {
    exceptionClear(ee);
    return nullptr;
  }
  return stream;
}

HObject *memberStream(cpe_t *entry, const zip_entry *member) {
  auto *bytes = static_cast<char *>(rt_malloc(std::max<uint32>(member->size, 1)));
  if (bytes == nullptr) return nullptr;
  const auto size = static_cast<int32>(member->size);
  HArray *array = zip_get(entry->zip, member->name, bytes, size) ? makeJavaByteArray(bytes, size) : nullptr;
  rt_free(bytes);
  if (array == nullptr) return nullptr;
  return execute_java_constructor(EE(), "java/io/ByteArrayInputStream", nullptr, "([B)", array);
}

// What holds the resource: the entry, and for an archive its member.
struct Found {
  cpe_t *entry = nullptr;
  const zip_entry *member = nullptr;
  std::string path;  // a directory entry's file
};

// The first entry holding the name; false for none, or when a path does
// not fit (the search ends there).
bool findResource(const std::string &name, Found *found) {
  cpe_t **entries = GetClassPathEntries();
  if (entries == nullptr) return false;
  for (cpe_t **e = entries; *e != nullptr; ++e) {
    if ((*e)->type == CPE_DIR) {
      if (!directoryPath(*e, name, &found->path)) return false;
      if (!fileOpens(found->path)) continue;
    } else if ((*e)->type == CPE_ZIP) {
      if (!openArchive(*e)) continue;
      found->member = findMember((*e)->zip, name.c_str());
      if (found->member == nullptr) continue;
    } else {
      continue;
    }
    found->entry = *e;
    return true;
  }
  return false;
}

}  // namespace

HObject *java_lang_ClassLoader_getSystemResourceAsStream0(void *, Hjava_lang_String *string) {
  std::string name;
  Found found;
  if (!acceptedName(string, &name) || !findResource(name, &found)) return nullptr;
  if (found.member == nullptr) return fileStream(found.path);
  return sizeTrusted(found.member) ? memberStream(found.entry, found.member) : nullptr;
}

Hjava_lang_String *java_lang_ClassLoader_getSystemResourceAsName0(void *, Hjava_lang_String *string) {
  std::string name;
  Found found;
  if (!acceptedName(string, &name) || !findResource(name, &found)) return nullptr;
  const bool inDirectory = found.member == nullptr;
  const std::string url = std::string(inDirectory ? "systemresource:/FILE" : "systemresource:/ZIP") +
                          (inDirectory ? found.entry->path : found.entry->zip->fn) + "/+/" + name;
  return url.size() < kBufferSize ? makeJavaStringUTF(url.c_str()) : nullptr;
}
