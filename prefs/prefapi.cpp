// prefapi.cpp: the preference table, typed values, their setters and
// getters, colours and rectangles as text, configuration values, deletion,
// child lists and change callbacks.
#include "optstore/prefapi.h"

#include <cstring>

#include "basert16/prhost.h"
#include "basert16/prprf.h"
#include "prefpriv.h"

// Keeps typed preferences in one hash table inside the process-wide pref_state, two value slots to
// an entry: the default slot, which configuration and lock values also use, and the user slot. The
// setters funnel into pref_ApplyPrefValue, which finds or makes the entry, lets applyMode store
// the value, and fires the callbacks when that reports a change. The getters look the name up,
// check its kind and copy out either the visible or the default slot; colours, rectangles and
// binary data travel as string preferences. pref_CreateTable must run first, since without a table
// the setters answer PrefNotStarted and lookups find nothing.
PrefState pref_state;

namespace {

constexpr uint32 kTableBuckets = 2048;
// Start values of a new entry's default slot: no first default, config or
// lock value equals them by accident, so the first one counts as a change.
constexpr int32 kIntStartValue = -5632;
// Neither PR_TRUE nor PR_FALSE, so a first default of either value differs from it.
constexpr PRBool kBoolStartValue = -2;
// In bytes, counting the final NUL; pref_addChild stops the listing when the next name would not
// fit.
constexpr uint16 kChildListCapacity = 20480;
// Room for one child name with its NUL; longer names are cut to 511 characters.
constexpr size_t kChildNameMax = 512;
// Exactly "#RRGGBB" and its NUL, so getCharPref cuts a longer text to its first seven characters
// before it is parsed.
constexpr intn kColourBuffer = 8;
// Four 16-bit numbers with signs and commas take at most 27 characters, so a text made by
// PREF_SetRectPref fits.
constexpr intn kRectBuffer = 64;
constexpr intn kDefaultRectBuffer = 256;

// Through these the table releases the keys and entries that newEntry hands it, whether one entry
// is removed or the whole table is destroyed.
const PRHashAllocOps kAllocOps = {pref_AllocTable, pref_FreeTable, pref_AllocEntry,
                                  pref_FreeEntry};

PRBool isLocked(const PrefEntry *e) { return (e->flags & PrefLocked) != 0; }
PRBool hasUserValue(const PrefEntry *e) { return (e->flags & PrefHasUserValue) != 0; }

// Replaces a slot's value; for a string the old copy goes and a new one
// comes.  False when the copy cannot be had (the slot is then empty).
bool storeValue(PrefValue *slot, PrefValue value, PrefFlags kind) {
  if (kind != PrefKindString) {
    *slot = value;
    return true;
  }
  // The old text is freed before the new one is copied, so the value passed in must not be this
  // slot's own text.
  rt_free(slot->stringValue);
  slot->stringValue = nullptr;
  // A null text is a valid value and leaves the slot empty; getText then answers PrefFailed for
  // it.
  if (value.stringValue == nullptr) return true;
  slot->stringValue = rt_strdup(value.stringValue);
  return slot->stringValue != nullptr;
}

// A new entry of the kind under a copy of the name, or null.
PrefEntry *newEntry(const char *name, PrefFlags kind) {
  auto *entry = static_cast<PrefEntry *>(rt_calloc(1, sizeof(PrefEntry)));
  char *key = rt_strdup(name);
  // Both allocations are tried before the test, so whichever one succeeded is released here.
  if (entry == nullptr || key == nullptr) {
    rt_free(entry);
    rt_free(key);
    return nullptr;
  }
  // The kind must be in the flags from the start, because pref_FreeEntry uses it to decide whether
  // the slots hold text to free.
  entry->flags = kind;
  if (kind == PrefKindInt) entry->defaultValue.intValue = kIntStartValue;
  if (kind == PrefKindBool) entry->defaultValue.boolValue = kBoolStartValue;
  // Once added, the key and the entry belong to the table and are freed by pref_FreeEntry; only
  // when the add fails are they still ours to free.
  if (PR_HashTableAdd(pref_state.table, key, entry) == nullptr) {
    rt_free(entry);
    rt_free(key);
    return nullptr;
  }
  return entry;
}

// Stores a value in the slot the mode selects and answers whether the visible value changed or a
// lock was added. With default 5 and user value 7, SetDefault 6 stores 6 but answers PrefOK, as 7
// still shows; SetLock 6 then answers PrefChanged, as the lock uncovers the 6. The caller has
// already checked that the kind matches.
PrefResult applyMode(PrefEntry *e, PrefValue value, PrefFlags kind, PrefSetMode mode) {
  PrefResult result = PrefOK;
  switch (mode) {
    case SetDefault:
    case SetConfig:
      // A locked default is left alone without an error: the answer is PrefOK, the same as for an
      // equal value.
      if (!isLocked(e) && pref_ValueDiffers(e->defaultValue, value, kind)) {
        if (!storeValue(&e->defaultValue, value, kind)) return PrefOutOfMemory;
        if (!hasUserValue(e)) result = PrefChanged;
      }
      // The mark is set even when the value was equal or the preference is locked.
      if (mode == SetConfig) e->flags |= PrefSetByConfig;
      break;
    case SetUser:
      // This must be judged before the store below, which can change the visible slot. A first
      // user value equal to the default is still stored and flagged, yet answers PrefOK.
      if (!isLocked(e) && pref_ValueDiffers(*pref_VisibleSlot(e), value, kind))
        result = PrefChanged;
      // A locked preference keeps the user value (it is saved) but does
      // not show it.
      if (!hasUserValue(e) || pref_ValueDiffers(e->userValue, value, kind)) {
        // On failure the slot has already been emptied, so the former user value is gone.
        if (!storeValue(&e->userValue, value, kind)) return PrefOutOfMemory;
        e->flags |= PrefHasUserValue;
      }
      break;
    case SetLock:
      // No lock test here: a later lock action may replace the value of an earlier one.
      if (pref_ValueDiffers(e->defaultValue, value, kind)) {
        if (!storeValue(&e->defaultValue, value, kind)) return PrefOutOfMemory;
        result = PrefChanged;
      } else if (!isLocked(e)) {
        // Locking an equal value still counts as a change, since the lock may hide a user value
        // that was showing.
        result = PrefChanged;
      }
      e->flags |= PrefLocked;
      // PREF_PrefIsLocked skips its lookup until this is set.
      pref_state.lockSeen = PR_TRUE;
      break;
  }
  return result;
}

// --- getters ---

// The entry of a name of the given kind: 0, -3 without a table, -1 when
// unknown or of another kind.
PrefResult findOfKind(const char *name, PrefFlags kind, PrefEntry **entry) {
  if (pref_state.table == nullptr) return PrefNotStarted;
  *entry = pref_Lookup(name);
  if (*entry == nullptr || pref_Kind(*entry) != kind) return PrefFailed;
  return PrefOK;
}

const PrefValue *chosenSlot(const PrefEntry *e, PRBool wantDefault) {
  return wantDefault ? &e->defaultValue : pref_VisibleSlot(e);
}

// Hands out the entry's own text, not a copy: it is good only until the preference is set again or
// removed, so the callers here copy or decode it at once.
PrefResult getText(const char *name, PRBool wantDefault, const char **text) {
  PrefEntry *e;
  if (PrefResult r = findOfKind(name, PrefKindString, &e)) return r;
  *text = chosenSlot(e, wantDefault)->stringValue;
  return *text != nullptr ? PrefOK : PrefFailed;
}

// With the text "abcdef" and *length 4 the buffer gets "abc" and a NUL, the answer is PrefOK and
// *length stays 4, so a cut is not reported. With *length 0 the buffer is not touched.
PrefResult getCharPref(const char *name, char *buffer, intn *length, PRBool wantDefault) {
  const char *text;
  if (PrefResult r = getText(name, wantDefault, &text)) return r;
  if (*length < 0) return PrefFailed;
  if (*length == 0) {
    *length = static_cast<intn>(std::strlen(text) + 1);
    return PrefOK;
  }
  // strncpy fills the rest of the buffer with NULs, so the buffer must really have *length bytes
  // even for a short text.
  std::strncpy(buffer, text, static_cast<size_t>(*length - 1));
  buffer[*length - 1] = '\0';
  return PrefOK;
}

PrefResult copyCharPref(const char *name, char **copy, PRBool wantDefault) {
  const char *text;
  if (PrefResult r = getText(name, wantDefault, &text)) return r;
  *copy = rt_strdup(text);
  return *copy != nullptr ? PrefOK : PrefOutOfMemory;
}

PrefResult getIntPref(const char *name, int32 *value, PRBool wantDefault) {
  PrefEntry *e;
  if (PrefResult r = findOfKind(name, PrefKindInt, &e)) return r;
  *value = chosenSlot(e, wantDefault)->intValue;
  return PrefOK;
}

PrefResult getBoolPref(const char *name, PRBool *value, PRBool wantDefault) {
  PrefEntry *e;
  if (PrefResult r = findOfKind(name, PrefKindBool, &e)) return r;
  *value = chosenSlot(e, wantDefault)->boolValue;
  return PrefOK;
}

// The three colour bytes of a "#RRGGBB" text.
PrefResult getColour(const char *name, uint8 rgb[3], PRBool wantDefault) {
  char text[kColourBuffer];
  intn length = kColourBuffer;
  if (PrefResult r = getCharPref(name, text, &length, wantDefault)) return r;
  uintn red, green, blue;
  // The width of two limits each part to 255, so the casts below lose nothing. "#FF8000" gives
  // 255, 128 and 0.
  if (rt_sscanf(text, "#%02X%02X%02X", &red, &green, &blue) != 3) return PrefFailed;
  rgb[0] = static_cast<uint8>(red);
  rgb[1] = static_cast<uint8>(green);
  rgb[2] = static_cast<uint8>(blue);
  return PrefOK;
}

// Red goes into the lowest byte, so "#FF8000" becomes 0x000080FF. The result is written only when
// the text could be parsed.
PrefResult getColourDWord(const char *name, uint32 *colour, PRBool wantDefault) {
  uint8 rgb[3];
  if (PrefResult r = getColour(name, rgb, wantDefault)) return r;
  *colour = rgb[0] | static_cast<uint32>(rgb[1]) << 8 | static_cast<uint32>(rgb[2]) << 16;
  return PrefOK;
}

PrefResult getColourParts(const char *name, uint8 *red, uint8 *green, uint8 *blue,
                          PRBool wantDefault) {
  uint8 rgb[3];
  if (PrefResult r = getColour(name, rgb, wantDefault)) return r;
  *red = rgb[0];
  *green = rgb[1];
  *blue = rgb[2];
  return PrefOK;
}

// The masks keep each part at two digits: 300, which is 0x12C, is written as 2C. The text is a new
// block that setMadeText frees.
char *colourText(uintn red, uintn green, uintn blue) {
  return PR_smprintf("#%02X%02X%02X", red & 0xFF, green & 0xFF, blue & 0xFF);
}

// Sets a preference to a text made by one of the formatters, freed again.
PrefResult setMadeText(const char *name, char *text, PrefSetMode mode) {
  // A null text means that the formatter or encoder ran out of memory, so callers can pass its
  // result on untested.
  if (text == nullptr) return PrefOutOfMemory;
  PrefResult r = pref_ApplyPrefValue(name, pref_StringValue(text), PrefKindString, mode);
  // Freeing is right whatever the outcome, because storeValue keeps a copy of its own.
  rt_free(text);
  return r;
}

PrefResult setBinary(const char *name, const void *data, uint16 size, PrefSetMode mode) {
  // Null data is accepted only with size 0.
  if (data == nullptr && size != 0) return PrefFailed;
  return setMadeText(name, pref_EncodeBase64(static_cast<const uint8 *>(data), size), mode);
}

// The decoded bytes of a binary preference, in a new block.
PrefResult decodeBinary(const char *name, PRBool wantDefault, uint8 **bytes, uint16 *size) {
  // Without the PrefConfig object the binary getters answer PrefFailed, not PrefNotStarted, even
  // if the preference exists.
  if (pref_state.prefConfig == nullptr) return PrefFailed;
  const char *text;
  if (PrefResult r = getText(name, wantDefault, &text)) return r;
  if (*text == '\0') return PrefFailed;
  return pref_DecodeBase64(text, bytes, size);
}

PrefResult getBinary(const char *name, void *buffer, intn *size, PRBool wantDefault) {
  if (buffer == nullptr || size == nullptr) return PrefFailed;
  uint8 *bytes;
  uint16 length;
  if (PrefResult r = decodeBinary(name, wantDefault, &bytes, &length)) return r;
  PrefResult result = PrefOK;
  // The sign is tested first because the cast would turn a capacity of -1 into 65,535. On failure
  // the buffer stays as it was, but the length needed is still stored below.
  if (*size < 0 || length > static_cast<uint16>(*size)) result = PrefFailed;
  else std::memcpy(buffer, bytes, length);
  *size = static_cast<intn>(length);
  rt_free(bytes);
  return result;
}

// --- child lists ---

struct ChildList {
  char *list;
  const char *parent;  // "branch."
  uint16 capacity;
};

// Whether `child` is one of the list's ";"-ended names (the whole name,
// not a piece of a longer one).
bool listHas(const char *list, const char *child) {
  // Compares piece by piece, length first: in the list "a.bc;" the child "a.b" is not found,
  // although the list begins with it.
  size_t length = std::strlen(child);
  for (const char *p = list; *p != '\0';) {
    const char *end = std::strchr(p, ';');
    if (end == nullptr) end = p + std::strlen(p);
    if (static_cast<size_t>(end - p) == length && std::memcmp(p, child, length) == 0) return true;
    // A last piece without a ";" leaves p on the final NUL, which ends the loop.
    p = *end == ';' ? end + 1 : end;
  }
  return false;
}

// --- callbacks ---

bool prefixMatches(const char *prefix, const char *name) {
  // The match is on characters, not on dotted parts: the prefix "net" also matches "network.x",
  // and an empty prefix matches every name.
  return std::strncmp(name, prefix, std::strlen(prefix)) == 0;
}

void freeCallback(PrefCallback *c) {
  rt_free(c->prefix);
  rt_free(c);
}

// Frees the registrations that were withdrawn while a walk ran.
void sweepRemovedCallbacks() {
  // Walking by the address of the link lets the first registration be unlinked in the same way as
  // a later one.
  for (PrefCallback **link = &pref_state.callbacks; *link != nullptr;) {
    PrefCallback *c = *link;
    if (!c->removed) {
      link = &c->next;
      continue;
    }
    *link = c->next;
    freeCallback(c);
  }
}

}  // namespace

