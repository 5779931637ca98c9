/*
 * resource.h: KERNEL's resources for the project's own modules.
 *
 * A module's resources are written in a description file of ours (see
 * platform/gen/rescomp.py) that the build compiles into a table of
 * W16Resource records; the module exports the table under the name
 * "w16_Resources" (a library as a symbol, an in-process module as an entry
 * of its export table), and module 0 is the program's.  Data stay in the
 * formats Windows keeps them in: RT_BITMAP a packed DIB (a BITMAPINFOHEADER,
 * its colours, its rows), RT_ACCELERATOR records of 5 bytes (flags, key,
 * command; 0x80 in the flags of the last), RT_GROUP_ICON and RT_RCDATA the
 * bytes given.
 *
 * A resource is named by a string (case ignored) or an integer id
 * (MAKEINTRESOURCE, or "#n").  LoadResource copies the data into a global
 * block (memory.h) so that LockResource, GlobalUnlock and FreeResource work
 * on it as on any block; FreeResource answers 0 once the block is freed.
 */
#ifndef WIN16_RESOURCE_H
#define WIN16_RESOURCE_H

#include "win16/gdi.h"
#include "win16/message.h"

typedef HANDLE HRSRC;
typedef HANDLE HACCEL;

#define RT_CURSOR MAKEINTRESOURCE(1)
#define RT_BITMAP MAKEINTRESOURCE(2)
#define RT_ICON MAKEINTRESOURCE(3)
#define RT_ACCELERATOR MAKEINTRESOURCE(9)
#define RT_RCDATA MAKEINTRESOURCE(10)
#define RT_GROUP_ICON MAKEINTRESOURCE(14)

/* One resource of a module's table; a table ends with type 0. */
typedef struct W16Resource {
  WORD type;        /* the RT_ number */
  const char *name; /* null for an id */
  WORD id;
  const BYTE *data;
  DWORD size;
} W16Resource;

/* Accelerator flags. */
#define FVIRTKEY 0x01
#define FNOINVERT 0x02
#define FSHIFT 0x04
#define FCONTROL 0x08
#define FALT 0x10

/* The resource of that name and type in the module; 0 when the module has
 * no table or no such resource. */
WIN16_API HRSRC FindResource(HINSTANCE module, const char *name, const char *type);
WIN16_API DWORD SizeofResource(HINSTANCE module, HRSRC resource);
/* A global block holding a copy of the data; 0 for a bad resource or when
 * memory runs out. */
WIN16_API HGLOBAL LoadResource(HINSTANCE module, HRSRC resource);
WIN16_API void *LockResource(HGLOBAL loaded);
WIN16_API BOOL FreeResource(HGLOBAL loaded);

/* A bitmap compatible with the display made from an RT_BITMAP resource;
 * 0 when there is none. */
WIN16_API HBITMAP LoadBitmap(HINSTANCE module, const char *name);
/* An RT_ACCELERATOR table, loaded (free it with FreeResource). */
WIN16_API HACCEL LoadAccelerators(HINSTANCE module, const char *name);
/* Turns a key message matching an accelerator into WM_COMMAND (wParam the
 * command, lParam's high word 1) sent to `hwnd`; TRUE when one matched.  A
 * FVIRTKEY entry matches WM_KEYDOWN or WM_SYSKEYDOWN of its key with
 * exactly its Shift, Ctrl and Alt; another entry matches WM_CHAR (or, with
 * FALT, WM_SYSCHAR) of its character. */
WIN16_API INT16 TranslateAccelerator(HWND hwnd, HACCEL table, const MSG *msg);

#endif
