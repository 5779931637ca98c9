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
 * The other types as the resource compiler lays them out:
 *  - RT_STRING: blocks of 16 strings, block n holding ids (n - 1) * 16 to
 *    (n - 1) * 16 + 15, each string a length byte and that many characters
 *    (no terminator; an absent string has length 0).
 *  - RT_MENU: a header of two words (version 0, offset 0), then the items:
 *    a word of MF_ flags, for an item that is no pop-up a word of command
 *    id, then the zero-terminated text; a pop-up's items follow it; MF_END
 *    (0x80) marks the last item of each menu.  A separator is an item of
 *    flags 0, id 0 and an empty text.
 *  - RT_DIALOG: the style (32 bits), the number of controls (a byte), x, y,
 *    cx, cy (words, dialog units), the menu name (a byte 0 for none, 0xFF
 *    and a word for an id, else the zero-terminated name), the class name
 *    (0, or the name), the caption, and with DS_SETFONT the point size (a
 *    word) and the face name; then each control: x, y, cx, cy and id
 *    (words), style (32 bits), the class (a byte 0x80 to 0x85 for BUTTON,
 *    EDIT, STATIC, LISTBOX, SCROLLBAR and COMBOBOX, else the zero-terminated
 *    name), the text, and a byte counting the creation data that follows.
 *  - RT_GROUP_ICON and RT_GROUP_CURSOR: a directory (words 0, type 1 or 2,
 *    count) of 14-byte entries naming RT_ICON and RT_CURSOR images by id
 *    (icon.h); RT_ICON a packed DIB of twice the image's height (the colour
 *    image, then the 1-bit mask), RT_CURSOR the same behind two words of hot
 *    spot.
 *  - RT_VERSION: the version block that ver.h reads.
 *
 * A resource is named by a string (case ignored) or an integer id
 * (MAKEINTRESOURCE, or "#n").  LoadResource copies the data into a global
 * block (memory.h) so that LockResource, GlobalUnlock and FreeResource work
 * on it as on any block; FreeResource answers 0 once the block is freed.
 * Every call answers 0 (nothing found) for a module without a table.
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
#define RT_MENU MAKEINTRESOURCE(4)
#define RT_DIALOG MAKEINTRESOURCE(5)
#define RT_STRING MAKEINTRESOURCE(6)
#define RT_ACCELERATOR MAKEINTRESOURCE(9)
#define RT_RCDATA MAKEINTRESOURCE(10)
#define RT_GROUP_CURSOR MAKEINTRESOURCE(12)
#define RT_GROUP_ICON MAKEINTRESOURCE(14)
#define RT_VERSION MAKEINTRESOURCE(16)

/* Dialog template styles. */
#define DS_ABSALIGN 0x01L
#define DS_SYSMODAL 0x02L
#define DS_LOCALEDIT 0x20L
#define DS_SETFONT 0x40L
#define DS_MODALFRAME 0x80L
#define DS_NOIDLEMSG 0x100L

/* The end of a menu template's menu (with MF_ flags, menu.h). */
#define MF_END 0x0080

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

/* Copies string `id` of the module's string tables into the buffer, cut
 * to size - 1 characters and always terminated; the characters copied.  0
 * for an absent or empty string (an absent one leaves the buffer alone) and
 * for a size of 0 or less, which writes nothing. */
WIN16_API INT16 LoadString(HINSTANCE module, UINT id, char *buffer, INT16 size);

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