// --- value records ---

PrefValue pref_StringValue(const char *text) {
  PrefValue v = {};
  // The record only borrows the text; storeValue copies it, so the caller keeps ownership and the
  // cast is never used to write.
  v.stringValue = const_cast<char *>(text);
  return v;
}

PrefValue pref_IntValue(int32 value) {
  PrefValue v = {};
  v.intValue = value;
  return v;
}

PrefValue pref_BoolValue(PRBool value) {
  PrefValue v = {};
  v.boolValue = value;
  return v;
}

PrefFlags pref_Kind(const PrefEntry *entry) {
  return static_cast<PrefFlags>(entry->flags & (PrefKindString | PrefKindInt | PrefKindBool));
}

const PrefValue *pref_VisibleSlot(const PrefEntry *entry) {
  return hasUserValue(entry) && !isLocked(entry) ? &entry->userValue : &entry->defaultValue;
}

PRBool pref_UserValueDiffers(const PrefEntry *entry) {
  // False without a user value; the lock plays no part, so a hidden user value is compared too.
  return hasUserValue(entry) &&
         pref_ValueDiffers(entry->userValue, entry->defaultValue, pref_Kind(entry));
}

PrefEntry *pref_Lookup(const char *name) {
  if (pref_state.table == nullptr) return nullptr;
  return static_cast<PrefEntry *>(PR_HashTableLookup(pref_state.table, name));
}

