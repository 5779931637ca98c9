// optframe_fixture.h: categories and pages of the frame's tests, written
// down call by call, and the loaded OPTSHEET whose frame runs them.  Each
// test ends with no window, no local block and no task-allocator block
// left, and every page and category back at the references the test holds.
#ifndef PREFUI_TESTS_OPTFRAME_FIXTURE_H
#define PREFUI_TESTS_OPTFRAME_FIXTURE_H

#include "optsheet/cvtree.h"
#include "optsheet/optframe.h"
#include "win16/compobj.h"
#include "win16/dialog.h"
#include "win16/harness.h"
#include "win16/keyboard.h"
#include "win16/localheap.h"
#include "win16/module.h"
#include "win16/resource.h"
#include "win16/hook.h"
#include "win16/input.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Stands in for the preference pages and categories that the frame works on, and drives the frame
// through its dialog. A test builds pages and categories, then runFrame passes the categories to
// the frame and, once its dialog is reported, lets the test queue steps with select and call.
// Pages write what they are asked into g_calls, so a test can check the order. SetUp records the
// live counts after loading the modules, and TearDown compares them before unloading, together
// with every reference count.
extern "C" const W16Resource opttest_Resources[];

constexpr WORD kPageTemplate = 200;
constexpr INT16 kFirstEdit = 201, kGo = 202, kLastEdit = 203;

// What the pages and categories were asked, in order.
inline std::vector<std::string> g_calls;

// Copies a string into task memory, which the receiver frees; "About it" takes 8 + 1 bytes. Null
// is answered for a null text and also when the allocation fails, so callers that passed a text
// must check.
inline char *taskCopy(const char *text) {
  if (text == nullptr) return nullptr;
  IMalloc *m = nullptr;
  CoGetMalloc(MEMCTX_TASK, &m);
  auto *copy = static_cast<char *>(m->Alloc(static_cast<ULONG>(std::strlen(text) + 1)));
  m->Release();
  if (copy != nullptr) std::strcpy(copy, text);
  return copy;
}

// A page of the test module's template, of a size it gives, that a test
// may make refuse to be left, fail to show or give no title.
class TestPage : public IPreferencePage {
 public:
  TestPage(HINSTANCE module, std::string name, INT16 width, INT16 height)
      : title(std::move(name)), cx(width), cy(height), module_(module) {}
  std::string title, description = "About it", help;
  INT16 cx, cy;
  // Set by a test to make the matching call answer a failure.
  HRESULT validate = S_OK, activate = S_OK, info = S_OK;
  bool noTitle = false;
  // Starts at the one reference the test holds. Release never deletes, because allPages owns the
  // object; TearDown expects the count to be back at 1.
  ULONG references = 1;
  IPropertyPageSite *site = nullptr;
  IUnknown *object = nullptr;
  HWND window = 0;
  int applied = 0;

