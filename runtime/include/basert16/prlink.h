/*
 * prlink.h: libraries loaded by name, with static symbol tables.
 *
 * The runtime keeps one reference-counted record per loaded library, the
 * newest first; the first record ever made, "Executable", stands for the
 * program itself.  Names match by their base name (after the last
 * backslash) without regard to ASCII case, so "C:\JAVA\FOO.DLL" and
 * "foo.dll" are one library.  Modules come from the platform's module
 * registry, which loads only the system's own libraries.  A library that
 * exports NODL_TABLE hands over a table of {name, address} rows that
 * lookups search, case counting, before the module's exports; a table can
 * also stand for a name with no module at all (PR_LoadStaticLibrary).
 *
 * A failed load, lookup or unload points the current thread's error text
 * (PR_GetErrorString) at "error N", N the C library's error number.  Every
 * operation holds the monitor "linker-lock".
 */
#ifndef BASERT16_PRLINK_H
#define BASERT16_PRLINK_H

#include "basert16/prtypes.h"
#include "win16/win16.h"

/* One row of a static table; a null name ends the table. */
typedef struct PRStaticSymbol {
  const char *name;
  void *address;
} PRStaticSymbol;

/* The NODL_TABLE export: the module's static table. */
typedef const PRStaticSymbol *(*PRStaticTableProc)(void);

typedef struct PRLibrary {
  char *name;                      /* the library's own copy of its load name */
  struct PRLibrary *next;
  int16 refCount;                  /* loads and finds not yet matched by unloads */
  HINSTANCE module;                /* 0 for the executable and static-only records */
  const PRStaticSymbol *staticTable;
} PRLibrary;

/* The library's record, loaded through the module registry when it is not
 * yet (its count raised when it is); null for a null name, a module the
 * registry does not know or a record that cannot be allocated, with the
 * thread's error text set.  PR_FindLibrary answers a loaded record or null,
 * never loading. */
PR_PUBLIC_API(PRLibrary *) PR_LoadLibrary(const char *name);
PR_PUBLIC_API(PRLibrary *) PR_FindLibrary(const char *name);
/* 0, or -1 for a record that is not loaded; null gives 0. */
PR_PUBLIC_API(intn) PR_UnloadLibrary(PRLibrary *library);

/* The symbol's address in the library (its static table first), or null
 * with the thread's error text set. */
PR_PUBLIC_API(void *) PR_FindSymbol(const char *name, PRLibrary *library);
/* The first library, newest first, that has the symbol: its address, with
 * the library (its count raised) stored through *library; null when none
 * has it. */
PR_PUBLIC_API(void *) PR_FindSymbolAndLibrary(const char *name, PRLibrary **library);

/* Gives the record of `name` (made when missing) the static table; null
 * for a null name or when a record cannot be allocated. */
PR_PUBLIC_API(PRLibrary *) PR_LoadStaticLibrary(const char *name, const PRStaticSymbol *table);

/* The library path: the runtime keeps its own copy.  Unset, it is
 * LD_LIBRARY_PATH, else ".;\lib", read once. */
PR_PUBLIC_API(void) PR_SetLibraryPath(const char *path);
PR_PUBLIC_API(const char *) PR_GetLibraryPath(void);

/* "DIRECTORY\NAME.dll" in a new block (free it with rt_free), or null when
 * the heap is exhausted. */
PR_PUBLIC_API(char *) PR_GetLibName(const char *directory, const char *name);

#endif