PRBool pref_ValueDiffers(PrefValue stored, PrefValue value, PrefFlags kind) {
  switch (kind) {
    case PrefKindBool:
      return stored.boolValue != value.boolValue;
    case PrefKindInt:
      return stored.intValue != value.intValue;
    case PrefKindString:
      // A null on either side counts as different, even when both are null, and is tested first
      // because strcmp needs two texts. Setting a visible null text again therefore reports a
      // change each time.
      return stored.stringValue == nullptr || value.stringValue == nullptr ||
             std::strcmp(stored.stringValue, value.stringValue) != 0;
    default:
      return PR_TRUE;
  }
}

// The checks come before newEntry, so a refused value leaves no empty entry behind and cannot fix
// the kind of a new name.
PrefResult pref_ApplyPrefValue(const char *name, PrefValue value, PrefFlags kind,
                               PrefSetMode mode) {
  if (pref_state.table == nullptr) return PrefNotStarted;
  PrefEntry *e = pref_Lookup(name);
  if (e != nullptr && pref_Kind(e) != kind) return PrefWrongKind;
  // A user value is saved: one the file could not carry is refused here,
  // so it never stands in the way of the others.
  if (mode == SetUser) {
    if (PrefResult r = pref_CheckSaveable(name, value, kind)) return r;
  }
  if (e == nullptr && (e = newEntry(name, kind)) == nullptr) return PrefOutOfMemory;
  PrefResult result = applyMode(e, value, kind, mode);
  if (result == PrefChanged && pref_state.callbacksEnabled) {
    int16 answer = pref_FireCallbacks(name);
    // A negative answer replaces PrefChanged, but the new value stays stored. The entry must not
    // be used after the callbacks, since a hook may have deleted it.
    if (answer < 0) return answer;
  }
  return result;
}

