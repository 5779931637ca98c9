/*
 * prfile.h: files, directories and the runtime's descriptor table.
 *
 * Paths are DOS paths (see win16/dosfile.h); forward slashes are turned
 * into backslashes by the calls that open, test or describe a path.
 * Directory scans return the entries in the DOS search's own order, the
 * first entry found first.
 *
 * The descriptor table has 128 entries indexed by the DOS handle number;
 * each entry reads, writes and closes through its own method table, the
 * default one working on the entry's handle.  Only descriptors 0 to 127
 * are accepted: any other number gets error code -9 and -1.  "fd-lock"
 * guards changes of the entries; reads and writes run without it.
 */
#ifndef BASERT16_PRFILE_H
#define BASERT16_PRFILE_H

#include "basert16/prtypes.h"

/* File types of PRFileInfo. */
enum { PR_FILE_FILE = 1, PR_FILE_DIRECTORY = 2, PR_FILE_OTHER = 3 };

typedef struct PRFileInfo {
  int16 type;
  int32 size;        /* bytes */
  int64 modifyTime;  /* seconds since 1970 times 1,000,000,000 */
} PRFileInfo;

/* PR_AccessFile tests. */
enum { PR_ACCESS_EXISTS = 0, PR_ACCESS_WRITE_OK = 2, PR_ACCESS_READ_OK = 3 };

/* 0 and the record filled in (unless null), or -1. */
PR_PUBLIC_API(intn) PR_GetFileInfo(const char *name, PRFileInfo *info);
/* 0 when allowed, else -1. */
PR_PUBLIC_API(intn) PR_AccessFile(const char *name, intn how);
/* The C library's results (0 or -1); the mode is not used. */
PR_PUBLIC_API(intn) PR_Mkdir(const char *name, intn mode);
PR_PUBLIC_API(intn) PR_RenameFile(const char *from, const char *to);

/* Directory scans. */
typedef struct PRDirEntry {
  char *name;  /* valid until the next read */
} PRDirEntry;

/* A search in progress: the last find's status, the current entry's name
 * (null once the search has ended) and DOS's 43-byte find data. */
typedef struct PRDirSearch {
  int16 status;
  char *current;
  char findData[43];
} PRDirSearch;

/* The handle is its own entry record (the entry comes first), so the
 * record PR_ReadDirectory returns is the handle. */
typedef struct PRDir {
  PRDirEntry entry;
  PRDirSearch *search;
} PRDir;

enum { PR_SKIP_DOT = 1, PR_SKIP_DOT_DOT = 2 };

/* Null when memory runs out or the directory has no entry at all. */
PR_PUBLIC_API(PRDir *) PR_OpenDirectory(const char *name);
/* The next entry (skipping "." and ".." as flags say), or null at the end. */
PR_PUBLIC_API(PRDirEntry *) PR_ReadDirectory(PRDir *dir, intn flags);
PR_PUBLIC_API(void) PR_CloseDirectory(PRDir *dir);

/* Bytes from the position to the end of a DOS handle's file: 1 and the
 * count, or 0 for a character device or a failing seek.  The position
 * stays where it was. */
PR_PUBLIC_API(intn) PR_Available(intn handle, int32 *count);

/* The descriptor table. */
#define PR_NUM_FDS 128
#define PR_FD_NONBLOCKING 2 /* never set by the runtime */

typedef struct PRFileDesc PRFileDesc;

typedef struct PRIOMethods {
  void (*setup)(PRFileDesc *fd);  /* called by PR_MapFileHandle when not null */
  intn (*close)(PRFileDesc *fd);
  int32 (*read)(PRFileDesc *fd, void *buffer, int32 length);    /* count or -1 */
  int32 (*write)(PRFileDesc *fd, const void *buffer, int32 length);
} PRIOMethods;

struct PRFileDesc {
  int16 number;   /* the handle number; -1 after PR_CLOSE */
  uint8 flags;
  int32 value;    /* what PR_MapFileHandle was given */
  const PRIOMethods *methods;
};

/* Opens with the DOS C library's flags and permission mode: a descriptor,
 * or -1 (the thread's error code then set to the open's result). */
PR_PUBLIC_API(intn) PR_OpenFile(const char *name, intn flags, intn mode);
/* A DOS handle as a descriptor with the default methods; -1 (the handle
 * closed) when it is outside the table. */
PR_PUBLIC_API(intn) PR_ImportFileDesc(intn handle);
/* Gives entry `number` the methods and value: the number, or -1. */
PR_PUBLIC_API(intn) PR_MapFileHandle(intn number, int32 value, const PRIOMethods *methods);

/* Through the descriptor's methods: the bytes moved (0 at the end of a
 * file), or -1 for a descriptor outside the table or not open, or when the
 * method fails.  PR_CLOSE answers the close method's result (-1 likewise)
 * and frees the entry. */
PR_PUBLIC_API(int32) PR_READ(intn fd, void *buffer, int32 length);
PR_PUBLIC_API(int32) PR_WRITE(intn fd, const void *buffer, int32 length);
PR_PUBLIC_API(intn) PR_CLOSE(intn fd);

/* Nothing to do on this system: the calls never block other threads. */
PR_PUBLIC_API(void) PR_NonBlockIO(intn fd, PRBool on);

#endif
