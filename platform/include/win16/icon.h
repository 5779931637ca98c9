/*
 * icon.h: icons and cursors of the project's modules; drawing icons.
 *
 * LoadIcon and LoadCursor (input.h) take a module's RT_GROUP_ICON or
 * RT_GROUP_CURSOR resource (resource.h) and make, as Windows does, one
 * icon or cursor of the group's images: of the images of the standard size
 * (32 x 32) the one of most bits per pixel that the display's depth holds,
 * else the one of fewest; without one of that size the first.  An icon or
 * cursor is a global block
 * (memory.h) holding the chosen image, the module and resource it came from
 * and a cursor's hot spot, independent of the module afterwards; each call
 * makes a new one, which DestroyIcon or DestroyCursor (or FreeResource)
 * frees.  A group whose image is missing or is not a device-independent
 * bitmap of 1, 4, 8 or 24 bits with its mask makes nothing (0).
 *
 * The standard icons and cursors of input.h have no images here: DrawIcon
 * draws nothing for them and they are never destroyed.
 */
#ifndef WIN16_ICON_H
#define WIN16_ICON_H

#include "win16/gdi.h"
#include "win16/window.h"

/* Draws the icon with its upper left corner at (x, y): its mask ANDed onto
 * the surface, then its colour image XORed onto it, so transparent parts
 * (mask 1, colour 0) leave the surface as it was.  FALSE, drawing nothing,
 * for what is not an icon or cursor made from a module. */
WIN16_API BOOL DrawIcon(HDC hdc, INT16 x, INT16 y, HICON icon);
/* Frees an icon (a cursor) made from a module; FALSE for anything else. */
WIN16_API BOOL DestroyIcon(HICON icon);
WIN16_API BOOL DestroyCursor(HCURSOR cursor);

/* SHELL's ExtractIcon: icon group number `index` (in the order of the
 * module's resources) of the module a DOS file name names, loaded or not,
 * as LoadIcon makes it; with index 0xFFFF the number of groups.  0 when
 * the module has no such group, 1 when the name names no module of ours but
 * an existing DOS file, 0 when it names neither. */
WIN16_API HICON ExtractIcon(HINSTANCE instance, const char *file, UINT index);

/* For tests: the icons and cursors made from modules and not yet freed. */
WIN16_API UINT w16_IconCount(void);

#endif
