// The categories' pages: what each category hands out and in what order,
// what it does when the allocator runs out half way, the one page size of
// a server, and the page base reading and guarding preferences (through
// the tests' server PAGETEST).
#include "pagesrv_fixture.h"

#include "win16/controls.h"
#include "win16/dialog.h"
#include "win16/window.h"

#include <cstring>
#include <string>

namespace {

struct CategoryRow {
  const char *module;
  const CLSID *id;
  std::vector<std::string> titles;
};

const CategoryRow kCategories[] = {
    {"WEBOPTS", &CLSID_AppearanceCategory, {"Appearance", "Fonts", "Colors"}},
    {"WEBOPTS", &CLSID_VeldroCategory, {"Veldro", "Languages", "Applications", "Waymark"}},
    {"WEBOPTS", &CLSID_AdvancedCategory, {"Advanced", "Cache", "Proxies"}},
    {"MAILOPTS", &CLSID_IdentityCategory, {"Identity"}},
    {"MAILOPTS", &CLSID_OfflineCategory, {"Offline", "Download"}},
};

// The frame's side of a page, counting its references.
class Site : public IPropertyPageSite {
 public:
  ULONG references = 1;
  HRESULT QueryInterface(const IID &, void **out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++references; }
  ULONG Release() override { return --references; }
  HRESULT OnStatusChange(DWORD) override { return S_OK; }
  HRESULT GetLocaleID(DWORD *locale) override {
    *locale = 0x0409;
    return S_OK;
  }
  HRESULT GetPageContainer(IUnknown **container) override {
    *container = nullptr;
    return E_NOTIMPL;
  }
  HRESULT TranslateAccelerator(MSG *) override { return S_FALSE; }
};


class PrefPageTest : public PageServerTest {
 protected:
  /* Runs a script in the PrefConfig object, where the lock calls are. */
  static bool Lock(const char *script) {
    return PREF_EvaluateConfigScript(script, static_cast<uint16>(std::strlen(script)), "lock.js", PR_FALSE,
                                     PR_TRUE, PR_FALSE);
  }
  CAPAGES Pages(const char *module, const CLSID &id) {
    EXPECT_EQ(Register(module), S_OK);
    IPreferenceCategory *category = Category(id);
    CAPAGES pages{};
    if (category == nullptr) return pages;
    EXPECT_EQ(category->GetPages(&pages), S_OK);
    category->Release();
    return pages;
  }
};

}  // namespace

// Every category hands out its pages in order, each with one reference.
TEST_F(PrefPageTest, EachCategoryHandsOutItsPagesInOrder) {
  for (const CategoryRow &row : kCategories) {
    SCOPED_TRACE(row.titles[0]);
    CAPAGES pages = Pages(row.module, *row.id);
    ASSERT_EQ(pages.cElems, row.titles.size());
    for (ULONG i = 0; i < pages.cElems; i++) {
      EXPECT_EQ(Title(pages.pElems[i]), row.titles[i]);
      EXPECT_EQ(pages.pElems[i]->AddRef(), 2u);
      EXPECT_EQ(pages.pElems[i]->Release(), 1u);
      void *page = nullptr;
      EXPECT_EQ(pages.pElems[i]->QueryInterface(IID_IPreferencePage, &page), S_OK);
      EXPECT_EQ(page, pages.pElems[i]);
      pages.pElems[i]->Release();
    }
    ReleasePages(pages);
  }
}

// Out of room at any step, the call answers E_OUTOFMEMORY with nothing
// handed out and every block it took given back; the next call succeeds.
TEST_F(PrefPageTest, GetPagesGivesBackWhatItMadeWhenTheAllocatorFails) {
  ASSERT_EQ(Register("WEBOPTS"), S_OK);
  IPreferenceCategory *category = Category(CLSID_VeldroCategory);
  ASSERT_NE(category, nullptr);
  EXPECT_EQ(category->GetPages(nullptr), E_POINTER);
  const DWORD before = w16h_LiveComBlocks();
  for (DWORD successes = 0; successes <= 4; successes++) {  // the array, then four pages
    SCOPED_TRACE(successes);
    CAPAGES pages{7, reinterpret_cast<IPropertyPage **>(1)};
    w16_FailComAllocation(successes);
    EXPECT_EQ(category->GetPages(&pages), E_OUTOFMEMORY);
    w16_FailComAllocation(0xFFFFFFFFu);
    EXPECT_EQ(pages.cElems, 0u);
    EXPECT_EQ(pages.pElems, nullptr);
    EXPECT_EQ(w16h_LiveComBlocks(), before);
  }
  CAPAGES pages{};
  w16_FailComAllocation(5);
  ASSERT_EQ(category->GetPages(&pages), S_OK);
  w16_FailComAllocation(0xFFFFFFFFu);
  EXPECT_EQ(pages.cElems, 4u);
  ReleasePages(pages);
  EXPECT_EQ(category->Release(), 0u);
}

