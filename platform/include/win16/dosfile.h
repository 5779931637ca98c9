/*
 * dosfile.h: the DOS C library's file handles, path calls and directory
 * searches.
 *
 * DOS paths ("C:\JAVA\LIB\FOO.TXT", "lib/foo.txt", "NUL") name files in one
 * folder of the host that stands for drive C: (w16dos_SetRoot; the process's
 * working folder until one is set).  The current directory is always the
 * root.  Either slash separates; other drive letters don't exist.  Each name
 * is cut to DOS's 8.3 form (8 letters, a dot, 3 letters) and compared
 * without regard to case: an existing host entry that matches is used, a new
 * one is made in the letter case given.  Below a folder mounted with whole
 * names (w16dos_Mount) the names are the host's own instead: used whole,
 * in their letter case, never cut.  "." and ".." are resolved in the
 * path itself and a path that climbs above the root names nothing; a host
 * symbolic link on the way is refused, so nothing outside the root can be
 * reached.  A last name of "NUL" (with any extension) is the null device.
 *
 * Handles are DOS handles: 0 to 2 are the host's standard streams (binary),
 * 3 (AUX) and 4 (PRN) are null devices, and opened files take the lowest
 * free number from 5 to 254.  A handle opened without DOS_O_BINARY is in
 * text mode, as the DOS C library's default is: a read turns CR LF into LF
 * and ends at a Ctrl-Z, a write turns LF into CR LF.  A file without the
 * owner's write permission is read-only, whoever the host process runs as.
 *
 * Every open has a sharing mode (dos_sopen; dos_open opens in
 * compatibility mode) and SHARE's rules hold between the handles of this
 * process: compatibility-mode opens go together, any other mode refuses a
 * compatibility-mode open and the reverse (except that a compatibility-mode
 * open for reading of a read-only file counts as deny-write), and the deny
 * modes refuse an open whose access they deny or that denies an access
 * already open (EACCES, DOS error 32).  Regions of a file may be locked
 * (dos_locking, dos_lockregion); a locked region refuses overlapping locks
 * of any handle and the reads and writes of other handles (EACCES, DOS
 * error 33), and closing a handle releases its locks.  With SHARE not loaded
 * (w16dos_SetShareLoaded) sharing modes are ignored and the lock calls fail
 * as DOS's invalid function.  C streams (dos_fopen) stay outside these rules.
 *
 * Directory searches see the 8.3 names only (in a folder of whole names
 * too: DOS's find data holds no other), in upper case, in name order;
 * a directory other than the root begins with "." and "..".  Failures answer
 * -1 (the searches: a non-zero DOS error) with errno set to the DOS C
 * library's number (ENOENT, EACCES, EBADF, EMFILE, EEXIST, EINVAL), which is
 * the host's number too.
 */
#ifndef WIN16_DOSFILE_H
#define WIN16_DOSFILE_H

#include <stdio.h>

#include "win16/win16.h"

/* Open flags of the DOS C library. */
#define DOS_O_RDONLY 0x0000
#define DOS_O_WRONLY 0x0001
#define DOS_O_RDWR 0x0002
#define DOS_O_APPEND 0x0008
#define DOS_O_CREAT 0x0100
#define DOS_O_TRUNC 0x0200
#define DOS_O_EXCL 0x0400
#define DOS_O_TEXT 0x4000
#define DOS_O_BINARY 0x8000

/* Sharing modes of dos_sopen (DOS's own numbers). */
#define DOS_SH_COMPAT 0x00
#define DOS_SH_DENYRW 0x10
#define DOS_SH_DENYWR 0x20
#define DOS_SH_DENYRD 0x30
#define DOS_SH_DENYNO 0x40

/* dos_locking modes.  LK_LOCK would retry for ten seconds; a region this
 * process holds cannot come free meanwhile, so it fails at once. */
#define DOS_LK_UNLCK 0
#define DOS_LK_LOCK 1
#define DOS_LK_NBLCK 2
#define DOS_LK_RLCK 3
#define DOS_LK_NBRLCK 4

