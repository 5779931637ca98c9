// jciofile.cpp: the natives of java.io.File (see io/jciofile.h).
#include "io/jciofile.h"

#include <string.h>

#include "basert16/prfile.h"
#include "jvalloc.h"
#include "sys/jvbinclass.h"
#include "beanvm16/jvexcept.h"
#include "link/jvlink.h"
#include "sys/jvpath.h"
#include "classes/jcshared.h"
#include "win16/dosfile.h"

namespace {

// Answers java.io.File's queries and requests by turning a path into platform text and passing it
// to the file layer. Most natives go through small helpers: pathOf fetches the text, and
// accessible, statusOf and succeeded turn a null from it into a plain failure, so the native
// returns 0 while the exception raised in pathOf is still pending. Listing a directory is the
// longer path: names are gathered in an array that grows as needed, then copied into one of exact
// length. This code keeps no state of its own between calls.
constexpr int32 kPathBuffer = 260;
constexpr intn kDirectoryMode = 0771;
constexpr int32 kFirstListRoom = 4;
constexpr int32 kMessageSize = 128;
constexpr int64 kMillisPerSecond = 1000;

// The File body as the class library lays it out: the path first.
struct FileBody {
  // Must match the first field of the Java object, since pathOf reaches it by casting the object's
  // body to this struct.
  Hjava_lang_String *path;
};

// The File's path as platform text; null with NullPointerException
// raised for a null path (or OutOfMemoryError for no room).
char *pathOf(HObject *file) {
  Hjava_lang_String *path = static_cast<FileBody *>(file->body)->path;
  return jc::RefusedAsNull(path) ? nullptr : makePlatformCString(path);
}

int32 accessible(HObject *self, intn how) {
  const char *path = pathOf(self);
  return path != nullptr && PR_AccessFile(path, how) == 0 ? 1 : 0;
}

// The status of the File's path; false when it cannot be read.
bool statusOf(HObject *self, W16Stat *status) {
  const char *path = pathOf(self);
  return path != nullptr && dos_stat(path, status) == 0;
}

// Compares the whole masked type field, so the other bits of the mode do not affect the answer. An
// unreadable status counts as neither file nor directory.
int32 hasType(HObject *self, WORD type) {
  W16Stat status;
  return statusOf(self, &status) && (status.mode & DOS_S_IFMT) == type ? 1 : 0;
}

// The member pointer picks which time is read. Seconds are widened to 64 bits before the
// multiplication: 1,000,000,000 seconds become 1,000,000,000,000 milliseconds, which 32 bits
// cannot hold.
int64 millisOf(HObject *self, LONG W16Stat::*time) {
  W16Stat status;
  return statusOf(self, &status) ? int64{status.*time} * kMillisPerSecond : 0;
}

int32 succeeded(HObject *self, INT16 (*call)(const char *)) {
  const char *path = pathOf(self);
  return path != nullptr && call(path) != -1 ? 1 : 0;
}

// A reference array of `length` slots; OutOfMemoryError with `message`.
HArray *newNames(int32 length, const char *message) {
  HArray *names = ArrayAlloc(T_CLASS, length);
  if (names == nullptr) SignalError(nullptr, "java/lang/OutOfMemoryError", message);
  return names;
}

HObject **slot(HArray *names, int32 index) { return static_cast<HObject **>(ArrayElementAddress(names, index)); }

// Copies the first `count` names into a new array of `room` slots.
HArray *regrown(HArray *names, int32 count, int32 room, const char *message) {
  HArray *bigger = newNames(room, message);
  if (bigger == nullptr) return nullptr;
  for (int32 i = 0; i < count; ++i) *slot(bigger, i) = *slot(names, i);
  return bigger;
}

}  // namespace

int32 java_io_File_exists0(HObject *self) { return accessible(self, PR_ACCESS_EXISTS); }

int32 java_io_File_canWrite0(HObject *self) { return accessible(self, PR_ACCESS_WRITE_OK); }

int32 java_io_File_canRead0(HObject *self) { return accessible(self, PR_ACCESS_READ_OK); }

int32 java_io_File_isFile0(HObject *self) { return hasType(self, DOS_S_IFREG); }

