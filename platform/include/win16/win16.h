/*
 * win16.h: the Windows 3.1 stand-in's types.
 *
 * The components were written against 16-bit Windows.  This stand-in keeps
 * that interface's shapes: handles are 16-bit, a window message carries a
 * 16-bit WPARAM and a 32-bit LPARAM, BOOL and UINT are 16 bits wide.  It is
 * headless and deterministic; every call lives in a module of its own under
 * platform/ and is declared in the header named after that module.
 */
#ifndef WIN16_WIN16_H
#define WIN16_WIN16_H

#include <stdint.h>

typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef int16_t BOOL;
typedef uint16_t UINT;
typedef int16_t INT16;

typedef uint16_t HANDLE;
typedef HANDLE HWND;
typedef HANDLE HGLOBAL;
typedef HANDLE HINSTANCE;
typedef HANDLE HMODULE;
typedef HANDLE HTASK;

typedef uint16_t WPARAM;
typedef int32_t LPARAM;
typedef int32_t LRESULT;

typedef void (*FARPROC)(void);

typedef struct POINT {
  INT16 x;
  INT16 y;
} POINT;

#define WIN16_API extern "C" __attribute__((visibility("default")))

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

#define MAKELONG(lo, hi) ((LONG)(((WORD)(lo)) | (((DWORD)(WORD)(hi)) << 16)))
#define LOWORD(l) ((WORD)((DWORD)(l) & 0xFFFF))
#define HIWORD(l) ((WORD)(((DWORD)(l) >> 16) & 0xFFFF))

#endif
