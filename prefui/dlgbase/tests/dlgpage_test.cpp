// The property-page base: a test page over the test module's templates,
// shown inside a test frame, with a site and an object that count their
// references and write down what the page asks of them.
#include "dlgbase/proppage.h"

#include "dlgbtest_fixture.h"

#include "win16/controls.h"
#include "win16/dialog.h"
#include "win16/harness.h"
#include "win16/hook.h"
#include "win16/keyboard.h"
#include "win16/module.h"
#include "win16/resource.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The tests take a page through the frame's calls in their order: SetPageSite, Activate, edits and
// keys, ValidatePage, Apply, Deactivate, then SetPageSite(nullptr) and the last Release. TestPage
// counts its exchanges and applies, while Site and Counted count references so that DlgPage can
// tell at the end whether the page kept one. FrameDialog calls the page from a real modal loop;
// PageKeys leaves the loop out and passes messages straight to TranslateAccelerator. The keys Site
// writes down separate those the page dealt with itself from those it passed on.
constexpr UINT kPage = 400, kTitleOnly = 410, kNoEntry = 420, kFrame = 500;
// Commands that FrameDialog answers itself: kType writes a name into the page's control, kWhere
// records which control has the focus.
constexpr INT16 kType = 777, kWhere = 778;
// Tab goes through these as kBefore, then the page's kName, kRemember and kLast, then kAfter.
constexpr INT16 kName = 401, kRemember = 402, kLast = 403, kBefore = 501, kAfter = 503;

class Counted : public IUnknown {
 public:
  // The 1 is the test's own reference. Release never frees, because the object is a member of the
  // fixture; a count back at 1 means the page's AddRef and Release calls balanced.
  ULONG references = 1;
  HRESULT QueryInterface(const IID &, void **out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++references; }
  ULONG Release() override { return --references; }
};

// The frame's side: keys handed to it are written down; Tab out of the
// page goes to the frame's button after (Shift: before) it.
class Site : public IPropertyPageSite {
 public:
  ULONG references = 1;
  // Must be set before a Tab reaches the site, which looks up the frame's buttons in it.
  HWND frame = 0;
  std::vector<std::string> keys;
  HRESULT answer = S_FALSE;  // for keys other than Tab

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
  HRESULT TranslateAccelerator(MSG *m) override {
    // Written down before the key is looked at, so a Tab that moves the focus is in the list too,
    // as "key 9".
    keys.push_back((m->message == WM_CHAR ? "char " : "key ") + std::to_string(m->wParam));
    if (m->message == WM_KEYDOWN && m->wParam == VK_TAB) {
      // GetKeyState is negative while the key is down, its top bit being set.
      SetFocus(GetDlgItem(frame, GetKeyState(VK_SHIFT) < 0 ? kBefore : kAfter));
      return S_OK;
    }
    return answer;
  }
};

// A page of a name and a check box, which refuses an empty name.
class TestPage : public CPropertyPageImpl {
 public:
  CDlgString name{"Ada"};
  INT16 remember = 1;
  INT16 applied = 0, exchanges = 0;
  // Points at a flag outside the page, since the page's own members cannot be read once it is
  // freed.
  bool *freed = nullptr;

  TestPage(HINSTANCE module, UINT id, const char *help = nullptr) : CPropertyPageImpl(module, id, help) {}
  BOOL DoDataExchange(BOOL save) override {
    exchanges++;
    // Pages of the other templates exchange nothing and are accepted.
    if (templateId_ != kPage) return TRUE;
    ExchangeText(kName, &name, save);
    ExchangeCheck(kRemember, &remember, save);
    // Loading is always accepted. A refused save has already moved the controls into the members,
    // so name is empty by then.
    return !save || name.Length() > 0;
  }
  BOOL OnApply() override {
    applied++;
    return TRUE;
  }
  // The flag is set while the members still exist. The destructor then has to run before the block
  // is freed, because name owns a block of the task allocator that the fixture would otherwise
  // count as left behind.
  void DeleteThis(UINT flags) override {
    if (freed != nullptr) *freed = true;
    this->~TestPage();
    if ((flags & 1) != 0) DlgFree(this);
  }
};