// The first page measured gives its size to every page of its server, in
// every category; another server measures its own.
TEST_F(PrefPageTest, AServersPagesAllReportTheFirstSizeMeasured) {
  CAPAGES veldro = Pages("WEBOPTS", CLSID_VeldroCategory);  // 256 x 213 units first
  CAPAGES appearance = Pages("WEBOPTS", CLSID_AppearanceCategory);  // 256 x 190
  CAPAGES identity = Pages("MAILOPTS", CLSID_IdentityCategory);  // 256 x 200
  ASSERT_EQ(veldro.cElems, 4u);
  ASSERT_EQ(appearance.cElems, 3u);
  ASSERT_EQ(identity.cElems, 1u);
  Site site;
  ASSERT_EQ(veldro.pElems[0]->SetPageSite(&site), S_OK);
  const SIZE first = PageSize(veldro.pElems[0]);
  EXPECT_GT(first.cy, 0);
  for (IPropertyPage *page : {appearance.pElems[0], veldro.pElems[1], appearance.pElems[2]}) {
    ASSERT_EQ(page->SetPageSite(&site), S_OK);
    EXPECT_EQ(PageSize(page).cx, first.cx);
    EXPECT_EQ(PageSize(page).cy, first.cy);
  }
  // 213 and 200 units of the 8-point face are different heights.
  ASSERT_EQ(identity.pElems[0]->SetPageSite(&site), S_OK);
  const SIZE mail = PageSize(identity.pElems[0]);
  EXPECT_EQ(mail.cx, first.cx);
  EXPECT_LT(mail.cy, first.cy);
  for (CAPAGES *pages : {&veldro, &appearance, &identity}) {
    for (ULONG i = 0; i < pages->cElems; i++) pages->pElems[i]->SetPageSite(nullptr);
    ReleasePages(*pages);
  }
  EXPECT_EQ(site.references, 1u);
}

// A page that cannot be measured answers the failure and leaves the size
// for the next page to measure.
TEST_F(PrefPageTest, AFailedMeasurementIsNotKept) {
  CAPAGES pages = Pages("PAGETEST", kUnmeasurableCategory);
  ASSERT_EQ(pages.cElems, 2u);
  Site site;
  EXPECT_EQ(pages.pElems[0]->SetPageSite(&site), E_FAIL);
  ASSERT_EQ(pages.pElems[1]->SetPageSite(&site), S_OK);
  const SIZE wide = PageSize(pages.pElems[1]);
  EXPECT_GT(wide.cx, 0);
  EXPECT_GT(wide.cy, 0);
  for (ULONG i = 0; i < pages.cElems; i++) pages.pElems[i]->SetPageSite(nullptr);
  ReleasePages(pages);
}

// A text preference read as the pages read it: unset leaves the string as
// it was, an empty value empties it, any other value is read whole.
TEST_F(PrefPageTest, ReadCharPrefTakesTheWholeValueOrLeavesTheString) {
  ASSERT_EQ(PREF_SetCharPref("pagetest.short", "abc"), 1);
  ASSERT_EQ(PREF_SetCharPref("pagetest.empty", ""), 1);
  const std::string longText(32766, 'x');  // the longest text the store keeps
  ASSERT_EQ(PREF_SetCharPref("pagetest.long", longText.c_str()), 1);
  struct Case {
    const char *name;
    INT16 result;
    std::string text;
  } cases[] = {
      {"pagetest.short", 0, "abc"},
      {"pagetest.empty", 0, ""},
      {"pagetest.long", 0, longText},
      {"pagetest.unset", -1, "before"},
  };
  auto read = Export<INT16 (*)(const char *, const char *, char *, INT16)>(Load("PAGETEST"), "PAGETEST_READCHARPREF");
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<char> out(32767, '?');
    EXPECT_EQ(read(c.name, "before", out.data(), static_cast<INT16>(out.size())), c.result);
    EXPECT_EQ(std::string(out.data()), c.text);
  }
  EXPECT_EQ(w16h_LiveComBlocks(), ComBlocksAtStart());
}

// Shown in a frame, the page reads its text on its first showing only,
// disables what is locked, and writes its members when applied.
TEST_F(PrefPageTest, APageReadsOnceGuardsLockedControlsAndApplies) {
  ASSERT_EQ(PREF_SetCharPref("pagetest.text", "first"), 1);
  ASSERT_TRUE(Lock("lockPref(\"pagetest.choice\", 2);"));
  CAPAGES pages = Pages("PAGETEST", kTestCategory);
  ASSERT_EQ(pages.cElems, 2u);
  IPropertyPage *page = pages.pElems[0];
  Site site;
  ASSERT_EQ(page->SetPageSite(&site), S_OK);
  HWND frame = CreateWindow("STATIC", "frame", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, 0, 0, 0, nullptr);
  ASSERT_NE(frame, 0);
  RECT area = {10, 10, 300, 200};
  ASSERT_EQ(page->Activate(frame, &area, TRUE), S_OK);
  HWND window = GetWindow(frame, GW_CHILD);
  ASSERT_NE(window, 0);
  char text[40] = "";
  GetDlgItemText(window, 210, text, sizeof text);
  EXPECT_STREQ(text, "first");
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(window, 210)));
  for (INT16 id : {211, 212, 213}) EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window, id))) << id;
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(window, 214))) << "past the group";
  SetDlgItemText(window, 210, "typed");
  ASSERT_EQ(page->Deactivate(), S_OK);

  // The second showing keeps what was typed; a lock now disables the text.
  ASSERT_EQ(PREF_SetCharPref("pagetest.text", "changed"), 1);
  ASSERT_TRUE(Lock("lockPref(\"pagetest.text\", \"locked\");"));
  ASSERT_EQ(page->Activate(frame, &area, TRUE), S_OK);
  window = GetWindow(frame, GW_CHILD);
  GetDlgItemText(window, 210, text, sizeof text);
  EXPECT_STREQ(text, "typed");
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window, 210)));
  ASSERT_EQ(page->Deactivate(), S_OK);
  ASSERT_TRUE(Lock("unlockPref(\"pagetest.text\");"));
  EXPECT_EQ(page->Apply(), S_OK);
  char stored[40] = "";
  intn length = sizeof stored;
  EXPECT_EQ(PREF_GetCharPref("pagetest.text", stored, &length), 0);
  EXPECT_STREQ(stored, "typed");

  page->SetPageSite(nullptr);
  DestroyWindow(frame);
  ReleasePages(pages);
}
