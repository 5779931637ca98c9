/*
 * Checks the library loader: records found by base name, reference counts, symbol search order,
 * static tables and the library path. Two small modules, alpha and beta, are registered under
 * made-up export lists, and the load tests run their bodies through kt::RunRuntime. A load yields
 * a record that holds one load of its module; symbol lookups try the record's static table and
 * then the module's exports. The exported WEP counts in g_weps how often a module is really
 * unloaded.
 */
#include "basert16/prlink.h"

#include <cstring>
#include <string>

#include "basert16/prhost.h"
#include "kernel_fixture.h"
#include "services_fixture.h"
#include "win16/module.h"

namespace {

using st::ServicesTest;

class Link : public ServicesTest {};

FARPROC proc(void (*f)()) { return f; }

// "error N" with the C library's error number, whatever it was at the time.
bool isErrorText(const char *text) {
  // The prefix match guarantees six characters, so reading text[6] stays within the string; a bare
  // "error " without digits is refused.
  if (std::strncmp(text, "error ", 6) != 0 || text[6] == '\0') return false;
  for (const char *p = text + 6; *p != '\0'; ++p)
    if (*p < '0' || *p > '9') return false;
  return true;
}

// These functions serve as distinct addresses to compare with and are not called.
void alphaFoo() {}
void alphaBar() {}
void tableFoo() {}
void betaOnly() {}
int g_weps = 0;
INT16 countingWep(INT16) { return static_cast<INT16>(++g_weps); }

// A null name ends the table. Names are compared as they stand, so "_foo" keeps its underscore
// here while the export list has "foo".
const PRStaticSymbol kAlphaTable[] = {
    {"_foo", reinterpret_cast<void *>(tableFoo)},
    {"Java_a_b_stub", reinterpret_cast<void *>(tableFoo)},
    {nullptr, nullptr},
};
// Exported as NODL_TABLE; the loader calls it to obtain the table, which then appears as the
// record's staticTable.
const PRStaticSymbol *alphaTable() { return kAlphaTable; }

// "alpha" exports foo and bar and hands over a static table listing _foo;
// "beta" exports only.
const W16Export kAlpha[] = {
    {"foo", proc(alphaFoo)},
    {"bar", proc(alphaBar)},
    {"NODL_TABLE", reinterpret_cast<FARPROC>(alphaTable)},
    {"WEP", reinterpret_cast<FARPROC>(countingWep)},
    {nullptr, nullptr},
};
const W16Export kBeta[] = {
    {"bar", proc(betaOnly)},
    {"only", proc(betaOnly)},
    {"WEP", reinterpret_cast<FARPROC>(countingWep)},
    {nullptr, nullptr},
};

void registerModules() {
  ASSERT_TRUE(w16_RegisterModule("alpha", kAlpha));
  ASSERT_TRUE(w16_RegisterModule("beta", kBeta));
}

TEST_F(Link, NamesMatchByBaseNameInAnyCaseAndCountLoads) {
  registerModules();
  kt::RunRuntime([&] {
    PRLibrary *a = PR_LoadLibrary("C:\\LIBS\\ALPHA.DLL");
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a->name, "C:\\LIBS\\ALPHA.DLL");
    EXPECT_EQ(a->refCount, 1);
    EXPECT_EQ(a->staticTable, kAlphaTable);
    EXPECT_EQ(PR_LoadLibrary("alpha.dll"), a);
    EXPECT_EQ(a->refCount, 2);
    // Finding a library takes a reference just as loading does, so it needs its own unload.
    EXPECT_EQ(PR_FindLibrary("D:\\other\\Alpha.Dll"), a);
    EXPECT_EQ(a->refCount, 3);
    EXPECT_EQ(GetModuleUsage(a->module), 1);  // one module load for the record

    // "alpha" and "dir/alpha.dll" are other base names: records of their own
    // over the same module.
    PRLibrary *plain = PR_LoadLibrary("alpha");
    PRLibrary *slashed = PR_LoadLibrary("dir/alpha.dll");
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(slashed, nullptr);
    EXPECT_NE(plain, a);
    EXPECT_NE(slashed, a);
    // Three records over one module hold one load each, however many references a record has.
    EXPECT_EQ(GetModuleUsage(a->module), 3);
    EXPECT_EQ(PR_UnloadLibrary(plain), 0);
    EXPECT_EQ(PR_UnloadLibrary(slashed), 0);

    // Saved first, because the record must not be read after its last unload.
    HINSTANCE module = a->module;
    EXPECT_EQ(PR_UnloadLibrary(a), 0);
    EXPECT_EQ(PR_UnloadLibrary(a), 0);
    EXPECT_EQ(GetModuleUsage(module), 1);
    EXPECT_EQ(g_weps, 0);
    EXPECT_EQ(PR_UnloadLibrary(a), 0);  // the last: the module goes
    EXPECT_EQ(GetModuleUsage(module), 0);
    EXPECT_EQ(g_weps, 1);
    EXPECT_EQ(PR_FindLibrary("alpha.dll"), nullptr);
  });
}

