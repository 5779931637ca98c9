/*
 * w16dos.h: what the DOS file layer's modules tell each other (not
 * exported): the DOS error of the last failed call, and SHARE's table of
 * open files and locked regions, which dosfile.cpp consults at every open,
 * read, write and close of a handle.
 */
#ifndef WIN16_W16DOS_H
#define WIN16_W16DOS_H

#include <sys/stat.h>

#include <string>

#include "win16/win16.h"

/* The DOS error of the last failed call of the layer (DOS_ERROR_*), as
 * DOS's extended error would tell it; 0 before any failure. */
UINT w16dos_LastError(void);

/* Fails a call: sets errno and the DOS error; answers -1. */
INT16 w16dos_Fail(int error, UINT dosError);

/* The DOS error an open of the existing file `st` with this access
 * (DOS_O_RDONLY, _WRONLY or _RDWR) and sharing mode would meet: 0 or
 * DOS_ERROR_SHARING_VIOLATION. */
UINT w16share_Refusal(const struct stat &st, UINT access, UINT share);

/* Enters an opened handle of the file `st` in the table. */
void w16share_Enter(INT16 handle, const struct stat &st, UINT access, UINT share);

/* Forgets a handle that closed, and its locks. */
void w16share_Leave(INT16 handle);

/* 0, or DOS_ERROR_LOCK_VIOLATION when `count` bytes from `position` of the
 * handle's file touch a region another handle locked. */
UINT w16share_RegionRefusal(INT16 handle, long long position, UINT count);

/* True when some region of some file is locked (so reads and writes must
 * look). */
bool w16share_AnyLocks(void);

/* Reads an open handle to its end, in pieces DOS's 16-bit counts hold;
 * false when a read fails. */
bool w16dos_ReadAll(INT16 handle, std::string *data);

/* Writes all of data to an open handle, in such pieces; false when a
 * write fails or falls short. */
bool w16dos_WriteAll(INT16 handle, const std::string &data);

#endif
