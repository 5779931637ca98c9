// cmtables.cpp: the library's entry and exit, and its character-set tables
// handed out as locked, counted resources.
//
// Each table row names a set's two resources and keeps, per direction, how
// many loads are outstanding and the handle of the loaded resource.  The
// resource is loaded by the first load and freed when the count comes back
// to 0; a count of 0 always goes with a handle of 0.  Ids 1 and 2 name the
// same resources under counts and handles of their own, so each caller's
// loads and unloads pair up with its own.
#include "charmaps/charmaps.h"

#include "win16/memory.h"
#include "win16/resource.h"

namespace {

// The instance the resources are found under; set by LibMain, cleared by WEP.
HINSTANCE g_instance = 0;

// One direction's resource and what its loads hold of it.
struct Table {
  char name[16];  // the resource name, zero-padded
  WORD locks;     // loads not yet unloaded
  HGLOBAL loaded; // the loaded resource while locks is not 0
};

struct TableRow {
  UINT id;
  Table fromUnicode;
  Table toUnicode;
};

TableRow g_rows[] = {
    {CM_CSID_TABLES_ONLY, {"CP1252.UF", 0, 0}, {"CP1252.UT", 0, 0}},
    {CM_CSID_WESTERN, {"CP1252.UF", 0, 0}, {"CP1252.UT", 0, 0}},
    {CM_CSID_JAPANESE, {"SJIS.UF", 0, 0}, {"SJIS.UT", 0, 0}},
    {CM_CSID_TRADITIONAL_CHINESE, {"BIG5.UF", 0, 0}, {"BIG5.UT", 0, 0}},
    {CM_CSID_SIMPLIFIED_CHINESE, {"GB2312.UF", 0, 0}, {"GB2312.UT", 0, 0}},
    {CM_CSID_KOREAN, {"U20KSC.UF", 0, 0}, {"U20KSC.UT", 0, 0}},
    {CM_CSID_CYRILLIC, {"CP1251.UF", 0, 0}, {"CP1251.UT", 0, 0}},
    {CM_CSID_CENTRAL_EUROPEAN, {"CP1250.UF", 0, 0}, {"CP1250.UT", 0, 0}},
    {CM_CSID_GREEK, {"CP1253.UF", 0, 0}, {"CP1253.UT", 0, 0}},
    {CM_CSID_TURKISH, {"CP1254.UF", 0, 0}, {"CP1254.UT", 0, 0}},
    {CM_CSID_MAC_SYMBOL, {"MACSYMBO.UF", 0, 0}, {"MACSYMBO.UT", 0, 0}},
    {CM_CSID_MAC_DINGBATS, {"MACDINGB.UF", 0, 0}, {"MACDINGB.UT", 0, 0}},
};

Table *tableOf(UINT id, INT16 fromUnicode) {
  for (TableRow &row : g_rows)
    if (row.id == id) return fromUnicode != 0 ? &row.fromUnicode : &row.toUnicode;
  return nullptr;
}

// Loads and locks the table's resource; null, with nothing kept, on failure.
void *loadFirst(Table &t) {
  HRSRC found = FindResource(g_instance, t.name, RT_RCDATA);
  HGLOBAL loaded = found != 0 ? LoadResource(g_instance, found) : 0;
  void *data = LockResource(loaded);
  if (data == nullptr) {
    FreeResource(loaded);
    return nullptr;
  }
  t.locks = 1;
  t.loaded = loaded;
  return data;
}

}  // namespace

INT16 LibMain(HINSTANCE instance, WORD, WORD, char *) {
  g_instance = instance;
  return 1;
}

INT16 WEP(INT16) {
  g_instance = 0;
  return 1;
}

void *UNICODE_LOADUCS2TABLE(UINT id, INT16 fromUnicode) {
  Table *t = tableOf(id, fromUnicode);
  if (t == nullptr) return nullptr;
  if (t->locks == 0) return loadFirst(*t);
  ++t->locks;
  return LockResource(t->loaded);
}

INT16 UNICODE_UNLOADUCS2TABLE(UINT id, void *, INT16 fromUnicode) {
  Table *t = tableOf(id, fromUnicode);
  if (t == nullptr) return 0;
  if (t->locks == 0) {
    t->loaded = 0;
    return 1;
  }
  BOOL stillLocked = GlobalUnlock(t->loaded);
  if (--t->locks != 0) return stillLocked;
  FreeResource(t->loaded);
  t->loaded = 0;
  return 0;
}