// Calls the matching hooks, newest first, and answers the last nonzero result: hooks answering -1
// and then 0 give -1, while -1 and then 2 give 2. A hook that sets a preference starts a nested
// walk.
int16 pref_FireCallbacks(const char *name) {
  int16 result = 0;
  // Registrations withdrawn during the walk are only marked, so the links
  // the walk follows stay valid until the outermost walk ends.
  pref_state.walking++;
  // New registrations go in at the head, behind this walk, so one made by a hook is first called
  // at the next change.
  for (PrefCallback *c = pref_state.callbacks; c != nullptr; c = c->next) {
    if (c->removed || !prefixMatches(c->prefix, name)) continue;
    if (int16 answer = c->hook(name, c->data)) result = answer;
  }
  // Only the outermost walk sweeps, as an outer walk may still stand on a registration that an
  // inner one saw withdrawn.
  if (--pref_state.walking == 0) sweepRemovedCallbacks();
  return result;
}

// Calling it again keeps the existing table and its contents.
PRBool pref_CreateTable(void) {
  if (pref_state.table == nullptr)
    pref_state.table = PR_NewHashTable(kTableBuckets, PR_HashString, PR_CompareStrings,
                                       PR_CompareValues, &kAllocOps, nullptr);
  return pref_state.table != nullptr;
}

