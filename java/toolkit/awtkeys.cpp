// awtkeys.cpp: the key table (awtkeys.h, awtkeys.tbl).
#include "awtkeys.h"

#include "win16/keyboard.h"

namespace {

// Finds a virtual key's Java key by a linear scan of a table built at compile time from
// awtkeys.tbl. The build stops if a key is listed twice; an unlisted key answers None with code 0.
struct KeyRow {
  UINT vk;
  JavaKey key;
};

constexpr KeyRow kKeys[] = {
#define KEY(vk, kind, code) {vk, {JavaKeyKind::kind, code}},
#include "awtkeys.tbl"
#undef KEY
};

constexpr bool eachKeyOnce() {
  for (const KeyRow &a : kKeys) {
    int seen = 0;
    for (const KeyRow &b : kKeys) seen += a.vk == b.vk ? 1 : 0;
    if (seen != 1) return false;
  }
  return true;
}
static_assert(eachKeyOnce(), "awtkeys.tbl lists a key twice");

}  // namespace

JavaKey TranslateVirtualKey(UINT vk) {
  for (const KeyRow &row : kKeys)
    if (row.vk == vk) return row.key;
  return {JavaKeyKind::None, 0};
}
