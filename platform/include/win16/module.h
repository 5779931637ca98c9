/*
 * module.h: KERNEL's module loader over the project's own libraries.
 *
 * LoadLibrary takes a DOS module name, with or without a directory and the
 * .dll extension, in any letter case; only the base name counts.  A name
 * resolves to a module registered in-process (a table of exports a test or
 * the host supplies) or to one of the project's own libraries, which is
 * lib<name>.so in the folder of the running program.  No other file is ever
 * loaded.  Results are Win16's: a handle of 32 or more, or an error number
 * below 32.  Each load raises the module's usage count and each FreeLibrary
 * lowers it; the first load calls the module's LibMain with its handle, the
 * last free its WEP.
 *
 * GetProcAddress takes export names in the system's form: a leading
 * underscore marks a C function and is dropped to find it (a module may add
 * a prefix of its own: the runtime's "_malloc" is rt_malloc); a name without
 * it is looked up as it stands.  Only the module's own definitions count,
 * never those of the libraries it uses.  Module 0 is the program itself.
 *
 * Ordinals: "#n" or MAKEINTRESOURCE(n) (n from 1 to 65535) asks for the
 * export of ordinal n, which only a module's export list gives: the table
 * of an in-process module, or for a library the W16Export table it defines
 * with W16_EXPORT_TABLE.  A library's list is searched by name too, before
 * its C symbols, so a row without a name exports by ordinal only.  An
 * ordinal nobody exports answers null.
 *
 * Besides the project's libraries and the registered modules, the stand-in
 * holds modules of its own, loaded as registered ones are: "ver" (ver.h).
 * A registration of the same name goes before them.
 *
 * Module file names are DOS paths in the program's folder (C:\CORVANE
 * unless a test sets another): the module name in upper case with ".DLL",
 * "CORVANE.EXE" for the program.
 */
#ifndef WIN16_MODULE_H
#define WIN16_MODULE_H

#include "win16/win16.h"

/* LoadLibrary errors (results below 32). */
#define W16_LOAD_OUT_OF_MEMORY 0    /* the module table is full */
#define W16_LOAD_FILE_NOT_FOUND 2   /* no such module */
#define W16_LOAD_INVALID_MODULE 11  /* the file would not load */
#define W16_LOAD_INIT_FAILED 20     /* LibMain answered 0 */

#define WEP_FREE_DLL 0

WIN16_API HINSTANCE LoadLibrary(const char *name);
WIN16_API void FreeLibrary(HINSTANCE module);
WIN16_API FARPROC GetProcAddress(HINSTANCE module, const char *name);
/* The handle of a loaded module, or 0. */
WIN16_API HMODULE GetModuleHandle(const char *name);
/* The usage count of a loaded module, or 0. */
WIN16_API INT16 GetModuleUsage(HINSTANCE module);

/* One export of a module's list; a table ends with a row of null name and
 * ordinal 0.  Names are C names (no leading underscore), as GetProcAddress
 * looks them up; a null name exports by ordinal alone, an ordinal of 0 by
 * name alone. */
typedef struct W16Export {
  const char *name;
  FARPROC function;
  WORD ordinal;
} W16Export;

/* Defines a library's export list: W16_EXPORT_TABLE = {{...}, ..., {}};
 * The functions' casts fill the table at load time, so the table itself is
 * hidden: the library's start-up writes its own list even when a library
 * loaded earlier (or linked into the program) has a list of the same name,
 * which it would otherwise overwrite in that library's place.  The loader
 * reads the list through the library's own w16_ExportList. */
#define W16_EXPORT_TABLE                                                         \
  extern "C" __attribute__((visibility("hidden"))) const W16Export w16_Exports[]; \
  extern "C" __attribute__((visibility("default"))) const W16Export *w16_ExportList(void) { \
    return w16_Exports;                                                          \
  }                                                                              \
  extern "C" __attribute__((visibility("hidden"))) const W16Export w16_Exports[]

/* Copies the module's file name, cut to size - 1 characters and
 * terminated; the characters copied, 0 for a module that is not loaded or
 * a size of 0 or less. */
WIN16_API INT16 GetModuleFileName(HINSTANCE module, char *buffer, INT16 size);
/* Makes a DOS folder ("C:\APPS") the program's folder for module file
 * names (null: C:\CORVANE again); FALSE for a folder of more than 200
 * characters or one that is not a "C:\" path. */
WIN16_API BOOL w16_SetProgramFolder(const char *dosFolder);
/* Names the program for module 0's file name ("BOOTHOOK" gives
 * C:\CORVANE\BOOTHOOK.EXE; null: CORVANE again); FALSE for a name that is
 * not a plain module name of at most 8 characters. */
WIN16_API BOOL w16_SetProgramName(const char *name);

/* Makes `name` loadable with the given exports (the table is not copied).
 * FALSE when the name is not a plain module name, is already registered, or
 * names a loaded module. */
WIN16_API BOOL w16_RegisterModule(const char *name, const W16Export *exports);
/* Withdraws a registration that is not loaded; FALSE otherwise. */
WIN16_API BOOL w16_UnregisterModule(const char *name);
/* The program's own exports, searched first for module 0 (null: none). */
WIN16_API void w16_SetProgramExports(const W16Export *exports);

/* For a project library the program is linked against: records it as
 * loaded by the program (usage 1, LibMain called) and gives its handle, or
 * 0 when it is not one of ours or not in memory.  A library calls this from
 * its load-time constructor. */
WIN16_API HINSTANCE w16_AttachLinkedModule(const char *name);

#endif