// Frees registrations at once, whatever the walking count, so it must not be called from a hook.
// Destroying the table frees the entries through pref_FreeEntry, and the null pointer lets
// pref_CreateTable build a new one.
void pref_DestroyTableAndCallbacks(void) {
  while (PrefCallback *c = pref_state.callbacks) {
    pref_state.callbacks = c->next;
    freeCallback(c);
  }
  if (pref_state.table != nullptr) PR_HashTableDestroy(pref_state.table);
  pref_state.table = nullptr;
}

// --- the table's allocator ---

void *pref_AllocTable(void *, size_t size) { return rt_malloc(size); }

void pref_FreeTable(void *, void *block) { rt_free(block); }

PRHashEntry *pref_AllocEntry(void *, const void *) {
  return static_cast<PRHashEntry *>(rt_malloc(sizeof(PRHashEntry)));
}

void pref_FreeEntry(void *, PRHashEntry *entry, uintn what) {
  auto *pref = static_cast<PrefEntry *>(entry->value);
  // Only string preferences own memory through their slots; for the other kinds the slots hold
  // plain numbers that must not be freed.
  if (pref != nullptr && pref_Kind(pref) == PrefKindString) {
    rt_free(pref->defaultValue.stringValue);
    rt_free(pref->userValue.stringValue);
  }
  rt_free(pref);
  // When the table drops just the value, the key and the hash entry stay in use and are kept.
  if (what == HT_FREE_ENTRY) {
    rt_free(const_cast<void *>(entry->key));
    rt_free(entry);
  }
}

// --- setters ---

PrefResult PREF_SetCharPref(const char *name, const char *value) {
  return pref_ApplyPrefValue(name, pref_StringValue(value), PrefKindString, SetUser);
}

PrefResult PREF_SetIntPref(const char *name, int32 value) {
  return pref_ApplyPrefValue(name, pref_IntValue(value), PrefKindInt, SetUser);
}

PrefResult PREF_SetBoolPref(const char *name, PRBool value) {
  return pref_ApplyPrefValue(name, pref_BoolValue(value), PrefKindBool, SetUser);
}

PrefResult PREF_SetBinaryPref(const char *name, const void *data, uint16 size) {
  return setBinary(name, data, size, SetUser);
}

PrefResult PREF_SetColorPref(const char *name, uintn red, uintn green, uintn blue) {
  return setMadeText(name, colourText(red, green, blue), SetUser);
}

PrefResult PREF_SetColorPrefDWord(const char *name, uint32 colour) {
  // The inverse of getColourDWord: 0x000080FF is stored as "#FF8000".
  return setMadeText(name, colourText(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF),
                     SetUser);
}

PrefResult PREF_SetRectPref(const char *name, int16 left, int16 top, int16 right, int16 bottom) {
  return setMadeText(name, PR_smprintf("%d,%d,%d,%d", left, top, right, bottom), SetUser);
}

PrefResult PREF_SetDefaultCharPref(const char *name, const char *value) {
  return pref_ApplyPrefValue(name, pref_StringValue(value), PrefKindString, SetDefault);
}