TEST_F(Link, StaticTablesComeFirstAndCaseCounts) {
  registerModules();
  kt::RunRuntime([&] {
    PRLibrary *a = PR_LoadLibrary("alpha");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(PR_FindSymbol("_foo", a), reinterpret_cast<void *>(tableFoo));
    EXPECT_EQ(PR_FindSymbol("Java_a_b_stub", a), reinterpret_cast<void *>(tableFoo));
    // The leading underscore is dropped to match the export "bar". For "_foo" the static table
    // answers first, so alphaFoo stays hidden.
    EXPECT_EQ(PR_FindSymbol("_bar", a), reinterpret_cast<void *>(alphaBar));  // from the exports
    // Takes any pending error text, so the text checked below can only come from the failed "_FOO"
    // lookup.
    PR_GetErrorString();
    EXPECT_EQ(PR_FindSymbol("_FOO", a), nullptr);
    EXPECT_TRUE(isErrorText(PR_GetErrorString()));
    EXPECT_STREQ(PR_GetErrorString(), "");  // taken once
    EXPECT_EQ(PR_FindSymbol(nullptr, a), nullptr);
    EXPECT_EQ(PR_FindSymbol("_foo", nullptr), nullptr);
  });
}

TEST_F(Link, SymbolAndLibraryFromTheNewestThatHasIt) {
  registerModules();
  kt::RunRuntime([&] {
    PRLibrary *a = PR_LoadLibrary("alpha");
    PRLibrary *b = PR_LoadLibrary("beta");
    PRLibrary *found = nullptr;
    // A successful search also takes a reference on the library it reports, which raises beta's
    // count from 1 to 2.
    EXPECT_EQ(PR_FindSymbolAndLibrary("_only", &found), reinterpret_cast<void *>(betaOnly));
    EXPECT_EQ(found, b);
    EXPECT_EQ(b->refCount, 2);
    found = nullptr;
    // Both modules export bar; beta was loaded later, so its function wins.
    EXPECT_EQ(PR_FindSymbolAndLibrary("_bar", &found), reinterpret_cast<void *>(betaOnly));
    EXPECT_EQ(found, b);  // newest first
    EXPECT_EQ(PR_FindSymbolAndLibrary("_foo", &found), reinterpret_cast<void *>(tableFoo));
    EXPECT_EQ(found, a);
    EXPECT_EQ(a->refCount, 2);
    // Preset to a known record to show that a miss leaves the output argument alone.
    PRLibrary *untouched = b;
    EXPECT_EQ(PR_FindSymbolAndLibrary("_nowhere", &untouched), nullptr);
    EXPECT_EQ(untouched, b);
    EXPECT_TRUE(isErrorText(PR_GetErrorString()));
  });
}

TEST_F(Link, AStaticLibraryStandsForTheNameWithoutAModule) {
  kt::RunRuntime([&] {
    PRLibrary *s = PR_LoadStaticLibrary("picbridg", kAlphaTable);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->module, 0);
    EXPECT_EQ(s->refCount, 1);
    // Not a module anyone could load here: the record answers.
    EXPECT_EQ(PR_LoadLibrary("C:\\CORVANE\\PICBRIDG"), s);
    EXPECT_EQ(s->refCount, 2);
    EXPECT_EQ(PR_FindSymbol("_foo", s), reinterpret_cast<void *>(tableFoo));
    // Has static storage because the record keeps the pointer itself and not a copy, as the
    // staticTable check below shows.
    static const PRStaticSymbol kOther[] = {{"_x", nullptr}, {nullptr, nullptr}};
    // Loading under a name already present, in any case, reuses the record, swaps in the new table
    // and adds a reference.
    EXPECT_EQ(PR_LoadStaticLibrary("PICBRIDG", kOther), s);
    EXPECT_EQ(s->staticTable, kOther);
    EXPECT_EQ(s->refCount, 3);
  });
}

