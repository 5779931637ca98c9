/*
 * ver.h: VER, the version information of the project's modules.
 *
 * The calls are the exports of the stand-in's in-process module "ver"
 * (module.h), by name and by VER's ordinals: GetFileVersionInfoSize #6,
 * GetFileVersionInfo #7, VerQueryValue #11.  A file name names a module as
 * LoadLibrary takes it (only its base name counts); the module's RT_VERSION
 * resource 1 is read whether the module is loaded or not, and one that is
 * not loaded stays so.
 *
 * The version block is Windows 3.1's: nested blocks, each a word of total
 * length, a word of value length, a zero-terminated key and the value, key
 * and value each padded to 32 bits, then the block's children, each at a
 * 32-bit boundary.  The root "VS_VERSION_INFO" holds a VS_FIXEDFILEINFO and
 * the children "StringFileInfo" (a block per language and code page, named
 * "040904E4" for US English in code page 1252, holding one block per
 * string: key, then the text with its zero) and "VarFileInfo" (its
 * "Translation": pairs of words, language and code page).
 */
#ifndef WIN16_VER_H
#define WIN16_VER_H

#include "win16/win16.h"

/* The fixed part of a version block. */
typedef struct VS_FIXEDFILEINFO {
  DWORD dwSignature;     /* VS_FFI_SIGNATURE */
  DWORD dwStrucVersion;  /* 0x00010000 */
  DWORD dwFileVersionMS; /* major << 16 | minor */
  DWORD dwFileVersionLS; /* release << 16 | build */
  DWORD dwProductVersionMS;
  DWORD dwProductVersionLS;
  DWORD dwFileFlagsMask;
  DWORD dwFileFlags;
  DWORD dwFileOS;   /* VOS_DOS_WINDOWS16 */
  DWORD dwFileType; /* VFT_APP, VFT_DLL ... */
  DWORD dwFileSubtype;
  DWORD dwFileDateMS;
  DWORD dwFileDateLS;
} VS_FIXEDFILEINFO;
static_assert(sizeof(VS_FIXEDFILEINFO) == 52, "VS_FIXEDFILEINFO is 13 double words");

#define VS_FFI_SIGNATURE 0xFEEF04BDUL
#define VOS_DOS_WINDOWS16 0x00010001UL
#define VFT_UNKNOWN 0
#define VFT_APP 1
#define VFT_DLL 2

/* The size of the module's version block (0 when it has none or the name
 * names no module); *handle (when given) becomes 0. */
WIN16_API DWORD GetFileVersionInfoSize(const char *file, DWORD *handle);
/* Copies the version block, at most `size` bytes; a block cut short has
 * its length word made the bytes copied, so that VerQueryValue never reads
 * past them.  FALSE when there is no block or no room for its first 4
 * bytes. */
WIN16_API BOOL GetFileVersionInfo(const char *file, DWORD handle, DWORD size, void *data);
/* Finds a value in a version block by its path of keys from the root,
 * joined and begun by backslashes and compared without regard to case:
 * "\\" the VS_FIXEDFILEINFO, "\\StringFileInfo\\040904E4\\MIMEType" a
 * string, "\\VarFileInfo\\Translation" the pairs.  *value points into the
 * block and *length is the value's length in bytes (a string's counting its
 * zero; 0 for a block that has no value).  FALSE, with *value null and
 * *length 0, for a path the block does not hold or a block whose lengths
 * run past its root. */
WIN16_API BOOL VerQueryValue(const void *block, const char *path, void **value, UINT *length);

#endif
