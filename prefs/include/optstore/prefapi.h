/*
 * prefapi.h: the preference store (OPTSTORE).
 *
 * Every preference has a dot-separated name, one kind fixed when it is
 * first set (string, integer or boolean), a default value, optionally a
 * user value, and may be locked by the administrator.  The visible value is
 * the user value when there is one and the preference is not locked,
 * otherwise the default.  Preference files are scripts run in the store's
 * own script runtime: the user file (user_pref lines under a header line
 * that is kept, never run), configuration scripts and the digest-checked
 * lock file; the user file is written back from the table.  Every script
 * evaluation may take PREF_BRANCH_BUDGET backward branches (a build
 * setting); past them the script is stopped as by a script error.
 *
 * One store per process, single-threaded, no locks.  Strings handed out as
 * copies come from the runtime's heap; free them with rt_free.  Results are
 * PrefResult codes unless a function says otherwise.
 */
#ifndef OPTSTORE_PREFAPI_H
#define OPTSTORE_PREFAPI_H

#include "basert16/prhash.h"
#include "basert16/prtypes.h"
#include "ecmavm16/jspubtd.h"
#include "optstore/preftypes.h"

PR_BEGIN_EXTERN_C

/* --- start, scripts and files --- */

/* Builds the table and the script runtime, then reads the user file when
 * a name is given: 1 when ready and the file (if any) was read cleanly.
 * A user file that is there but fails (a script error, more than
 * 16,777,216 bytes, no access) is kept as NAME.BAK beside it before anything can
 * replace it, and the warning box names both. */
PR_PUBLIC_API(PRBool) PREF_Init(const char *userFileName);
/* Frees everything PREF_Init made; a later PREF_Init starts afresh. */
PR_PUBLIC_API(void) PREF_Cleanup(void);
/* A preference script run in the global object: 0 or -1. */
PR_PUBLIC_API(PrefResult) PREF_ReadUserJSFile(const char *fileName);
/* The administrator's lock file: 0, -1, or -2 when its digest is wrong
 * (then nothing of it runs). */
PR_PUBLIC_API(PrefResult) PREF_ReadLockFile(const char *fileName);
/* Runs a script with the administrator's error reporter, in the global
 * object or the PrefConfig object, with callbacks on or off while it runs,
 * and optionally keeps its first line as the saved file's header instead
 * of running it.  1 when the script ran. */
PR_PUBLIC_API(PRBool) PREF_EvaluateConfigScript(const char *text, uint16 length,
                                                const char *fileName, PRBool globalScope,
                                                PRBool callbacks, PRBool takeHeader);
/* Run a buffer in the PrefConfig object (the global one for the last):
 * 1 ran, 0 failed, -3 without the context or the scope object.
 * NOTE: unlike every other PrefResult answer, 1 means success here and 0
 * (PrefOK's value elsewhere) means the script FAILED; test for 1. */
PR_PUBLIC_API(PrefResult) PREF_EvaluateJSBuffer(const char *text, uint16 length);
PR_PUBLIC_API(PrefResult) PREF_QuietEvaluateJSBuffer(const char *text, uint16 length);
PR_PUBLIC_API(PrefResult) PREF_QuietEvaluateJSBufferWithGlobalScope(const char *text,
                                                                    uint16 length);
/* Store the store's context or object (null when it does not exist): 1, or
 * 0 for a null out pointer. */
PR_PUBLIC_API(PRBool) PREF_GetConfigContext(JSContext **out);
PR_PUBLIC_API(PRBool) PREF_GetGlobalConfigObject(JSObject **out);
PR_PUBLIC_API(PRBool) PREF_GetPrefConfigObject(JSObject **out);
/* Whether the administration library "warden16.dll" could be loaded. */
PR_PUBLIC_API(PRBool) PREF_IsAutoAdminEnabled(void);

/* --- saving and the listing --- */

/* Writes the user file given to PREF_Init (nothing without one): 0, -3,
 * -5, or the positive error number of a file that could not be written
 * (the old file then stays as it was): EFBIG for a file that would pass
 * the 16,777,216 bytes the store reads back, ENOSPC for a full disk. */
PR_PUBLIC_API(int16) PREF_SavePrefFile(void);
PR_PUBLIC_API(int16) PREF_SavePrefFileAs(const char *fileName);
/* Every preference as HTML, coloured by where its value comes from; a new
 * text, or null. */
