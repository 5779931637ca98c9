// The page servers as the shell sees them: registration in the
// registration database, class factories loaded through it, categories
// made alone and inside an object of the shell's, and the server object
// that keeps a server loaded while anything of it lives.
#include "pagesrv_fixture.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

struct ServerRow {
  const char *module;
  const char *file;
  std::vector<const CLSID *> ids;
};

const ServerRow kServers[] = {
    {"WEBOPTS", "WEBOPTS.DLL", {&CLSID_AppearanceCategory, &CLSID_VeldroCategory, &CLSID_AdvancedCategory}},
    {"MAILOPTS", "MAILOPTS.DLL", {&CLSID_IdentityCategory, &CLSID_OfflineCategory}},
};

// The shell's object around a category: it answers the shell's
// interfaces itself and hands everything else to the category.
class Outer : public IUnknown {
 public:
  ULONG references = 1;
  IUnknown *inner = nullptr;
  std::vector<std::string> asked;

  HRESULT QueryInterface(const IID &iid, void **out) override {
    if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_IBrowserPrefs) ||
        IsEqualGUID(iid, IID_IFontPrefs) || IsEqualGUID(iid, IID_IOfflinePrefs)) {
      asked.push_back("own");
      *out = this;
      AddRef();
      return S_OK;
    }
    asked.push_back("inner");
    return inner->QueryInterface(iid, out);
  }
  ULONG AddRef() override { return ++references; }
  ULONG Release() override { return --references; }
};

}  // namespace

// Each server writes one key per class id naming its file, writes the
// same again when registered twice, and takes back only its own keys.
TEST_F(PageServerTest, ServersRegisterTheirClassesAndTakeBackOnlyTheirOwn) {
  for (const ServerRow &server : kServers) {
    SCOPED_TRACE(server.module);
    ASSERT_EQ(Register(server.module), S_OK);
    ASSERT_EQ(Register(server.module), S_OK);
    for (const CLSID *id : server.ids) EXPECT_EQ(Registered(*id), server.file);
  }
  // A key naming the module in other letters is the module's; one naming
  // another module stays.
  SetRegistered(CLSID_VeldroCategory, "webopts.dll");
  SetRegistered(CLSID_AdvancedCategory, "OTHER.DLL");
  ASSERT_EQ(Unregister("WEBOPTS"), S_OK);
  EXPECT_EQ(Registered(CLSID_AppearanceCategory), "");
  EXPECT_EQ(Registered(CLSID_VeldroCategory), "");
  EXPECT_EQ(Registered(CLSID_AdvancedCategory), "OTHER.DLL");
  EXPECT_EQ(Registered(CLSID_IdentityCategory), "MAILOPTS.DLL");
  // Nothing left to take back is no failure.
  EXPECT_EQ(Unregister("WEBOPTS"), S_OK);
  ASSERT_EQ(Unregister("MAILOPTS"), S_OK);
  EXPECT_EQ(Registered(CLSID_OfflineCategory), "");
}

// The task allocator failing at each step of a registration: the server
// object, its list entry, the class-id list, an identifier's text; each
// failure is the call's answer and leaves no block behind, and the walk
// stops at the class where it failed.
TEST_F(PageServerTest, RegistrationFailsCleanlyAtEachAllocation) {
  const HRESULT expected[] = {E_OUTOFMEMORY, E_OUTOFMEMORY, E_UNEXPECTED, E_OUTOFMEMORY, E_OUTOFMEMORY,
                              E_OUTOFMEMORY};
  auto reg = Export<LPFNREGISTERSERVER>(Load("WEBOPTS"), "DLLREGISTERSERVER");
  for (DWORD successes = 0; successes < std::size(expected); successes++) {
    SCOPED_TRACE(successes);
    w16_FailComAllocation(successes);
    EXPECT_EQ(reg(), expected[successes]);
    w16_FailComAllocation(0xFFFFFFFFu);
    EXPECT_EQ(w16h_LiveComBlocks(), ComBlocksAtStart());
    EXPECT_EQ(CanUnload("WEBOPTS"), S_OK);
    // The classes before the failing one were written.
    EXPECT_EQ(Registered(CLSID_AppearanceCategory), successes >= 4 ? "WEBOPTS.DLL" : "");
    EXPECT_EQ(Registered(CLSID_AdvancedCategory), "");
  }
  w16_FailComAllocation(6);
  EXPECT_EQ(reg(), S_OK);
}