  HRESULT QueryInterface(const IID &iid, void **out) override {
    if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_IPropertyPage) || IsEqualGUID(iid, IID_IPreferencePage)) {
      *out = static_cast<IPreferencePage *>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++references; }
  ULONG Release() override { return --references; }
  HRESULT SetPageSite(IPropertyPageSite *s) override {
    // The new site is referenced before the old one is released, so setting the same site twice
    // cannot drop its last reference. Passing null clears it, which TearDown requires.
    if (s != nullptr) s->AddRef();
    if (site != nullptr) site->Release();
    site = s;
    return S_OK;
  }
  HRESULT Activate(HWND parent, const RECT *rect, BOOL) override {
    // Noted before the failure is answered, so a refused activation shows up in g_calls too.
    note("activate");
    if (FAILED(activate)) return activate;
    window = CreateDialog(module_, MAKEINTRESOURCE(kPageTemplate), parent, [](HWND, UINT, WPARAM, LPARAM) -> BOOL { return FALSE; });
    if (window == 0) return E_FAIL;
    // The rectangle holds edges while SetWindowPos wants a size: left 10 and right 210 give a
    // width of 200.
    SetWindowPos(window, 0, rect->left, rect->top, static_cast<INT16>(rect->right - rect->left),
                 static_cast<INT16>(rect->bottom - rect->top), SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    return S_OK;
  }
  HRESULT Deactivate() override {
    note("deactivate");
    // Without a window, as on a second call in a row, the page answers an error, though the call
    // has been noted.
    if (window == 0) return E_UNEXPECTED;
    DestroyWindow(window);
    window = 0;
    return S_OK;
  }
  HRESULT GetPageInfo(PROPPAGEINFO *out) override {
    if (out->cb != sizeof(PROPPAGEINFO)) return E_INVALIDARG;
    // The size is filled in before the failure check, so a page whose info fails has still given
    // its size.
    out->size = SIZE{cx, cy};
    if (FAILED(info)) return info;
    out->pszTitle = noTitle ? nullptr : taskCopy(title.c_str());
    out->pszDocString = taskCopy(description.c_str());
    out->pszHelpFile = help.empty() ? nullptr : taskCopy(help.c_str());
    // A null title or help file counts as a failed copy only if the page meant to give one;
    // noTitle and an empty help leave null on purpose.
    if ((!noTitle && out->pszTitle == nullptr) || out->pszDocString == nullptr || (!help.empty() && out->pszHelpFile == nullptr)) {
      IMalloc *m = nullptr;
      CoGetMalloc(MEMCTX_TASK, &m);
      // Some of the copies may have succeeded, so all three are given back; Free accepts null. The
      // pointers are then cleared so that the caller cannot free them again.
      for (char *text : {out->pszTitle, out->pszDocString, out->pszHelpFile}) m->Free(text);
      m->Release();
      out->pszTitle = out->pszDocString = out->pszHelpFile = nullptr;
      return E_OUTOFMEMORY;
    }
    return S_OK;
  }
  HRESULT SetObjects(ULONG count, IUnknown **objects) override {
    note(count == 0 ? "release object" : "take object");
    if (count == 0) {
      if (object != nullptr) object->Release();
      object = nullptr;
      return S_OK;
    }
    // A page holds one object at a time: the frame has to release it with a count of 0 before
    // handing over another. Just the first of the array is kept.
    if (object != nullptr) return E_UNEXPECTED;
    object = objects[0];
    object->AddRef();
    return S_OK;
  }
  HRESULT Show(UINT) override { return S_OK; }
  HRESULT Move(const RECT *) override { return S_OK; }
  // Dirty from the first successful activation on; neither Apply nor Deactivate resets it.
  HRESULT IsPageDirty() override { return shown_ ? S_OK : S_FALSE; }
  HRESULT Apply() override {
    note(object != nullptr ? "apply with object" : "apply alone");
    applied++;
    return S_OK;
  }
  HRESULT Help(const char *) override { return E_NOTIMPL; }
  // As the page base does: Tab into the page from the frame lands on its
  // first (last) tab stop, Tab out of its last (first) goes to the site.
  HRESULT TranslateAccelerator(MSG *m) override {
    if (m->message == WM_KEYDOWN && m->wParam == VK_TAB) {
      // GetKeyState is negative while the key is down, so Shift+Tab walks backwards.
      bool back = GetKeyState(VK_SHIFT) < 0;
      HWND focus = GetFocus();
      HWND first = GetNextDlgTabItem(window, 0, FALSE), last = GetNextDlgTabItem(window, 0, TRUE);
      if (focus == 0 || !IsChild(window, focus)) {
        SetFocus(back ? last : first);
        return S_OK;
      }
      // At the edge the key goes to the site, so the focus can leave the page; elsewhere
      // IsDialogMessage below moves it within the page.
      if (focus == (back ? first : last)) return site != nullptr ? site->TranslateAccelerator(m) : S_FALSE;
    }
    return IsDialogMessage(window, m) ? S_OK : S_FALSE;
  }
  HRESULT ValidatePage(IPropertyPage *) override {
    note("validate");
    return validate;
  }

 private:
  void note(const std::string &what) {
    // Leaves the mark that IsPageDirty reads. The entry itself reads like "General: activate" for
    // a page titled General.
    if (what == "activate" && activate == S_OK) shown_ = true;
    g_calls.push_back(title + ": " + what);
  }
  HINSTANCE module_;
  bool shown_ = false;
};