TEST_F(Link, UnknownNamesFailWithTheErrorTextAndLoadNothing) {
  kt::RunRuntime([&] {
    // Covers a plain unknown name, DOS and Unix paths, a relative path and an empty name. Real
    // host libraries such as libc must not be reachable, since names resolve only against
    // registered modules.
    const char *names[] = {"nosuch.dll", "C:\\WINDOWS\\SYSTEM\\WINSOCK.DLL", "/bin/ls",
                           "..\\..\\libc.so.6", "libc", ""};
    for (const char *n : names) {
      EXPECT_EQ(PR_LoadLibrary(n), nullptr) << n;
      EXPECT_STREQ(PR_GetErrorString(), "error 2") << n;  // ENOENT from the loader
    }
    EXPECT_EQ(PR_LoadLibrary(nullptr), nullptr);
    // A record that was not made by a load is not in the list, so unloading it fails with -1,
    // whereas a null record counts as nothing to do and gives 0.
    PRLibrary stray = {};
    EXPECT_EQ(PR_UnloadLibrary(&stray), -1);
    EXPECT_TRUE(isErrorText(PR_GetErrorString()));
    EXPECT_EQ(PR_UnloadLibrary(nullptr), 0);
    PRLibrary *exe = PR_FindLibrary("executable");
    ASSERT_NE(exe, nullptr);  // made at the first operation
    EXPECT_STREQ(exe->name, "Executable");
    EXPECT_EQ(exe->module, 0);
  });
}

TEST_F(Link, TheSystemsOwnLibraryLoadsAndFindsItsExports) {
  kt::RunRuntime([&] {
    PRLibrary *rt = PR_LoadLibrary("BASERT16.DLL");
    ASSERT_NE(rt, nullptr);
    // The addresses must be the very functions this program is linked with, so the loaded library
    // is not a second copy.
    EXPECT_EQ(PR_FindSymbol("_PR_LoadLibrary", rt), reinterpret_cast<void *>(PR_LoadLibrary));
    EXPECT_EQ(PR_FindSymbol("_malloc", rt), reinterpret_cast<void *>(rt_malloc));
  });
}

TEST_F(Link, ShutDownUnloadsEveryLibraryWhateverItsCount) {
  registerModules();
  kt::RunRuntime([&] {
    PRLibrary *a = PR_LoadLibrary("alpha");
    PR_LoadLibrary("alpha");
    PR_LoadLibrary("beta");
    // Read before the shutdown, which disposes of the records.
    HINSTANCE module = a->module;
    PR_Shutdown();
    EXPECT_EQ(GetModuleUsage(module), 0);
    // Two unloads, one per module: alpha's second reference does not cause another.
    EXPECT_EQ(g_weps, 2);
    EXPECT_EQ(GetModuleHandle("beta"), 0);
  });
}

TEST_F(Link, TheLibraryPathIsReadOnceAndKeptAsACopy) {
  EXPECT_STREQ(PR_GetLibraryPath(), ".;\\lib");
  setEnv("LD_LIBRARY_PATH", "C:\\JAVA\\BIN");
  // The first call settled the path, so the later change to the variable is not seen.
  EXPECT_STREQ(PR_GetLibraryPath(), ".;\\lib");
  char path[] = "C:\\NS\\JAVA;C:\\NS";
  PR_SetLibraryPath(path);
  // Overwrites the caller's buffer, which would alter the result if the path were kept by pointer.
  path[0] = 'X';
  EXPECT_STREQ(PR_GetLibraryPath(), "C:\\NS\\JAVA;C:\\NS");
  PR_SetLibraryPath(nullptr);
  EXPECT_STREQ(PR_GetLibraryPath(), "C:\\JAVA\\BIN");  // unset again: read anew

  // The name is joined from directory, backslash, base name and ".dll" in a block from the
  // runtime's heap, and the caller releases it with rt_free.
  char *name = PR_GetLibName("C:\\JAVA", "foo");
  EXPECT_STREQ(name, "C:\\JAVA\\foo.dll");
  rt_free(name);
}

}  // namespace
