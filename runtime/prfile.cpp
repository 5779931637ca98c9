// prfile.cpp: file information, access, directories and the descriptor
// table with its default methods.
#include "basert16/prfile.h"

#include <cstring>

#include "basert16/prmon.h"
#include "prkernel.h"
#include "win16/dosfile.h"
#include "printernal.h"

using namespace prk;

// Offers file information, directory listing and descriptor I/O on top of the DOS file calls. A
// descriptor is an index into this table, and for an opened file that index is the DOS handle
// itself. PR_READ, PR_WRITE and PR_CLOSE find the entry and call through its methods, so
// PR_MapFileHandle can give a number other behaviour. The table is filled on first use, and later
// setEntry calls are made under g_fdLock.
PRFileDesc _pr_fd_table[PR_NUM_FDS];

namespace {

constexpr size_t kPathSize = 260;
constexpr int64 kNanosPerSecond = 1000000000;
constexpr UINT kDirectoryAttributes = DOS_A_RDONLY | DOS_A_SUBDIR;
constexpr int16 kBadDescriptor = -9;
constexpr int32 kLargestStep = 0xFFFE;  // the most one DOS read or write moves

// findData() casts the raw array to W16FindData, so with differing sizes the DOS calls could write
// beyond it.
static_assert(sizeof(W16FindData) == sizeof(PRDirSearch::findData), "DOS find data is 43 bytes");

// Also tells whether the table has been set up: _PR_InitFileDescriptors returns at once when this
// is non-null.
PRMonitor *g_fdLock = nullptr;
PRMonitor *g_asyncInput = nullptr;
PRMonitor *g_asyncOutput = nullptr;

void turnSlashes(char *p) {
  for (; *p != '\0'; ++p)
    if (*p == '/') *p = '\\';
}

// The 260-byte copy (longer names cut) of the information and access calls.
void pathCopy(const char *name, char copy[kPathSize]) {
  // strncpy writes no terminator when the name fills the space, hence the explicit one below. A
  // 300-character name is cut to 259.
  std::strncpy(copy, name, kPathSize - 1);
  copy[kPathSize - 1] = '\0';
  turnSlashes(copy);
}

W16FindData *findData(PRDirSearch *s) { return reinterpret_cast<W16FindData *>(s->findData); }

// --- default methods: they work on the entry's DOS handle ---

bool badEntry(const PRFileDesc *fd) {
  // A number of -1 marks a closed entry, so the default methods refuse it here instead of passing
  // it to DOS.
  if (fd != nullptr && fd->number >= 0) return false;
  PR_SetError(kBadDescriptor);
  return true;
}

intn defaultClose(PRFileDesc *fd) {
  if (badEntry(fd)) return -1;
  intn result = dos_close(fd->number);
  // Cleared even when the close failed, so the handle is not used again through this entry.
  fd->number = -1;
  PR_SetError(result);
  return result;
}

int32 defaultRead(PRFileDesc *fd, void *buffer, int32 length) {
  if (badEntry(fd)) return -1;
  // A negative length becomes 0 and 100000 becomes 65534. A long read may thus return less than
  // was asked for, and the caller has to repeat it.
  int32 count = length < 0 ? 0 : length > kLargestStep ? kLargestStep : length;
  return dos_read(fd->number, buffer, static_cast<UINT>(count));
}

bool exceptionPending() {
  PRThread *me = PR_CurrentThread();
  return me != nullptr && PR_PendingException(me) != 0;
}

// Writes the whole length step by step.  A step that fails, or moves no
// byte, ends the write with -1; a pending exception ends it early with the
// count written so far.
int32 defaultWrite(PRFileDesc *fd, const void *buffer, int32 length) {
  if (badEntry(fd)) return -1;
  if (length <= 0) return 0;
  auto *bytes = static_cast<const char *>(buffer);
  int32 done = 0;
  while (done < length) {
    // Tested before each step, so an exception raised during a long write takes effect at the next
    // step, not in the middle of one.
    if (exceptionPending()) return done;
    int32 rest = length - done;
    // A write of 150000 bytes goes out as 65534, 65534 and 18932, or in more steps if DOS takes
    // less than it is offered.
    int32 step = dos_write(fd->number, bytes + done, static_cast<UINT>(rest > kLargestStep ? kLargestStep : rest));
    if (step <= 0) return -1;
    done += step;
  }
  return done;
}

const PRIOMethods kDefaultMethods = {nullptr, defaultClose, defaultRead, defaultWrite};

bool inTable(intn number) { return number >= 0 && number < PR_NUM_FDS; }

void setEntry(intn number, int16 handle, int32 value, const PRIOMethods *methods) {
  PRFileDesc &e = _pr_fd_table[number];
  e.flags = 0;
  e.number = handle;
  e.value = value;
  e.methods = methods;
}

PRFileDesc *entryOf(intn fd) {
  _PR_InitFileDescriptors();
  if (inTable(fd)) return &_pr_fd_table[fd];
  PR_SetError(kBadDescriptor);
  return nullptr;
}

}  // namespace

