/*
 * vlim.h: VLIM, the movie runtime's image library, as its component
 * manager and its components see it.
 *
 * The plug-in reaches the runtime only through the exports "_EntryPoint"
 * (the image selectors of vlsel.tbl), "_CLEANUPTASK" and, in VLIMCMGR,
 * "_EntryPoint" (component-manager selectors with variant 0, controller
 * calls with variant 1), "_CMgrInitialize" and "_CMgrTerminate".  An entry
 * point takes the selector (and the variant), each widened to 32 bits, then the operation's own
 * arguments in the caller's order as a C variadic call: 16-bit values
 * arrive widened to int, pointers and 32-bit values as they are.  Every
 * call answers 32 bits; a selector the runtime does not serve answers
 * VL_UNUSED_SELECTOR.
 *
 * Movies, controllers, tracks, media and handles are 32-bit numbers of
 * the runtime's own tables, never 0, never reused while others are free;
 * a number that names nothing answers VLERR_BAD_OBJECT (or 0 where the
 * result is an object).  Errors are the runtime's negative numbers; the
 * latest one is kept as ImLastError and, until cleared, ImPendingError.
 */
#ifndef VLIM_VLIM_H
#define VLIM_VLIM_H

#include "win16/win16.h"

#include <stdarg.h>

#define VL_API extern "C" __attribute__((visibility("default")))

/* The runtime's errors. */
#define VLERR_NONE 0
#define VLERR_FILE_NOT_FOUND (-43)
#define VLERR_BAD_ARGUMENT (-50)
#define VLERR_NO_MEMORY (-108)
#define VLERR_BAD_OBJECT (-2010)
#define VLERR_NO_SAMPLE (-2014)
#define VLERR_NOT_PANORAMA (-2019)
#define VLERR_NO_DATA_HANDLER (-2042)
#define VLERR_READ_SHORT (-2046)
#define VLERR_BAD_MOVIE (-2048)
#define VLERR_NO_COMPONENT (-2002)
#define VLERR_NO_USER_DATA (-2026)
#define VL_UNUSED_SELECTOR 0x8000FFFFUL

/* Four-character codes as their four bytes in memory order. */
#define VL_FOURCC(a, b, c, d) \
  ((DWORD)(BYTE)(a) | (DWORD)(BYTE)(b) << 8 | (DWORD)(BYTE)(c) << 16 | (DWORD)(BYTE)(d) << 24)

/* A time record: a value in a time scale (the base is always 0). */
typedef struct VlTimeRecord {
  int64_t value;
  DWORD scale;
  DWORD base;
} VlTimeRecord;
static_assert(sizeof(VlTimeRecord) == 16, "a time record is 16 bytes");

/* A component description: what CmCountMatching and CmDescribe carry. */
typedef struct VlComponentDescription {
  DWORD type;
  DWORD subtype;
  DWORD maker;
  DWORD flags;
  DWORD flagsMask;
} VlComponentDescription;
static_assert(sizeof(VlComponentDescription) == 20, "a component description is 20 bytes");

/* A call of a component's dispatcher: the header every selector function
 * receives, the instance's storage and the call's own arguments as 32-bit
 * words in the caller's order (16-bit ones widened). */
#define VL_CALL_ARGS 8
typedef struct VlComponentCall {
  INT16 selector;
  WORD argCount;
  DWORD instance;
  DWORD storage;
  DWORD args[VL_CALL_ARGS];
} VlComponentCall;
typedef DWORD (*VlComponentProc)(const VlComponentCall *call);

/* Selector numbers: VL_SEL_ImDuration ... (vlsel.tbl). */
enum VlImageSelector {
#define VL_IMAGE(number, name) VL_SEL_##name = number,
#include "vlim/vlsel.tbl"
#undef VL_IMAGE
};
enum VlControllerSelector {
#define VL_CONTROLLER(number, name) VL_SEL_##name = number,
#include "vlim/vlsel.tbl"
#undef VL_CONTROLLER
};
enum VlManagerSelector {
#define VL_MANAGER(number, name) VL_SEL_##name = number,
#include "vlim/vlsel.tbl"
#undef VL_MANAGER
};

/* The image runtime's entry point, as "_EntryPoint" exports it. */
typedef DWORD (*VlImageEntry)(DWORD selector, ...);
/* The component manager's: selector, variant, arguments. */
typedef DWORD (*VlComponentEntry)(DWORD selector, DWORD variant, ...);

VL_API DWORD vl_ImageEntryPoint(DWORD selector, ...);

/* ---- For the component manager ---- */

/* A controller call (variant 1) of the controller named by the first
 * argument; VLERR_BAD_OBJECT for a number that names no controller. */
VL_API DWORD vl_ControllerCall(WORD selector, va_list args);

/* How the runtime reaches the registered data handler ("dhlr"/"hndl"):
 * opening an instance (0 when none can be opened), calling it and closing
 * it.  Null functions: read movies from their files again; movies read
 * through the handler so far give its instances back and fail to read. */
typedef struct VlDataHandlerAccess {
  DWORD (*open)(void);
  DWORD (*call)(DWORD instance, INT16 selector, WORD argCount, const DWORD *args);
  void (*close)(DWORD instance);
} VlDataHandlerAccess;
VL_API void vl_UseDataHandler(const VlDataHandlerAccess *access);

/* Movies of a panorama ("ctyp" user data "stna" or "STpn") get panorama
 * controllers while the panorama component is registered. */
VL_API void vl_SetPanoramaRegistered(BOOL registered);

#endif