PR_PUBLIC_API(char *) PREF_AboutConfig(void);

/* --- setters (1 changed, 0 nothing visible changed, -3, -4, -5) ---
 * A user value is saved, so one the user file could not carry is refused
 * with -1: a name or text longer than 32,766 characters, or a line that
 * would not fit a file of 16,777,216 bytes. */

PR_PUBLIC_API(PrefResult) PREF_SetCharPref(const char *name, const char *value);
PR_PUBLIC_API(PrefResult) PREF_SetIntPref(const char *name, int32 value);
PR_PUBLIC_API(PrefResult) PREF_SetBoolPref(const char *name, PRBool value);
PR_PUBLIC_API(PrefResult) PREF_SetBinaryPref(const char *name, const void *data, uint16 size);
/* Colours are the text "#RRGGBB" (upper-case hex); the packed form holds
 * red in bits 0-7, green 8-15, blue 16-23. */
PR_PUBLIC_API(PrefResult) PREF_SetColorPref(const char *name, uintn red, uintn green,
                                            uintn blue);
PR_PUBLIC_API(PrefResult) PREF_SetColorPrefDWord(const char *name, uint32 colour);
/* Rectangles are the text "left,top,right,bottom". */
PR_PUBLIC_API(PrefResult) PREF_SetRectPref(const char *name, int16 left, int16 top,
                                           int16 right, int16 bottom);
PR_PUBLIC_API(PrefResult) PREF_SetDefaultCharPref(const char *name, const char *value);
PR_PUBLIC_API(PrefResult) PREF_SetDefaultIntPref(const char *name, int32 value);
PR_PUBLIC_API(PrefResult) PREF_SetDefaultBoolPref(const char *name, PRBool value);
PR_PUBLIC_API(PrefResult) PREF_SetDefaultBinaryPref(const char *name, const void *data,
                                                    uint16 size);
PR_PUBLIC_API(PrefResult) PREF_SetDefaultColorPref(const char *name, uintn red, uintn green,
                                                   uintn blue);
PR_PUBLIC_API(PrefResult) PREF_SetDefaultRectPref(const char *name, int16 left, int16 top,
                                                  int16 right, int16 bottom);
/* The default when setDefault is nonzero, else the user value. */
PR_PUBLIC_API(PrefResult) PREF_SetPathPref(const char *name, const char *path,
                                           PRBool setDefault);

/* --- getters of the visible value and of the default (0, -1, -3) --- */

/* Copies the text into the buffer, cut to *length - 1 bytes and always
 * NUL-terminated; with *length 0 stores the size needed instead. */
PR_PUBLIC_API(PrefResult) PREF_GetCharPref(const char *name, char *buffer, intn *length);
PR_PUBLIC_API(PrefResult) PREF_CopyCharPref(const char *name, char **copy);
PR_PUBLIC_API(PrefResult) PREF_CopyPathPref(const char *name, char **copy);
PR_PUBLIC_API(PrefResult) PREF_GetIntPref(const char *name, int32 *value);
PR_PUBLIC_API(PrefResult) PREF_GetBoolPref(const char *name, PRBool *value);
PR_PUBLIC_API(PrefResult) PREF_GetColorPref(const char *name, uint8 *red, uint8 *green,
                                            uint8 *blue);
PR_PUBLIC_API(PrefResult) PREF_GetColorPrefDWord(const char *name, uint32 *colour);
PR_PUBLIC_API(PrefResult) PREF_GetRectPref(const char *name, int16 *left, int16 *top,
                                           int16 *right, int16 *bottom);
/* Binary data: *size in is the buffer's capacity, out the data's length
 * (the length needed, with -1, when the buffer is too small). */
PR_PUBLIC_API(PrefResult) PREF_GetBinaryPref(const char *name, void *buffer, intn *size);
PR_PUBLIC_API(PrefResult) PREF_CopyBinaryPref(const char *name, void **copy, intn *size);

PR_PUBLIC_API(PrefResult) PREF_GetDefaultCharPref(const char *name, char *buffer,
                                                  intn *length);