int32 java_io_File_isDirectory0(HObject *self) { return hasType(self, DOS_S_IFDIR); }

int32 java_io_File_isAbsolute(HObject *self) {
  const char *path = pathOf(self);
  return path != nullptr && sysIsAbsolute(path) ? 1 : 0;
}

int64 java_io_File_lastModified0(HObject *self) { return millisOf(self, &W16Stat::modified); }

int64 java_io_File_lastAccessed0(HObject *self) { return millisOf(self, &W16Stat::accessed); }

int64 java_io_File_lastStatusChange0(HObject *self) { return millisOf(self, &W16Stat::created); }

// An unreadable status also gives 0, so the result alone does not tell an empty file from a
// missing one.
int64 java_io_File_length0(HObject *self) {
  W16Stat status;
  return statusOf(self, &status) ? status.size : 0;
}

// The system has no links: the status is read and the answer is false.
int32 java_io_File_isLink0(HObject *self) {
  W16Stat status;
  statusOf(self, &status);
  return 0;
}

int32 java_io_File_mkdir0(HObject *self) {
  const char *path = pathOf(self);
  return path != nullptr && PR_Mkdir(path, kDirectoryMode) != -1 ? 1 : 0;
}

int32 java_io_File_renameTo0(HObject *self, HObject *destination) {
  const char *from = pathOf(self);
  // Stops before looking at the destination when this File's path failed, so that a second
  // exception is not raised over the first.
  if (from == nullptr || jc::RefusedAsNull(destination)) return 0;
  const char *to = pathOf(destination);
  return to != nullptr && PR_RenameFile(from, to) != -1 ? 1 : 0;
}

int32 java_io_File_delete0(HObject *self) { return succeeded(self, dos_unlink); }

int32 java_io_File_rmdir0(HObject *self) { return succeeded(self, dos_rmdir); }

HArray *java_io_File_list0(HObject *self) {
  const char *path = pathOf(self);
  if (path == nullptr) return nullptr;
  PRDir *dir = PR_OpenDirectory(path);
  if (dir == nullptr) return nullptr;
  char message[kMessageSize];
  javaString2UTF(static_cast<FileBody *>(self->body)->path, message, sizeof message);
  HArray *names = newNames(kFirstListRoom, path);
  int32 count = 0;
  while (names != nullptr) {
    PRDirEntry *entry = PR_ReadDirectory(dir, PR_SKIP_DOT | PR_SKIP_DOT_DOT);
    if (entry == nullptr) break;
    // The room doubles only when an entry arrives and the array is full: the fifth name moves 4
    // slots to 8, the ninth 8 to 16.
    if (count == ArrayLength(names)) names = regrown(names, count, 2 * count, message);
    if (names == nullptr) break;
    Hjava_lang_String *name =
        makeJavaStringFromPlatformCString(entry->name, static_cast<uint16>(strlen(entry->name)));
    // A failed string clears names instead of returning, so control still reaches the closing of
    // the directory below.
    if (name == nullptr) names = nullptr;
    else *slot(names, count++) = name;
  }
  // Trims the spare slots, since Java code sees the array's length: 5 names held in 8 slots come
  // back as 5. An empty directory gives an array of length 0, unlike the null of a failure.
  HArray *exact = names != nullptr ? regrown(names, count, count, message) : nullptr;
  if (exact != nullptr) *ArrayElementClassSlot(exact) = classJavaLangString;
  PR_CloseDirectory(dir);
  return exact;
}

Hjava_lang_String *java_io_File_canonPath(HObject *, Hjava_lang_String *path) {
  if (jc::RefusedAsNull(path)) return nullptr;
  char *text = makePlatformCString(path);
  if (text == nullptr) return nullptr;
  char canonical[kPathBuffer];
  if (sysCanonicalPath(sysNativePath(text), canonical, sizeof canonical) != 0) {
    SignalError(nullptr, "java/io/IOException", "bad path error");
    return nullptr;
  }
  // The length fits in 16 bits because the text lies in a buffer of 260 bytes.
  return makeJavaStringFromPlatformCString(canonical, static_cast<uint16>(strlen(canonical)));
}
