/*
 * pagesrv_fixture.h: the page servers' tests' fixture.  Each test gets a
 * fresh folder as drive C: (so a registration database of its own), the
 * host's services and a store without files; the servers are registered
 * and loaded by name as the shell loads them, and at the end every block
 * of the task allocator and every window the test saw made must be gone.
 */
#ifndef PAGESRV_TESTS_PAGESRV_FIXTURE_H
#define PAGESRV_TESTS_PAGESRV_FIXTURE_H

#include "pagesrv.h"

#include "basert16/prhost.h"
#include "hostsvc/hostservices.h"
#include "optstore/prefapi.h"
#include "win16/coserver.h"
#include "win16/dosfile.h"
#include "win16/harness.h"
#include "win16/module.h"
#include "win16/msgbox.h"
#include "win16/regdb.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

/* The class ids of the tests' server PAGETEST. */
inline constexpr CLSID kTestCategory = prefids::guidOf("{7E57CA70-0001-11D0-B099-00805F8A1DB7}");
inline constexpr CLSID kUnmeasurableCategory = prefids::guidOf("{7E57CA70-0002-11D0-B099-00805F8A1DB7}");

class PageServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char folder[] = "/tmp/pagesrv-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    root_ = folder;
    PR_MDInit(HostServices());
    ASSERT_TRUE(w16dos_SetRoot(root_.c_str()));
    w16_SetMessageBoxAnswerer(recordBox, &boxes);
    ASSERT_TRUE(PREF_Init(nullptr));
    ASSERT_TRUE(PREF_EvaluateConfigScript("", 0, "start.js", PR_FALSE, PR_TRUE, PR_FALSE));
    comBlocks_ = w16h_LiveComBlocks();
    windows_ = w16h_LiveWindows();
  }

  void TearDown() override {
    w16_FailComAllocation(0xFFFFFFFFu);
    w16_SetComProcess(0);
    for (HINSTANCE module : loaded_) FreeLibrary(module);
    CoFreeUnusedLibraries();
    EXPECT_EQ(w16h_ComServerLibraries(), 0u) << "a server still in use";
    EXPECT_EQ(w16h_LiveComBlocks(), comBlocks_) << "blocks of the task allocator left";
    EXPECT_EQ(w16h_LiveWindows(), windows_);
    EXPECT_EQ(w16h_OpenRegKeys(), 0u);
    PREF_Cleanup();
    w16_SetMessageBoxAnswerer(nullptr, nullptr);
    w16dos_SetRoot(nullptr);
    std::string command = "rm -rf " + root_;
    ASSERT_EQ(std::system(command.c_str()), 0);
  }

  /* The server loaded for the test's length. */
  HINSTANCE Load(const char *name) {
    HINSTANCE module = LoadLibrary(name);
    EXPECT_GE(module, HINSTANCE(32)) << name;
    loaded_.push_back(module);
    return module;
  }
  template <class F>
  F Export(HINSTANCE module, const char *name) {
    auto f = reinterpret_cast<F>(GetProcAddress(module, name));
    EXPECT_NE(f, nullptr) << name;
    return f;
  }
  HRESULT Register(const char *name) { return Export<LPFNREGISTERSERVER>(Load(name), "DLLREGISTERSERVER")(); }
  HRESULT Unregister(const char *name) {
    return Export<LPFNREGISTERSERVER>(Load(name), "DLLUNREGISTERSERVER")();
  }
  HRESULT CanUnload(const char *name) { return Export<LPFNCANUNLOADNOW>(Load(name), "DLLCANUNLOADNOW")(); }

  /* The factory of a registered class, as the shell gets it. */
  IClassFactory *Factory(const CLSID &id) {
    IClassFactory *factory = nullptr;
    EXPECT_EQ(CoGetClassObject(id, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                               reinterpret_cast<void **>(&factory)),
              S_OK);
    return factory;
  }
  /* A category made without aggregation. */
  IPreferenceCategory *Category(const CLSID &id) {
    IClassFactory *factory = Factory(id);
    if (factory == nullptr) return nullptr;
    IPreferenceCategory *category = nullptr;
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IPreferenceCategory, reinterpret_cast<void **>(&category)),
              S_OK);
    factory->Release();
    return category;
  }

  /* Frees a block of the task allocator. */
  static void Free(void *block) {
    IMalloc *allocator = nullptr;
    CoGetMalloc(MEMCTX_TASK, &allocator);
    allocator->Free(block);
  }
  /* The class's registration key. */
  static std::string KeyOf(const CLSID &id) {
    char *text = nullptr;
    EXPECT_EQ(StringFromCLSID(id, &text), S_OK);
    std::string key = std::string("CLSID\\") + text + "\\InprocServer";
    Free(text);
    return key;
  }
  /* The value registered for the class, "" when there is none. */
  static std::string Registered(const CLSID &id) {
    char value[300] = "";
    LONG size = sizeof value;
    if (RegQueryValue(HKEY_CLASSES_ROOT, KeyOf(id).c_str(), value, &size) != ERROR_SUCCESS) return "";
    return value;
  }
  static void SetRegistered(const CLSID &id, const char *module) {
    ASSERT_EQ(RegSetValue(HKEY_CLASSES_ROOT, KeyOf(id).c_str(), REG_SZ, module, 0), ERROR_SUCCESS);
  }

  /* A page's title and size, from its information. */
  static std::string Title(IPropertyPage *page) { return Info(page).title; }
  static SIZE PageSize(IPropertyPage *page) { return Info(page).size; }

  static void ReleasePages(CAPAGES &pages) {
    for (ULONG i = 0; i < pages.cElems; i++) pages.pElems[i]->Release();
    Free(pages.pElems);
    pages = {};
  }

  DWORD ComBlocksAtStart() const { return comBlocks_; }
  /* The host's path of a file of drive C: ("WINDOWS/REG.TXT"). */
  std::string HostPath(const std::string &name) const { return root_ + "/" + name; }

  std::vector<std::string> boxes;

 private:
  struct PageFacts {
    std::string title;
    SIZE size;
  };
  static PageFacts Info(IPropertyPage *page) {
    PROPPAGEINFO info{};
    info.cb = sizeof info;
    if (page->GetPageInfo(&info) != S_OK) return {"(no information)", {0, 0}};
    PageFacts facts{info.pszTitle != nullptr ? info.pszTitle : "", info.size};
    Free(info.pszTitle);
    Free(info.pszDocString);
    Free(info.pszHelpFile);
    return facts;
  }

  static INT16 recordBox(HWND, const char *text, const char *, UINT, void *closure) {
    static_cast<std::vector<std::string> *>(closure)->push_back(text);
    return IDOK;
  }

  std::string root_;
  std::vector<HINSTANCE> loaded_;
  DWORD comBlocks_ = 0;
  UINT windows_ = 0;
};

#endif
