// prefords.cpp: the table of the store's exports by ordinal, generated from
// prefexports.tbl.
#include "optstore/prefapi.h"

#define PREF_EXPORT(ordinal, name) {ordinal, #name, reinterpret_cast<void (*)(void)>(name)},
const PrefExport pref_ExportTable[] = {
#include "prefexports.tbl"
    {0, nullptr, nullptr},
};
#undef PREF_EXPORT
