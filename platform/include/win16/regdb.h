/*
 * regdb.h: SHELL's registration database: keys under HKEY_CLASSES_ROOT,
 * each with one text value, as Windows 3.1 keeps them.
 *
 * The database is a text file of the stand-in's own, C:\WINDOWS\REG.TXT
 * inside the DOS root (dosfile.h), so nothing of the machine is touched.
 * Every call reads it afresh, so a change of the DOS root, or another
 * process of the session, is seen at once; a call that changes a key
 * rewrites the file whole (a new file first, then put in the old one's
 * place), and only when the change succeeds: a failed write leaves file
 * and keys as they were and answers ERROR_CANTWRITE.
 *
 * The file holds the line "REGEDIT" and then one line per key that has a
 * value or no subkeys: "HKEY_CLASSES_ROOT\NAME\NAME = VALUE" (" = VALUE"
 * left out for a key without a value); '=', control characters, blanks a
 * reader would trim and a '%' that would read as such an escape are
 * written as %XX in names and values.  Lines that are not of that form
 * (a file edited by hand) are passed over; their keys are dropped at the
 * next rewrite.
 *
 * Key names are compared without regard to case and keep the case they
 * were made with; a path's names are joined by '\', and an empty name
 * (a path beginning or ending with '\', or holding "\\") names no key.
 * Keys enumerate in the order they were made.  Open keys are counted
 * (w16h_OpenRegKeys); HKEY_CLASSES_ROOT is always open.
 */
#ifndef WIN16_REGDB_H
#define WIN16_REGDB_H

#include "win16/win16.h"

typedef DWORD HKEY;

#define HKEY_CLASSES_ROOT ((HKEY)1)
#define REG_SZ 1

#define ERROR_SUCCESS 0L
#define ERROR_BADDB 1L
#define ERROR_BADKEY 2L
#define ERROR_CANTOPEN 3L
#define ERROR_CANTREAD 4L
#define ERROR_CANTWRITE 5L
#define ERROR_ACCESS_DENIED 8L
#define ERROR_OUTOFMEMORY 14L
#define ERROR_INVALID_PARAMETER 87L
/* The end of RegEnumKey's keys. */
#define ERROR_NO_MORE_ITEMS 259L

/* Opens the key `sub` names under `key` (null or "" the key itself, in a
 * handle of its own); ERROR_BADKEY when it does not exist or `key` is no
 * open key, ERROR_INVALID_PARAMETER for a null result. */
WIN16_API LONG RegOpenKey(HKEY key, const char *sub, HKEY *result);
/* RegOpenKey, making the key and any missing key on its path first. */
WIN16_API LONG RegCreateKey(HKEY key, const char *sub, HKEY *result);
/* ERROR_BADKEY for a handle that is not open. */
WIN16_API LONG RegCloseKey(HKEY key);
/* Deletes the key `sub` names (null or "" the key itself) with all its
 * subkeys; the root cannot be deleted (ERROR_ACCESS_DENIED).  Handles open
 * on deleted keys answer ERROR_BADKEY from then on. */
WIN16_API LONG RegDeleteKey(HKEY key, const char *sub);
/* The value of the key `sub` names: *size bytes at most, its zero
 * included, are copied (a longer value is cut) and *size becomes the
 * bytes copied; with a null buffer *size becomes the bytes the value needs.
 * A key without a value answers the empty text. */
WIN16_API LONG RegQueryValue(HKEY key, const char *sub, char *value, LONG *size);
/* Sets the value of the key `sub` names, making it if need be; the value
 * is the zero-terminated text (`size` is not read, as Windows 3.1 reads
 * none).  ERROR_INVALID_PARAMETER for a type other than REG_SZ or a null
 * text. */
WIN16_API LONG RegSetValue(HKEY key, const char *sub, DWORD type, const char *value, DWORD size);
/* The name of the index-th subkey of the key, cut to `size` bytes with its
 * zero; ERROR_NO_MORE_ITEMS past the last. */
WIN16_API LONG RegEnumKey(HKEY key, DWORD index, char *name, DWORD size);

/* Handles open now, HKEY_CLASSES_ROOT not counted. */
WIN16_API DWORD w16h_OpenRegKeys(void);

#endif
