/*
 * kfile.h: KERNEL's file calls: OpenFile, the _lopen family, temporary file
 * names and the Windows folders.
 *
 * Everything goes through the DOS file layer (dosfile.h), so every path
 * names a file inside drive C:'s root or nothing, and the sharing modes and
 * region locks of that layer hold between these handles and the C
 * library's.  The handles are DOS handles (HFILE), always untranslated.
 *
 * The Windows folder is C:\WINDOWS, its system folder C:\WINDOWS\SYSTEM;
 * temporary files go to C:\TEMP (made when first needed).  Paths reported
 * back are DOS's full form in upper case ("C:\TEMP\~WTF0001.TMP").
 */
#ifndef WIN16_KFILE_H
#define WIN16_KFILE_H

#include "win16/win16.h"

typedef INT16 HFILE;
#define HFILE_ERROR ((HFILE)-1)

/* OpenFile's record of the last open. */
typedef struct OFSTRUCT {
  BYTE cBytes;          /* the record's length */
  BYTE fFixedDisk;      /* nonzero: the file is on a hard disk (always) */
  UINT nErrCode;        /* the DOS error of a failed call (DOS_ERROR_*), 0 after success */
  BYTE reserved[4];
  char szPathName[128]; /* the full path of the file, kept for OF_REOPEN */
} OFSTRUCT;
static_assert(sizeof(OFSTRUCT) == 136 && __builtin_offsetof(OFSTRUCT, szPathName) == 8,
              "OpenFile's record: 136 bytes, the path at offset 8");

/* OpenFile styles: an access, a sharing mode and what to do. */
#define OF_READ 0x0000
#define OF_WRITE 0x0001
#define OF_READWRITE 0x0002
#define OF_SHARE_COMPAT 0x0000
#define OF_SHARE_EXCLUSIVE 0x0010
#define OF_SHARE_DENY_WRITE 0x0020
#define OF_SHARE_DENY_READ 0x0030
#define OF_SHARE_DENY_NONE 0x0040
#define OF_PARSE 0x0100
#define OF_DELETE 0x0200
#define OF_VERIFY 0x0400
#define OF_CANCEL 0x0800
#define OF_CREATE 0x1000
#define OF_PROMPT 0x2000
#define OF_EXIST 0x4000
#define OF_REOPEN 0x8000

/* Opens, creates, tests or deletes a file and fills the record: its full
 * path, and nErrCode (2 file not found, 3 path not found or a path DOS
 * can't hold, 4 too many open files, 5 access denied, 12 a bad access or
 * sharing mode, 32 sharing violation).  OF_REOPEN takes the path from the
 * record.  A name without a folder that is not in the root is looked for
 * in the Windows folder, then its system folder (not with OF_CREATE).
 * Answers the handle; with OF_EXIST the file is closed again and the
 * handle's number answered; OF_DELETE answers 1 (a folder or read-only
 * file is not deleted: 5); OF_PARSE only fills the record and answers 0.
 * OF_CREATE makes the file empty, and with OF_READ opens it for reading
 * and writing, as DOS's create call does.  OF_VERIFY, OF_PROMPT and
 * OF_CANCEL are ignored (there is no disk to swap).  HFILE_ERROR on
 * failure (with a null record: nothing filled). */
WIN16_API HFILE OpenFile(const char *fileName, OFSTRUCT *record, UINT style);

/* Opens an existing file with an access and sharing mode (OF_READ ...
 * OF_SHARE_...); HFILE_ERROR on failure. */
WIN16_API HFILE _lopen(const char *path, INT16 mode);
/* Creates a file, or empties an existing one, open for reading and
 * writing; attribute 1 makes a new file read-only (its handle still
 * writes), 2 (hidden) and 4 (system) are ignored. */
WIN16_API HFILE _lcreat(const char *path, INT16 attribute);
/* Bytes moved, or 0xFFFF (HFILE_ERROR) on failure.  Writing 0 bytes cuts
 * or extends the file at the handle's position. */
WIN16_API UINT _lread(HFILE file, void *buffer, UINT count);
WIN16_API UINT _lwrite(HFILE file, const void *buffer, UINT count);
/* The same with 32-bit counts; -1 on failure. */
WIN16_API LONG _hread(HFILE file, void *buffer, LONG count);
WIN16_API LONG _hwrite(HFILE file, const void *buffer, LONG count);
/* The new position (origin 0 start, 1 current, 2 end), or -1. */
WIN16_API LONG _llseek(HFILE file, LONG offset, INT16 origin);
/* 0, or HFILE_ERROR for a handle that is not open. */
WIN16_API HFILE _lclose(HFILE file);

/* The letter of the drive for temporary files: 'C'. */
WIN16_API BYTE GetTempDrive(char driveLetter);

#define TF_FORCEDRIVE 0x80

/* Writes a temporary file name into `name` (at least 144 bytes):
 * "C:\TEMP\~PREnnnn.TMP", with up to three characters of the prefix and the
 * number in four hexadecimal digits; with TF_FORCEDRIVE and drive C, the
 * root "C:\~PREnnnn.TMP".  A number of 0 picks one from the clock that
 * names no existing file and creates that file, empty; any other number is
 * used as it is and nothing is created.  Answers the number used; 0 with
 * an empty name for a prefix that can't be part of a DOS name or a drive
 * other than C, and 0 with the name tried when that file could not be made
 * (no free handle, say), so that opening it meets the same failure. */
WIN16_API UINT GetTempFileName(BYTE driveLetter, const char *prefix, UINT unique, char *name);

/* Copy the folder's path into the buffer; the length copied, or the size
 * needed (with the zero) when the buffer is too small. */
WIN16_API UINT GetWindowsDirectory(char *buffer, UINT size);
WIN16_API UINT GetSystemDirectory(char *buffer, UINT size);

#endif