PrefResult PREF_SetDefaultIntPref(const char *name, int32 value) {
  return pref_ApplyPrefValue(name, pref_IntValue(value), PrefKindInt, SetDefault);
}

PrefResult PREF_SetDefaultBoolPref(const char *name, PRBool value) {
  return pref_ApplyPrefValue(name, pref_BoolValue(value), PrefKindBool, SetDefault);
}

PrefResult PREF_SetDefaultBinaryPref(const char *name, const void *data, uint16 size) {
  return setBinary(name, data, size, SetDefault);
}

PrefResult PREF_SetDefaultColorPref(const char *name, uintn red, uintn green, uintn blue) {
  return setMadeText(name, colourText(red, green, blue), SetDefault);
}

PrefResult PREF_SetDefaultRectPref(const char *name, int16 left, int16 top, int16 right,
                                   int16 bottom) {
  return setMadeText(name, PR_smprintf("%d,%d,%d,%d", left, top, right, bottom), SetDefault);
}

// The path is stored as an ordinary string, unchanged.
PrefResult PREF_SetPathPref(const char *name, const char *path, PRBool setDefault) {
  return pref_ApplyPrefValue(name, pref_StringValue(path), PrefKindString,
                             setDefault ? SetDefault : SetUser);
}

// --- getters ---

PrefResult PREF_GetCharPref(const char *name, char *buffer, intn *length) {
  return getCharPref(name, buffer, length, PR_FALSE);
}

PrefResult PREF_CopyCharPref(const char *name, char **copy) {
  return copyCharPref(name, copy, PR_FALSE);
}

PrefResult PREF_CopyPathPref(const char *name, char **copy) {
  return copyCharPref(name, copy, PR_FALSE);
}

PrefResult PREF_GetIntPref(const char *name, int32 *value) {
  return getIntPref(name, value, PR_FALSE);
}

PrefResult PREF_GetBoolPref(const char *name, PRBool *value) {
  return getBoolPref(name, value, PR_FALSE);
}

PrefResult PREF_GetColorPref(const char *name, uint8 *red, uint8 *green, uint8 *blue) {
  return getColourParts(name, red, green, blue, PR_FALSE);
}

PrefResult PREF_GetColorPrefDWord(const char *name, uint32 *colour) {
  return getColourDWord(name, colour, PR_FALSE);
}

PrefResult PREF_GetRectPref(const char *name, int16 *left, int16 *top, int16 *right,
                            int16 *bottom) {
  char text[kRectBuffer];
  intn length = kRectBuffer;
  if (PrefResult r = getCharPref(name, text, &length, PR_FALSE)) return r;
  // %i: a leading 0 reads octal and 0x hexadecimal.
  int16 l, t, r, b;
  if (rt_sscanf(text, "%i,%i,%i,%i", &l, &t, &r, &b) != 4) return PrefFailed;
  *left = l;
  *top = t;
  *right = r;
  *bottom = b;
  return PrefOK;
}

PrefResult PREF_GetBinaryPref(const char *name, void *buffer, intn *size) {
  return getBinary(name, buffer, size, PR_FALSE);
}

PrefResult PREF_CopyBinaryPref(const char *name, void **copy, intn *size) {
  if (copy == nullptr || size == nullptr) return PrefFailed;
  uint8 *bytes;
  uint16 length;
  // The decoded block passes to the caller, who frees it with rt_free; nothing is stored in the
  // outputs on failure.
  if (PrefResult r = decodeBinary(name, PR_FALSE, &bytes, &length)) return r;
  *copy = bytes;
  *size = static_cast<intn>(length);
  return PrefOK;
}

PrefResult PREF_GetDefaultCharPref(const char *name, char *buffer, intn *length) {
  return getCharPref(name, buffer, length, PR_TRUE);
}

PrefResult PREF_CopyDefaultCharPref(const char *name, char **copy) {
  return copyCharPref(name, copy, PR_TRUE);
}

PrefResult PREF_GetDefaultIntPref(const char *name, int32 *value) {
  return getIntPref(name, value, PR_TRUE);
}

PrefResult PREF_GetDefaultBoolPref(const char *name, PRBool *value) {
  return getBoolPref(name, value, PR_TRUE);
}

PrefResult PREF_GetDefaultColorPref(const char *name, uint8 *red, uint8 *green, uint8 *blue) {
  return getColourParts(name, red, green, blue, PR_TRUE);
}

PrefResult PREF_GetDefaultColorPrefDWord(const char *name, uint32 *colour) {
  return getColourDWord(name, colour, PR_TRUE);
}