// Unregistering reads the value into a block of its own.
TEST_F(PageServerTest, UnregisteringWithoutRoomForTheValueLeavesTheKey) {
  ASSERT_EQ(Register("MAILOPTS"), S_OK);
  auto unreg = Export<LPFNREGISTERSERVER>(Load("MAILOPTS"), "DLLUNREGISTERSERVER");
  w16_FailComAllocation(4);  // server, entry, list, text: the value's block fails
  EXPECT_EQ(unreg(), E_OUTOFMEMORY);
  w16_FailComAllocation(0xFFFFFFFFu);
  EXPECT_EQ(Registered(CLSID_IdentityCategory), "MAILOPTS.DLL");
  EXPECT_EQ(unreg(), S_OK);
  EXPECT_EQ(Registered(CLSID_IdentityCategory), "");
}

// A registration database that cannot be written fails the walk at its
// first class, and the keys stay as they were.
TEST_F(PageServerTest, ARegistryThatCannotBeWrittenFailsTheRegistration) {
  ASSERT_EQ(Register("MAILOPTS"), S_OK);
  ASSERT_EQ(mkdir(HostPath("WINDOWS/REG.NEW").c_str(), 0755), 0);  // the new file cannot be made
  EXPECT_EQ(Registered(CLSID_IdentityCategory), "MAILOPTS.DLL");
  EXPECT_EQ(Register("MAILOPTS"), E_UNEXPECTED);
  EXPECT_EQ(Unregister("MAILOPTS"), E_UNEXPECTED);
  EXPECT_EQ(Registered(CLSID_IdentityCategory), "MAILOPTS.DLL");
  EXPECT_EQ(Registered(CLSID_OfflineCategory), "MAILOPTS.DLL");
  ASSERT_EQ(rmdir(HostPath("WINDOWS/REG.NEW").c_str()), 0);
  EXPECT_EQ(Unregister("MAILOPTS"), S_OK);
  EXPECT_EQ(Registered(CLSID_OfflineCategory), "");
}

