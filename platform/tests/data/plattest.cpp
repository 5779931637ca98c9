// plattest.cpp: PLATTEST, the library the stand-in's tests load by name:
// its resources come from plattest.res; its export list gives ordinals,
// one export by ordinal only, and says its LibMain ran on the debugger's
// channel (the tests read whether a call loaded it).  One row's function
// is had only when the library starts, so the list is written at load time
// as lists whose casts the compiler does not fold are.
#include "win16/debug.h"
#include "win16/module.h"

namespace {

int twice(int n) { return 2 * n; }
int thrice(int n) { return 3 * n; }

INT16 libMain(HINSTANCE, WORD, WORD, char *) {
  OutputDebugString("PLATTEST LibMain\n");
  return 1;
}

FARPROC proc(auto f) { return reinterpret_cast<FARPROC>(f); }

int fourfold(int n) { return 4 * n; }
// volatile: the row is filled at load time, whatever the optimiser folds.
FARPROC (*volatile g_late)(void) = [] { return proc(fourfold); };

}  // namespace

// Exported by name alone, as a C symbol with no row in the list.
WIN16_API int plattest_Plain(int n) { return n + 1; }

W16_EXPORT_TABLE = {
    {"LibMain", proc(libMain), 0},
    {"Twice", proc(twice), 2},
    {nullptr, proc(thrice), 3},
    {"Fourfold", g_late(), 4},
    {nullptr, nullptr, 0},
};