/* Permission and file-type bits of a mode. */
#define DOS_S_IFMT 0xF000
#define DOS_S_IFDIR 0x4000
#define DOS_S_IFCHR 0x2000
#define DOS_S_IFREG 0x8000
#define DOS_S_IREAD 0x0100
#define DOS_S_IWRITE 0x0080
#define DOS_S_IEXEC 0x0040

/* dos_access modes. */
#define DOS_F_OK 0
#define DOS_W_OK 2
#define DOS_R_OK 4

/* File attributes of a directory search. */
#define DOS_A_NORMAL 0x00
#define DOS_A_RDONLY 0x01
#define DOS_A_HIDDEN 0x02
#define DOS_A_SYSTEM 0x04
#define DOS_A_SUBDIR 0x10
#define DOS_A_ARCH 0x20

/* DOS error codes (of the searches, the lock call and OpenFile). */
#define DOS_ERROR_INVALID_FUNCTION 1
#define DOS_ERROR_FILE_NOT_FOUND 2
#define DOS_ERROR_PATH_NOT_FOUND 3
#define DOS_ERROR_TOO_MANY_OPEN_FILES 4
#define DOS_ERROR_ACCESS_DENIED 5
#define DOS_ERROR_INVALID_HANDLE 6
#define DOS_ERROR_INVALID_ACCESS 12
#define DOS_ERROR_NO_MORE_FILES 18
#define DOS_ERROR_SHARING_VIOLATION 32
#define DOS_ERROR_LOCK_VIOLATION 33
#define DOS_ERROR_FILE_EXISTS 80

/* What the status calls report (the C library's stat record; its field
 * names are macros of the host's headers, so these are spelt out). */
typedef struct W16Stat {
  INT16 drive;     /* drive number: 2 for C: */
  WORD mode;       /* file type and permission bits */
  INT16 links;
  LONG size;       /* bytes; 0 for a folder or device */
  LONG accessed;   /* seconds since 1970 */
  LONG modified;
  LONG created;
} W16Stat;

/* The find data of a directory search: DOS's 43-byte record, the name at
 * offset 30.  The reserved bytes carry the search between calls. */
typedef struct __attribute__((packed)) W16FindData {
  char reserved[21];
  BYTE attrib;
  WORD wr_time;  /* hour << 11 | minute << 5 | second / 2, local time */
  WORD wr_date;  /* (year - 1980) << 9 | month << 5 | day */
  DWORD size;
  char name[13];
} W16FindData;
static_assert(sizeof(W16FindData) == 43 && __builtin_offsetof(W16FindData, name) == 30,
              "DOS's find data: 43 bytes, the name at offset 30");

/* Handle calls.  Counts above 65534 are not possible (UINT); a read or
 * write answers the caller's bytes moved, or -1. */
WIN16_API INT16 dos_open(const char *path, UINT flags, UINT mode);
/* dos_open with a sharing mode (DOS_SH_*; another value is EINVAL). */
WIN16_API INT16 dos_sopen(const char *path, UINT flags, UINT share, UINT mode);
WIN16_API INT16 dos_close(INT16 handle);
WIN16_API LONG dos_read(INT16 handle, void *buffer, UINT count);
WIN16_API LONG dos_write(INT16 handle, const void *buffer, UINT count);
WIN16_API LONG dos_lseek(INT16 handle, LONG offset, INT16 origin);
WIN16_API INT16 dos_fstat(INT16 handle, W16Stat *status);
/* Cuts or zero-extends the file to `size` bytes (0 or -1: EACCES for a
 * handle not open for writing or a device, EINVAL for a negative size). */
WIN16_API INT16 dos_chsize(INT16 handle, LONG size);

/* The C library's _locking: locks (DOS_LK_NBLCK and the others) or unlocks
 * (DOS_LK_UNLCK) `count` bytes from the handle's position.  0, or -1 with
 * errno EACCES (the region overlaps a lock, or an unlock names no region
 * this handle locked exactly), EDEADLOCK (DOS_LK_LOCK, DOS_LK_RLCK that
 * could not lock), EBADF, or EINVAL (a bad mode, a count below 1, a device,
 * SHARE not loaded). */
WIN16_API INT16 dos_locking(INT16 handle, INT16 mode, LONG count);
/* DOS's own lock call: locks or unlocks `length` bytes at `offset` (a
 * region may lie past the end of the file).  0, or the DOS error: 1 (SHARE
 * not loaded, a length of 0, a device), 6 (a bad handle), 33 (as EACCES
 * above). */