PR_PUBLIC_API(PrefResult) PREF_CopyDefaultCharPref(const char *name, char **copy);
PR_PUBLIC_API(PrefResult) PREF_GetDefaultIntPref(const char *name, int32 *value);
PR_PUBLIC_API(PrefResult) PREF_GetDefaultBoolPref(const char *name, PRBool *value);
PR_PUBLIC_API(PrefResult) PREF_GetDefaultColorPref(const char *name, uint8 *red,
                                                   uint8 *green, uint8 *blue);
PR_PUBLIC_API(PrefResult) PREF_GetDefaultColorPrefDWord(const char *name, uint32 *colour);
PR_PUBLIC_API(PrefResult) PREF_GetDefaultRectPref(const char *name, int16 *left, int16 *top,
                                                  int16 *right, int16 *bottom);
PR_PUBLIC_API(PrefResult) PREF_GetDefaultBinaryPref(const char *name, void *buffer,
                                                    intn *size);

/* --- configuration values: the default slot, where config and lock write --- */

PR_PUBLIC_API(PrefResult) PREF_GetConfigString(const char *name, char *buffer, intn *length);
PR_PUBLIC_API(PrefResult) PREF_CopyConfigString(const char *name, char **copy);
/* The name "PREFIX_INDEX.SUFFIX". */
PR_PUBLIC_API(PrefResult) PREF_CopyIndexConfigString(const char *prefix, intn index,
                                                     const char *suffix, char **copy);
PR_PUBLIC_API(PrefResult) PREF_GetConfigInt(const char *name, int32 *value);
PR_PUBLIC_API(PrefResult) PREF_GetConfigBool(const char *name, PRBool *value);

/* --- other operations --- */

/* The kind bit, or -1 when unknown. */
PR_PUBLIC_API(int16) PREF_GetPrefType(const char *name);
/* Always 0 until the first lock action. */
PR_PUBLIC_API(PRBool) PREF_PrefIsLocked(const char *name);
PR_PUBLIC_API(PrefResult) PREF_ClearUserPref(const char *name);
/* Removes the branch and every preference under it; no callbacks fire. */
PR_PUBLIC_API(PrefResult) PREF_DeleteBranch(const char *branch);
/* The direct children of a branch as "a.b;a.x;" in a new block; hand it to
 * PREF_NextChild with a cursor starting at 0 (the list is cut in place). */
PR_PUBLIC_API(PrefResult) PREF_CreateChildList(const char *branch, char **list);
PR_PUBLIC_API(char *) PREF_NextChild(char *list, intn *cursor);
/* Registrations match names that begin with the prefix; the newest is
 * called first.  A callback may register or unregister during a call. */
PR_PUBLIC_API(void) PREF_RegisterCallback(const char *prefix, PrefChangeHook hook, void *data);
/* 0 when at least one registration was removed, else -1. */
PR_PUBLIC_API(PrefResult) PREF_UnregisterCallback(const char *prefix, PrefChangeHook hook,
                                                  void *data);

/* --- helpers exported for the runtime's table calls and the sort --- */

PR_PUBLIC_API(void *) pref_AllocTable(void *arg, size_t size);
PR_PUBLIC_API(void) pref_FreeTable(void *arg, void *block);
PR_PUBLIC_API(PRHashEntry *) pref_AllocEntry(void *arg, const void *key);
PR_PUBLIC_API(void) pref_FreeEntry(void *arg, PRHashEntry *entry, uintn what);
PR_PUBLIC_API(intn) pref_DeleteItem(PRHashEntry *entry, intn index, void *prefix);
PR_PUBLIC_API(intn) pref_addChild(PRHashEntry *entry, intn index, void *record);
PR_PUBLIC_API(intn) pref_savePref(PRHashEntry *entry, intn index, void *lines);
PR_PUBLIC_API(int) pref_CompareStrings(const void *a, const void *b);
PR_PUBLIC_API(intn) pref_printDebugInfo(PRHashEntry *entry, intn index, void *record);

/* --- export ordinals --- */

/* The store's exports by ordinal, as the preference pages bind them; the
 * table ends with a row of ordinal 0.  Generated from prefexports.tbl. */
typedef struct PrefExport {
  uint16 ordinal;
  const char *name;  /* the C name; the export table adds a leading '_' */
  void (*function)(void);
} PrefExport;

PR_PUBLIC_DATA(const PrefExport) pref_ExportTable[];

PR_END_EXTERN_C

#endif