intn PR_GetFileInfo(const char *name, PRFileInfo *info) {
  if (name == nullptr) return -1;
  char path[kPathSize];
  pathCopy(name, path);
  W16Stat st;
  if (dos_stat(path, &st) != 0) return -1;
  // With a null info the call just tells whether the path can be looked up.
  if (info != nullptr) {
    WORD type = st.mode & DOS_S_IFMT;
    info->type = type == DOS_S_IFREG ? PR_FILE_FILE : type == DOS_S_IFDIR ? PR_FILE_DIRECTORY : PR_FILE_OTHER;
    info->size = st.size;
    // Widened before multiplying, since a present-day time in nanoseconds is far beyond 32 bits.
    info->modifyTime = static_cast<int64>(st.modified) * kNanosPerSecond;
  }
  return 0;
}

intn PR_AccessFile(const char *name, intn how) {
  if (name == nullptr) return -1;
  char path[kPathSize];
  pathCopy(name, path);
  // Values of how other than the write and read ones fall back to a test that the file exists.
  INT16 mode = how == PR_ACCESS_WRITE_OK ? DOS_W_OK : how == PR_ACCESS_READ_OK ? DOS_R_OK : DOS_F_OK;
  return dos_access(path, mode) == 0 ? 0 : -1;
}

// The name goes to DOS as given, without the copy and slash change that the information calls
// make, and the second argument is ignored.
intn PR_Mkdir(const char *name, intn) { return name != nullptr ? dos_mkdir(name) : -1; }

intn PR_RenameFile(const char *from, const char *to) {
  return from != nullptr && to != nullptr ? dos_rename(from, to) : -1;
}

PRDir *PR_OpenDirectory(const char *name) {
  if (name == nullptr) return nullptr;
  auto *dir = static_cast<PRDir *>(allocZeroed(sizeof(PRDir)));
  if (dir == nullptr) return nullptr;
  char pattern[kPathSize];
  std::strncpy(pattern, name, kPathSize - 1);
  pattern[kPathSize - 1] = '\0';
  // The bounds leave room for the terminator, which strncat adds beyond its count. "C:/WORK" ends
  // up as "C:\WORK\*.*"; a name near the limit loses part of the suffix.
  std::strncat(pattern, "\\", kPathSize - 1 - std::strlen(pattern));
  std::strncat(pattern, "*.*", kPathSize - 1 - std::strlen(pattern));
  turnSlashes(pattern);
  auto *search = static_cast<PRDirSearch *>(allocZeroed(sizeof(PRDirSearch)));
  if (search != nullptr) search->status = static_cast<int16>(dos_findfirst(pattern, kDirectoryAttributes, findData(search)));
  if (search == nullptr || search->status != 0) {
    release(search);
    release(dir);
    return nullptr;
  }
  // Points into the search buffer, which the next dos_findnext overwrites. A name returned by
  // PR_ReadDirectory therefore lasts only until the next read or the close.
  search->current = findData(search)->name;
  dir->search = search;
  return dir;
}

PRDirEntry *PR_ReadDirectory(PRDir *dir, intn flags) {
  if (dir == nullptr || dir->search == nullptr) return nullptr;
  PRDirSearch *s = dir->search;
  // The entry PR_OpenDirectory found is returned first.
  bool first = dir->entry.name == nullptr && s->current != nullptr;
  // The first pass uses the entry already found, and `continue` clears `first`. If "." is skipped
  // on that pass, the next one therefore calls dos_findnext.
  for (;; first = false) {
    if (!first) {
      if (s->current == nullptr) return nullptr;
      s->status = static_cast<int16>(dos_findnext(findData(s)));
      if (s->status != 0) {
        // Marks the end of the listing, so further calls return null without asking DOS again.
        s->current = nullptr;
        return nullptr;
      }
      s->current = findData(s)->name;
    }
    if ((flags & PR_SKIP_DOT) && std::strcmp(s->current, ".") == 0) continue;
    if ((flags & PR_SKIP_DOT_DOT) && std::strcmp(s->current, "..") == 0) continue;
    dir->entry.name = s->current;
    return &dir->entry;
  }
}