WIN16_API UINT dos_lockregion(INT16 handle, BOOL unlock, DWORD offset, DWORD length);

/* Path calls (0 or -1).  dos_mkdir fails with EACCES on an existing name,
 * dos_rename when the new name exists; dos_unlink removes a file, never a
 * folder, a read-only file or the null device (EACCES); dos_rmdir removes
 * an empty folder, never the root, a file or a folder with entries
 * (EACCES). */
WIN16_API INT16 dos_stat(const char *path, W16Stat *status);
WIN16_API INT16 dos_access(const char *path, INT16 mode);
/* The C library's _fullpath: "C:" and every name of the path after a
 * backslash ("C:\" for the root), "." and ".." resolved, each name cut to
 * 8.3 in the letter case given; the current directory is the root.  The
 * buffer, or null (errno set) for a path DOS can't hold or a result that
 * does not fit in `size` bytes with its zero. */
WIN16_API char *dos_fullpath(char *buffer, const char *path, UINT size);
WIN16_API INT16 dos_mkdir(const char *path);
WIN16_API INT16 dos_rename(const char *oldPath, const char *newPath);
WIN16_API INT16 dos_unlink(const char *path);
WIN16_API INT16 dos_rmdir(const char *path);

/* Directory searches: a pattern of ? and * in the last name; files are
 * found always, directories only with DOS_A_SUBDIR among the attributes.
 * 0, or a DOS error code (no match: 2 or 18). */
WIN16_API UINT dos_findfirst(const char *pattern, UINT attributes, W16FindData *found);
WIN16_API UINT dos_findnext(W16FindData *found);

/* A C stream on a DOS path, as fopen opens it (null and errno on failure). */
WIN16_API FILE *dos_fopen(const char *path, const char *mode);

/* Loads or unloads SHARE (loaded at start); see the sharing rules above.
 * Unloading forgets every lock. */
WIN16_API void w16dos_SetShareLoaded(BOOL loaded);
/* Caps the files open at once (CONFIG.SYS's FILES, less DOS's own five):
 * an open beyond the cap fails with EMFILE (DOS error 4).  250, the most
 * the handle table holds, at start; larger values are taken as 250. */
WIN16_API void w16dos_SetFileLimit(UINT files);

/* The host path of the existing file or folder a DOS path names (not the
 * null device) into `buffer`, and in *cut (unless null) whether a name of
 * the path was cut to 8.3 on the way there: so a host program can tell a
 * DOS name it was given from a host name DOS would read as another.  FALSE
 * (errno ENOENT, or ERANGE when the path does not fit) otherwise. */
WIN16_API BOOL w16dos_HostPathOf(const char *path, char *buffer, UINT size, BOOL *cut);

/* Makes a host folder drive C:'s root (null: the working folder again);
 * FALSE when it is not a folder. */
WIN16_API BOOL w16dos_SetRoot(const char *hostFolder);
/* Makes the root's folder `dosName` (one 8.3 name) stand for a host folder.
 * W16DOS_MOUNT_READONLY: every call that would create, write, rename or
 * remove inside it fails with EACCES.  W16DOS_MOUNT_WHOLE_NAMES: the names
 * of a path below it are the host's own names, used whole and matched in
 * their letter case (a folder of a host program's files, where cutting a
 * name to 8.3 would name another file or none).  The folder itself can be
 * neither renamed nor removed.  A real entry of that name in the root is
 * hidden.  Several folders may be mounted under different names; mounting
 * a name again moves it.  A null host folder removes that name's folder, a
 * null name every folder.  FALSE for a name DOS can't hold or a host path
 * that is no folder. */
#define W16DOS_MOUNT_READONLY 0x1
#define W16DOS_MOUNT_WHOLE_NAMES 0x2
WIN16_API BOOL w16dos_Mount(const char *dosName, const char *hostFolder, UINT flags);
/* w16dos_Mount with W16DOS_MOUNT_READONLY alone. */
WIN16_API BOOL w16dos_MountReadOnly(const char *dosName, const char *hostFolder);

#endif