class DlgPage : public DlgbtestModule {
 protected:
  Site site;
  Counted category;

  void TearDown() override {
    // The fixture's own reference is the one that remains; a higher count means a test ended
    // without SetPageSite(nullptr) or SetObjects(0), or the page did not release.
    EXPECT_EQ(site.references, 1u) << "the page gave its site back";
    EXPECT_EQ(category.references, 1u) << "the page gave its object back";
    DlgbtestModule::TearDown();
  }
  // A new page has no references, so the AddRef makes the one the caller holds. Each test gives it
  // up with Release, which frees the page.
  TestPage *newPage(UINT id, const char *help = nullptr) {
    TestPage *page = new TestPage(module, id, help);
    page->AddRef();
    return page;
  }
  // The size of a template's window, made without the page.
  SIZE templateSize(UINT id) {
    // A dialog procedure that handles nothing gives the template's bare window, a measure
    // independent of the page's own code to compare MeasurePage with.
    HWND w = CreateDialog(module, MAKEINTRESOURCE(id), GetDesktopWindow(),
                          [](HWND, UINT, WPARAM, LPARAM) -> BOOL { return FALSE; });
    RECT r;
    GetWindowRect(w, &r);
    DestroyWindow(w);
    // The differences are ints, which braces do not narrow to SIZE's 16-bit members without a
    // cast.
    return SIZE{static_cast<INT16>(r.right - r.left), static_cast<INT16>(r.bottom - r.top)};
  }
};

// Each row's identifier is the 16 bytes its text names, and the rows are
// numbered in order.
TEST(PrefIds, EveryRowsIdentifierReadsBackAsItsText) {
  // Starts at 1 and goes up once per row, so a gap or a repeated number fails at its row, and
  // after fifteen rows it stands at 16.
  int expectedRow = 1;
  for (const prefids::Row &row : kPrefIdRows) {
    EXPECT_EQ(row.row, expectedRow++) << row.name;
    char *text = nullptr;
    // Writes the identifier back as text in upper-case digits, so the table's texts must be in
    // upper case as well. The text is task-allocated and freed below.
    ASSERT_EQ(StringFromCLSID(*row.id, &text), S_OK);
    EXPECT_STREQ(text, row.text) << row.name;
    DlgFree(text);
  }
  EXPECT_EQ(expectedRow, 16) << "the fifteen rows every library of the dialogs shares";
  // Fixed values from the two ends of an identifier, the first eight digits and the last two. They
  // do not pass through StringFromCLSID, so a mistake mirrored in both conversions would still
  // show.
  EXPECT_EQ(IID_IPreferencePage.Data1, 0x508C78E0u);
  EXPECT_EQ(IID_IPropertyPage.Data4[7], 0x07);
  EXPECT_FALSE(IsEqualGUID(IID_IPropertyPage, IID_IPropertyPageSite));
}