// What the shell is told for classes it cannot have.
TEST_F(PageServerTest, ClassesThatCannotBeHad) {
  ASSERT_EQ(Register("WEBOPTS"), S_OK);
  ASSERT_EQ(Register("MAILOPTS"), S_OK);
  void *out = reinterpret_cast<void *>(1);
  // Each server serves only its own classes.
  auto webGet = Export<LPFNGETCLASSOBJECT>(Load("WEBOPTS"), "DLLGETCLASSOBJECT");
  EXPECT_EQ(webGet(&CLSID_IdentityCategory, &IID_IClassFactory, &out), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(webGet(&IID_IPreferenceCategory, &IID_IClassFactory, &out), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(webGet(&CLSID_VeldroCategory, &IID_IClassFactory, nullptr), E_POINTER);
  // A factory answers only its own two interfaces.
  EXPECT_EQ(webGet(&CLSID_VeldroCategory, &IID_IPreferenceCategory, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(CanUnload("WEBOPTS"), S_OK);
  // Through the registration database: not registered, a module that is
  // not there, one that is no server.
  const CLSID unknown = prefids::guidOf("{00000000-1111-2222-3333-444444444444}");
  EXPECT_EQ(CoGetClassObject(unknown, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, &out),
            REGDB_E_CLASSNOTREG);
  SetRegistered(CLSID_VeldroCategory, "MISSING.DLL");
  EXPECT_EQ(CoGetClassObject(CLSID_VeldroCategory, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, &out),
            CLASS_E_CLASSNOTAVAILABLE);
  SetRegistered(CLSID_VeldroCategory, "C:\\CORVANE\\DLGBASE.DLL");
  EXPECT_EQ(CoGetClassObject(CLSID_VeldroCategory, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, &out),
            CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(CoGetClassObject(CLSID_IdentityCategory, 4, nullptr, IID_IClassFactory, &out), E_INVALIDARG);
  EXPECT_EQ(w16h_ComServerLibraries(), 0u);
}

// The server stays loaded while a factory, a category or a page of it
// lives, and only then: each object keeps the task's one server object.
TEST_F(PageServerTest, TheServerIsInUseUntilTheLastObjectGoes) {
  ASSERT_EQ(Register("WEBOPTS"), S_OK);
  ASSERT_EQ(Register("MAILOPTS"), S_OK);
  EXPECT_EQ(CanUnload("WEBOPTS"), S_OK);
  IClassFactory *factory = Factory(CLSID_AdvancedCategory);
  ASSERT_NE(factory, nullptr);
  EXPECT_EQ(CanUnload("WEBOPTS"), S_FALSE);
  EXPECT_EQ(CanUnload("MAILOPTS"), S_OK) << "each server keeps its own list";
  IPreferenceCategory *category = nullptr;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IPreferenceCategory, reinterpret_cast<void **>(&category)), S_OK);
  EXPECT_EQ(factory->Release(), 0u);
  EXPECT_EQ(CanUnload("WEBOPTS"), S_FALSE) << "the category holds the server";
  CAPAGES pages{};
  ASSERT_EQ(category->GetPages(&pages), S_OK);
  ASSERT_EQ(pages.cElems, 3u);
  EXPECT_EQ(category->Release(), 0u);
  CoFreeUnusedLibraries();
  EXPECT_EQ(w16h_ComServerLibraries(), 1u) << "the pages hold the server";
  for (ULONG i = 0; i < pages.cElems; i++) {
    EXPECT_EQ(CanUnload("WEBOPTS"), S_FALSE);
    EXPECT_EQ(pages.pElems[i]->Release(), 0u);
  }
  EXPECT_EQ(CanUnload("WEBOPTS"), S_OK);
  Free(pages.pElems);
  CoFreeUnusedLibraries();
  EXPECT_EQ(w16h_ComServerLibraries(), 0u);
}

// A lock on the server keeps it in use through the external lock; the
// server object answers its members by name too.
TEST_F(PageServerTest, LockServerHoldsTheServerObject) {
  ASSERT_EQ(Register("MAILOPTS"), S_OK);
  IClassFactory *factory = Factory(CLSID_OfflineCategory);
  ASSERT_NE(factory, nullptr);
  ASSERT_EQ(factory->LockServer(TRUE), S_OK);
  EXPECT_EQ(w16_ComLockRecord().lastLock, TRUE);
  IUnknown *server = w16_ComLockRecord().lastObject;
  ASSERT_NE(server, nullptr);
  HINSTANCE mail = Load("MAILOPTS");
  auto query = Export<HRESULT (*)(IUnknown *, const IID *, void **)>(mail, "CComDll::QueryInterface");
  auto addRef = Export<ULONG (*)(IUnknown *)>(mail, "CComDll::AddRef");
  auto release = Export<ULONG (*)(IUnknown *)>(mail, "CComDll::Release");
  EXPECT_EQ(addRef(server), 3u) << "the factory's and the lock's, and this one";
  void *out = nullptr;
  EXPECT_EQ(query(server, &IID_IUnknown, &out), S_OK);
  EXPECT_EQ(out, server);
  EXPECT_EQ(query(server, &IID_IClassFactory, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(release(server), 3u);
  EXPECT_EQ(release(server), 2u);
  EXPECT_EQ(factory->Release(), 0u);
  EXPECT_EQ(CanUnload("MAILOPTS"), S_FALSE);
  factory = Factory(CLSID_OfflineCategory);
  ASSERT_EQ(factory->LockServer(FALSE), S_OK);
  EXPECT_EQ(CanUnload("MAILOPTS"), S_FALSE);
  EXPECT_EQ(factory->Release(), 0u);
  EXPECT_EQ(CanUnload("MAILOPTS"), S_OK);
}

// Every task has its server object of its own.
TEST_F(PageServerTest, EachTaskHasItsOwnServerObject) {
  ASSERT_EQ(Register("WEBOPTS"), S_OK);
  IClassFactory *first = Factory(CLSID_VeldroCategory);
  w16_SetComProcess(0x4242);
  IClassFactory *second = Factory(CLSID_VeldroCategory);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  w16_SetComProcess(0);
  EXPECT_EQ(first->Release(), 0u);
  EXPECT_EQ(CanUnload("WEBOPTS"), S_FALSE) << "the other task's object lives";
  w16_SetComProcess(0x4242);
  EXPECT_EQ(second->Release(), 0u);
  w16_SetComProcess(0);
  EXPECT_EQ(CanUnload("WEBOPTS"), S_OK);
}

// A server object whose list entry cannot be had is refused: it would
// live while the server said it could be unloaded.
TEST_F(PageServerTest, AServerObjectOutsideTheListIsRefused) {
  auto get = Export<LPFNGETCLASSOBJECT>(Load("MAILOPTS"), "DLLGETCLASSOBJECT");
  void *out = reinterpret_cast<void *>(1);
  const HRESULT expected[] = {E_OUTOFMEMORY, E_OUTOFMEMORY, E_OUTOFMEMORY};  // object, entry, factory
  for (DWORD successes = 0; successes < std::size(expected); successes++) {
    SCOPED_TRACE(successes);
    w16_FailComAllocation(successes);
    EXPECT_EQ(get(&CLSID_IdentityCategory, &IID_IClassFactory, &out), expected[successes]);
    EXPECT_EQ(out, nullptr);
    w16_FailComAllocation(0xFFFFFFFFu);
    EXPECT_EQ(CanUnload("MAILOPTS"), S_OK);
    EXPECT_EQ(w16h_LiveComBlocks(), ComBlocksAtStart());
  }
  ASSERT_EQ(get(&CLSID_IdentityCategory, &IID_IClassFactory, &out), S_OK);
  static_cast<IUnknown *>(out)->Release();
}

// Inside the shell's object the category is reached through the shell's
// object; asked for more than its own unknown when aggregated, it refuses.
TEST_F(PageServerTest, ACategoryAggregatesOnlyThroughItsUnknown) {
  ASSERT_EQ(Register("WEBOPTS"), S_OK);
  IClassFactory *factory = Factory(CLSID_AppearanceCategory);
  ASSERT_NE(factory, nullptr);
  Outer outer;
  void *out = reinterpret_cast<void *>(1);
  EXPECT_EQ(factory->CreateInstance(&outer, IID_IPreferenceCategory, &out), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(out, nullptr);
  ASSERT_EQ(factory->CreateInstance(&outer, IID_IUnknown, reinterpret_cast<void **>(&outer.inner)), S_OK);
  EXPECT_NE(outer.inner, &outer);
  EXPECT_EQ(outer.references, 1u) << "making the part takes nothing of the outer object";
  EXPECT_EQ(factory->Release(), 0u);

  // The category's own unknown answers its two interfaces.
  IPreferenceCategory *category = nullptr;
  ASSERT_EQ(outer.inner->QueryInterface(IID_IPreferenceCategory, reinterpret_cast<void **>(&category)), S_OK);
  EXPECT_EQ(outer.references, 2u) << "the inner part counts on the outer object";
  IUnknown *own = nullptr;
  ASSERT_EQ(outer.inner->QueryInterface(IID_IUnknown, reinterpret_cast<void **>(&own)), S_OK);
  EXPECT_EQ(own, outer.inner);
  EXPECT_EQ(own->Release(), 1u);
  EXPECT_EQ(outer.inner->QueryInterface(IID_IBrowserPrefs, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);

  // Through the inner part, the shell's object answers.
  void *browser = nullptr;
  EXPECT_EQ(category->QueryInterface(IID_IBrowserPrefs, &browser), S_OK);
  EXPECT_EQ(browser, &outer);
  IUnknown *unknown = nullptr;
  EXPECT_EQ(category->QueryInterface(IID_IUnknown, reinterpret_cast<void **>(&unknown)), S_OK);
  EXPECT_EQ(unknown, &outer);
  void *again = nullptr;
  EXPECT_EQ(category->QueryInterface(IID_IPreferenceCategory, &again), S_OK);
  EXPECT_EQ(again, category);
  EXPECT_EQ(outer.asked, (std::vector<std::string>{"own", "own", "inner"}));
  EXPECT_EQ(outer.references, 5u);
  EXPECT_EQ(category->AddRef(), 6u);
  EXPECT_EQ(category->Release(), 5u);
  outer.references = 1;

  // Its pages come through the inner part as through a category alone.
  CAPAGES pages{};
  ASSERT_EQ(category->GetPages(&pages), S_OK);
  ASSERT_EQ(pages.cElems, 3u);
  EXPECT_EQ(Title(pages.pElems[0]), "Appearance");
  ReleasePages(pages);
  EXPECT_EQ(CanUnload("WEBOPTS"), S_FALSE);
  EXPECT_EQ(outer.inner->Release(), 0u);
  EXPECT_EQ(CanUnload("WEBOPTS"), S_OK);
}

// A category alone is its own controlling unknown.
TEST_F(PageServerTest, ACategoryAloneAnswersForItself) {
  ASSERT_EQ(Register("MAILOPTS"), S_OK);
  IPreferenceCategory *category = Category(CLSID_IdentityCategory);
  ASSERT_NE(category, nullptr);
  IUnknown *unknown = nullptr;
  ASSERT_EQ(category->QueryInterface(IID_IUnknown, reinterpret_cast<void **>(&unknown)), S_OK);
  EXPECT_NE(static_cast<void *>(unknown), static_cast<void *>(category));
  IPreferenceCategory *again = nullptr;
  ASSERT_EQ(unknown->QueryInterface(IID_IPreferenceCategory, reinterpret_cast<void **>(&again)), S_OK);
  EXPECT_EQ(again, category);
  void *out = reinterpret_cast<void *>(1);
  EXPECT_EQ(category->QueryInterface(IID_IOfflinePrefs, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(again->Release(), 2u);
  EXPECT_EQ(unknown->Release(), 1u);
  EXPECT_EQ(category->Release(), 0u);
}

// A server reaches DLGBASE by ordinal only: a DLGBASE that lacks them
// stops the server's start, and nothing of it stays loaded.
TEST_F(PageServerTest, AServerDoesNotStartWithoutDlgbasesOrdinals) {
  static const W16Export kNoOrdinals[] = {{nullptr, nullptr, 0}};
  ASSERT_TRUE(w16_RegisterModule("DLGBASE", kNoOrdinals));
  EXPECT_EQ(LoadLibrary("WEBOPTS"), HINSTANCE(W16_LOAD_INIT_FAILED));
  EXPECT_EQ(GetModuleHandle("DLGBASE"), 0);
  EXPECT_EQ(GetModuleHandle("WEBOPTS"), 0);
  ASSERT_TRUE(w16_UnregisterModule("DLGBASE"));
  HINSTANCE web = LoadLibrary("WEBOPTS");
  ASSERT_GE(web, HINSTANCE(32));
  EXPECT_NE(GetModuleHandle("DLGBASE"), 0);
  FreeLibrary(web);
  EXPECT_EQ(GetModuleHandle("DLGBASE"), 0) << "the server's end lets DLGBASE go";
}

namespace {

// One object a random run holds: what it is, which server made it, and
// the reference the run owns.
struct Held {
  enum Kind { kFactory, kCategory, kAggregate, kPage, kLock } kind;
  int server;  // index into kServers
  IUnknown *object;
  std::unique_ptr<Outer> outer;  // the shell's object around an aggregated category
};

// A small deterministic generator, so a failing run can be replayed.
struct Random {
  uint32_t state;
  uint32_t next(uint32_t below) {
    state = state * 1103515245u + 12345u;
    return (state >> 8) % below;
  }
};

}  // namespace

// A long random run of the shell's calls, some with the allocator failing
// part way and some from another task: after every call a server is in use
// exactly while the run holds something of it, and at the end nothing is
// left.
TEST_F(PageServerTest, ARandomRunOfCallsKeepsTheServersCountsStraight) {
  ASSERT_EQ(Register("WEBOPTS"), S_OK);
  ASSERT_EQ(Register("MAILOPTS"), S_OK);
  std::vector<std::pair<int, const CLSID *>> classes;
  for (int s = 0; s < 2; s++)
    for (const CLSID *id : kServers[s].ids) classes.push_back({s, id});
  std::vector<Held> held;
  Random random{20261228};
  for (int step = 0; step < 3000; step++) {
    SCOPED_TRACE(step);
    w16_SetComProcess(random.next(4) == 0 ? 0x77 : 0);
    const bool failing = random.next(8) == 0;
    if (failing) w16_FailComAllocation(random.next(4));
    const uint32_t pick = held.empty() ? 0 : random.next(static_cast<uint32_t>(held.size()));
    switch (random.next(6)) {
      case 0: {  // a factory
        auto [server, id] = classes[random.next(static_cast<uint32_t>(classes.size()))];
        IUnknown *factory = nullptr;
        HRESULT hr = CoGetClassObject(*id, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                                      reinterpret_cast<void **>(&factory));
        EXPECT_TRUE(hr == S_OK || (failing && hr == E_OUTOFMEMORY)) << hr;
        if (hr == S_OK) held.push_back({Held::kFactory, server, factory, nullptr});
        break;
      }
      case 1: {  // a category, alone or inside an object of the shell's
        if (held.empty() || held[pick].kind != Held::kFactory) break;
        auto *factory = static_cast<IClassFactory *>(held[pick].object);
        if (random.next(2) == 0) {
          IUnknown *category = nullptr;
          HRESULT hr = factory->CreateInstance(nullptr, IID_IPreferenceCategory, reinterpret_cast<void **>(&category));
          EXPECT_TRUE(hr == S_OK || (failing && hr == E_OUTOFMEMORY)) << hr;
          if (hr == S_OK) held.push_back({Held::kCategory, held[pick].server, category, nullptr});
        } else {
          auto outer = std::make_unique<Outer>();
          HRESULT hr = factory->CreateInstance(outer.get(), IID_IUnknown, reinterpret_cast<void **>(&outer->inner));
          EXPECT_TRUE(hr == S_OK || (failing && hr == E_OUTOFMEMORY)) << hr;
          if (hr == S_OK) held.push_back({Held::kAggregate, held[pick].server, outer->inner, std::move(outer)});
        }
        break;
      }
      case 2: {  // the pages of a category
        if (held.empty() || (held[pick].kind != Held::kCategory && held[pick].kind != Held::kAggregate)) break;
        IPreferenceCategory *category = nullptr;
        ASSERT_EQ(held[pick].object->QueryInterface(IID_IPreferenceCategory, reinterpret_cast<void **>(&category)),
                  S_OK);
        CAPAGES pages{};
        HRESULT hr = category->GetPages(&pages);
        category->Release();
        EXPECT_TRUE(hr == S_OK || (failing && hr == E_OUTOFMEMORY)) << hr;
        for (ULONG i = 0; i < pages.cElems; i++) held.push_back({Held::kPage, held[pick].server, pages.pElems[i], nullptr});
        Free(pages.pElems);
        break;
      }
      case 3: {  // a lock on the server through a factory
        if (held.empty() || held[pick].kind != Held::kFactory) break;
        HRESULT hr = static_cast<IClassFactory *>(held[pick].object)->LockServer(TRUE);
        EXPECT_TRUE(hr == S_OK || (failing && hr == E_OUTOFMEMORY)) << hr;
        if (hr == S_OK) held.push_back({Held::kLock, held[pick].server, w16_ComLockRecord().lastObject, nullptr});
        break;
      }
      default: {  // something let go
        if (held.empty()) break;
        Held &h = held[pick];
        if (h.kind == Held::kLock)
          EXPECT_EQ(CoLockObjectExternal(h.object, FALSE, TRUE), S_OK);
        else
          h.object->Release();
        held.erase(held.begin() + pick);
        break;
      }
    }
    w16_FailComAllocation(0xFFFFFFFFu);
    w16_SetComProcess(0);
    for (int s = 0; s < 2; s++) {
      bool inUse = std::any_of(held.begin(), held.end(), [&](const Held &h) { return h.server == s; });
      ASSERT_EQ(CanUnload(kServers[s].module), inUse ? S_FALSE : S_OK) << kServers[s].module;
    }
  }
  while (!held.empty()) {
    Held &h = held.back();
    if (h.kind == Held::kLock)
      CoLockObjectExternal(h.object, FALSE, TRUE);
    else
      h.object->Release();
    held.pop_back();
  }
  EXPECT_EQ(CanUnload("WEBOPTS"), S_OK);
  EXPECT_EQ(CanUnload("MAILOPTS"), S_OK);
}