PrefResult PREF_GetDefaultRectPref(const char *name, int16 *left, int16 *top, int16 *right,
                                   int16 *bottom) {
  char text[kDefaultRectBuffer];
  intn length = kDefaultRectBuffer;
  if (PrefResult r = getCharPref(name, text, &length, PR_TRUE)) return r;
  return rt_sscanf(text, "%d,%d,%d,%d", left, top, right, bottom) == 4 ? PrefOK : PrefFailed;
}

PrefResult PREF_GetDefaultBinaryPref(const char *name, void *buffer, intn *size) {
  return getBinary(name, buffer, size, PR_TRUE);
}

// --- configuration values ---

PrefResult PREF_GetConfigString(const char *, char *, intn *) { return PrefFailed; }

// Reads the default slot directly, so a user value is never answered. Without a table it fails
// with PrefFailed, because the lookup then finds nothing.
PrefResult PREF_CopyConfigString(const char *name, char **copy) {
  PrefEntry *e = pref_Lookup(name);
  if (e == nullptr || pref_Kind(e) != PrefKindString) return PrefFailed;
  // A null out pointer turns the call into a test that the string preference exists.
  if (copy == nullptr) return PrefOK;
  const char *text = e->defaultValue.stringValue;
  *copy = text != nullptr ? rt_strdup(text) : nullptr;
  // An empty slot is a success with a null copy; only a copy that could not be made is a failure.
  return text == nullptr || *copy != nullptr ? PrefOK : PrefOutOfMemory;
}

PrefResult PREF_CopyIndexConfigString(const char *prefix, intn index, const char *suffix,
                                      char **copy) {
  // The prefix "net", index 2 and suffix "host" ask for "net_2.host".
  char *name = PR_smprintf("%s_%d.%s", prefix, index, suffix);
  if (name == nullptr) return PrefOutOfMemory;
  PrefResult r = PREF_CopyConfigString(name, copy);
  rt_free(name);
  return r;
}

PrefResult PREF_GetConfigInt(const char *name, int32 *value) {
  PrefEntry *e = pref_Lookup(name);
  if (e == nullptr || pref_Kind(e) != PrefKindInt) return PrefFailed;
  *value = e->defaultValue.intValue;
  return PrefOK;
}

PrefResult PREF_GetConfigBool(const char *name, PRBool *value) {
  PrefEntry *e = pref_Lookup(name);
  if (e == nullptr || pref_Kind(e) != PrefKindBool) return PrefFailed;
  *value = e->defaultValue.boolValue;
  return PrefOK;
}

// --- other operations ---

int16 PREF_GetPrefType(const char *name) {
  PrefEntry *e = pref_Lookup(name);
  return e != nullptr ? static_cast<int16>(pref_Kind(e)) : PrefFailed;
}

PRBool PREF_PrefIsLocked(const char *name) {
  if (!pref_state.lockSeen) return PR_FALSE;
  PrefEntry *e = pref_Lookup(name);
  return e != nullptr && isLocked(e) ? PR_TRUE : PR_FALSE;
}

PrefResult PREF_ClearUserPref(const char *name) {
  PrefEntry *e = pref_Lookup(name);
  if (e == nullptr || !hasUserValue(e)) return PrefFailed;
  // The old user value stays in its slot until a later user set.
  e->flags &= static_cast<PrefFlags>(~PrefHasUserValue);
  // The hooks run even if a lock kept the user value hidden, and their answers are dropped. The
  // flag is cleared first, so they already see the default.
  if (pref_state.callbacksEnabled) pref_FireCallbacks(name);
  return PrefOK;
}

// With the prefix "a.b." it removes "a.b.c" and "a.b" but not "a.bc". The prefix must end in a
// dot, which PREF_DeleteBranch adds. The remove answer makes the table free the entry.
intn pref_DeleteItem(PRHashEntry *entry, intn, void *prefix) {
  const char *name = static_cast<const char *>(entry->key);
  const char *dotted = static_cast<const char *>(prefix);
  size_t length = std::strlen(dotted);
  if (std::strncmp(name, dotted, length) == 0) return HT_ENUMERATE_REMOVE;
  // The branch itself: the prefix without its final dot.
  if (std::strlen(name) == length - 1 && std::strncmp(name, dotted, length - 1) == 0)
    return HT_ENUMERATE_REMOVE;
  return HT_ENUMERATE_NEXT;
}

