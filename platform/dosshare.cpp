// dosshare.cpp: SHARE for the DOS file layer: the sharing modes of open
// handles and the locked regions of their files.
#include "w16dos.h"
#include "win16/dosfile.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace {

// A host file, the same whatever name or folder reached it.
struct FileId {
  dev_t device;
  ino_t inode;
  bool operator==(const FileId &) const = default;
};

FileId idOf(const struct stat &st) { return {st.st_dev, st.st_ino}; }

// An open handle of a regular file, as its open asked.
struct Opening {
  INT16 handle;
  FileId file;
  UINT access;  // DOS_O_RDONLY, DOS_O_WRONLY or DOS_O_RDWR
  UINT share;   // DOS_SH_*, a read-only file's compatible read already taken as deny-write
};

// A locked region, owned by the handle that locked it.
struct Lock {
  INT16 handle;
  FileId file;
  unsigned long long start;
  unsigned long long length;  // at least 1
  bool touches(unsigned long long from, unsigned long long count) const {
    return from < start + length && start < from + count;
  }
};

bool g_shareLoaded = true;
std::vector<Opening> g_openings;
std::vector<Lock> g_locks;

bool reads(UINT access) { return access != DOS_O_WRONLY; }
bool writes(UINT access) { return access != DOS_O_RDONLY; }

bool denies(UINT share, UINT access) {
  switch (share) {
    case DOS_SH_DENYRW: return true;
    case DOS_SH_DENYWR: return writes(access);
    case DOS_SH_DENYRD: return reads(access);
    default: return false;
  }
}

// Reading a read-only file in compatibility mode is taken as deny-write,
// since nobody may write that file anyway.
UINT effectiveShare(const struct stat &st, UINT access, UINT share) {
  bool readOnly = (st.st_mode & S_IWUSR) == 0;
  return share == DOS_SH_COMPAT && access == DOS_O_RDONLY && readOnly ? DOS_SH_DENYWR : share;
}

bool together(const Opening &a, UINT access, UINT share) {
  if (a.share == DOS_SH_COMPAT || share == DOS_SH_COMPAT) return a.share == share;
  return !denies(a.share, access) && !denies(share, a.access);
}

const Opening *openingOf(INT16 handle) {
  for (const Opening &o : g_openings)
    if (o.handle == handle) return &o;
  return nullptr;
}

UINT lockRegion(const Opening &o, unsigned long long start, unsigned long long length) {
  for (const Lock &l : g_locks)
    if (l.file == o.file && l.touches(start, length)) return DOS_ERROR_LOCK_VIOLATION;
  g_locks.push_back({o.handle, o.file, start, length});
  return 0;
}

UINT unlockRegion(const Opening &o, unsigned long long start, unsigned long long length) {
  auto it = std::find_if(g_locks.begin(), g_locks.end(), [&](const Lock &l) {
    return l.handle == o.handle && l.start == start && l.length == length;
  });
  if (it == g_locks.end()) return DOS_ERROR_LOCK_VIOLATION;
  g_locks.erase(it);
  return 0;
}

// The DOS lock call on a handle that is open; a handle of a device has no
// entry in the table and no regions.
UINT lockCall(INT16 handle, bool unlock, unsigned long long start, unsigned long long length) {
  const Opening *o = openingOf(handle);
  if (!g_shareLoaded || o == nullptr || length == 0) return DOS_ERROR_INVALID_FUNCTION;
  return unlock ? unlockRegion(*o, start, length) : lockRegion(*o, start, length);
}

// A handle dos_fstat accepts is open (whatever its kind).
bool isOpen(INT16 handle) {
  W16Stat st;
  return dos_fstat(handle, &st) == 0;
}

}  // namespace

UINT w16share_Refusal(const struct stat &st, UINT access, UINT share) {
  if (!g_shareLoaded) return 0;
  share = effectiveShare(st, access, share);
  for (const Opening &o : g_openings)
    if (o.file == idOf(st) && !together(o, access, share)) return DOS_ERROR_SHARING_VIOLATION;
  return 0;
}

void w16share_Enter(INT16 handle, const struct stat &st, UINT access, UINT share) {
  if (!S_ISREG(st.st_mode)) return;
  g_openings.push_back({handle, idOf(st), access, effectiveShare(st, access, share)});
}

void w16share_Leave(INT16 handle) {
  std::erase_if(g_openings, [handle](const Opening &o) { return o.handle == handle; });
  std::erase_if(g_locks, [handle](const Lock &l) { return l.handle == handle; });
}

UINT w16share_RegionRefusal(INT16 handle, long long position, UINT count) {
  const Opening *o = openingOf(handle);
  if (o == nullptr || count == 0) return 0;
  for (const Lock &l : g_locks)
    if (l.file == o->file && l.handle != handle && l.touches(static_cast<unsigned long long>(position), count))
      return DOS_ERROR_LOCK_VIOLATION;
  return 0;
}

bool w16share_AnyLocks(void) { return !g_locks.empty(); }

UINT dos_lockregion(INT16 handle, BOOL unlock, DWORD offset, DWORD length) {
  if (!isOpen(handle)) return DOS_ERROR_INVALID_HANDLE;
  UINT error = lockCall(handle, unlock != FALSE, offset, length);
  if (error != 0) w16dos_Fail(error == DOS_ERROR_LOCK_VIOLATION ? EACCES : EINVAL, error);
  return error;
}

INT16 dos_locking(INT16 handle, INT16 mode, LONG count) {
  if (!isOpen(handle)) return -1;  // EBADF already set
  if (mode < DOS_LK_UNLCK || mode > DOS_LK_NBRLCK || count < 1) return w16dos_Fail(EINVAL, DOS_ERROR_INVALID_FUNCTION);
  LONG at = dos_lseek(handle, 0, SEEK_CUR);
  if (at < 0) return -1;
  UINT error = lockCall(handle, mode == DOS_LK_UNLCK, static_cast<unsigned long long>(at),
                        static_cast<unsigned long long>(count));
  if (error == 0) return 0;
  if (error != DOS_ERROR_LOCK_VIOLATION) return w16dos_Fail(EINVAL, error);
  bool waits = mode == DOS_LK_LOCK || mode == DOS_LK_RLCK;
  return w16dos_Fail(waits ? EDEADLOCK : EACCES, error);
}

void w16dos_SetShareLoaded(BOOL loaded) {
  g_shareLoaded = loaded != FALSE;
  if (!g_shareLoaded) g_locks.clear();
}
