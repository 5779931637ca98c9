// In-process servers found through the registration database: which
// library a class's key names, how COMPOBJ holds it, and when it lets it
// go.  The servers are modules registered in-process.
#include "win16/coserver.h"

#include "dosroot_fixture.h"
#include "win16/module.h"
#include "win16/regdb.h"

#include <string>

namespace {

constexpr CLSID kClass = {0x12345678, 0x1111, 0x2222, {1, 2, 3, 4, 5, 6, 7, 8}};
constexpr CLSID kOtherClass = {0x12345679, 0x1111, 0x2222, {1, 2, 3, 4, 5, 6, 7, 8}};

// The server's one object, and what it was asked.
struct ServerState {
  IUnknown *object = nullptr;
  int gets = 0;
  HRESULT canUnload = S_FALSE;
  int loads = 0;
};
ServerState g_server;

HRESULT getClassObject(const CLSID *id, const IID *, void **out) {
  g_server.gets++;
  *out = IsEqualGUID(*id, kClass) ? g_server.object : nullptr;
  return *out != nullptr ? S_OK : CLASS_E_CLASSNOTAVAILABLE;
}
HRESULT canUnloadNow() { return g_server.canUnload; }
INT16 libMain(HINSTANCE, WORD, WORD, char *) {
  g_server.loads++;
  return 1;
}

const W16Export kServer[] = {
    {"LibMain", reinterpret_cast<FARPROC>(&libMain), 0},
    {"DLLGETCLASSOBJECT", reinterpret_cast<FARPROC>(&getClassObject), 0},
    {"DLLCANUNLOADNOW", reinterpret_cast<FARPROC>(&canUnloadNow), 0},
    {nullptr, nullptr, 0},
};
// A library that serves nothing.
const W16Export kNoServer[] = {{nullptr, nullptr, 0}};

class Counted : public IUnknown {
 public:
  HRESULT QueryInterface(const IID &, void **out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
};

class CoServer : public DosRootTest {
 protected:
  void SetUp() override {
    DosRootTest::SetUp();
    hostFolder("WINDOWS");
    g_server = ServerState{};
    g_server.object = &object;
    ASSERT_TRUE(w16_RegisterModule("COSRVT", kServer));
    ASSERT_TRUE(w16_RegisterModule("NOSERVE", kNoServer));
  }
  void TearDown() override {
    g_server.canUnload = S_OK;
    CoFreeUnusedLibraries();
    EXPECT_EQ(w16h_ComServerLibraries(), 0u);
    EXPECT_TRUE(w16_UnregisterModule("COSRVT"));
    EXPECT_TRUE(w16_UnregisterModule("NOSERVE"));
    DosRootTest::TearDown();
  }
  static void Register(const CLSID &id, const char *module) {
    char *text = nullptr;
    ASSERT_EQ(StringFromCLSID(id, &text), S_OK);
    std::string key = std::string("CLSID\\") + text + "\\InprocServer";
    IMalloc *allocator = nullptr;
    CoGetMalloc(MEMCTX_TASK, &allocator);
    allocator->Free(text);
    ASSERT_EQ(RegSetValue(HKEY_CLASSES_ROOT, key.c_str(), REG_SZ, module, 0), ERROR_SUCCESS);
  }
  static HRESULT Get(const CLSID &id, void **out) {
    return CoGetClassObject(id, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, out);
  }

  Counted object;
};

// The key's value is a module name; a folder before it does not count.
TEST_F(CoServer, TheRegisteredLibraryIsLoadedOnceAndHeld) {
  Register(kClass, "C:\\SOMEWHERE\\cosrvt.dll");
  void *out = nullptr;
  ASSERT_EQ(Get(kClass, &out), S_OK);
  EXPECT_EQ(out, &object);
  ASSERT_EQ(Get(kClass, &out), S_OK);
  EXPECT_EQ(g_server.gets, 2);
  EXPECT_EQ(g_server.loads, 1);
  EXPECT_EQ(w16h_ComServerLibraries(), 1u);
  EXPECT_EQ(GetModuleUsage(GetModuleHandle("COSRVT")), 1) << "held once however often asked";
  // The server's own answer for a class it does not serve comes through.
  Register(kOtherClass, "COSRVT");
  EXPECT_EQ(Get(kOtherClass, &out), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(out, nullptr);
}

// A library is let go only when it says nothing of it is in use.
TEST_F(CoServer, UnusedLibrariesAreLetGoWhenTheySaySo) {
  Register(kClass, "COSRVT");
  void *out = nullptr;
  ASSERT_EQ(Get(kClass, &out), S_OK);
  CoFreeUnusedLibraries();
  EXPECT_EQ(w16h_ComServerLibraries(), 1u);
  EXPECT_NE(GetModuleHandle("COSRVT"), 0);
  g_server.canUnload = S_OK;
  CoFreeUnusedLibraries();
  EXPECT_EQ(w16h_ComServerLibraries(), 0u);
  EXPECT_EQ(GetModuleHandle("COSRVT"), 0);
  // Asked again, it is loaded again.
  ASSERT_EQ(Get(kClass, &out), S_OK);
  EXPECT_EQ(g_server.loads, 2);
}

// What cannot be had: no key, an empty value, a module that is not
// there, one that serves nothing; none leaves a library loaded.
TEST_F(CoServer, ClassesWithoutAServer) {
  void *out = reinterpret_cast<void *>(1);
  EXPECT_EQ(Get(kClass, &out), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(out, nullptr);
  const struct {
    const char *value;
    HRESULT result;
  } rows[] = {
      {"", REGDB_E_CLASSNOTREG},
      {"MISSING.DLL", CLASS_E_CLASSNOTAVAILABLE},
      {"..\\..\\etc\\passwd", CLASS_E_CLASSNOTAVAILABLE},
      {"NOSERVE.DLL", CLASS_E_CLASSNOTAVAILABLE},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.value);
    Register(kClass, row.value);
    out = reinterpret_cast<void *>(1);
    EXPECT_EQ(Get(kClass, &out), row.result);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(GetModuleHandle("NOSERVE"), 0);
  }
  // Without room for the class's text the class is not looked up at all.
  Register(kClass, "COSRVT");
  w16_FailComAllocation(0);
  EXPECT_EQ(Get(kClass, &out), E_OUTOFMEMORY);
  w16_FailComAllocation(0xFFFFFFFFu);
  EXPECT_EQ(CoGetClassObject(kClass, 4, nullptr, IID_IClassFactory, &out), E_INVALIDARG);
  EXPECT_EQ(CoGetClassObject(kClass, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, nullptr), E_POINTER);
  EXPECT_EQ(g_server.gets, 0);
}

}  // namespace