// Locked preferences are removed like the others, and the answer is PrefOK even when nothing
// matched.
PrefResult PREF_DeleteBranch(const char *branch) {
  char *prefix = PR_smprintf("%s.", branch);
  if (prefix == nullptr) return PrefOutOfMemory;
  if (pref_state.table != nullptr)
    PR_HashTableEnumerateEntries(pref_state.table, pref_DeleteItem, prefix);
  rt_free(prefix);
  return PrefOK;
}

intn pref_addChild(PRHashEntry *entry, intn, void *record) {
  auto *r = static_cast<ChildList *>(record);
  const char *name = static_cast<const char *>(entry->key);
  size_t parentLength = std::strlen(r->parent);
  if (std::strncmp(name, r->parent, parentLength) != 0) return HT_ENUMERATE_NEXT;
  char child[kChildNameMax];
  std::strncpy(child, name, sizeof child - 1);
  child[sizeof child - 1] = '\0';
  // a.b.c.d under the branch a.b gives its direct child a.b.c.
  if (std::strlen(child) > parentLength) {
    // The search starts after the parent's own dots. The length test above guards this start,
    // since a name cut to 511 characters may be shorter than a very long parent.
    if (char *dot = std::strchr(child + parentLength, '.')) *dot = '\0';
  }
  // Names such as a.b.c and a.b.c.d yield the same child, which is listed once.
  if (listHas(r->list, child)) return HT_ENUMERATE_NEXT;
  size_t used = std::strlen(r->list);
  // The 2 stands for the ";" and the final NUL. Stopping keeps the names gathered so far, and
  // PREF_CreateChildList still answers PrefOK.
  if (used + std::strlen(child) + 2 > r->capacity) return HT_ENUMERATE_STOP;
  std::strcpy(r->list + used, child);
  std::strcat(r->list + used, ";");
  return HT_ENUMERATE_NEXT;
}

// The names come in the table's order, not sorted. The caller frees the list with rt_free; a
// branch without children, or no table, gives an empty text.
PrefResult PREF_CreateChildList(const char *branch, char **list) {
  auto *text = static_cast<char *>(rt_malloc(kChildListCapacity));
  char *parent = PR_smprintf("%s.", branch);
  if (text == nullptr || parent == nullptr) {
    rt_free(text);
    rt_free(parent);
    return PrefOutOfMemory;
  }
  text[0] = '\0';
  ChildList record = {text, parent, kChildListCapacity};
  if (pref_state.table != nullptr)
    PR_HashTableEnumerateEntries(pref_state.table, pref_addChild, &record);
  rt_free(parent);
  *list = text;
  return PrefOK;
}

// For "a.b;a.x;" the calls return "a.b" with the cursor moved to 4, then "a.x" with 8, then null
// at the end. The names point into the list, so they live only as long as it does.
char *PREF_NextChild(char *list, intn *cursor) {
  char *start = list + *cursor;
  if (*start == '\0') return nullptr;
  char *end = std::strchr(start, ';');
  size_t length = end != nullptr ? static_cast<size_t>(end - start) : std::strlen(start);
  if (end != nullptr) *end = '\0';
  *cursor = static_cast<intn>(*cursor + length + (end != nullptr ? 1 : 0));
  return start;
}

// --- callbacks ---

void PREF_RegisterCallback(const char *prefix, PrefChangeHook hook, void *data) {
  auto *c = static_cast<PrefCallback *>(rt_calloc(1, sizeof(PrefCallback)));
  char *copy = rt_strdup(prefix);
  // A failed registration is dropped silently, as the function has no result to report it with.
  if (c == nullptr || copy == nullptr) {
    rt_free(c);
    rt_free(copy);
    return;
  }
  c->prefix = copy;
  c->hook = hook;
  c->data = data;
  // Duplicates are not looked for: a hook registered twice is called twice, and one
  // PREF_UnregisterCallback withdraws both.
  c->next = pref_state.callbacks;
  pref_state.callbacks = c;
}

PrefResult PREF_UnregisterCallback(const char *prefix, PrefChangeHook hook, void *data) {
  PrefResult result = PrefFailed;
  for (PrefCallback *c = pref_state.callbacks; c != nullptr; c = c->next) {
    // Prefix, hook and data must all equal those registered; the prefix is compared whole here,
    // not as a beginning.
    if (c->removed || c->hook != hook || c->data != data || std::strcmp(c->prefix, prefix) != 0)
      continue;
    c->removed = PR_TRUE;
    result = PrefOK;
  }
  // During a walk the marked registrations stay linked until pref_FireCallbacks sweeps them;
  // otherwise they are freed now.
  if (pref_state.walking == 0) sweepRemovedCallbacks();
  return result;
}