TEST_F(DlgPage, ThePageAnswersForItsThreeInterfacesOnly) {
  TestPage *page = newPage(kPage);
  void *out = nullptr;
  for (const IID *iid : {&IID_IUnknown, &IID_IPropertyPage, &IID_IPreferencePage}) {
    EXPECT_EQ(page->QueryInterface(*iid, &out), S_OK);
    // The three interfaces derive from one another in a single line, so one pointer serves them
    // all.
    EXPECT_EQ(out, static_cast<IPreferencePage *>(page));
  }
  // One reference from newPage and one for each of the three answers. The refusals that follow add
  // none, which the countdown from 3 below confirms.
  EXPECT_EQ(page->References(), 4u);
  for (const IID *iid : {&IID_IPropertyPageSite, &IID_IClassFactory, &IID_IMalloc}) {
    // Set to something other than null first, so that the null found afterwards is the page's
    // doing.
    out = page;
    EXPECT_EQ(page->QueryInterface(*iid, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
  }
  EXPECT_EQ(page->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
  bool freed = false;
  page->freed = &freed;
  for (ULONG left = 3; left > 0; left--) EXPECT_EQ(page->Release(), left);
  EXPECT_FALSE(freed);
  EXPECT_EQ(page->Release(), 0u);
  EXPECT_TRUE(freed) << "the last reference frees the page";
}

TEST_F(DlgPage, TheSiteIsHeldOnceAndThePageMeasuredForIt) {
  TestPage *page = newPage(kPage);
  EXPECT_EQ(page->SetPageSite(&site), S_OK);
  EXPECT_EQ(site.references, 2u);
  SIZE expected = templateSize(kPage);
  EXPECT_EQ(page->PageSize().cx, expected.cx);
  EXPECT_EQ(page->PageSize().cy, expected.cy);
  // 120 x 60 dialog units of the 8-point face, whose characters are 6
  // pixels wide on average and 12 high.
  EXPECT_EQ(page->PageSize().cx, 120 * 6 / 4);
  // A horizontal unit is a quarter of the average character width and a vertical one an eighth of
  // the height: 120 units make 180 pixels and 60 make 90.
  EXPECT_EQ(page->PageSize().cy, 60 * 12 / 8);
  SIZE measured{0, 0};
  EXPECT_EQ(page->MeasurePage(&measured), S_OK);
  EXPECT_EQ(measured.cx, expected.cx);
  // Larger than the template's own 120 by 60, so the answer is in pixels and not in dialog units.
  EXPECT_GT(measured.cx, 120);
  EXPECT_GT(measured.cy, 60);
  // A second site is refused while one is held, and the refusal takes no reference on it.
  Site other;
  EXPECT_EQ(page->SetPageSite(&other), E_UNEXPECTED);
  EXPECT_EQ(page->Site(), &site) << "the first site kept";
  EXPECT_EQ(other.references, 1u);
  EXPECT_EQ(page->SetPageSite(nullptr), S_OK);
  EXPECT_EQ(site.references, 1u);
  EXPECT_EQ(page->SetPageSite(nullptr), S_OK) << "no site to give back is no fault";
  page->Release();
  // A page whose template cannot be made measures as a failure.
  TestPage *missing = newPage(999);
  EXPECT_EQ(missing->SetPageSite(&site), E_FAIL);
  // Called after the failure too, so that a site the page may have kept is given back before
  // Release.
  missing->SetPageSite(nullptr);
  RECT area{0, 0, 10, 10};
  EXPECT_EQ(missing->Activate(0, &area, FALSE), E_OUTOFMEMORY);
  // A failed Activate does not make the page dirty.
  EXPECT_EQ(missing->IsPageDirty(), S_FALSE);
  missing->Release();
}

TEST_F(DlgPage, ObjectsComeOneAtATime) {
  TestPage *page = newPage(kPage);
  // The steps share one page, so each starts from what the one before left. The fourth takes the
  // object and the fifth is refused because it is held; two objects are an invalid argument
  // whether or not one is held. The seventh gives the object back, so the eighth has nothing to
  // give back and is refused.
  IUnknown *one[] = {&category}, *none[] = {nullptr}, *two[] = {&category, &category};
  struct Step {
    ULONG count;
    IUnknown **objects;
    HRESULT result;
    ULONG references;  // the category's after the step
  } steps[] = {{0, nullptr, E_UNEXPECTED, 1}, {1, none, E_POINTER, 1},     {1, nullptr, E_POINTER, 1},
               {1, one, S_OK, 2},             {1, one, E_UNEXPECTED, 2},   {2, two, E_INVALIDARG, 2},
               {0, nullptr, S_OK, 1},         {0, nullptr, E_UNEXPECTED, 1}, {2, two, E_INVALIDARG, 1}};
  int i = 0;
  for (const Step &s : steps) {
    EXPECT_EQ(page->SetObjects(s.count, s.objects), s.result) << "step " << i;
    EXPECT_EQ(category.references, s.references) << "step " << i;
    i++;
  }
  page->Release();
}

// The page's window lives inside the frame from Activate to Deactivate;
// the members survive it, and every page once shown is dirty.
TEST_F(DlgPage, AnActivatedPageLivesInTheFrameAndStaysDirty) {
  // The frame's procedure handles nothing, so what happens to the page comes from the calls made
  // here.
  HWND frame = CreateDialog(module, MAKEINTRESOURCE(kFrame), 0, [](HWND, UINT, WPARAM, LPARAM) -> BOOL { return FALSE; });
  ASSERT_NE(frame, 0);
  TestPage *page = newPage(kPage);
  ASSERT_EQ(page->SetPageSite(&site), S_OK);
  RECT area{60, 4, 300, 200};
  EXPECT_EQ(page->IsPageDirty(), S_FALSE);
  // Without a window these three are refused, and none of them makes the page dirty.
  for (HRESULT r : {page->Deactivate(), page->Show(SW_SHOW), page->Move(&area)}) EXPECT_EQ(r, E_UNEXPECTED);
  // The missing rectangle is refused with no window left behind, or the Activate that follows
  // would be refused as a second one.
  EXPECT_EQ(page->Activate(frame, nullptr, FALSE), E_POINTER);
  EXPECT_EQ(page->Activate(frame, &area, FALSE), S_OK);
  HWND window = page->Window();
  ASSERT_NE(window, 0);
  EXPECT_EQ(GetParent(window), frame);
  EXPECT_TRUE(IsWindowVisible(window));
  RECT r;
  GetWindowRect(window, &r);
  POINT origin{r.left, r.top};
  // The rectangle given to Activate is in the frame's client coordinates, while GetWindowRect
  // answers in screen coordinates.
  ScreenToClient(frame, &origin);
  EXPECT_EQ(origin.x, 60);
  EXPECT_EQ(origin.y, 4);
  // 300 - 60: the width comes from the rectangle, not from the 180 pixels the template measures.
  EXPECT_EQ(r.right - r.left, 240);
  EXPECT_EQ(GetWindowLong(window, GWL_STYLE) & (WS_TABSTOP | WS_GROUP), WS_TABSTOP | WS_GROUP);
  EXPECT_EQ(itemText(window, kName), "Ada") << "the members went into the controls";
  EXPECT_EQ(page->IsPageDirty(), S_OK);
  EXPECT_EQ(page->Activate(frame, &area, FALSE), E_UNEXPECTED);
  RECT moved{10, 20, 110, 70};
  EXPECT_EQ(page->Move(nullptr), E_POINTER);
  EXPECT_EQ(page->Move(&moved), S_OK);
  GetWindowRect(window, &r);
  EXPECT_EQ(r.right - r.left, 100);
  EXPECT_EQ(r.bottom - r.top, 50);
  EXPECT_EQ(page->Show(SW_HIDE), S_OK);
  EXPECT_FALSE(IsWindowVisible(window));
  EXPECT_EQ(page->Show(SW_SHOW), S_OK);
  EXPECT_TRUE(IsChild(window, GetFocus())) << "a shown page takes the focus";
  // Changes the control alone; the member takes the text when Deactivate saves, before the window
  // goes.
  SetDlgItemText(window, kName, "Grace");
  EXPECT_EQ(page->Deactivate(), S_OK);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(page->Window(), 0);
  EXPECT_STREQ(page->name.Text(), "Grace") << "the controls went into the members";
  EXPECT_EQ(page->IsPageDirty(), S_OK) << "dirty for good";
  // Read after Deactivate, whose own exchange is thereby left out. With no window there are no
  // controls to read, so Apply goes straight to OnApply.
  int exchanges = page->exchanges;
  EXPECT_EQ(page->Apply(), S_OK);
  EXPECT_EQ(page->applied, 1);
  EXPECT_EQ(page->exchanges, exchanges) << "a page not shown applies its members as they are";
  EXPECT_EQ(page->Help("C:\\HELP"), E_NOTIMPL);
  page->SetPageSite(nullptr);
  page->Release();
  DestroyWindow(frame);
}

// Titles and descriptions come from the template's string entry, the help file from the
// constructor. A part that is absent is a null pointer and not an empty text, which the lambda
// tells apart.
TEST_F(DlgPage, PageInformationComesFromTheTemplatesStringEntry) {
  struct Case {
    UINT id;
    const char *help;
    const char *title, *description, *helpFile;
  } cases[] = {
      {kPage, nullptr, "General", "How the pages look", nullptr},
      {kPage, "PREFS.HLP", "General", "How the pages look", "PREFS.HLP"},
      {kTitleOnly, nullptr, "Title only", nullptr, nullptr},
      {kNoEntry, "PREFS.HLP", nullptr, nullptr, "PREFS.HLP"},
  };
  auto same = [](const char *got, const char *want) {
    return want == nullptr ? got == nullptr : got != nullptr && std::strcmp(got, want) == 0;
  };
  for (const Case &c : cases) {
    TestPage *page = newPage(c.id, c.help);
    ASSERT_EQ(page->SetPageSite(&site), S_OK);
    PROPPAGEINFO info;
    // Filled with a pattern so that a field the page leaves unwritten does not pass for null or 0.
    std::memset(&info, 0x5A, sizeof info);
    info.cb = sizeof info;
    EXPECT_EQ(page->GetPageInfo(&info), S_OK) << c.id;
    EXPECT_TRUE(same(info.pszTitle, c.title)) << c.id << " " << (info.pszTitle ? info.pszTitle : "(none)");
    EXPECT_TRUE(same(info.pszDocString, c.description)) << c.id;
    EXPECT_TRUE(same(info.pszHelpFile, c.helpFile)) << c.id;
    // The record is packed: its fields are read by value.
    DWORD context = info.dwHelpContext;
    SIZE size = info.size;
    EXPECT_EQ(context, 0u);
    EXPECT_EQ(size.cx, page->PageSize().cx);
    EXPECT_EQ(size.cy, page->PageSize().cy);
    // The texts are the caller's.
    for (char *text : {info.pszTitle, info.pszDocString, info.pszHelpFile}) DlgFree(text);
    // An allocator failing at each of the page's copies gives no texts.
    for (DWORD successes = 0; successes < 3; successes++) {
      // Lets this many allocations succeed before one fails. The case with three texts fails at
      // its first, second or third copy as the count goes 0, 1, 2.
      w16_FailComAllocation(successes);
      HRESULT r = page->GetPageInfo(&info);
      // Turned off before anything else allocates.
      w16_FailComAllocation(0xFFFFFFFF);
      if (r == S_OK) {
        // A case with fewer texts can succeed once enough allocations are allowed; its texts must
        // then be freed like those of any other call.
        for (char *text : {info.pszTitle, info.pszDocString, info.pszHelpFile}) DlgFree(text);
        continue;
      }
      EXPECT_EQ(r, E_OUTOFMEMORY);
      EXPECT_TRUE(info.pszTitle == nullptr && info.pszDocString == nullptr && info.pszHelpFile == nullptr)
          << "no text of a failed call is left to the caller";
    }
    EXPECT_EQ(page->GetPageInfo(nullptr), E_POINTER);
    page->SetPageSite(nullptr);
    page->Release();
  }
}

// The frame as the user drives it: the page shown inside it, a name typed,
// OK refused while the name is empty, then taken.
class FrameDialog : public CBaseDialog {
 public:
  // The page is borrowed: the test holds its reference and must keep it until the dialog has
  // ended.
  FrameDialog(HINSTANCE module, TestPage *page) : CBaseDialog(module, kFrame), page_(page) {}
  std::vector<std::string> results;
  BOOL DoDataExchange(BOOL) override { return TRUE; }
  BOOL OnInitDialog() override {
    RECT area{60, 4, 300, 200};
    // The rectangle is in dialog units, and Activate takes pixels.
    MapDialogRect(window_, &area);
    // The result is recorded as a number, so S_OK reads "activate 0".
    results.push_back("activate " + std::to_string(page_->Activate(window_, &area, FALSE)));
    return CBaseDialog::OnInitDialog();
  }
  // The user's typing in the page, as a command of the test's own.
  BOOL OnCommand(UINT id, HWND control, UINT code) override {
    if (id == kWhere) {
      results.push_back("focus " + std::to_string(GetDlgCtrlID(GetFocus())));
      return TRUE;
    }
    if (id != kType) return CBaseDialog::OnCommand(id, control, code);
    SetDlgItemText(page_->Window(), kName, "Lin");
    return TRUE;
  }
  // The order matters. A refusal returns without reaching the base's OnOK, which leaves the dialog
  // open. Apply comes while the page's window still exists, so its controls can be read, and
  // Deactivate takes that window away before the frame's own is closed.
  void OnOK() override {
    HRESULT valid = page_->ValidatePage(nullptr);
    results.push_back("validate " + std::to_string(valid));
    if (valid != S_OK) return;
    if (page_->IsPageDirty() == S_OK) page_->Apply();
    page_->Deactivate();
    CBaseDialog::OnOK();
  }

 private:
  TestPage *page_;
};

TEST_F(DlgPage, TheFrameShowsValidatesAndAppliesThePage) {
  TestPage *page = newPage(kPage);
  ASSERT_EQ(page->SetPageSite(&site), S_OK);
  FrameDialog frame(module, page);
  // Static because the driver is a plain function pointer, whose lambda can capture nothing.
  static TestPage *shown;
  shown = page;
  w16h_SetDialogDriver(
      [](const W16DialogReport *report, void *) {
        // Leaves alone a dialog made from another template.
        if (report->templateId != kFrame) return;
        HWND pageWindow = shown->Window();
        SetDlgItemText(pageWindow, kName, "");
        CheckDlgButton(pageWindow, kRemember, 0);
        w16h_DialogPress(report->dialog, IDOK);  // refused: no name
        w16h_DialogPress(report->dialog, kType);
        w16h_DialogPress(report->dialog, IDOK);
      },
      nullptr);
  EXPECT_EQ(frame.DoModal(0), IDOK);
  // The first OK finds the name empty and gets S_FALSE, 1. After kType has written "Lin" the
  // second gets S_OK, 0, and the page is applied once.
  EXPECT_EQ(frame.results, (std::vector<std::string>{"activate 0", "validate 1", "validate 0"}));
  EXPECT_STREQ(page->name.Text(), "Lin");
  EXPECT_EQ(page->remember, 0);
  EXPECT_EQ(page->applied, 1);
  EXPECT_EQ(page->Window(), 0);
  page->SetPageSite(nullptr);
  page->Release();
}

// The frame's loop hands the page the keys for it, and Tab from the
// control before it (Shift+Tab from the one after it) as the focus enters.
TEST_F(DlgPage, TabCrossesBetweenFrameAndPageInTheFramesLoop) {
  TestPage *page = newPage(kPage);
  ASSERT_EQ(page->SetPageSite(&site), S_OK);
  FrameDialog frame(module, page);
  static TestPage *shown;
  static HWND frameWindow;
  static Site *frameSite;
  shown = page;
  frameSite = &site;
  // The message filter sees each message of the modal loop before the dialog handling does; a
  // nonzero answer ends its processing there.
  HHOOK hook = SetWindowsHookEx(
      WH_MSGFILTER,
      [](INT16 code, WPARAM, LPARAM lParam) -> LRESULT {
        auto *m = reinterpret_cast<MSG *>(static_cast<uintptr_t>(lParam));
        // The page's window is 0 before Activate and after Deactivate, when there is nothing to
        // hand a key to.
        if (code != MSGF_DIALOGBOX || shown->Window() == 0) return 0;
        if (m->message != WM_KEYDOWN && m->message != WM_KEYUP && m->message != WM_CHAR) return 0;
        HWND pageWindow = shown->Window();
        bool inside = m->hwnd == pageWindow || IsChild(pageWindow, m->hwnd);
        // The focus is still on the frame's button when the page is entered, so the message's
        // window is not inside the page. Tab counts from kBefore, Shift+Tab from kAfter.
        bool entering = m->message == WM_KEYDOWN && m->wParam == VK_TAB &&
                        m->hwnd == GetDlgItem(frameWindow, GetKeyState(VK_SHIFT) < 0 ? kAfter : kBefore);
        return (inside || entering) && shown->TranslateAccelerator(m) == S_OK;
      },
      module, 0);
  ASSERT_NE(hook, 0u);
  w16h_SetDialogDriver(
      [](const W16DialogReport *report, void *) {
        if (report->templateId != kFrame) return;
        frameWindow = report->dialog;
        frameSite->frame = report->dialog;
        // From kBefore the four Tabs reach 401, 402, 403 and then 503, outside the page. The
        // Shift+Tab after them comes back in at 403.
        for (int i = 0; i < 4; i++) {
          w16h_DialogKey(report->dialog, VK_TAB, 0);
          w16h_DialogPress(report->dialog, kWhere);
        }
        w16h_DialogKey(report->dialog, VK_TAB, W16H_SHIFT);
        w16h_DialogPress(report->dialog, kWhere);
        w16h_DialogPress(report->dialog, IDOK);
      },
      nullptr);
  EXPECT_EQ(frame.DoModal(0), IDOK);
  // The hook reads the page through a static pointer, so it goes before the page is released.
  UnhookWindowsHookEx(hook);
  EXPECT_EQ(frame.results, (std::vector<std::string>{"activate 0", "focus 401", "focus 402", "focus 403",
                                                     "focus 503", "focus 403", "validate 0"}));
  // Four of the five moves stay with the page, two of them entering it from the frame. The Tab
  // from 403 to 503 is the one the site sees.
  EXPECT_EQ(site.keys, (std::vector<std::string>{"key 9"})) << "only Tab out of the last tab stop";
  page->SetPageSite(nullptr);
  page->Release();
}

// Keys while the page is shown, as the frame's loop hands them on: Tab
// inside the page, out of its last tab stop to the frame, into it from the
// frame; Escape, Enter and characters nobody takes go to the site.
class PageKeys : public DlgPage {
 protected:
  HWND frame = 0;
  TestPage *page = nullptr;
  void SetUp() override {
    DlgPage::SetUp();
    frame = CreateDialog(module, MAKEINTRESOURCE(kFrame), 0, [](HWND, UINT, WPARAM, LPARAM) -> BOOL { return FALSE; });
    ASSERT_NE(frame, 0);
    site.frame = frame;
    page = newPage(kPage);
    ASSERT_EQ(page->SetPageSite(&site), S_OK);
    RECT area{60, 4, 300, 200};
    ASSERT_EQ(page->Activate(frame, &area, FALSE), S_OK);
  }
  void TearDown() override {
    // The page's window is a child of the frame's and goes first; the site is given back before
    // the last reference, and the base checks the counts afterwards.
    page->Deactivate();
    page->SetPageSite(nullptr);
    page->Release();
    DestroyWindow(frame);
    DlgPage::TearDown();
  }
  HWND item(INT16 id) { return GetDlgItem(page->Window(), id); }
  // What the page answers for a key going to the focus.
  HRESULT key(UINT message, WPARAM code) {
    // Built by hand and never queued, addressed to whatever has the focus now. The 1 in lParam is
    // the repeat count.
    MSG m{GetFocus(), message, code, 1, 0, {0, 0}};
    return page->TranslateAccelerator(&m);
  }
  // GetKeyState follows the keyboard messages taken from the queue, not the key itself, so the
  // loop has to empty the queue before Shift counts as down or up.
  void holdShift(bool down) {
    if (down) {
      w16h_KeyDown(VK_SHIFT, FALSE);
    } else {
      w16h_KeyUp(VK_SHIFT, FALSE);
    }
    MSG m;
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) DispatchMessage(&m);  // the key state follows the queue
  }
};

TEST_F(PageKeys, TabMovesWithinThePageAndOutToTheFrame) {
  // From kName the next tab stop is inside the page, so the site hears nothing. From kLast there
  // is none, so the page passes the Tab to the site, which moves the focus to kAfter.
  SetFocus(item(kName));
  EXPECT_EQ(key(WM_KEYDOWN, VK_TAB), S_OK);
  EXPECT_EQ(GetFocus(), item(kRemember)) << "the page moves the focus itself";
  EXPECT_TRUE(site.keys.empty());
  SetFocus(item(kLast));
  EXPECT_EQ(key(WM_KEYDOWN, VK_TAB), S_OK);
  EXPECT_EQ(GetFocus(), GetDlgItem(frame, kAfter)) << "past the last tab stop the frame takes it";
  EXPECT_EQ(site.keys, (std::vector<std::string>{"key 9"}));
  SetFocus(item(kName));
  holdShift(true);
  EXPECT_EQ(key(WM_KEYDOWN, VK_TAB), S_OK);
  EXPECT_EQ(GetFocus(), GetDlgItem(frame, kBefore)) << "Shift+Tab before the first";
  // Released again so that the key state does not carry over into what runs next.
  holdShift(false);
}

TEST_F(PageKeys, TabFromTheFrameLandsOnTheFirstOrLastTabStop) {
  SetFocus(GetDlgItem(frame, kBefore));
  EXPECT_EQ(key(WM_KEYDOWN, VK_TAB), S_OK);
  EXPECT_EQ(GetFocus(), item(kName));
  SetFocus(GetDlgItem(frame, kAfter));
  holdShift(true);
  EXPECT_EQ(key(WM_KEYDOWN, VK_TAB), S_OK);
  holdShift(false);
  EXPECT_EQ(GetFocus(), item(kLast));
  // Entering is the page's own work; the site is asked when the focus leaves.
  EXPECT_TRUE(site.keys.empty());
}

TEST_F(PageKeys, KeysTheFrameAnswersGoToTheSite) {
  SetFocus(item(kName));
  site.answer = S_OK;
  EXPECT_EQ(key(WM_KEYDOWN, VK_ESCAPE), S_OK);
  EXPECT_EQ(key(WM_KEYDOWN, VK_CANCEL), S_OK);
  EXPECT_EQ(key(WM_KEYDOWN, VK_RETURN), S_OK) << "an edit is no default button";
  site.answer = S_FALSE;
  // The page returns what the site answered, so S_FALSE tells the caller that nobody took the key.
  EXPECT_EQ(key(WM_KEYDOWN, VK_EXECUTE), S_FALSE) << "the site's answer";
  SetFocus(item(kRemember));
  EXPECT_EQ(key(WM_CHAR, 'q'), S_FALSE) << "a character no control took";
  EXPECT_EQ(key(WM_CHAR, ' '), S_OK) << "the space bar is the check box's";
  // The space is missing from the list because the check box took it; 'q' appears as 113.
  EXPECT_EQ(site.keys, (std::vector<std::string>{"key 27", "key 3", "key 13", "key 43", "char 113"}));
  EXPECT_EQ(page->TranslateAccelerator(nullptr), E_POINTER);
}

// A control that wants every key keeps even those the frame answers.
TEST_F(PageKeys, AControlWantingAllKeysTakesThem) {
  static WNDPROC edit;
  HWND name = item(kName);
  // SetWindowLong returns the previous procedure, kept in a static because the replacement
  // captures nothing. Everything except WM_GETDLGCODE goes on to it, so the control still works as
  // an edit.
  edit = reinterpret_cast<WNDPROC>(SetWindowLong(
      name, GWL_WNDPROC,
      static_cast<LONG>(reinterpret_cast<intptr_t>(+[](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m == WM_GETDLGCODE) return DLGC_WANTALLKEYS;
        return CallWindowProc(edit, w, m, wp, lp);
      }))));
  SetFocus(name);
  // S_FALSE leaves the key to ordinary dispatch, which takes it to the control; neither the focus
  // nor the site is touched.
  for (WPARAM k : {VK_TAB, VK_ESCAPE, VK_RETURN}) EXPECT_EQ(key(WM_KEYDOWN, k), S_FALSE) << k;
  EXPECT_EQ(GetFocus(), name);
  EXPECT_TRUE(site.keys.empty());
  // The edit's own procedure goes back before TearDown deactivates the page.
  SetWindowLong(name, GWL_WNDPROC, static_cast<LONG>(reinterpret_cast<intptr_t>(edit)));
}

}  // namespace
