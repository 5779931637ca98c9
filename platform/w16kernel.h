/*
 * w16kernel.h: what the stand-in's KERNEL-side modules share (not
 * exported).
 *
 * module.cpp owns the modules and reads resource tables of modules that
 * are not loaded; resource.cpp finds resources in a table; icon.cpp makes
 * icons and cursors; ver.cpp is the in-process module "ver"; ansi.cpp knows
 * whether the code page has double-byte characters.
 */
#ifndef WIN16_W16KERNEL_H
#define WIN16_W16KERNEL_H

#include "win16/module.h"
#include "win16/resource.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

namespace w16kernel {

// The resource types' numbers (resource.h names them as pointers).
constexpr WORD kRtCursor = 1, kRtIcon = 3, kRtMenu = 4, kRtDialog = 5, kRtString = 6, kRtGroupCursor = 12,
               kRtGroupIcon = 14, kRtVersion = 16;

// The module's resource table, or null when it has none.
const W16Resource *moduleTable(HINSTANCE module);
// The resource of that type and name (an id, "#n" or a name) in a table;
// null when there is none or no table.
const W16Resource *findIn(const W16Resource *table, WORD type, const char *name);
// Runs `use` over the resource table (null: none) of the module a DOS file
// name names, loaded or not; a module that is not loaded is not loaded for
// it (its LibMain does not run, no usage count changes).  False when the
// name names none of our modules.
bool withResourcesOf(const char *file, const std::function<void(const W16Resource *)> &use);

// An icon or cursor made from the module's group resource (icon.h); 0 when
// there is none.
HANDLE loadImage(HINSTANCE module, const char *name, bool cursor);
// The resource an icon or cursor was made from ("MODULE:#ID"), or null for
// a handle that is not one.
const char *imageName(HANDLE h);

// Reads the little-endian fields of a menu or dialog template, never at or
// past `end` (null: a template in memory of unknown size, trusted as it
// stands); each read answers false, taking nothing, when its field would
// run past the end.
struct TemplateReader {
  const BYTE *p;
  const BYTE *end;
  bool room(size_t n) const { return end == nullptr || static_cast<size_t>(end - p) >= n; }
  bool byte(BYTE *b) {
    if (!room(1)) return false;
    *b = *p++;
    return true;
  }
  bool word(WORD *w) {
    if (!room(2)) return false;
    *w = static_cast<WORD>(p[0] | p[1] << 8);
    p += 2;
    return true;
  }
  bool dword(DWORD *d) {
    WORD lo = 0, hi = 0;
    if (!room(4)) return false;
    word(&lo);
    word(&hi);
    *d = static_cast<DWORD>(lo) | static_cast<DWORD>(hi) << 16;
    return true;
  }
  // A zero-terminated text; its terminator is taken too.
  bool text(std::string *out) {
    size_t n = end == nullptr ? std::strlen(reinterpret_cast<const char *>(p))
                              : static_cast<size_t>(std::find(p, end, 0) - p);
    if (!room(n + 1)) return false;
    out->assign(reinterpret_cast<const char *>(p), n);
    p += n + 1;
    return true;
  }
};

// The exports of the in-process module "ver".
extern const W16Export verExports[];

// Whether the code page has double-byte characters (GetSystemMetrics).
bool doubleByte();

// The host path of a file beside the running program (empty when the
// program's own path cannot be read).
std::string besideProgram(const std::string &file);

}  // namespace w16kernel

#endif