// A category over pages it does not own: allPages keeps them alive. GetPages hands out a
// task-memory array with one reference for each page, and the caller has to free the array and
// release the pages. The array is allocated before any reference is taken, so a failed allocation
// leaves the counts unchanged.
class TestCategory : public IPreferenceCategory {
 public:
  std::vector<TestPage *> pages;
  HRESULT result = S_OK;
  ULONG references = 1;
  HRESULT QueryInterface(const IID &iid, void **out) override {
    if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_IPreferenceCategory)) {
      *out = static_cast<IPreferenceCategory *>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++references; }
  ULONG Release() override { return --references; }
  HRESULT GetPages(CAPAGES *out) override {
    if (FAILED(result)) return result;
    IMalloc *m = nullptr;
    CoGetMalloc(MEMCTX_TASK, &m);
    out->pElems = static_cast<IPropertyPage **>(m->Alloc(static_cast<ULONG>(pages.size() * sizeof(IPropertyPage *))));
    m->Release();
    if (out->pElems == nullptr) return E_OUTOFMEMORY;
    out->cElems = static_cast<ULONG>(pages.size());
    for (size_t i = 0; i < pages.size(); i++) {
      out->pElems[i] = pages[i];
      pages[i]->AddRef();
    }
    return S_OK;
  }
};

class FrameTest : public ::testing::Test {
 protected:
  HINSTANCE optsheet = 0, module = 0;
  CV_CREATEPROPERTYFRAMEPROC create = nullptr;
  // Held by pointer so that the addresses given to tests and categories stay valid when the vector
  // grows.
  std::vector<std::unique_ptr<TestPage>> allPages;
  std::vector<std::unique_ptr<TestCategory>> allCategories;
  UINT windows = 0, localBlocks = 0;
  DWORD comBlocks = 0;
  // The frame's window, known once it is shown.
  static inline HWND frame = 0;
  // Static because the help callback is a plain function without a context argument.
  static inline std::vector<std::string> helped;

  void SetUp() override {
    ASSERT_TRUE(w16h_Begin(24));
    g_calls.clear();
    helped.clear();
    frame = 0;
    ASSERT_TRUE(w16_RegisterModule("opttest", exports_));
    module = LoadLibrary("OPTTEST.DLL");
    // In Win16, LoadLibrary answers an error code below 32 instead of a handle.
    ASSERT_GE(module, 32);
    optsheet = LoadLibrary("OPTSHEET");
    ASSERT_GE(optsheet, 32);
    create = reinterpret_cast<CV_CREATEPROPERTYFRAMEPROC>(
        GetProcAddress(optsheet, MAKEINTRESOURCE(OPTSHEET_ORD_CREATEPROPERTYFRAME)));
    ASSERT_NE(create, nullptr);
    // Counted after both modules are loaded, so what loading them takes is not mistaken for a
    // leak.
    windows = w16h_LiveWindows();
    localBlocks = w16h_LiveLocalBlocks();
    comBlocks = w16h_LiveComBlocks();
  }
  void TearDown() override {
    // The driver and the allocation limits belong to the harness and not to this object, so they
    // are reset here before the next test.
    w16h_SetDialogDriver(nullptr, nullptr);
    w16_FailLocalAllocation(-1);
    w16_FailComAllocation(0xFFFFFFFF);
    EXPECT_EQ(w16h_LiveWindows(), windows) << "every window of the frame gone";
    EXPECT_EQ(w16h_LiveLocalBlocks(), localBlocks) << "every local block given back";
    EXPECT_EQ(w16h_LiveComBlocks(), comBlocks) << "every task-allocator block given back";
    for (auto &p : allPages) {
      EXPECT_EQ(p->references, 1u) << p->title;
      EXPECT_EQ(p->site, nullptr) << p->title;
      EXPECT_EQ(p->object, nullptr) << p->title;
    }
    for (auto &c : allCategories) EXPECT_EQ(c->references, 1u);
    FreeLibrary(optsheet);
    FreeLibrary(module);
    w16_UnregisterModule("opttest");
  }

