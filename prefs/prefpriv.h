/*
 * prefpriv.h: the store's records and module state, shared by its modules.
 *
 * The table maps a heap copy of each name to its PrefEntry.  A value slot
 * holds, by kind, a heap copy of the text (or null), a 32-bit integer, or a
 * 16-bit 0 or 1.  Everything here exists from PREF_Init to PREF_Cleanup
 * except the user file's name and kept header line, which outlive a clean-up.
 */
#ifndef PREFS_PREFPRIV_H
#define PREFS_PREFPRIV_H

#include "basert16/prhash.h"
#include "basert16/prlink.h"
#include "ecmavm16/jsapi.h"
#include "optstore/preftypes.h"

/* A value slot: which member is live follows the preference's kind bit. */
typedef union PrefValue {
  char *stringValue;
  int32 intValue;
  PRBool boolValue;
} PrefValue;

typedef struct PrefEntry {
  PrefValue defaultValue;  /* where pref, config and lockPref write */
  PrefValue userValue;     /* meaningful only while PrefHasUserValue is set */
  PrefFlags flags;
} PrefEntry;

/* What the core setter does with a value. */
typedef enum PrefSetMode { SetDefault = 0, SetUser = 1, SetLock = 2, SetConfig = 3 } PrefSetMode;

typedef struct PrefCallback {
  char *prefix;            /* heap copy; "" matches every name */
  PrefChangeHook hook;
  void *data;
  PRBool removed;          /* unregistered while a walk was running: freed after it */
  struct PrefCallback *next;
} PrefCallback;

typedef struct PrefState {
  PRHashTable *table;
  PrefCallback *callbacks;   /* newest first */
  uint16 walking;            /* callback walks in progress (they may nest) */
  PRBool callbacksEnabled;   /* off until the first script evaluation ends */
  PRBool lockSeen;           /* set by the first lock action, never cleared */

  JSRuntime *runtime;
  JSContext *context;
  JSObject *global;
  JSObject *prefConfig;      /* rooted while it exists */
  char *userFileName;        /* kept across PREF_Cleanup */
  char *headerLine;          /* the user file's first line, with its line end */
  PRBool errorSeen;          /* a read of the user file failed; never cleared */
  uint32 branchCount;
  uint32 scriptBranches;     /* backward branches of the evaluation running */
  PRLibrary *adminLibrary;
} PrefState;

extern PrefState pref_state;

/* The longest file the store reads (read whole, in pieces) and so the
 * longest it writes: the longest script text the host runs too. */
static const uint32 kPrefMaxFileSize = 16777216;
/* A lock file's sealed length is one 16-bit count. */
static const uint32 kPrefMaxLockFileSize = 65534;
/* The longest text a script string holds: a saved name or value must read
 * back as one. */
static const uint32 kPrefMaxTextLength = 32766;

/* A value in a slot's form: the kind bit says which member counts. */
PrefValue pref_StringValue(const char *text);
PrefValue pref_IntValue(int32 value);
PrefValue pref_BoolValue(PRBool value);

/* The core setter of every setter and script function. */
PrefResult pref_ApplyPrefValue(const char *name, PrefValue value, PrefFlags kind,
                               PrefSetMode mode);
PRBool pref_ValueDiffers(PrefValue stored, PrefValue value, PrefFlags kind);
/* Fires the matching callbacks, newest first: the last nonzero answer. */
int16 pref_FireCallbacks(const char *name);
/* The entry of a name, or null (also without a table). */
PrefEntry *pref_Lookup(const char *name);
/* The kind bit of an entry. */
PrefFlags pref_Kind(const PrefEntry *entry);
/* The slot whose value is visible (the default unless an unlocked user value). */
const PrefValue *pref_VisibleSlot(const PrefEntry *entry);
/* Whether the entry's user value counts for saving and the listing. */
PRBool pref_UserValueDiffers(const PrefEntry *entry);

/* Text helpers (preftext.cpp); every result is a new heap block or null
 * (a plain copy is rt_strdup's). */
/* Bytes as base64 text, the form binary preferences are kept in. */
char *pref_EncodeBase64(const uint8 *bytes, uint16 length);
/* 0 and a new block of the decoded bytes, -1 for text that is no base64,
 * -5 when memory runs out. */
PrefResult pref_DecodeBase64(const char *text, uint8 **bytes, uint16 *length);
/* A text as the inside of a script string literal: backslash before " and
 * \, and escapes for the control characters, so that a name or value with
 * a line break still reads back as one string. */
char *pref_QuoteString(const char *text);
/* A text with &, <, > and " written as HTML entities. */
char *pref_EscapeHTML(const char *text);

/* Makes the table (2048 buckets): false when it cannot be had. */
PRBool pref_CreateTable(void);
/* Frees every callback registration, then the table with its entries. */
void pref_DestroyTableAndCallbacks(void);

/* Whether a preference with this value could be saved and read back: 0,
 * -1 when the name or value is too long for a file or a script string, -5
 * when memory runs out. */
PrefResult pref_CheckSaveable(const char *name, PrefValue value, PrefFlags kind);

/* The backup of a user file that could not be read: the same folder, the
 * first 8 letters of its name in upper case and the extension BAK (BA1
 * for a file named *.BAK); a new text, or null. */
char *pref_BackupName(const char *fileName);
/* Keeps the file's bytes under the backup name, replacing an older backup:
 * a copy, or the file itself moved when it cannot be copied.  1 when kept. */
PRBool pref_KeepBackup(const char *fileName, const char *backup);

/* PREF_EvaluateConfigScript for a text of any length (a file's). */
PRBool pref_EvaluateConfigText(const char *text, uint32 length, const char *fileName,
                               PRBool globalScope, PRBool callbacks, PRBool takeHeader);

/* The file reader shared by the user file, script files and the lock file. */
PrefResult pref_ReadFile(const char *fileName, PRBool warn, PRBool check, PRBool globalScope,
                         PRBool takeHeader);

#endif
