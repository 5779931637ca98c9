/*
 * mprt.h: MOVPLAY's binding of the movie runtime.
 *
 * The plug-in never links the runtime: RuntimeLoader loads "VLIM.DLL" and
 * "VLIMCMGR.DLL" through the module registry and keeps their "_EntryPoint"s;
 * every operation is a stub (mpstubs.tbl) that calls one of them with its
 * selector (and, for the component manager's library, the variant: 1 for
 * controller calls, 0 for the manager's own) and the caller's arguments.
 * Until a load succeeds each family's entry is its fall-back: the first
 * call through any stub runs the loader once; after a failed load every
 * stub answers MP_NOT_LOADED.  Each library is given back when its use
 * count falls to 0.  State is process-wide, one thread.
 */
#ifndef MPRT_H
#define MPRT_H

#include "win16/gdi.h"
#include "win16/win16.h"

#define MP_NOT_LOADED 0x80008001UL

// RuntimeLoader's results.
enum MpLoaderResult : DWORD {
  MP_LOADED = 0,
  MP_LIBRARY_MISSING = 1,  // not found or not loadable
  MP_ENTRY_MISSING = 2,    // no entry point, or its initialisation failed
  MP_CPU_286 = 3,          // a 386 or better is required
  MP_WINDOWS_OLD = 4,      // Windows 3.10 or later is required
};

// A time record: value (the plug-in uses the low 32 bits), scale, base 0.
struct MpTimeRecord {
  int64_t value;
  DWORD scale;
  DWORD base;
};
static_assert(sizeof(MpTimeRecord) == 16, "a time record is 16 bytes");

// A component description: type, subtype, maker, flags and mask.
struct MpComponentDescription {
  DWORD type, subtype, maker, flags, flagsMask;
};
static_assert(sizeof(MpComponentDescription) == 20, "a component description is 20 bytes");

using MpFilter = DWORD (*)(DWORD controller, WORD action, DWORD parameter, DWORD reference);
using MpImageEntry = DWORD (*)(DWORD selector, ...);
using MpComponentEntry = DWORD (*)(DWORD selector, DWORD variant, ...);

// Loads both libraries (or counts a use of each); the image runtime's
// version word into `version` when given.
DWORD RuntimeLoader(WORD *version);
// Gives both libraries back and wakes the runtime's notification task.
void RuntimeCleanup();

// The entry points the runtime hands its components (the data handler
// stores them so that its stubs reach the runtime that called it).
void mp_SetImageEntry(MpImageEntry entry);
void mp_SetComponentEntry(MpComponentEntry entry);

/* The product version of a module's version block, read through "ver.dll"
 * by its ordinals: major, minor, release and build into parts.  FALSE (parts
 * untouched) when the module has no version block or a step fails. */
BOOL mp_ReadProductVersion(HINSTANCE module, WORD parts[4]);

// Use counts, for the plug-in's views and the tests.
WORD mp_ImageUses();
WORD mp_ComponentUses();

#define MP_IMAGE(selector, name, parameters, arguments) DWORD name parameters;
#define MP_CONTROLLER MP_IMAGE
#define MP_MANAGER MP_IMAGE
#define MP_IMAGE_UNUSED(selector) DWORD ImSelector##selector();
#define MP_CONTROLLER_UNUSED(selector) DWORD CtlSelector##selector();
#define MP_MANAGER_UNUSED(selector) DWORD CmSelector##selector();
#include "mpstubs.tbl"
#undef MP_IMAGE
#undef MP_CONTROLLER
#undef MP_MANAGER
#undef MP_IMAGE_UNUSED
#undef MP_CONTROLLER_UNUSED
#undef MP_MANAGER_UNUSED

#endif