  TestPage *page(const std::string &title, INT16 cx = 200, INT16 cy = 120) {
    allPages.push_back(std::make_unique<TestPage>(module, title, cx, cy));
    return allPages.back().get();
  }
  // The frame gets the categories in the order they are made here.
  TestCategory *category(std::vector<TestPage *> pages) {
    allCategories.push_back(std::make_unique<TestCategory>());
    allCategories.back()->pages = std::move(pages);
    return allCategories.back().get();
  }
  // Runs the frame over every category made, the driver given the frame
  // first: `steps` queues what the user does.
  HRESULT runFrame(std::function<void(HWND)> steps, DWORD initial = 0, HWND owner = 0) {
    // Static so that the driver, a lambda without captures, can reach it. Each run replaces the
    // steps of the last.
    static std::function<void(HWND)> queued;
    queued = std::move(steps);
    w16h_SetDialogDriver(
        [](const W16DialogReport *report, void *) {
          if (report->templateId != OPTSHEET_FRAME_TEMPLATE) return;
          frame = report->dialog;
          queued(report->dialog);
        },
        nullptr);
    // The list takes no references; whatever the frame adds it must release before TearDown
    // checks.
    std::vector<IPreferenceCategory *> list;
    for (auto &c : allCategories) list.push_back(c.get());
    return create(owner, 10, 10, "ignored", static_cast<DWORD>(list.size()), list.data(), initial,
                  [](const char *topic) { helped.emplace_back(topic); });
  }
  // A step that selects the item of a row of the tree (from 0), as a
  // click on it would.
  static void select(HWND dialog, int row) {
    // The row number travels inside the context pointer, so nothing needs freeing. The item is
    // looked up when the callback runs, against the tree as it is then.
    w16h_DialogCall(
        dialog, [](HWND d, void *n) { selectRow(d, static_cast<int>(reinterpret_cast<intptr_t>(n))); },
        reinterpret_cast<void *>(static_cast<intptr_t>(row)));
  }
  // Finds a row by hit testing downwards at x = 40 and counting each change of item. With rows 16
  // pixels high, y = 0 finds row 0 and y = 16 finds row 1. Rows scrolled out of the client area
  // are not counted, and 0 is answered if the row is not reached.
  static HTREEITEM itemAtRow(HWND dialog, int row) {
    HWND tree = GetDlgItem(dialog, OPTSHEET_TREE_ID);
    RECT r;
    GetClientRect(tree, &r);
    HTREEITEM last = 0;
    int seen = -1;
    for (INT16 y = 0; y < r.bottom; y++) {
      TV_HITTESTINFO hit{{40, y}, 0, 0};
      SendMessage(tree, TVM_HITTEST, 0, static_cast<LPARAM>(reinterpret_cast<uintptr_t>(&hit)));
      if (hit.hItem != 0 && hit.hItem != last) {
        last = hit.hItem;
        if (++seen == row) return last;
      }
    }
    return 0;
  }
  static void selectRow(HWND dialog, int row) {
    SendDlgItemMessage(dialog, OPTSHEET_TREE_ID, TVM_SELECTITEM, TVGN_CARET,
                       static_cast<LPARAM>(itemAtRow(dialog, row)));
  }
  static void call(HWND dialog, std::function<void(HWND)> f) {
    // The harness callback cannot carry a std::function, so the functions wait here and each
    // callback takes the front one. This relies on callbacks running in the order they were
    // queued.
    static std::vector<std::function<void(HWND)>> calls;
    calls.push_back(std::move(f));
    w16h_DialogCall(
        dialog,
        [](HWND d, void *) {
          // Moved out and erased before it runs, because the function may use call itself and so
          // change the vector.
          auto next = std::move(calls.front());
          calls.erase(calls.begin());
          next(d);
        },
        nullptr);
  }

 private:
  // The table is a member so that it lives from registration in SetUp until TearDown unregisters
  // the module. The empty second entry ends it.
  const W16Export exports_[2] = {
      {"w16_Resources", reinterpret_cast<FARPROC>(const_cast<W16Resource *>(opttest_Resources))}, {}};
};

#endif