void PR_CloseDirectory(PRDir *dir) {
  if (dir == nullptr) return;
  release(dir->search);
  release(dir);
}

// Returns 1 for success and 0 for failure, unlike the calls here that return 0 or -1. The count is
// the distance to the end: at position 100 of a 1000-byte file it is 900. Character devices are
// refused, and the handle goes straight to DOS, not through the table.
intn PR_Available(intn handle, int32 *count) {
  W16Stat st;
  if (dos_fstat(handle, &st) != 0 || (st.mode & DOS_S_IFMT) == DOS_S_IFCHR) return 0;
  LONG current = dos_lseek(handle, 0, SEEK_CUR);
  if (current < 0) return 0;
  LONG end = dos_lseek(handle, 0, SEEK_END);
  // The old position is restored before the count is reported; without this the next read would
  // start at the end of the file.
  if (end < 0 || dos_lseek(handle, current, SEEK_SET) < 0) return 0;
  if (count != nullptr) *count = end - current;
  return 1;
}

void _PR_InitFileDescriptors(void) {
  if (g_fdLock != nullptr) return;
  g_asyncInput = PR_NewNamedMonitor("async-input");
  g_asyncOutput = PR_NewNamedMonitor("async-output");
  g_fdLock = PR_NewNamedMonitor("fd-lock");
  // Each entry starts out with its own index as handle, so handles that were open before, such as
  // standard input and output, work without PR_OpenFile.
  for (intn i = 0; i < PR_NUM_FDS; ++i) setEntry(i, i, 0, &kDefaultMethods);
}

intn PR_OpenFile(const char *name, intn flags, intn mode) {
  _PR_InitFileDescriptors();
  if (name == nullptr) return -1;
  // The slashes are changed in place, which needs a copy because the caller's string is const.
  char *path = rt_strdup(name);
  if (path == nullptr) return -1;  // never descriptor 0, which is a live handle
  turnSlashes(path);
  INT16 handle = dos_open(path, static_cast<UINT>(flags), static_cast<UINT>(mode));
  release(path);
  if (handle < 0) {
    PR_SetError(handle);
    return -1;
  }
  PR_EnterMonitor(g_fdLock);
  bool fits = inTable(handle);
  if (fits) setEntry(handle, handle, 0, &kDefaultMethods);
  PR_ExitMonitor(g_fdLock);
  // A handle beyond the table could not be reached through any descriptor, so it is closed rather
  // than left open.
  if (!fits) {
    dos_close(handle);
    return -1;
  }
  return handle;
}

intn PR_ImportFileDesc(intn handle) {
  _PR_InitFileDescriptors();
  if (!inTable(handle)) {
    // The handle is taken over even on failure, so the caller must not close it again after
    // getting -1.
    dos_close(handle);
    return -1;
  }
  PR_EnterMonitor(g_fdLock);
  setEntry(handle, handle, 0, &kDefaultMethods);
  PR_ExitMonitor(g_fdLock);
  return handle;
}

intn PR_MapFileHandle(intn number, int32 value, const PRIOMethods *methods) {
  if (!inTable(number) || methods == nullptr) return -1;
  _PR_InitFileDescriptors();
  PR_EnterMonitor(g_fdLock);
  setEntry(number, number, value, methods);
  // Runs after the entry is filled, so setup sees the new value and may change the fields. It runs
  // under g_fdLock, which holds up other threads that open or close descriptors.
  if (methods->setup != nullptr) methods->setup(&_pr_fd_table[number]);
  PR_ExitMonitor(g_fdLock);
  return number;
}

int32 PR_READ(intn fd, void *buffer, int32 length) {
  PRFileDesc *e = entryOf(fd);
  return e != nullptr ? e->methods->read(e, buffer, length) : -1;
}

int32 PR_WRITE(intn fd, const void *buffer, int32 length) {
  PRFileDesc *e = entryOf(fd);
  return e != nullptr ? e->methods->write(e, buffer, length) : -1;
}

intn PR_CLOSE(intn fd) {
  PRFileDesc *e = entryOf(fd);
  if (e == nullptr) return -1;
  // The close method runs outside the lock. The entry is then reset to -1 and the default methods
  // whatever the result, so a mapped number loses its methods and later reads fail until it is set
  // again.
  intn result = e->methods->close(e);
  PR_EnterMonitor(g_fdLock);
  setEntry(fd, -1, 0, &kDefaultMethods);
  PR_ExitMonitor(g_fdLock);
  return result;
}

void PR_NonBlockIO(intn, PRBool) {}

intn _PR_WaitForFD(intn, PRBool) { return 0; }
